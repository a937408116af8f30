#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "win_qt.h"

// Caches that fontconfig keeps for the life of the process (Qt's font
// database) are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  winqt::SetArguments(argc, argv);
  winqt::EnsureApplication();
  return RUN_ALL_TESTS();
}
