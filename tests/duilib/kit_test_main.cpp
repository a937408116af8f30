#include <gtest/gtest.h>

#include <cstdlib>

#include "win_qt.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  // Death tests run in a fresh copy of this executable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  winqt::SetArguments(argc, argv);
  winqt::EnsureApplication();
  return RUN_ALL_TESTS();
}
