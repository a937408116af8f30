// The test entry: the process's arguments are the Windows-shaped layer's too,
// as the real main() hands them over.
#include <gtest/gtest.h>

#include "win_qt.h"

int main(int argc, char** argv) {
  winqt::SetArguments(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
