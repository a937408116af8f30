// A program entered through the layer's main(): checks what wWinMain gets.
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "win_qt.h"
#include "windows.h"

namespace {

// The size of the process's descriptor table, as the kernel reports it.
int DescriptorTableSize() {
  std::ifstream status("/proc/self/status");
  // rfind at position 0 tests the start of the line only; substr(7) skips the seven characters of
  // "FDSize:", and stoi skips the blanks after it.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("FDSize:", 0) == 0) return std::stoi(line.substr(7));
  // Without such a line the result is 0, which fails the check that uses it.
  return 0;
}

}  // namespace

// The argument picks the mode: an exit code to pass through, a message box, or the full set of
// checks, which expects the three arguments compared below.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmdLine, int showCmd) {
  const std::wstring line = cmdLine;
  if (line == L"--exit=3") return 3;
  if (line == L"--box") {
    MessageBoxW(nullptr, L"line one\nline two", L"Probe caption", MB_ICONERROR);
    return 0;
  }
  bool ok = true;
  // A failed check is printed and remembered but doesn't stop the others.
  auto check = [&](bool c, const char* what) {
    if (!c) std::fprintf(stderr, "failed: %s\n", what);
    ok = ok && c;
  };
  check(instance == GetModuleHandleW(nullptr) && instance != nullptr, "module instance");
  check(prev == nullptr, "no previous instance");
  check(showCmd == SW_SHOWDEFAULT, "show state");
  check(line == L"\"two words\" plain \"q\\\"uote\"", "command line after the program name");
  const std::wstring full = GetCommandLineW();
  // Compares the tail of the full command line; it must also be longer, as the program name comes
  // first.
  check(full.size() > line.size() && full.compare(full.size() - line.size(), line.size(), line) == 0,
        "GetCommandLineW ends with the arguments");
  // Four counts the program name and three arguments, with quotes and backslash resolved; a null
  // pointer ends the array.
  check(winqt::Argc() == 4 && std::string(winqt::Argv()[1]) == "two words" &&
            std::string(winqt::Argv()[3]) == "q\"uote" && winqt::Argv()[4] == nullptr,
        "saved arguments");
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  check(n > 0 && std::wstring(exe).ends_with(L"/win_main_probe"), "module file name");
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const int reserved = limit.rlim_cur < 512 ? static_cast<int>(limit.rlim_cur) : 512;
  check(DescriptorTableSize() >= reserved, "descriptor table grown at entry");
  // The highest reserved number must be closed again: F_GETFD gives -1 for a descriptor that isn't
  // open.
  check(fcntl(reserved - 1, F_GETFD) == -1, "no descriptor left open by it");
  return ok ? 0 : 1;
}
