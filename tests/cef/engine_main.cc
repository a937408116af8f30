// Entry of the real-engine tests. The engine starts this same executable as
// its helper processes, which leave through CefExecuteProcess.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "windows.h"
#include "win_qt.h"

// Under AddressSanitizer the engine's own library trips the delete-size check
// and keeps process-lifetime allocations; those two checks stay off here.
extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0:detect_leaks=0";
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  const int code = CefExecuteProcess(CefMainArgs(instance), nullptr, nullptr);
  if (code >= 0) return code;
  testing::InitGoogleTest(&winqt::Argc(), winqt::Argv());
  const int result = RUN_ALL_TESTS();
  // The engine's library tears down its own threads at process exit, racing the static
  // destructors; the results are in, so leave without them.
  std::fflush(nullptr);
  std::_Exit(result);
}
