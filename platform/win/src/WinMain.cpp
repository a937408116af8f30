// The process entry: saves the arguments and calls the program's wWinMain.
#include <string>

#include "Application.h"
#include "win_qt.h"
#include "windows.h"

int main(int argc, char** argv) {
  winqt::SetArguments(argc, argv);
  std::wstring rest = winapp::JoinCommandLine(argc, argv, 1);
  const int code = wWinMain(GetModuleHandleW(nullptr), nullptr, rest.data(), SW_SHOWDEFAULT);
  winqt::EndApplication();
  return code;
}
