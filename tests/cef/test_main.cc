// Entry of the test programs: the process's arguments are saved by the
// window layer's main(), which calls this.
#include <gtest/gtest.h>

#include "windows.h"
#include "win_qt.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  testing::InitGoogleTest(&winqt::Argc(), winqt::Argv());
  return RUN_ALL_TESTS();
}
