// The process entry: saves the arguments and calls the program's wWinMain.
#include <string>

#include "Application.h"
#include "win_qt.h"
#include "windows.h"

int main(int argc, char** argv) {
  // The kernel grows a shared descriptor table only after an RCU grace period (some 10-30 ms) in the
  // thread that opens past its end: the engine's threads and the main thread's page loads open
  // sockets and pipes. Grown now, while the process has one thread, it costs nothing.
  winapp::ReserveDescriptors(512);
  winqt::SetArguments(argc, argv);
  std::wstring rest = winapp::JoinCommandLine(argc, argv, 1);
  const int code = wWinMain(GetModuleHandleW(nullptr), nullptr, rest.data(), SW_SHOWDEFAULT);
  winqt::EndApplication();
  return code;
}
