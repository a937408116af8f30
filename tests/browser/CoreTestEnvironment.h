// One engine start per test process (the fake engine), with the program's
// application object, as start-up does it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Browser/ClientApp.h"

namespace coretest {

class CoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static CefRefPtr<Browser::ClientAppBrowser> App();
};

// Runs the main loop until done() holds or the time runs out; false on time-out.
bool RunLoopUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// Lets the main thread run what the program's loop has queued by now.
void Drain();

}  // namespace coretest
