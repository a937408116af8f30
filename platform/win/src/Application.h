// Process-wide state of the layer: arguments, command line, main thread.
#pragma once

#include <string>

namespace winapp {

// The command line as Windows writes it: arguments joined with blanks, each
// quoted where it holds blanks or quotes. from = first argument to take.
std::wstring JoinCommandLine(int argc, char** argv, int from);
// Converts UTF-8 to a wide string (invalid bytes become U+FFFD).
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// Grows the process's descriptor table to hold at least `count` descriptors
// (bounded by the open-file limit); returns the size it holds.
int ReserveDescriptors(int count);

}  // namespace winapp
