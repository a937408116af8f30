// The start-URL file "UserData/data.txt" beside the executable.
#pragma once

#include <string>

namespace Browser {

// Path of the start-URL file, in the ANSI code page.
std::string StartUrlFilePath();

// The file's first line without its line end; empty when there is none.
// Creates the empty file when it does not exist yet (and its folder does).
std::wstring ReadStartUrlFile();

// Replaces the file's content with url, without a line end: through a
// symbolic link to its target, atomically where the folder allows it, else in
// place; the file keeps its mode. A file that may not be written (no write
// permission in its mode, or the system refuses) stays as it is. Silent on
// failure; the old content stays whole when the new one cannot be written.
// Temporary files left by an earlier write that was killed are removed.
void WriteStartUrlFile(const std::wstring& url);

}  // namespace Browser
