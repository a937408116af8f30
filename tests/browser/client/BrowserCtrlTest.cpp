// The browser control: browsers created in the window and closed through the
// handler (fake engine), the close rule, placement of the shown browser, and
// the pop-up hand-over.
#include <gtest/gtest.h>

#include "Browser/BrowserCtrl.h"
#include "Browser/MessageLoop.h"
#include "ClientFakes.h"
#include "CoreTestEnvironment.h"
#include "include/base/cef_bind.h"
#include "include/cef_test_engine.h"

using Browser::BrowserCtrl;
using Browser::ClientHandler;
using clienttest::FakeBrowser;
using clienttest::MessagesOf;
using clienttest::Msg;
using clienttest::PlaceOf;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

using coretest::Drain;

// Compares whole lines, so an entry counts only if its event, id and value all agree.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Turns a position and size into edges: Rect(10, 20, 300, 200) gives {10, 20, 310, 220}.
RECT Rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Holds a control with a recording window as its listener and a native window as the parent.
// Browsers come either from the fake engine through CreateBrowser or straight from Add.
class Control : public ::testing::Test {
 protected:
  void SetUp() override { ShowWindow(top, SW_SHOW); }
  // The window goes first: browsers still open close through the control.
  void TearDown() override {
    DestroyWindow(top);
    // The last test step may already have deleted the control and set this to null; deleting null
    // does nothing.
    delete ctrl;
  }
  // Adds a browser of the test's own to the control's handler, as the engine
  // reports a created browser.
  CefRefPtr<FakeBrowser> Add(int id, HWND window) {
    CefRefPtr<FakeBrowser> b = new FakeBrowser(id, window);
    ctrl->handler_ref()->OnAfterCreated(b);
    return b;
  }

  Browser::MessageLoop loop;
  clienttest::RecordingWindow window;
  // Declared after window, whose address it takes. It is a raw pointer because one test deletes
  // the control from inside a notification.
  BrowserCtrl* ctrl = new BrowserCtrl(&window);
  HWND top = clienttest::MakeWindow();
};

TEST_F(Control, TabBrowsersLiveInTheWindowAndReportTheirEvents) {
  CefRefPtr<CefRequestContext> context = CefRequestContext::GetGlobalContext();
  ctrl->CreateBrowser(top, L"http://127.0.0.1:1/a", CefRect(10, 20, 300, 200), CefBrowserSettings(),
                      context);
  EXPECT_TRUE(window.created.empty()) << "creation is asynchronous";
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return window.created.size() == 1; }));
  CefRefPtr<CefBrowser> b = window.created[0];
  HWND own = b->GetHost()->GetWindowHandle();
  ASSERT_TRUE(own);
  EXPECT_EQ(GetParent(own), top);
  EXPECT_TRUE(SameRect(PlaceOf(own), Rect(10, 20, 300, 200)));
  // PreparePopup must give pop-ups this same style, so both kinds of browser sit in their parent
  // as child windows.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(own, GWL_STYLE)), 0x56010000u);
  EXPECT_TRUE(IsWindowVisible(own));
  cef_testing::FakePageRecord* page = cef_testing::FakePageOf(b->GetIdentifier());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->loads, std::vector<std::string>{"http://127.0.0.1:1/a"});
  // The page has to use the context passed to CreateBrowser and not one of its own.
  EXPECT_EQ(page->profile_index, cef_testing::ProfileIndexOf(context));

  const std::string id = std::to_string(b->GetIdentifier());
  // The address arrives as a later event, so wait for it. Recorded lines have the form event, id
  // and value, joined by colons.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return Contains(window.seen, "address:" + id + ":http://127.0.0.1:1/a"); }));
  // The space after the last escape matters: without it the A would be read as another hex digit
  // of that escape.
  cef_testing::FakeSetTitle(b->GetIdentifier(), "\xe4\xb8\xad A");
  cef_testing::FakeFullscreen(b->GetIdentifier(), true);
  CefRefPtr<ClientHandler> handler = ctrl->handler_ref();
  handler->OnDraggableRegionsChanged(b, nullptr, {CefDraggableRegion(CefRect(0, 0, 1, 1), true)});
  CefWindowInfo info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra;
  // True tells the engine not to open a window. The URL is passed on to the window as a request
  // for a new tab, which the "newtab" line below confirms.
  EXPECT_TRUE(handler->OnBeforePopup(b, nullptr, "http://127.0.0.1:1/tab", "", WOD_NEW_FOREGROUND_TAB,
                                     true, CefPopupFeatures(), info, client, settings, extra, nullptr));
  EXPECT_TRUE(Contains(window.seen, "title:" + id + ":\xe4\xb8\xad A"));
  EXPECT_TRUE(Contains(window.seen, "fullscreen:" + id + ":1"));
  EXPECT_TRUE(Contains(window.seen, "regions:" + id + ":1"));
  EXPECT_TRUE(Contains(window.seen, "newtab:http://127.0.0.1:1/tab"));
  EXPECT_TRUE(Contains(window.seen, "loading:" + id + ":000"));
  // The listener may touch the user interface directly, because its calls came in on the main
  // thread.
  EXPECT_TRUE(window.all_on_main);

  // Its downloads report to the window it was created in.
  CefRefPtr<clienttest::FakeDownload> item = new clienttest::FakeDownload;
  item->complete = true;
  handler->OnDownloadUpdated(b, item, nullptr);
  // The result of the download is posted, not sent, so the queue is run before the messages are
  // read.
  Drain();
  EXPECT_EQ(MessagesOf(top), (std::vector<Msg>{{WM_COMMAND, 32001, 0}}));
}

// The control may be deleted inside the last notification. So before it makes that call, it must
// have let go of the handler and the handler's list must be empty, and afterwards it must not
// touch its own members.
TEST_F(Control, LastCloseDetachesTheHandlerBeforeTheWindowMayDeleteTheControl) {
  for (const wchar_t* url : {L"http://127.0.0.1:1/one", L"http://127.0.0.1:1/two"})
    ctrl->CreateBrowser(top, url, CefRect(0, 0, 100, 100), CefBrowserSettings(), nullptr);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return window.created.size() == 2; }));
  CefRefPtr<CefBrowser> one = window.created[0], two = window.created[1];
  HWND own_one = one->GetHost()->GetWindowHandle();
  HWND own_two = two->GetHost()->GetWindowHandle();
  // This reference keeps the handler alive after the control has dropped it, so that late events
  // can be sent to it at the end.
  CefRefPtr<ClientHandler> handler = ctrl->handler_ref();
  const std::string id1 = std::to_string(one->GetIdentifier()), id2 = std::to_string(two->GetIdentifier());

  one->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return Contains(window.seen, "closed:" + id1); }));
  // One browser is still open, so the final notification must not come yet.
  EXPECT_FALSE(Contains(window.seen, "allclosed:" + id1));
  EXPECT_FALSE(IsWindow(own_one));
  EXPECT_TRUE(IsWindow(own_two));
  EXPECT_TRUE(IsWindow(top));
  // The handler stays attached as long as a browser remains.
  EXPECT_EQ(ctrl->handler_ref(), handler);
  EXPECT_EQ(ctrl->GetBrowserById(one->GetIdentifier()), nullptr);
  EXPECT_EQ(ctrl->GetBrowserById(two->GetIdentifier()), two);

  // The window deletes the control inside the last notification.
  bool handler_gone = true, list_empty = false;
  // The state is captured inside the callback because it cannot be read once the control is
  // deleted.
  window.on_all_closed = [&] {
    handler_gone = ctrl->handler_ref() == nullptr;
    list_empty = handler->Browsers().empty();
    delete ctrl;
    // Ends the wait below and keeps TearDown from deleting the control twice.
    ctrl = nullptr;
  };
  two->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return ctrl == nullptr; }));
  EXPECT_TRUE(handler_gone);
  EXPECT_TRUE(list_empty);
  std::vector<std::string> closing;
  // The fragment "clos" picks out both the "closed" and the "allclosed" lines, so their relative
  // order can be compared.
  for (const std::string& line : window.seen)
    if (line.find("clos") != std::string::npos) closing.push_back(line);
  // Each browser reports its own close first. The final line comes once, after both, and carries
  // the id of the browser that closed last.
  EXPECT_EQ(closing, (std::vector<std::string>{"closed:" + id1, "closed:" + id2, "allclosed:" + id2}));
  // The window itself was only asked to close with code 0, which it ignores.
  for (const Msg& m : MessagesOf(top)) EXPECT_EQ(m, (Msg{WM_CLOSE, 0, 0}));

  // Nothing of the handler reaches the deleted control any more.
  const size_t seen = window.seen.size();
  handler->NotifyTitleChanged(two, CefString("late"));
  handler->OnAfterCreated(new FakeBrowser(99));
  EXPECT_EQ(window.seen.size(), seen);
}

// Closing the only browser detaches the handler for good. The control object still exists, so each
// later call has to notice the missing handler and return without effect.
TEST_F(Control, DetachedControlDoesNothing) {
  CefRefPtr<FakeBrowser> b = Add(1, clienttest::MakeWindow(top, 0, 0, 50, 50));
  ctrl->handler_ref()->OnBeforeClose(b);
  EXPECT_EQ(window.seen, (std::vector<std::string>{"created:1", "closed:1", "allclosed:1"}));
  EXPECT_EQ(ctrl->handler_ref(), nullptr);
  // The count taken here shows that the later CreateBrowser starts no page.
  const size_t pages = cef_testing::FakePages().size();
  ctrl->CreateBrowser(top, L"http://127.0.0.1:1/", CefRect(0, 0, 10, 10), CefBrowserSettings(), nullptr);
  Drain();
  EXPECT_EQ(cef_testing::FakePages().size(), pages);
  EXPECT_EQ(ctrl->GetBrowserById(1), nullptr);
  EXPECT_EQ(ctrl->GetBrowserWindow(1), nullptr);
  ctrl->ShowBrowser(1, 0, 0, 10, 10);
  ctrl->FocusBrowser(1, true);
  EXPECT_TRUE(b->focus_calls.empty());
}

// Browsers that are not shown are shrunk to 0x0 where they stand instead of being hidden. Their
// visible state is left alone, which is why one of them is hidden beforehand.
TEST_F(Control, ShowBrowserPlacesOneAndShrinksTheOthersWhereTheyAre) {
  HWND w1 = clienttest::MakeWindow(top, 1, 2, 30, 40);
  HWND w2 = clienttest::MakeWindow(top, 5, 6, 70, 80);
  HWND w3 = clienttest::MakeWindow(top, 9, 9, 20, 20);
  ShowWindow(w3, SW_HIDE);
  CefRefPtr<FakeBrowser> b1 = Add(1, w1), b2 = Add(2, w2), b3 = Add(3, w3), windowless = Add(4, nullptr);

  ctrl->ShowBrowser(2, 10, 20, 300, 200);
  EXPECT_TRUE(SameRect(PlaceOf(w2), Rect(10, 20, 300, 200)));
  EXPECT_TRUE(IsWindowVisible(w2));
  // The corner stays at (1, 2); just the size goes to zero.
  EXPECT_TRUE(SameRect(PlaceOf(w1), Rect(1, 2, 0, 0)));
  EXPECT_TRUE(SameRect(PlaceOf(w3), Rect(9, 9, 0, 0)));
  EXPECT_TRUE(IsWindowVisible(w1)) << "the others are never hidden";
  EXPECT_FALSE(IsWindowVisible(w3)) << "nor shown";
  EXPECT_EQ(b2->focus_calls, std::vector<bool>{true});
  EXPECT_TRUE(b1->focus_calls.empty() && b3->focus_calls.empty());

  // A resize of the area shows and focuses the same browser again.
  ctrl->ShowBrowser(2, 10, 20, 400, 250);
  EXPECT_TRUE(SameRect(PlaceOf(w2), Rect(10, 20, 400, 250)));
  EXPECT_EQ(b2->focus_calls, (std::vector<bool>{true, true}));

  // A hidden browser is shown when it is selected; one without a window is left alone.
  ctrl->ShowBrowser(3, 0, 0, 100, 100);
  EXPECT_TRUE(IsWindowVisible(w3));
  EXPECT_TRUE(SameRect(PlaceOf(w2), Rect(10, 20, 0, 0)));
  // This browser is known to the control but has no window to place, so it must not get the focus
  // either.
  ctrl->ShowBrowser(4, 0, 0, 100, 100);
  EXPECT_TRUE(windowless->focus_calls.empty());

  // No browser has -1: all are shrunk, none shown or focused.
  ctrl->ShowBrowser(-1, 0, 0, 500, 500);
  for (HWND w : {w1, w2, w3}) {
    RECT rc = PlaceOf(w);
    EXPECT_EQ(rc.right - rc.left, 0);
    EXPECT_EQ(rc.bottom - rc.top, 0);
    EXPECT_TRUE(IsWindowVisible(w));
  }
  // Two calls from the two placements of browser 2 and one from selecting browser 3; showing -1
  // added none.
  EXPECT_EQ(b2->focus_calls.size(), 2u);
  EXPECT_EQ(b3->focus_calls.size(), 1u);
}

TEST_F(Control, BrowsersAreFoundByIdentifier) {
  HWND w = clienttest::MakeWindow(top, 0, 0, 10, 10);
  CefRefPtr<FakeBrowser> b1 = Add(1, w), b2 = Add(2, nullptr);
  EXPECT_EQ(ctrl->GetBrowserById(1), b1);
  EXPECT_EQ(ctrl->GetBrowserById(2), b2);
  EXPECT_EQ(ctrl->GetBrowserById(3), nullptr);
  EXPECT_EQ(ctrl->GetBrowserById(-1), nullptr);
  EXPECT_EQ(ctrl->GetBrowserWindow(1), w);
  // A known browser without a window and an unknown id give the same null, so this result alone
  // cannot tell them apart.
  EXPECT_EQ(ctrl->GetBrowserWindow(2), nullptr);
  EXPECT_EQ(ctrl->GetBrowserWindow(3), nullptr);
  ctrl->FocusBrowser(1, false);
  // An unknown id is ignored and must not fall through to another browser.
  ctrl->FocusBrowser(3, true);
  EXPECT_EQ(b1->focus_calls, std::vector<bool>{false});
}

// A client that counts its deletion.
class CountedClient : public CefClient {
 public:
  // The parameter hides the member of the same name; the initialiser still sets the member from
  // the parameter.
  explicit CountedClient(int* deleted) : deleted(deleted) {}
  ~CountedClient() override { ++*deleted; }
  // Borrowed from the test, so the counter has to outlive the last reference to the client.
  int* deleted;

 private:
  IMPLEMENT_REFCOUNTING(CountedClient);
};

TEST_F(Control, PopUpIsBornUnderTheTemporaryWindowWithThisHandler) {
  HWND temp = clienttest::MakeWindow(nullptr, 0, 0, 1, 1);
  // The fields are filled with telling values first, so the checks can separate what PreparePopup
  // overwrites (style, place, size and parent) from what it must keep (extended style, name and
  // menu).
  CefWindowInfo info;
  info.ex_style = WS_EX_TOOLWINDOW;
  info.window_name = "pop-up";
  info.style = WS_OVERLAPPEDWINDOW;
  info.x = info.y = 40;
  info.width = info.height = 300;
  info.menu = reinterpret_cast<HMENU>(7);
  int old_deleted = 0;
  // This is the sole reference to the offered client, so replacing it must delete the client at
  // once.
  CefRefPtr<CefClient> client = new CountedClient(&old_deleted);
  CefBrowserSettings settings;
  settings.default_font_size = 17;
  // A raw pointer on purpose: another counted reference would spoil the HasOneRef check at the
  // end.
  ClientHandler* handler = ctrl->handler_ref().get();

  ctrl->PreparePopup(temp, info, client, settings);
  EXPECT_EQ(info.style, 0x56010000u);
  // A pop-up starts with no size at the corner of the temporary window; AttachPopup gives it its
  // real place later.
  EXPECT_EQ(info.x, 0);
  EXPECT_EQ(info.y, 0);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(info.parent_window, temp);
  EXPECT_EQ(info.ex_style, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(info.window_name.ToString(), "pop-up");
  EXPECT_EQ(info.menu, reinterpret_cast<HMENU>(7));
  EXPECT_EQ(info.windowless_rendering_enabled, 0);
  EXPECT_EQ(settings.default_font_size, 17);
  EXPECT_EQ(old_deleted, 1) << "the offered client was let go";
  EXPECT_EQ(client.get(), static_cast<CefClient*>(handler));
  client = nullptr;
  // With the client reference gone, the one left is the control's own. A missing AddRef or Release
  // in PreparePopup would show here.
  EXPECT_TRUE(handler->HasOneRef()) << "the client held exactly one reference";
  DestroyWindow(temp);
}

TEST_F(Control, AttachedPopUpIsShownInItsWindowWithoutFocus) {
  HWND temp = clienttest::MakeWindow(nullptr, 0, 0, 1, 1);
  // Starts under the temporary window with no size, the state in which PreparePopup leaves a
  // pop-up.
  HWND own = clienttest::MakeWindow(temp, 0, 0, 0, 0);
  CefRefPtr<FakeBrowser> b = Add(1, own);
  // Hidden first, so that the visibility check proves AttachPopup shows it.
  ShowWindow(own, SW_HIDE);

  ctrl->AttachPopup(b, top, 5, 6, 200, 100);
  EXPECT_EQ(GetParent(own), top);
  EXPECT_TRUE(SameRect(PlaceOf(own), Rect(5, 6, 200, 100)));
  EXPECT_TRUE(IsWindowVisible(own));
  // Unlike ShowBrowser, attaching does not give the browser the focus.
  EXPECT_TRUE(b->focus_calls.empty());

  // Its downloads now report to the pop-up's window.
  CefRefPtr<clienttest::FakeDownload> item = new clienttest::FakeDownload;
  item->in_progress = true;
  item->percent = 30;
  ctrl->handler_ref()->OnDownloadUpdated(b, item, nullptr);
  Drain();
  // The message tells that the download is running but not how far: the 30 percent does not appear
  // in either parameter.
  EXPECT_EQ(MessagesOf(top), (std::vector<Msg>{{WM_COMMAND, 32003, 0}}));
  // The old parent gets nothing, so the download target has moved rather than been doubled.
  EXPECT_TRUE(MessagesOf(temp).empty());

  // A browser without a window stays where it is.
  CefRefPtr<FakeBrowser> windowless = Add(2, nullptr);
  // There is no window to move, so this must return without touching the browser.
  ctrl->AttachPopup(windowless, top, 0, 0, 10, 10);
  EXPECT_TRUE(windowless->focus_calls.empty());
  // By now the pop-up's window belongs to top, so destroying the temporary window does not take it
  // along.
  DestroyWindow(temp);
}

}  // namespace
