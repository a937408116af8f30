// A program entered through the layer's main(): checks what wWinMain gets.
#include <cstdio>
#include <string>

#include "win_qt.h"
#include "windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmdLine, int showCmd) {
  const std::wstring line = cmdLine;
  if (line == L"--exit=3") return 3;
  if (line == L"--box") {
    MessageBoxW(nullptr, L"line one\nline two", L"Probe caption", MB_ICONERROR);
    return 0;
  }
  bool ok = true;
  auto check = [&](bool c, const char* what) {
    if (!c) std::fprintf(stderr, "failed: %s\n", what);
    ok = ok && c;
  };
  check(instance == GetModuleHandleW(nullptr) && instance != nullptr, "module instance");
  check(prev == nullptr, "no previous instance");
  check(showCmd == SW_SHOWDEFAULT, "show state");
  check(line == L"\"two words\" plain \"q\\\"uote\"", "command line after the program name");
  const std::wstring full = GetCommandLineW();
  check(full.size() > line.size() && full.compare(full.size() - line.size(), line.size(), line) == 0,
        "GetCommandLineW ends with the arguments");
  check(winqt::Argc() == 4 && std::string(winqt::Argv()[1]) == "two words" &&
            std::string(winqt::Argv()[3]) == "q\"uote" && winqt::Argv()[4] == nullptr,
        "saved arguments");
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  check(n > 0 && std::wstring(exe).ends_with(L"/win_main_probe"), "module file name");
  return ok ? 0 : 1;
}
