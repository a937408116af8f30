// The browser control on the real engine (offscreen), against loopback pages:
// two browsers in one window, their events, showing one, and closing with and
// without the page's consent. This executable is also the engine's helper.
#include <algorithm>

#include <gtest/gtest.h>

#include "Browser/BrowserCtrl.h"
#include "Browser/ClientApp.h"
#include "Browser/MessageLoop.h"
#include "ClientFakes.h"
#include "CoreTestEnvironment.h"
#include "engine_input.h"
#include "LoopbackHttpServer.h"
#include "include/cef_app.h"
#include "win_qt.h"
#include "windows.h"

// Under AddressSanitizer the engine's own library trips the delete-size check
// and keeps process-lifetime allocations; those two checks stay off here.
extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0:detect_leaks=0";
}

namespace {

// The same object goes to CefExecuteProcess in wWinMain and to CefInitialize in SetUp, so it must
// exist before either call.
CefRefPtr<Browser::ClientAppBrowser> g_app;
Browser::MessageLoop* g_loop = nullptr;

// Starts the engine once for the whole run. Helper processes have already returned from wWinMain
// by then, so this code runs in the main process alone.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    CefSettings settings;
    settings.no_sandbox = 1;
    settings.command_line_args_disabled = 1;
    settings.log_severity = LOGSEVERITY_DISABLE;
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, g_app, nullptr));
    // Made only after a successful start: if CefInitialize fails, ASSERT_TRUE returns first and
    // g_loop stays null.
    g_loop = new Browser::MessageLoop();
  }
  void TearDown() override {
    // Shutdown comes first so that the loop object still exists while the engine winds down.
    CefShutdown();
    delete g_loop;
    g_loop = nullptr;
  }
};

testing_http::Response Page(const std::string& title, const std::string& script = "") {
  return testing_http::LoopbackHttpServer::Ok(
      "<html><head><title>" + title + "</title><script>" + script +
          "</script></head><body style='height:500px'>" + title + "</body></html>",
      "text/html");
}

// Picks one browser's entries out of the log and drops the id from them. Entries read kind:id or
// kind:id:rest, so for id 7 "title:7:Stay" becomes "title:Stay" and "created:7" becomes "created".
std::vector<std::string> LinesOf(const std::vector<std::string>& seen, const std::string& id) {
  std::vector<std::string> out;
  for (const std::string& line : seen) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t end = line.find(':', colon + 1);
    // The whole field between the colons is compared, so id 1 does not pick up entries of id 12.
    // Without a second colon the id runs to the end of the line.
    if (line.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1) == id)
      out.push_back(line.substr(0, colon) + (end == std::string::npos ? "" : line.substr(end)));
  }
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int Width(HWND hwnd) {
  RECT rc = clienttest::PlaceOf(hwnd);
  return rc.right - rc.left;
}

TEST(EngineClient, TwoBrowsersInOneWindowShowCloseAndEndTogether) {
  testing_http::LoopbackHttpServer server([](const testing_http::Request& r) {
    if (r.path == "/stay")
      return Page("Stay", "window.onbeforeunload = function(e) { e.preventDefault();"
                          " e.returnValue = 'stay'; return 'stay'; };");
    return Page("Leave");
  });
  HWND top = clienttest::MakeWindow(nullptr, 0, 0, 800, 600);
  ShowWindow(top, SW_SHOW);
  clienttest::RecordingWindow window;
  auto* ctrl = new Browser::BrowserCtrl(&window);
  ctrl->CreateBrowser(top, CefString(server.url("/stay")).ToWString(), CefRect(0, 0, 400, 300),
                      CefBrowserSettings(), nullptr);
  ctrl->CreateBrowser(top, CefString(server.url("/leave")).ToWString(), CefRect(0, 0, 400, 300),
                      CefBrowserSettings(), nullptr);

  // True once browser i has reported its title and its newest entry is a "loading:0" one. Creation
  // is reported through the window, so the index is checked before it is used; rfind with position
  // 0 tests for a prefix.
  auto loaded = [&](size_t i, const std::string& title) {
    if (window.created.size() <= i) return false;
    auto lines = LinesOf(window.seen, std::to_string(window.created[i]->GetIdentifier()));
    return Has(lines, "title:" + title) && !lines.empty() && lines.back().rfind("loading:0", 0) == 0;
  };
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return loaded(0, "Stay") && loaded(1, "Leave"); }, 20000));
  EXPECT_TRUE(window.all_on_main);
  CefRefPtr<CefBrowser> stay = window.created[0], leave = window.created[1];
  // Together with the titles awaited above, this pins the order: the browser asked for first is
  // reported first and has the lower id.
  EXPECT_LT(stay->GetIdentifier(), leave->GetIdentifier());
  const std::string urls[] = {server.url("/stay"), server.url("/leave")};
  for (int i = 0; i < 2; ++i) {
    auto lines = LinesOf(window.seen, std::to_string(window.created[i]->GetIdentifier()));
    SCOPED_TRACE(testing::PrintToString(lines));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "created");
    EXPECT_EQ(lines[1].rfind("loading:1", 0), 0u) << "loading starts before the address";
    auto address = std::find(lines.begin(), lines.end(), "address:" + urls[i]);
    ASSERT_NE(address, lines.end());
    // Counts "loading:0" entries ahead of the address. Zero means the address arrived before the
    // load was reported finished.
    EXPECT_EQ(std::count_if(lines.begin(), address, [](const std::string& l) { return l.rfind("loading:0", 0) == 0; }), 0);
    EXPECT_EQ(GetParent(window.created[i]->GetHost()->GetWindowHandle()), top);
  }

  // Showing one sizes the other to nothing.
  HWND stay_window = stay->GetHost()->GetWindowHandle();
  HWND leave_window = leave->GetHost()->GetWindowHandle();
  // Both browsers were created with the same rectangle, so a width of 0 can only come from this
  // call.
  ctrl->ShowBrowser(stay->GetIdentifier(), 0, 0, 400, 300);
  EXPECT_EQ(Width(stay_window), 400);
  EXPECT_EQ(Width(leave_window), 0);
  ctrl->ShowBrowser(leave->GetIdentifier(), 0, 0, 500, 300);
  EXPECT_EQ(Width(stay_window), 0);
  EXPECT_EQ(Width(leave_window), 500);

  // A page whose unload handler refuses stays open. The engine prompts only
  // after a user gesture; the answer is "stay".
  ctrl->ShowBrowser(stay->GetIdentifier(), 0, 0, 400, 300);
  {
    // Lives to the end of this block, so the refusing answer is gone before the later closes,
    // which must go through.
    enginetest::PromptAnswerer answer(false);
    int turns = 0;
    ASSERT_TRUE(coretest::RunLoopUntil([&] {
      // Turn 0 clicks at once and every 50th turn tries again, since a single click might come
      // before the page counts it as a gesture. The script writes the page's own view of this into
      // the title, which returns as a "title" entry.
      if (turns++ % 50 == 0) {
        enginetest::ClickInto(stay);
        stay->GetMainFrame()->ExecuteJavaScript(
            "document.title = 'Active ' + navigator.userActivation.hasBeenActive;", "", 0);
      }
      return Has(window.seen, "title:" + std::to_string(stay->GetIdentifier()) + ":Active true");
    }, 20000)) << testing::PrintToString(window.seen);
    // False asks politely: the unload handler runs and may keep the page open. True would close it
    // regardless.
    stay->GetHost()->CloseBrowser(false);
    // Waiting for the prompt matters: without it the checks below could pass merely because the
    // close had not got that far.
    ASSERT_TRUE(coretest::RunLoopUntil([&] { return answer.prompts() > 0; }, 20000));
    // The page still answers after the refusal.
    stay->GetMainFrame()->ExecuteJavaScript("document.title = 'Still here';", "", 0);
    ASSERT_TRUE(coretest::RunLoopUntil([&] {
      return Has(window.seen, "title:" + std::to_string(stay->GetIdentifier()) + ":Still here");
    }, 20000));
  }
  // Checked after a full round trip to the page, which gives a wrongly accepted close time to show
  // up.
  EXPECT_FALSE(Has(window.seen, "closed:" + std::to_string(stay->GetIdentifier())));
  EXPECT_TRUE(IsWindow(stay_window));

  // A page that allows closes with OnBeforeClose; the other stays.
  leave->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(coretest::RunLoopUntil([&] {
    return Has(window.seen, "closed:" + std::to_string(leave->GetIdentifier()));
  }, 20000));
  EXPECT_FALSE(IsWindow(leave_window));
  EXPECT_TRUE(IsWindow(stay_window));
  EXPECT_TRUE(IsWindow(top));
  EXPECT_EQ(ctrl->GetBrowserById(stay->GetIdentifier()), stay);
  // The "allclosed" entry belongs to the last browser to go, and one is still open here.
  EXPECT_FALSE(Has(window.seen, "allclosed:" + std::to_string(leave->GetIdentifier())));

  // The last browser, once its page lets go, ends the control.
  window.on_all_closed = [&] {
    // The control is deleted from inside its own notification, so it must not touch its members
    // after that call. The null pointer is also what the wait below looks for.
    delete ctrl;
    ctrl = nullptr;
  };
  // Takes away the handler that refused before, so the same polite close can now succeed.
  stay->GetMainFrame()->ExecuteJavaScript("window.onbeforeunload = null;", "", 0);
  {
    enginetest::PromptAnswerer answer(true);  // should the engine still ask
    stay->GetHost()->CloseBrowser(false);
    ASSERT_TRUE(coretest::RunLoopUntil([&] { return ctrl == nullptr; }, 20000));
  }
  // The reference held in stay keeps the browser object alive after its window is gone, so its id
  // can still be read.
  const std::string id = std::to_string(stay->GetIdentifier());
  ASSERT_GE(window.seen.size(), 2u);
  EXPECT_EQ(window.seen[window.seen.size() - 2], "closed:" + id);
  EXPECT_EQ(window.seen.back(), "allclosed:" + id);
  // No messages at all would pass too; what is ruled out is anything other than a plain WM_CLOSE
  // reaching the parent window.
  for (const clienttest::Msg& m : clienttest::MessagesOf(top)) EXPECT_EQ(m, (clienttest::Msg{WM_CLOSE, 0, 0}));
  EXPECT_TRUE(window.all_on_main);
  DestroyWindow(top);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The program's way in: helper processes leave here with the engine's code.
  g_app = new Browser::ClientAppBrowser();
  const int code = CefExecuteProcess(CefMainArgs(instance), g_app, nullptr);
  // CefExecuteProcess returns -1 in the main process and the exit code, 0 or more, in a helper, so
  // helpers never get to the tests.
  if (code >= 0) return code;
  testing::InitGoogleTest(&winqt::Argc(), winqt::Argv());
  // GoogleTest takes ownership of the environment and deletes it.
  testing::AddGlobalTestEnvironment(new EngineEnvironment());
  const int result = RUN_ALL_TESTS();
  // Released after TearDown has shut the engine down, and before static objects are destroyed.
  g_app = nullptr;
  return result;
}
