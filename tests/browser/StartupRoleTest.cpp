// The entry function: in a helper role it returns the engine's exit code and
// builds nothing; as the browser process it starts the engine with the
// program's settings, runs until the last window has gone and shuts down.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "UIlib.h"
#include "include/base/cef_bind.h"
#include "include/wrapper/cef_closure_task.h"

#include "Browser/BrowserManager.h"
#include "Browser/MessageLoop.h"
#include "include/cef_test_engine.h"
#include "win_qt.h"
#include "windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int);

namespace {

TEST(StartupRole, HelperProcessReturnsTheEngineExitCodeAndBuildsNothing) {
  static char arg0[] = "tolvex";
  static char arg1[] = "--type=renderer";
  static char arg2[] = "--lang=zh-CN";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  winqt::SetArguments(3, argv);
  cef_testing::InstallFakeEngine();
  cef_testing::SetProcessMainResult(7);

  EXPECT_EQ(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 7);

  ASSERT_EQ(cef_testing::Recorded().process_main_calls.size(), 1u);
  const std::vector<std::string>& call = cef_testing::Recorded().process_main_calls[0];
  EXPECT_EQ(call, (std::vector<std::string>{"tolvex", "--type=renderer", "--lang=zh-CN"}));
  EXPECT_EQ(cef_testing::Recorded().start_calls, 0);
  EXPECT_EQ(Browser::BrowserManager::Get(), nullptr);
  EXPECT_EQ(Browser::MessageLoop::Get(), nullptr);
  EXPECT_FALSE(winqt::HasApplication());  // so no window either
}

// Closes every window once the first browser has loaded its page.
void CloseWhenLoaded() {
  const auto& pages = cef_testing::FakePages();
  if (!pages.empty() && !pages[0].loads.empty()) {
    Browser::BrowserManager::Get()->CloseAllBrowserDlgs(true);
    return;
  }
  CefPostTask(TID_UI, CefCreateClosureTask(base::Bind(&CloseWhenLoaded)));
}

TEST(StartupRole, BrowserProcessRunsWithTheProgramSettingsAndShutsDown) {
  namespace fs = std::filesystem;
  fs::path temp = fs::temp_directory_path() / ("tolvex-role-" + std::to_string(::getpid()));
  fs::create_directories(temp);
  setenv("TMPDIR", temp.c_str(), 1);
  static char arg0[] = "tolvex";
  static char* argv[] = {arg0, nullptr};
  winqt::SetArguments(1, argv);
  cef_testing::InstallFakeEngine();

  // Once the loop runs, a task closes every window after the first page has loaded.
  std::atomic<bool> done{false};
  std::thread closer([&done] {
    while (!done && !(winqt::HasApplication() && Browser::MessageLoop::Get()))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!done) CefPostTask(TID_UI, CefCreateClosureTask(base::Bind(&CloseWhenLoaded)));
  });
  int exit_code = wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
  done = true;
  closer.join();
  EXPECT_EQ(exit_code, 0);

  const cef_testing::EngineRecord& engine = cef_testing::Recorded();
  EXPECT_EQ(engine.start_calls, 1);
  EXPECT_TRUE(engine.no_sandbox);
  EXPECT_EQ(engine.locale, "zh-CN");
  EXPECT_TRUE(engine.logging_disabled);
  EXPECT_FALSE(engine.ignore_certificate_errors);
  ASSERT_FALSE(engine.profiles.empty());
  EXPECT_EQ(engine.profiles.front().cache_path, temp.string() + "/Browser");
  EXPECT_TRUE(engine.shut_down);
  for (const cef_testing::ProfileRecord& profile : engine.profiles) EXPECT_FALSE(profile.alive);
  EXPECT_FALSE(DuiLib::CPaintManagerUI::IsResourceZipOpen());
  EXPECT_EQ(Browser::BrowserManager::Get(), nullptr);
  EXPECT_EQ(Browser::MessageLoop::Get(), nullptr);
  fs::remove_all(temp);
}

}  // namespace
