// The entry function in a helper role: it returns the engine's exit code and
// builds nothing of the browser process.
#include <gtest/gtest.h>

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

}  // namespace
