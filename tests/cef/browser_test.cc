// Browsers on the fake backend: creation, events and the close sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include/base/cef_bind.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_test_engine.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_message_router.h"
#include "windows.h"
#include "test_window.h"
#include "win_qt.h"

namespace {

// A window procedure gets no pointer to the test, so the wParam of each WM_CLOSE sent to a parent
// is kept in a global, which SetUp empties.
std::vector<WPARAM> g_parent_closes;

// Like the program's windows: WM_CLOSE with wParam 0 is ignored.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    g_parent_closes.push_back(wp);
    // Returning without DefWindowProcW is what keeps the window: the default answer to WM_CLOSE
    // destroys it. Any other wParam falls through to that default.
    if (wp == 0) return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeParent() {
  return cef_test_window::Make(L"CefBrowserTestParent", ParentProc, WS_OVERLAPPEDWINDOW, 800, 600);
}

// One object serves as client and as all of its handlers, and turns each callback into a line of
// text "id what". Tests compare these lines to check the order of callbacks. It also holds a
// reference to each browser from OnAfterCreated until OnBeforeClose.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefDisplayHandler,
               public CefLoadHandler,
               public CefRequestHandler {
 public:
  // The handler getters return this as a counted pointer. All the bases share the one count from
  // IMPLEMENT_REFCOUNTING, so a handler reference keeps the whole client alive.
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    browsers.push_back(browser);
    const HWND hwnd = browser->GetHost()->GetWindowHandle();
    // The style is sampled inside the callback, because a check made later in the test could not
    // tell whether the window was shown before or after it.
    shown_when_created.push_back((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0);
    Log(browser, "created");
  }
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    Log(browser, "doclose");
    // False lets the close go on to a WM_CLOSE for the top-level window; true leaves closing the
    // browser's window to the client. Tests set the answer before they close.
    return do_close_result;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    Log(browser, "beforeclose");
    for (auto it = browsers.begin(); it != browsers.end(); ++it) {
      // The entry is found with IsSame, not by comparing pointers. The loop has to stop after the
      // erase, which invalidates the iterator.
      if ((*it)->IsSame(browser)) {
        browsers.erase(it);
        break;
      }
    }
  }
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override {
    Log(browser, std::string(frame->IsMain() ? "address:" : "subaddress:") + url.ToString());
  }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    Log(browser, "title:" + title.ToString());
  }
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override {
    Log(browser, fullscreen ? "fullscreen:on" : "fullscreen:off");
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level,
                        const CefString& message, const CefString& source, int line) override {
    Log(browser, "console:" + std::to_string(level) + ":" + message.ToString() + "@" +
                     source.ToString() + ":" + std::to_string(line));
    return false;
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override {
    // The three digits are loading, can go back, can go forward: "loading:110" is a load in
    // progress with an earlier page to return to.
    Log(browser, std::string("loading:") + (isLoading ? "1" : "0") + (canGoBack ? "1" : "0") +
                     (canGoForward ? "1" : "0"));
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override {
    Log(browser, "loadstart");
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override {
    Log(browser, "loadend:" + std::to_string(httpStatusCode));
  }
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override {
    Log(browser, "loaderror:" + std::to_string(errorCode) + ":" + failedUrl.ToString());
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 TerminationStatus status) override {
    Log(browser, "terminated:" + std::to_string(status));
  }

  // Events of one browser, in order.
  std::vector<std::string> EventsOf(int id) const {
    std::vector<std::string> out;
    // The space belongs to the prefix. Without it, browser 1 would also collect the lines of
    // browser 12.
    const std::string prefix = std::to_string(id) + " ";
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
    return out;
  }

  std::vector<std::string> events;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  std::vector<bool> shown_when_created;
  bool do_close_result = false;
  bool all_on_main_thread = true;

 private:
  void Log(CefRefPtr<CefBrowser> browser, const std::string& what) {
    // Once a callback arrives off the main thread the flag stays false, whatever later callbacks
    // do. A null browser is logged below under id 0.
    all_on_main_thread = all_on_main_thread && CefCurrentlyOn(TID_UI);
    events.push_back(std::to_string(browser ? browser->GetIdentifier() : 0) + " " + what);
  }
  IMPLEMENT_REFCOUNTING(Client);
};

class FakeBrowsers : public testing::Test {
 protected:
  void SetUp() override {
    // The fake engine is installed before CefInitialize, so that initialization already finds it.
    // With automatic loading on, a page runs through to its load end without further calls from
    // the test.
    cef_testing::InstallFakeEngine();
    cef_testing::ResetRecorded();
    cef_testing::SetFakeAutoLoad(true);
    g_parent_closes.clear();
    CefSettings settings;
    settings.no_sandbox = 1;
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
    parent_ = MakeParent();
    ASSERT_TRUE(parent_);
    client_ = new Client();
  }
  void TearDown() override {
    // Some tests destroy the parent themselves, hence the check. The parent goes while client_ is
    // still held and the engine still runs, so browsers left open end by the usual window route.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    client_ = nullptr;
    // For tests that shut the engine down themselves this is a second call.
    CefShutdown();
  }

  // The result says only whether the request was accepted. The browser itself appears in
  // client_->browsers once the queue has run, so callers follow up with Drain.
  bool Create(const std::string& url, const CefRect& rect = CefRect(10, 20, 300, 200),
              CefRefPtr<CefRequestContext> context = nullptr) {
    CefWindowInfo info;
    info.SetAsChild(parent_, rect);
    return CefBrowserHost::CreateBrowser(info, client_.get(), url, CefBrowserSettings(), nullptr,
                                         context);
  }

  // Runs the main thread's queue until everything posted so far has run.
  void Drain() {
    // The quit task is queued behind everything posted so far, but work which that work posts
    // lands behind the quit. Each further round picks up one more generation: a task runs in round
    // one, its follow-up in round two, and the follow-up's own in round three.
    for (int i = 0; i < 3; ++i) {
      CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop));
      CefRunMessageLoop();
    }
  }

  CefRefPtr<CefBrowser> Only() {
    // A wrong number of browsers fails the test but does not end it, so an empty list gives null
    // instead of an index out of range.
    EXPECT_EQ(client_->browsers.size(), 1u);
    return client_->browsers.empty() ? nullptr : client_->browsers[0];
  }

  HWND parent_ = nullptr;
  CefRefPtr<Client> client_;
};

TEST_F(FakeBrowsers, CreationIsAsynchronousWithIdsInCreationOrder) {
  ASSERT_TRUE(Create("http://a.test/"));
  ASSERT_TRUE(Create("http://b.test/", CefRect(0, 0, 50, 40)));
  ASSERT_TRUE(Create(""));
  EXPECT_TRUE(client_->events.empty()) << "nothing before the main thread runs the request";
  Drain();
  ASSERT_EQ(client_->browsers.size(), 3u);
  int last = 0;
  for (auto& b : client_->browsers) {
    // Starting from 0, this requires positive ids that rise strictly in the order of the Create
    // calls. After the loop, last is the id of the third browser, the one with the empty address.
    EXPECT_GT(b->GetIdentifier(), last);
    last = b->GetIdentifier();
    HWND hwnd = b->GetHost()->GetWindowHandle();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetParent(hwnd), parent_);
    // Only the upper 16 style bits are compared; the lower half is masked off.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & 0xFFFF0000u, 0x56010000u);
    EXPECT_TRUE(b->GetHost()->GetBrowser()->IsSame(b));
    EXPECT_TRUE(b->GetMainFrame()->IsMain());
  }
  RECT rc;
  GetClientRect(client_->browsers[1]->GetHost()->GetWindowHandle(), &rc);
  EXPECT_EQ(rc.right - rc.left, 50);
  EXPECT_EQ(rc.bottom - rc.top, 40);
  EXPECT_FALSE(client_->browsers[0]->IsSame(client_->browsers[1]));
  EXPECT_EQ(client_->shown_when_created, std::vector<bool>(3, true))
      << "a visible browser window is shown by the time the program hears of it";
  // The start URLs were loaded; an empty one loads nothing.
  const int first = client_->browsers[0]->GetIdentifier();
  EXPECT_EQ(cef_testing::FakePageOf(first)->loads, std::vector<std::string>{"http://a.test/"});
  EXPECT_TRUE(cef_testing::FakePageOf(last)->loads.empty());
  EXPECT_EQ(client_->browsers[0]->GetMainFrame()->GetURL().ToString(), "http://a.test/");
  EXPECT_TRUE(client_->all_on_main_thread);
}

TEST_F(FakeBrowsers, CreationIsRefusedWithoutUsableParentOrEngine) {
  CefWindowInfo info;
  // A handle that belongs to no window is refused at once through the return value. In the next
  // case the parent is still valid at the call, so the request is accepted and then comes to
  // nothing without a callback.
  info.SetAsChild(reinterpret_cast<HWND>(0x7fff1234), CefRect(0, 0, 10, 10));
  EXPECT_FALSE(CefBrowserHost::CreateBrowser(info, client_.get(), "http://a.test/",
                                             CefBrowserSettings(), nullptr, nullptr));
  // A parent that goes away before the main thread gets to it makes none.
  ASSERT_TRUE(Create("http://a.test/"));
  DestroyWindow(parent_);
  Drain();
  EXPECT_TRUE(client_->events.empty());
  CefShutdown();
  // A fresh, valid parent leaves the stopped engine as the only reason for the refusal.
  parent_ = MakeParent();
  EXPECT_FALSE(Create("http://a.test/"));
}

TEST_F(FakeBrowsers, PagesUseTheirContextsStorage) {
  auto global = CefRequestContext::GetGlobalContext();
  CefRequestContextSettings settings;
  auto own = CefRequestContext::CreateContext(settings, nullptr);
  // No context is passed here, so the page has to land in the global profile. The second browser
  // names its own context and must not share that one.
  ASSERT_TRUE(Create("http://a.test/"));
  ASSERT_TRUE(Create("http://b.test/", CefRect(), own));
  Drain();
  ASSERT_EQ(client_->browsers.size(), 2u);
  EXPECT_EQ(cef_testing::FakePageOf(client_->browsers[0]->GetIdentifier())->profile_index,
            cef_testing::ProfileIndexOf(global));
  EXPECT_EQ(cef_testing::FakePageOf(client_->browsers[1]->GetIdentifier())->profile_index,
            cef_testing::ProfileIndexOf(own));
  EXPECT_TRUE(client_->browsers[1]->GetHost()->GetRequestContext()->IsSame(own));
}

TEST_F(FakeBrowsers, LoadEventsArriveInEngineOrder) {
  ASSERT_TRUE(Create("http://a.test/"));
  Drain();
  auto b = Only();
  const int id = b->GetIdentifier();
  b->GetMainFrame()->LoadURL("http://a.test/second");
  Drain();
  cef_testing::FakeSetTitle(id, "Second");
  b->GoBack();
  Drain();
  // The digits follow the history. The second load starts as 100, turns to 110 once its address is
  // reported and the first page lies behind it, and ends as 010. Going back starts from 110, turns
  // to 101 at the address, since the second page now lies ahead, and ends as 001.
  EXPECT_EQ(client_->EventsOf(id),
            (std::vector<std::string>{
                "created",
                "loading:100", "loadstart", "address:http://a.test/", "loadend:200", "loading:000",
                "loading:100", "loadstart", "address:http://a.test/second", "loading:110",
                "loadend:200", "loading:010",
                "title:Second",
                "loading:110", "loadstart", "address:http://a.test/", "loading:101",
                "loadend:200", "loading:001"}));
  EXPECT_TRUE(b->CanGoForward());
  EXPECT_FALSE(b->CanGoBack());
}

TEST_F(FakeBrowsers, PageEventsReachTheirHandlers) {
  // An empty address loads nothing, so the events below come from the fake calls alone.
  ASSERT_TRUE(Create(""));
  Drain();
  const int id = Only()->GetIdentifier();
  client_->events.clear();
  cef_testing::FakeFullscreen(id, true);
  cef_testing::FakeConsoleMessage(id, LOGSEVERITY_ERROR, "boom", "http://a.test/x.js", 7);
  cef_testing::FakeLoadFailed(id, "http://down.test/", ERR_CONNECTION_REFUSED);
  cef_testing::FakeRendererGone(id, TS_PROCESS_CRASHED);
  // Statuses the enumeration lacks (a renderer's end reports -1) are abnormal ends.
  cef_testing::FakeRendererGone(id, -1);
  cef_testing::FakeRendererGone(id, 7);
  // A failed load reports its error where a good one reports loadend, and no address change. The
  // status -1 and the unlisted 7 both arrive as 0.
  EXPECT_EQ(client_->EventsOf(id),
            (std::vector<std::string>{"fullscreen:on", "console:4:boom@http://a.test/x.js:7",
                                      "loading:100", "loadstart", "loaderror:-102:http://down.test/",
                                      "loading:000", "terminated:2", "terminated:0", "terminated:0"}));
}

TEST_F(FakeBrowsers, TitleAndAddressFloodsReachTheClientAtMostOncePerFrame) {
  ASSERT_TRUE(Create("http://a.test/"));
  Drain();
  const int id = Only()->GetIdentifier();
  // Unlike Drain, this lets real time pass: the quit is delayed, so timers that fall due within ms
  // milliseconds run first.
  auto run_for = [](int ms) {
    CefPostDelayedTask(TID_UI, base::Bind(&CefQuitMessageLoop), ms);
    CefRunMessageLoop();
  };
  cef_testing::SetFakeDisplayUpdateInterval(16);
  run_for(40);  // a quiet frame after the first load's updates
  client_->events.clear();
  // A page that sets its title in a loop: the first goes at once, the latest after the frame.
  for (int i = 0; i < 5000; ++i) cef_testing::FakeSetTitle(id, "t" + std::to_string(i));
  // Read before the loop runs again, so the first title must have been passed on inside its own
  // call while the other 4999 are held back.
  EXPECT_EQ(client_->EventsOf(id), (std::vector<std::string>{"title:t0"}));
  // Waits up to 100 x 10 ms for the held title and stops as soon as it arrives. The 40 ms after
  // that span more than two frames of 16 ms, enough for a surplus update to show up.
  for (int i = 0; i < 100 && client_->EventsOf(id).size() < 2; ++i) run_for(10);
  run_for(40);
  EXPECT_EQ(client_->EventsOf(id), (std::vector<std::string>{"title:t0", "title:t4999"}));
  // Held updates go before the next load event, in their order.
  client_->events.clear();
  cef_testing::FakeSetTitle(id, "held");
  cef_testing::FakeNavigate(id, "http://a.test/next");
  // Taken without running the loop, so the title and the address must both be out by the time
  // FakeNavigate returns.
  const auto events = client_->EventsOf(id);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "title:held");
  EXPECT_EQ(std::count(events.begin(), events.end(), "address:http://a.test/next"), 1);
  cef_testing::SetFakeDisplayUpdateInterval(0);
}

TEST_F(FakeBrowsers, CloseWithoutForceAsksPageThenDoCloseThenTopLevelWindow) {
  ASSERT_TRUE(Create("http://a.test/"));
  Drain();
  auto b = Only();
  const int id = b->GetIdentifier();
  // Kept now, because GetWindowHandle returns null once the browser has closed.
  HWND own = b->GetHost()->GetWindowHandle();
  client_->events.clear();

  // Without force the page is asked first. Its consent arrives through the queue, then DoClose
  // returns false and the parent gets WM_CLOSE with wParam 0, which ParentProc swallows. That is
  // why the browser's window is still there afterwards.
  b->GetHost()->CloseBrowser(false);
  EXPECT_EQ(cef_testing::FakePageOf(id)->close_requests, 1);
  EXPECT_TRUE(client_->events.empty()) << "the unload handlers answer later";
  Drain();
  EXPECT_EQ(client_->EventsOf(id), std::vector<std::string>{"doclose"});
  EXPECT_EQ(g_parent_closes, std::vector<WPARAM>{0}) << "WM_CLOSE, wParam 0, to the top level";
  EXPECT_TRUE(IsWindow(own)) << "the browser lives until its own window goes";

  // Closing the browser's own window is the step that ends it and brings OnBeforeClose.
  PostMessageW(own, WM_CLOSE, 0, 0);
  Drain();
  EXPECT_FALSE(IsWindow(own));
  EXPECT_EQ(client_->EventsOf(id), (std::vector<std::string>{"doclose", "beforeclose"}));
  EXPECT_TRUE(client_->browsers.empty());
  // A closed browser reports nothing and does nothing.
  EXPECT_FALSE(cef_testing::FakeSetTitle(id, "late"));
  // The client has dropped its reference, but b still holds the browser object, so these calls are
  // valid and must have no effect. The event count stays at two.
  b->GetMainFrame()->LoadURL("http://a.test/late");
  b->GetHost()->CloseBrowser(true);
  Drain();
  EXPECT_EQ(client_->EventsOf(id).size(), 2u);
  EXPECT_EQ(b->GetHost()->GetWindowHandle(), nullptr);
}

TEST_F(FakeBrowsers, RefusingPageStaysOpenAndForceSkipsUnloadHandlers) {
  ASSERT_TRUE(Create("http://a.test/"));
  Drain();
  auto b = Only();
  const int id = b->GetIdentifier();
  // A page that refuses stops the sequence before DoClose, so neither a callback nor a WM_CLOSE
  // may follow.
  cef_testing::SetFakePageRefusesClose(id, true);
  client_->events.clear();
  b->GetHost()->CloseBrowser(false);
  Drain();
  EXPECT_TRUE(client_->events.empty());
  EXPECT_TRUE(g_parent_closes.empty());

  client_->do_close_result = true;
  // With force, DoClose has run by the time the call returns; no Drain comes before the check. The
  // one close request on record is from the unforced attempt above.
  b->GetHost()->CloseBrowser(true);
  EXPECT_EQ(cef_testing::FakePageOf(id)->close_requests, 1) << "force runs no unload handler";
  EXPECT_EQ(client_->EventsOf(id), std::vector<std::string>{"doclose"});
  Drain();
  EXPECT_TRUE(g_parent_closes.empty()) << "DoClose true: the client closes the window itself";
  // Destroying the window brings OnBeforeClose inside this call, again without running the loop.
  DestroyWindow(b->GetHost()->GetWindowHandle());
  EXPECT_EQ(client_->EventsOf(id), (std::vector<std::string>{"doclose", "beforeclose"}));
}

TEST_F(FakeBrowsers, DestroyingTheParentEndsEveryBrowser) {
  ASSERT_TRUE(Create("http://a.test/"));
  ASSERT_TRUE(Create("http://b.test/"));
  Drain();
  ASSERT_EQ(client_->browsers.size(), 2u);
  // The ids are read first, because the client erases each browser as it closes.
  const int a = client_->browsers[0]->GetIdentifier();
  const int b = client_->browsers[1]->GetIdentifier();
  client_->events.clear();
  // Child windows are destroyed along with their parent, so both browsers end inside this call. No
  // close was requested, so there is a beforeclose without a doclose.
  DestroyWindow(parent_);
  EXPECT_EQ(client_->EventsOf(a), std::vector<std::string>{"beforeclose"});
  EXPECT_EQ(client_->EventsOf(b), std::vector<std::string>{"beforeclose"});
  EXPECT_FALSE(cef_testing::FakePageOf(a)->alive);
  EXPECT_TRUE(client_->browsers.empty());
}

TEST_F(FakeBrowsers, ShutdownEndsLiveBrowsersWithoutCallbacks) {
  ASSERT_TRUE(Create("http://a.test/"));
  Drain();
  // The test's own reference keeps the browser object usable after the shutdown, when calls on it
  // must produce no events.
  auto b = Only();
  const int id = b->GetIdentifier();
  client_->events.clear();
  CefShutdown();
  EXPECT_TRUE(client_->events.empty());
  EXPECT_FALSE(cef_testing::FakePageOf(id)->alive);
  EXPECT_FALSE(cef_testing::FakeSetTitle(id, "late"));
  b->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(client_->events.empty());
}

TEST(MessageRouter, KeepsHandlersOnTheBrowserSide) {
  CefMessageRouterConfig config;
  EXPECT_EQ(config.js_query_function.ToString(), "cefQuery");
  EXPECT_EQ(config.js_cancel_function.ToString(), "cefQueryCancel");
  CefRefPtr<CefMessageRouterBrowserSide> router = CefMessageRouterBrowserSide::Create(config);
  CefMessageRouterBrowserSide::Handler a, b;
  EXPECT_TRUE(router->AddHandler(&a, false));
  // The same handler is refused a second time even with a different position flag, and so is a
  // second removal.
  EXPECT_FALSE(router->AddHandler(&a, true));
  EXPECT_TRUE(router->AddHandler(&b, true));
  EXPECT_TRUE(router->RemoveHandler(&a));
  EXPECT_FALSE(router->RemoveHandler(&a));
  // With b still registered, a message without a browser or content is reported as not handled and
  // leaves no query pending.
  EXPECT_FALSE(router->OnProcessMessageReceived(nullptr, nullptr, PID_RENDERER, nullptr));
  EXPECT_EQ(router->GetPendingCount(nullptr, &b), 0);
}

}  // namespace
