// The layer on the real engine (offscreen, sandbox off).
#include <gtest/gtest.h>

#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "engine_input.h"
#include "engine_support.h"
#include "include/cef_app.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_test_engine.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_task.h"
#include "windows.h"
#include "test_window.h"
#include "win_qt.h"

#include <QApplication>
#include <algorithm>
#include <QWebEngineView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Keeps one engine running across all tests of this executable, since CEF can't be initialized
// again after CefShutdown. With no cache path the cookies stay in memory.
class EngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(enginetest::StartEngine()); }
  void TearDown() override { CefShutdown(); }
};

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new EngineEnvironment());

// Loads url into a page of profile and collects the names of cookies the
// store accepted meanwhile and what the page's script sees.
struct CookieProbe {
  explicit CookieProbe(QWebEngineProfile* profile) : page(profile) {
    // The page is the connection's context object, so the link to the profile's store, which
    // outlives the probe, ends with the page.
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &page,
                     [this](const QNetworkCookie& c) { added << QString::fromUtf8(c.name()); });
  }
  // Returns document.cookie after the script has tried to set js=1. When both cookies are accepted
  // it holds net=1 and js=1; when the filter refuses both it is empty.
  QString Visit(const std::string& url) {
    bool loaded = false;
    // Any finished load counts, even a failed one, because the cookies are what the tests judge.
    auto c = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page.load(QUrl(QString::fromStdString(url)));
    EXPECT_TRUE(enginetest::RunUntil([&] { return loaded; }));
    // The handler refers to the local loaded, while the page lives on after this call.
    QObject::disconnect(c);
    QString seen;
    bool done = false;
    page.runJavaScript("document.cookie = 'js=1'; document.cookie",
                       [&](const QVariant& v) { seen = v.toString(), done = true; });
    EXPECT_TRUE(enginetest::RunUntil([&] { return done; }));
    return seen;
  }
  QWebEnginePage page;
  QStringList added;
};

TEST(Engine, CookieFilterAcceptsOnlySupportedSchemes) {
  enginetest::PageServer server;
  server.Add("/c", "<html><body>cookies</body></html>", "Set-Cookie: net=1; Path=/\r\n");
  // The new context shares storage with the global one, so the filter set on the global cookie
  // manager is expected to govern its pages too.
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(
      CefRequestContext::GetGlobalContext(), nullptr);
  auto* profile = static_cast<QWebEngineProfile*>(cef_testing::NativeProfileOf(context));
  ASSERT_TRUE(profile);
  auto manager = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(manager);

  // The false leaves out the default schemes, so the list is complete. The server speaks plain
  // http, so neither the header cookie nor the script cookie may get through.
  manager->SetSupportedSchemes({"https"}, false, nullptr);
  {
    CookieProbe probe(profile);
    EXPECT_EQ(probe.Visit(server.Url("/c")), "");
    EXPECT_FALSE(probe.added.contains("net"));
  }
  // Same server and page with http added: only the filter differs, so the cookies now seen show
  // that it caused the refusal above.
  manager->SetSupportedSchemes({"http", "https"}, false, nullptr);
  {
    CookieProbe probe(profile);
    const QString seen = probe.Visit(server.Url("/c"));
    EXPECT_TRUE(seen.contains("js=1")) << seen.toStdString();
    EXPECT_TRUE(probe.added.contains("net"));
  }
}

// Like the program's windows, WM_CLOSE with wParam 0 is ignored.
std::vector<WPARAM> g_parent_closes;
// Records each WM_CLOSE before deciding on it, so refused ones are counted as well. Returning 0
// keeps the message from DefWindowProcW, which would destroy the window and the browsers in it.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    g_parent_closes.push_back(wp);
    if (wp == 0) return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeParent() {
  return cef_test_window::Make(L"CefEngineTestParent", ParentProc,
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 600);
}

// Acts as its own life span, display and load handler and turns their callbacks into one ordered
// list of strings. Tests poll that list from RunUntil instead of waiting on single callbacks. The
// browsers vector holds references, so identifiers can still be read after a browser has closed.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefDisplayHandler,
               public CefLoadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    // Creation is asynchronous, so tests learn of a new browser through this vector; its index
    // follows the order of the callbacks.
    browsers.push_back(browser);
    Log(browser, "created");
  }
  // As the program does: close the browser's own window.
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    Log(browser, "doclose");
    // Posted, not sent, so the window closes after this callback has returned. Returning false
    // also lets the engine send its usual close message to the top-level window, which ParentProc
    // records and ignores.
    PostMessageW(browser->GetHost()->GetWindowHandle(), WM_CLOSE, 0, 0);
    return false;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { Log(browser, "beforeclose"); }
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override {
    // Subframe addresses are left out, so an address entry means the page itself.
    if (frame->IsMain()) Log(browser, "address:" + url.ToString());
  }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    Log(browser, "title:" + title.ToString());
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override {
    // The three digits are loading, can go back and can go forward: "loading:100" is a first load
    // under way, "loading:000" the same page finished.
    Log(browser, std::string("loading:") + (isLoading ? "1" : "0") + (canGoBack ? "1" : "0") +
                     (canGoForward ? "1" : "0"));
  }

  std::vector<std::string> EventsOf(int id) const {
    std::vector<std::string> out;
    // The trailing space keeps identifiers apart: "1 " matches "1 created" but not "12 created".
    const std::string prefix = std::to_string(id) + " ";
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
    return out;
  }
  bool Has(int id, const std::string& what) const {
    auto ev = EventsOf(id);
    return std::find(ev.begin(), ev.end(), what) != ev.end();
  }

  std::vector<std::string> events;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  bool all_on_main_thread = true;

 private:
  void Log(CefRefPtr<CefBrowser> browser, const std::string& what) {
    // Stays false after a single callback off the UI thread, so one check at the end covers the
    // whole run.
    all_on_main_thread = all_on_main_thread && CefCurrentlyOn(TID_UI);
    events.push_back(std::to_string(browser->GetIdentifier()) + " " + what);
  }
  IMPLEMENT_REFCOUNTING(Client);
};

class EngineBrowsers : public testing::Test {
 protected:
  void SetUp() override {
    // The list is global, so closes from an earlier test would otherwise be counted in this one.
    g_parent_closes.clear();
    parent_ = MakeParent();
    ASSERT_TRUE(parent_);
    client_ = new Client();
  }
  void TearDown() override {
    // Destroying the parent takes its child browser windows along. A test may already have closed
    // some of them, or the parent itself.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    // Waits until each created browser has reported its end, so none reaches into the next test or
    // is still open at CefShutdown. With no browsers it returns at once.
    enginetest::RunUntil([this] {
      for (auto& b : client_->browsers)
        if (!client_->Has(b->GetIdentifier(), "beforeclose")) return false;
      return true;
    });
  }
  void Create(const std::string& url, const CefRect& rect) {
    CefWindowInfo info;
    info.SetAsChild(parent_, rect);
    // Success means only that creation was accepted. The browser appears later through
    // OnAfterCreated, so callers have to wait for it.
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), url, CefBrowserSettings(),
                                              nullptr, nullptr));
  }
  // True when the title has been reported and the latest event is the end of loading. With
  // "title:Alpha" followed by "loading:000" it holds; a later "loading:100" makes it false again.
  // The empty check guards back().
  bool Loaded(int id, const std::string& title) {
    auto ev = client_->EventsOf(id);
    return client_->Has(id, "title:" + title) && !ev.empty() && ev.back().rfind("loading:0", 0) == 0;
  }
  // Runs a script in the page and waits for its answer.
  std::string Evaluate(CefRefPtr<CefBrowser> browser, const char* script) {
    auto* view =
        winqt::WidgetFromHwnd(browser->GetHost()->GetWindowHandle())->findChild<QWebEngineView*>();
    // An empty string stands for a missing view as well as for a script that gave no answer in
    // time.
    if (!view) return std::string();
    bool answered = false;
    QString result;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
      result = v.toString();
      answered = true;
    });
    enginetest::RunUntil([&] { return answered; });
    return result.toStdString();
  }
  // A round trip through the page's script engine, which shows that the page still runs and also
  // gives pending events time to arrive.
  bool PageAnswers(CefRefPtr<CefBrowser> browser) { return Evaluate(browser, "1+1") == "2"; }

  enginetest::PageServer server_;
  HWND parent_ = nullptr;
  CefRefPtr<Client> client_;
};

TEST_F(EngineBrowsers, TwoBrowsersInOneWindowReportInEngineOrder) {
  server_.Add("/a", "<html><head><title>Alpha</title></head><body>a</body></html>");
  // The title starts with a three-byte UTF-8 character, so the comparison also covers text
  // conversion on the way to the client.
  server_.Add("/b", "<html><head><title>\xE4\xB8\xAD Beta</title></head><body>b</body></html>");
  Create(server_.Url("/a"), CefRect(0, 0, 400, 300));
  Create(server_.Url("/b"), CefRect(400, 0, 400, 300));
  ASSERT_TRUE(enginetest::RunUntil([this] {
    return client_->browsers.size() == 2 &&
           Loaded(client_->browsers[0]->GetIdentifier(), "Alpha") &&
           Loaded(client_->browsers[1]->GetIdentifier(), "\xE4\xB8\xAD Beta");
  }));
  const std::string urls[] = {server_.Url("/a"), server_.Url("/b")};
  for (int i = 0; i < 2; ++i) {
    auto b = client_->browsers[i];
    auto ev = client_->EventsOf(b->GetIdentifier());
    SCOPED_TRACE(testing::PrintToString(ev));
    // Guards the fixed indexes below; a fatal check stops the test before it reads past the end.
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev[0], "created");
    EXPECT_EQ(ev[1], "loading:100");
    EXPECT_EQ(ev.back(), "loading:000");
    auto address = std::find(ev.begin(), ev.end(), "address:" + urls[i]);
    ASSERT_NE(address, ev.end());
    // Counts finished loads ahead of the address entry; zero means the address was known before
    // loading ended.
    EXPECT_EQ(std::count(ev.begin(), address, "loading:000"), 0) << "address while loading";
    EXPECT_EQ(b->GetMainFrame()->GetURL().ToString(), urls[i]);
    EXPECT_EQ(GetParent(b->GetHost()->GetWindowHandle()), parent_);
  }
  EXPECT_LT(client_->browsers[0]->GetIdentifier(), client_->browsers[1]->GetIdentifier());
  EXPECT_TRUE(client_->all_on_main_thread);
}

// Showing a child window asks the display where the pointer is, and during start-up the answer
// waits for the display to finish drawing the frame window's first paint: a browser's window is
// shown once, with its view already in it, rather than shown and then given a view to show.
TEST_F(EngineBrowsers, BrowserWindowIsShownWithItsViewInIt) {
  // Sees events for the whole application, but records only Show events of direct children of the
  // parent's widget. It returns false throughout, so it observes without holding anything back.
  struct ShowWatch : QObject {
    QWidget* parent = nullptr;
    std::vector<bool> with_view;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(o);
      if (w->parentWidget() == parent) with_view.push_back(w->findChild<QWebEngineView*>() != nullptr);
      return false;
    }
  } watch;
  watch.parent = winqt::WidgetFromHwnd(parent_);
  ASSERT_TRUE(watch.parent);
  // Has to be in place before Create, or the first Show could be missed.
  qApp->installEventFilter(&watch);
  server_.Add("/a", "<html><head><title>Alpha</title></head><body>a</body></html>");
  Create(server_.Url("/a"), CefRect(0, 0, 400, 300));
  // The result is kept and checked later, so the filter is off before an assertion can leave the
  // test.
  const bool loaded = enginetest::RunUntil([this] {
    return client_->browsers.size() == 1 && Loaded(client_->browsers[0]->GetIdentifier(), "Alpha");
  });
  qApp->removeEventFilter(&watch);
  ASSERT_TRUE(loaded);
  // Exactly one entry: a window shown empty and then again would give {false, true}, and showing
  // it twice with the view would give {true, true}.
  EXPECT_EQ(watch.with_view, std::vector<bool>{true});
}

// A closed browser's view is deleted later than its page's engine side; events that reach the
// view in between find no one to tell rather than the ended page.
TEST_F(EngineBrowsers, ViewThatOutlivesItsPageTellsNoOne) {
  server_.Add("/gone", "<html><head><title>Gone</title></head><body>gone</body></html>");
  Create(server_.Url("/gone"), CefRect(0, 0, 400, 300));
  ASSERT_TRUE(enginetest::RunUntil([this] {
    return client_->browsers.size() == 1 && Loaded(client_->browsers[0]->GetIdentifier(), "Gone");
  }));
  HWND own = client_->browsers[0]->GetHost()->GetWindowHandle();
  auto* view = winqt::WidgetFromHwnd(own)->findChild<QWebEngineView*>();
  ASSERT_TRUE(view && view->focusProxy());
  // QPointer turns null when the widget is deleted, so the check after DestroyWindow can tell
  // whether it still exists.
  QPointer<QWidget> proxy = view->focusProxy();
  // From here to the last sendEvent no event loop may run, or the deferred deletion would take the
  // view and the test would lose its subject.
  DestroyWindow(own);
  ASSERT_TRUE(proxy) << "the view goes in a later task";
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // sendEvent delivers directly, without the event loop. Getting through both sends without a
  // crash is the point of the test.
  QCoreApplication::sendEvent(proxy, &key);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(proxy, &press);
  EXPECT_FALSE(IsWindow(own));
}

TEST_F(EngineBrowsers, RefusingBeforeUnloadKeepsThePageOpen) {
  server_.Add("/stay",
              "<html><head><title>Stay</title><script>window.onbeforeunload = function(e) {"
              " e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };</script></head>"
              "<body style='height:500px'>stay</body></html>");
  Create(server_.Url("/stay"), CefRect(0, 0, 400, 300));
  ASSERT_TRUE(enginetest::RunUntil([this] {
    return client_->browsers.size() == 1 && Loaded(client_->browsers[0]->GetIdentifier(), "Stay");
  }));
  auto b = client_->browsers[0];
  // The engine shows a beforeunload prompt only for a page the user has interacted with, so the
  // click is repeated until the page reports an activation.
  ASSERT_TRUE(enginetest::RunUntil([&] {
    enginetest::ClickInto(b);
    return Evaluate(b, "navigator.userActivation.hasBeenActive") == "true";
  }));
  // Created before the close request so that it is there when the prompt appears.
  enginetest::PromptAnswerer answer(false);
  // False asks for an unforced close, which gives the page's beforeunload handler its say.
  b->GetHost()->CloseBrowser(false);
  // Without this wait the checks below could pass simply because the close had not got far enough
  // yet.
  ASSERT_TRUE(enginetest::RunUntil([&] { return answer.prompts() > 0; }));
  // The round trip gives a wrongly continued close the chance to show up in the log before its
  // absence is checked.
  ASSERT_TRUE(PageAnswers(b));
  EXPECT_FALSE(client_->Has(b->GetIdentifier(), "doclose"));
  EXPECT_FALSE(client_->Has(b->GetIdentifier(), "beforeclose"));
  EXPECT_TRUE(IsWindow(b->GetHost()->GetWindowHandle()));
}

TEST_F(EngineBrowsers, AllowingPageClosesWithOnBeforeClose) {
  server_.Add("/leave", "<html><head><title>Leave</title></head><body>leave</body></html>");
  Create(server_.Url("/leave"), CefRect(0, 0, 400, 300));
  ASSERT_TRUE(enginetest::RunUntil([this] {
    return client_->browsers.size() == 1 && Loaded(client_->browsers[0]->GetIdentifier(), "Leave");
  }));
  auto b = client_->browsers[0];
  // Read now, because the handle is needed after the browser has closed, to check that its window
  // is gone.
  HWND own = b->GetHost()->GetWindowHandle();
  b->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->Has(b->GetIdentifier(), "beforeclose"); }));
  auto ev = client_->EventsOf(b->GetIdentifier());
  ASSERT_GE(ev.size(), 2u);
  // The last two entries fix the order: DoClose comes first and OnBeforeClose ends the log.
  EXPECT_EQ(ev[ev.size() - 2], "doclose");
  EXPECT_EQ(ev.back(), "beforeclose");
  // One close message with wParam 0 reached the parent and was refused, so the parent remains
  // while the browser's own window is gone.
  EXPECT_EQ(g_parent_closes, std::vector<WPARAM>{0});
  EXPECT_TRUE(IsWindow(parent_));
  EXPECT_FALSE(IsWindow(own));
}

}  // namespace
