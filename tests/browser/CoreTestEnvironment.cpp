/*
 * Starts the fake engine for a test process and lets tests turn its message loop for a limited
 * time. SetUp installs the fake engine before the first CEF call and passes one application object
 * to both start calls; TearDown shuts the engine down before it drops that object. RunLoopUntil
 * posts a poll that posts itself again until the condition holds or the deadline passes, and Drain
 * uses it to wait for a flag set through the program's own loop, so a MessageLoop must exist.
 */
#include "CoreTestEnvironment.h"

#include <chrono>
#include <thread>

#include "Browser/MessageLoop.h"
#include "include/base/cef_bind.h"
#include "include/cef_app.h"
#include "include/cef_test_engine.h"
#include "include/wrapper/cef_closure_task.h"

namespace coretest {

namespace {
CefRefPtr<Browser::ClientAppBrowser> g_app;
}

void CoreEnvironment::SetUp() {
  cef_testing::InstallFakeEngine();
  g_app = new Browser::ClientAppBrowser();
  CefMainArgs args(nullptr);
  // A negative result means this is the browser process and start-up goes on; a sub-process would
  // get its exit code here.
  ASSERT_LT(CefExecuteProcess(args, g_app, nullptr), 0);
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.command_line_args_disabled = 1;
  settings.log_severity = LOGSEVERITY_DISABLE;
  ASSERT_TRUE(CefInitialize(args, settings, g_app, nullptr));
}

void CoreEnvironment::TearDown() {
  CefShutdown();
  g_app = nullptr;
}

CefRefPtr<Browser::ClientAppBrowser> CoreEnvironment::App() { return g_app; }

namespace {

// The condition is tested before the deadline, so one that comes true late still counts.
void Poll(const std::function<bool()>* done, std::chrono::steady_clock::time_point deadline,
          bool* timed_out) {
  if ((*done)()) {
    CefQuitMessageLoop();
    return;
  }
  if (std::chrono::steady_clock::now() > deadline) {
    *timed_out = true;
    CefQuitMessageLoop();
    return;
  }
  // Re-posting from a short sleep keeps the loop turning without busy waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  CefPostTask(TID_UI, CefCreateClosureTask(base::Bind(&Poll, done, deadline, timed_out)));
}

}  // namespace

bool RunLoopUntil(const std::function<bool()>& done, int timeout_ms) {
  bool timed_out = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The poll gets pointers into this frame. That holds because it stops posting itself once it
  // quits the loop, before this function returns.
  CefPostTask(TID_UI, CefCreateClosureTask(base::Bind(&Poll, &done, deadline, &timed_out)));
  CefRunMessageLoop();
  return !timed_out;
}

namespace {
void SetTrue(bool* flag) { *flag = true; }
}  // namespace

void Drain() {
  bool done = false;
  Browser::MessageLoop::Get()->PostClosureTask(base::Bind(&SetTrue, &done));
  ASSERT_TRUE(RunLoopUntil([&] { return done; }));
}

}  // namespace coretest
