// The client handler: its handler set, browser list and router, the close
// sequence, the fixed page rules and the download messages.
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Browser/BrowserManager.h"
#include "Browser/ClientHandler.h"
#include "Browser/MessageLoop.h"
#include "ClientFakes.h"
#include "CoreTestEnvironment.h"
#include "include/base/cef_bind.h"

namespace fs = std::filesystem;
using Browser::ClientHandler;
using clienttest::FakeBrowser;
using clienttest::MessagesOf;
using clienttest::Msg;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

using coretest::Drain;

// Notes how many browsers the handler lists when each notification arrives.
class ListWatcher : public clienttest::RecordingDelegate {
 public:
  // Has to be set before the first browser is created or closed, because both overrides below use
  // it unchecked.
  ClientHandler* handler = nullptr;
  // One entry per created or closed notification and none for the others, so it can be shorter
  // than seen.
  std::vector<size_t> sizes;
  void OnBrowserCreated(CefRefPtr<CefBrowser> b) override {
    // Asks the handler from inside the notification, which shows whether the list was changed
    // before or after the delegate was told.
    sizes.push_back(handler->Browsers().size());
    RecordingDelegate::OnBrowserCreated(b);
  }
  void OnBrowserClosed(CefRefPtr<CefBrowser> b) override {
    sizes.push_back(handler->Browsers().size());
    RecordingDelegate::OnBrowserClosed(b);
  }
};

class Handler : public ::testing::Test {
 protected:
  // The delegate is built before the handler because the handler's constructor takes its address,
  // so the way back can only be filled in here.
  void SetUp() override { delegate.handler = handler.get(); }
  // Identifiers in the handler's own list order, so comparisons also check that browsers stay in
  // order of creation.
  std::vector<int> ListedIds() {
    std::vector<int> ids;
    for (const auto& b : handler->Browsers()) ids.push_back(b->GetIdentifier());
    return ids;
  }

  // Declared first so that the test's thread is the main thread before the handler exists. The
  // notifications below then arrive inside the calls, and most tests need no Drain().
  Browser::MessageLoop loop;
  ListWatcher delegate;
  CefRefPtr<ClientHandler> handler = new ClientHandler(&delegate);
};

// The router is made with the first browser, shared by later ones, released when the list becomes
// empty and made anew for the next browser.
TEST_F(Handler, RouterLivesFromTheFirstBrowserToTheLastClose) {
  CefRefPtr<FakeBrowser> one = new FakeBrowser(1), two = new FakeBrowser(2), three = new FakeBrowser(3);
  EXPECT_FALSE(handler->RouterForTesting());

  handler->OnAfterCreated(one);
  // This extra reference serves two checks. It lets HasOneRef() below show that the handler has
  // let go, and it keeps the old router allocated, so the later one cannot land at the same
  // address and pass for it.
  CefRefPtr<CefMessageRouterBrowserSide> first = handler->RouterForTesting();
  ASSERT_TRUE(first);
  handler->OnAfterCreated(two);
  EXPECT_EQ(handler->RouterForTesting(), first);
  EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2}));

  handler->OnBeforeClose(one);
  // One browser is still listed, so the router must stay: dropping it here would cut off browser
  // 2.
  EXPECT_EQ(handler->RouterForTesting(), first);
  EXPECT_EQ(ListedIds(), (std::vector<int>{2}));
  handler->OnBeforeClose(two);
  EXPECT_FALSE(handler->RouterForTesting());
  EXPECT_TRUE(first->HasOneRef()) << "the handler kept its router";

  handler->OnAfterCreated(three);
  ASSERT_TRUE(handler->RouterForTesting());
  EXPECT_NE(handler->RouterForTesting(), first);
  EXPECT_EQ(ListedIds(), (std::vector<int>{3}));

  // The delegate hears of a browser after it joined the list and after it left.
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"created:1", "created:2", "closed:1",
                                                     "closed:2", "created:3"}));
  // Creation reports 1 and 2, so the browser is already listed; closing reports 1 and 0, so it is
  // already gone. The last 1 belongs to browser 3.
  EXPECT_EQ(delegate.sizes, (std::vector<size_t>{1, 2, 1, 0, 1}));
}

TEST_F(Handler, ClosingInEitherOrderKeepsTheOtherBrowser) {
  // Both orders run on the same handler. The second pass can expect the same sizes because the
  // first leaves the list empty.
  for (bool first_closes_first : {true, false}) {
    CefRefPtr<FakeBrowser> a = new FakeBrowser(10), b = new FakeBrowser(11);
    // Just the sizes are compared here, so the recorded lines may pile up over the two passes.
    delegate.sizes.clear();
    handler->OnAfterCreated(a);
    handler->OnAfterCreated(b);
    CefRefPtr<FakeBrowser> early = first_closes_first ? a : b;
    CefRefPtr<FakeBrowser> late = first_closes_first ? b : a;
    handler->OnBeforeClose(early);
    EXPECT_EQ(ListedIds(), (std::vector<int>{late->id}));
    handler->OnBeforeClose(late);
    EXPECT_TRUE(ListedIds().empty());
    EXPECT_EQ(delegate.sizes, (std::vector<size_t>{1, 2, 1, 0}));
  }
}

// A browser that was never listed must not remove another one or release the router, yet the
// delegate hears of its closing both times.
TEST_F(Handler, UnknownBrowserClosingChangesNothingButIsStillReported) {
  CefRefPtr<FakeBrowser> known = new FakeBrowser(1), stranger = new FakeBrowser(9);
  handler->OnBeforeClose(stranger);  // empty list, no router: nothing to release
  EXPECT_FALSE(handler->RouterForTesting());
  handler->OnAfterCreated(known);
  // Repeated with one browser listed: a handler that dropped its router on any close would fail
  // here, though not in the empty case above.
  handler->OnBeforeClose(stranger);
  EXPECT_EQ(ListedIds(), (std::vector<int>{1}));
  EXPECT_TRUE(handler->RouterForTesting());
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"closed:9", "created:1", "closed:9"}));
}

TEST_F(Handler, DoClosePostsOneCloseToTheBrowsersOwnWindowOnly) {
  HWND top = clienttest::MakeWindow();
  // Both children share one parent, so a close sent to the parent or to the wrong child would show
  // in their logs.
  HWND own = clienttest::MakeWindow(top, 0, 0, 100, 100);
  HWND sibling = clienttest::MakeWindow(top, 0, 0, 100, 100);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(4, own), other = new FakeBrowser(5, sibling);
  handler->OnAfterCreated(browser);
  handler->OnAfterCreated(other);

  // False lets the engine go on with the close. The list stays as it is, because a browser leaves
  // it in OnBeforeClose.
  EXPECT_FALSE(handler->DoClose(browser));
  // A sent message would be logged before DoClose returns; a posted one waits for Drain().
  EXPECT_TRUE(MessagesOf(own).empty()) << "sent instead of posted";
  Drain();
  EXPECT_EQ(MessagesOf(own), (std::vector<Msg>{{WM_CLOSE, 0, 0}}));
  EXPECT_TRUE(MessagesOf(top).empty());
  EXPECT_TRUE(MessagesOf(sibling).empty());
  EXPECT_TRUE(IsWindow(top) && IsWindow(sibling));
  EXPECT_EQ(ListedIds(), (std::vector<int>{4, 5})) << "the list changes only on OnBeforeClose";
  EXPECT_EQ(delegate.seen.back(), "closing:4");

  // Without a window of its own the browser is still reported closing.
  CefRefPtr<FakeBrowser> windowless = new FakeBrowser(6);
  EXPECT_FALSE(handler->DoClose(windowless));
  Drain();
  EXPECT_EQ(delegate.seen.back(), "closing:6");
  // The second Drain() brought nothing new for the first browser's window.
  EXPECT_EQ(MessagesOf(own).size(), 1u);
  // Destroys the two children along with it and erases their logs, so it has to follow the checks.
  DestroyWindow(top);
}

TEST_F(Handler, HandsOutNineHandlersAndLeavesFourToTheEngine) {
  // Asked through the base class, as the engine does it.
  CefClient* self = handler.get();
  // The handler inherits from several interfaces, whose parts may lie at different addresses
  // within the object. The cast gives the address of the matching part, so the getter must hand
  // out this very object.
  EXPECT_EQ(self->GetContextMenuHandler().get(), static_cast<CefContextMenuHandler*>(handler.get()));
  EXPECT_EQ(self->GetDisplayHandler().get(), static_cast<CefDisplayHandler*>(handler.get()));
  EXPECT_EQ(self->GetDownloadHandler().get(), static_cast<CefDownloadHandler*>(handler.get()));
  EXPECT_EQ(self->GetDragHandler().get(), static_cast<CefDragHandler*>(handler.get()));
  EXPECT_EQ(self->GetJSDialogHandler().get(), static_cast<CefJSDialogHandler*>(handler.get()));
  EXPECT_EQ(self->GetKeyboardHandler().get(), static_cast<CefKeyboardHandler*>(handler.get()));
  EXPECT_EQ(self->GetLifeSpanHandler().get(), static_cast<CefLifeSpanHandler*>(handler.get()));
  EXPECT_EQ(self->GetLoadHandler().get(), static_cast<CefLoadHandler*>(handler.get()));
  EXPECT_EQ(self->GetRequestHandler().get(), static_cast<CefRequestHandler*>(handler.get()));
  // Null leaves dialogs, find results, focus and rendering to the engine's own behaviour.
  EXPECT_EQ(self->GetDialogHandler(), nullptr);
  EXPECT_EQ(self->GetFindHandler(), nullptr);
  EXPECT_EQ(self->GetFocusHandler(), nullptr);
  EXPECT_EQ(self->GetRenderHandler(), nullptr);
  // No resource-request handler: the engine's defaults for every resource load.
  CefRefPtr<CefRequestHandler> requests = self->GetRequestHandler();
  bool disable = false;
  EXPECT_EQ(requests->GetResourceRequestHandler(nullptr, nullptr, nullptr, true, false, CefString(),
                                                disable),
            nullptr);
}

TEST_F(Handler, EveryNavigationProceeds) {
  // Listed first, so that navigation and messages are tried with a router in place.
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  handler->OnAfterCreated(browser);
  CefRefPtr<clienttest::FakeFrame> main = new clienttest::FakeFrame(true), sub = new clienttest::FakeFrame(false);
  // Two frames, two gesture values and two redirect values make eight combinations. The request is
  // null, so the answer cannot depend on its contents.
  for (auto frame : {main, sub})
    for (bool gesture : {false, true})
      for (bool redirect : {false, true})
        EXPECT_FALSE(handler->OnBeforeBrowse(browser, frame, nullptr, gesture, redirect));
  EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_RENDERER, nullptr));
}

TEST_F(Handler, RequestsForNewWindowsOtherThanPopUpsBecomeNewTabs) {
  // Here to be asked for its window count: a request turned into a tab must not open a window of
  // its own.
  Browser::BrowserManager manager(false);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  // WOD_NEW_POPUP is left out on purpose, as it is the disposition this rule does not cover.
  for (WindowOpenDisposition d : {WOD_UNKNOWN, WOD_CURRENT_TAB, WOD_SINGLETON_TAB,
                                  WOD_NEW_FOREGROUND_TAB, WOD_NEW_BACKGROUND_TAB, WOD_NEW_WINDOW,
                                  WOD_SAVE_TO_DISK, WOD_OFF_THE_RECORD, WOD_IGNORE_ACTION}) {
    SCOPED_TRACE(static_cast<int>(d));
    // Cleared on each pass so that exactly one new tab is expected per disposition.
    delegate.seen.clear();
    delegate.texts.clear();
    CefWindowInfo info;
    // A marker value: finding 7 afterwards shows that the window settings were left alone.
    info.x = 7;
    CefRefPtr<CefClient> client;
    CefBrowserSettings settings;
    CefRefPtr<CefDictionaryValue> extra;
    bool no_js = false;
    // The empty URL covers a window opened without an address, which still has to become a tab
    // with an empty text. The others end in the disposition's number, so a URL left over from an
    // earlier pass would not match.
    const std::string url = d == WOD_NEW_WINDOW ? "" : "http://127.0.0.1/t" + std::to_string(d);
    // True cancels the engine's own popup. The tab request reaches the delegate within this call,
    // as the test runs on the main thread.
    EXPECT_TRUE(handler->OnBeforePopup(browser, nullptr, url, "name", d, true, CefPopupFeatures(),
                                       info, client, settings, extra, &no_js));
    EXPECT_EQ(delegate.seen, (std::vector<std::string>{"newtab"}));
    EXPECT_EQ(delegate.texts, (std::vector<std::wstring>{CefString(url).ToWString()}));
    EXPECT_EQ(manager.WindowCountForTesting(), 0u);
    EXPECT_EQ(info.x, 7);
    EXPECT_EQ(client, nullptr);
    EXPECT_FALSE(no_js);
  }
}

TEST_F(Handler, LinksOpenedIntoNewTabsAreCancelled) {
  struct Case {
    WindowOpenDisposition disposition;
    bool cancelled;
  } cases[] = {{WOD_NEW_FOREGROUND_TAB, true}, {WOD_NEW_BACKGROUND_TAB, true},
               {WOD_CURRENT_TAB, false},       {WOD_NEW_POPUP, false},
               {WOD_NEW_WINDOW, false},        {WOD_UNKNOWN, false}};
  // True cancels the navigation. The browser and frame are null, so the disposition alone decides.
  for (const Case& c : cases)
    EXPECT_EQ(handler->OnOpenURLFromTab(nullptr, nullptr, "http://127.0.0.1/", c.disposition, true),
              c.cancelled)
        << c.disposition;
  // This path cancels without asking for a tab, unlike OnBeforePopup above.
  EXPECT_TRUE(delegate.seen.empty());
}

// The limit is inclusive: 20 * 1024 * 1024 = 20971520 bytes is granted and one byte more is
// refused. The case of 1 << 40 guards the width of the comparison, since cut down to 32 bits it
// would be 0 and be granted.
TEST_F(Handler, StorageUpToTwentyMebibytesIsGrantedOnTheCallersThread) {
  struct Case {
    int64_t size;
    bool granted;
  } cases[] = {{20971520, true}, {20971521, false}, {0, true}, {1, true},
               {int64_t(1) << 40, false}};
  for (const Case& c : cases) {
    CefRefPtr<clienttest::QuotaCallback> callback = new clienttest::QuotaCallback;
    // Starts as false, so a true below must come from the call. The thread is joined before the
    // checks, so nothing is read while it is written.
    bool result = false;
    // The engine asks on a thread of its own.
    std::thread([&] { result = handler->OnQuotaRequest(nullptr, "http://127.0.0.1/", c.size, callback); })
        .join();
    // True says that the request was dealt with through the callback, which holds for a refusal as
    // well.
    EXPECT_TRUE(result) << c.size;
    // Compares the whole list, so a missing or a second answer fails too. A refusal is
    // Continue(false) and not Cancel().
    EXPECT_EQ(callback->answers, std::vector<bool>{c.granted}) << c.size;
    EXPECT_EQ(callback->cancels, 0);
  }
}

TEST_F(Handler, SpaceOutsideEditableFieldsNeverReachesThePage) {
  for (cef_key_event_type_t type : {KEYEVENT_RAWKEYDOWN, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR})
    for (bool editable : {false, true})
      for (int key : {0x20, 0x0D, 0x41}) {
        CefKeyEvent event;
        event.type = type;
        event.windows_key_code = key;
        event.focus_on_editable_field = editable;
        bool shortcut = false;
        // Of the 24 combinations, four return true: Space outside an editable field, once per
        // event type. Catching the key press alone would still let its release or character event
        // through to the page.
        EXPECT_EQ(handler->OnPreKeyEvent(nullptr, event, nullptr, &shortcut), key == 0x20 && !editable)
            << "type " << type << " editable " << editable << " key " << key;
        // The event is swallowed without being declared a keyboard shortcut.
        EXPECT_FALSE(shortcut);
      }
}

TEST_F(Handler, DragsThatMayLinkAreCancelled) {
  struct Case {
    // Kept as a plain number because combined masks have no enumerator of their own; it is cast
    // back for the call.
    unsigned mask;
    bool cancelled;
  } cases[] = {{DRAG_OPERATION_NONE, false},
               {DRAG_OPERATION_COPY, false},
               {DRAG_OPERATION_COPY | DRAG_OPERATION_MOVE, false},
               {DRAG_OPERATION_LINK, true},
               {DRAG_OPERATION_COPY | DRAG_OPERATION_LINK, true},
               {DRAG_OPERATION_EVERY, true}};
  // The link bit decides, whatever else is set: COPY | LINK is cancelled, COPY | MOVE is not.
  // DRAG_OPERATION_EVERY contains the link bit and is cancelled as well.
  for (const Case& c : cases)
    EXPECT_EQ(handler->OnDragEnter(nullptr, nullptr, static_cast<cef_drag_operations_mask_t>(c.mask)),
              c.cancelled)
        << c.mask;
}

// The cases cover both entries present, one of them, neither, and an empty menu. Removing an
// absent entry must change nothing, and the remaining ones keep their order.
TEST_F(Handler, ContextMenuLosesPrintAndViewSourceOnly) {
  struct Case {
    std::vector<int> before, after;
  } cases[] = {
      {{100, 101, 110}, {100, 101, 110}},
      {{MENU_ID_VIEW_SOURCE, 100, MENU_ID_PRINT, 101, 110}, {100, 101, 110}},
      {{100, MENU_ID_PRINT}, {100}},
      {{MENU_ID_VIEW_SOURCE}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    CefRefPtr<clienttest::FakeMenu> menu = new clienttest::FakeMenu(c.before);
    handler->OnBeforeContextMenu(nullptr, nullptr, nullptr, menu);
    EXPECT_EQ(menu->ids, c.after) << testing::PrintToString(c.before);
  }
  // False leaves the command to the engine; the entry is taken out of the menu, but the command
  // itself is not handled here.
  EXPECT_FALSE(handler->OnContextMenuCommand(nullptr, nullptr, nullptr, MENU_ID_PRINT, EVENTFLAG_NONE));
}

TEST_F(Handler, DisplayAndLoadEventsGoOnAndSubFrameAddressesAreDropped) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(2);
  CefRefPtr<clienttest::FakeFrame> main = new clienttest::FakeFrame(true), sub = new clienttest::FakeFrame(false);
  // Were this one passed on, a second "address:2" and the frame's URL would stand first in the
  // lists.
  handler->OnAddressChange(browser, sub, "http://127.0.0.1/frame");
  handler->OnAddressChange(browser, main, "http://127.0.0.1/page");
  handler->OnTitleChange(browser, "Page");
  handler->OnFullscreenModeChange(browser, false);
  handler->OnLoadingStateChange(browser, true, false, true);
  // Regions are passed on even from a sub-frame; the main-frame filter applies to addresses alone.
  handler->OnDraggableRegionsChanged(browser, sub, {CefDraggableRegion(CefRect(0, 0, 5, 5), true)});
  // The load and console events from here on reach no delegate method, so they add no line to the
  // expected list.
  handler->OnLoadStart(browser, main, TT_EXPLICIT);
  handler->OnLoadEnd(browser, main, 200);
  handler->OnLoadError(browser, main, ERR_FAILED, "failed", "http://127.0.0.1/x");
  EXPECT_FALSE(handler->OnConsoleMessage(browser, LOGSEVERITY_ERROR, "m", "s", 1));
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"address:2", "title:2", "fullscreen0:2",
                                                     "loading101:2", "regions:2"}));
  EXPECT_EQ(delegate.texts, (std::vector<std::wstring>{L"http://127.0.0.1/page", L"Page"}));
}

TEST_F(Handler, DownloadReportsArePostedToTheMainWindow) {
  HWND window = clienttest::MakeWindow();
  // Set before the first report, because the messages are posted to this window.
  handler->SetMainWindow(window);
  struct Case {
    const char* name;
    bool in_progress, complete, canceled, interrupted;
    int percent;
    std::vector<Msg> posted;
  } cases[] = {
      {"half way", true, false, false, false, 50, {{WM_COMMAND, 32003, 0}}},
      {"one percent", true, false, false, false, 1, {{WM_COMMAND, 32003, 0}}},
      {"size unknown", true, false, false, false, -1, {}},
      {"not started", true, false, false, false, 0, {}},
      {"all received", true, false, false, false, 100, {}},
      {"complete", false, true, false, false, 100, {{WM_COMMAND, 32001, 0}}},
      {"cancelled", false, false, true, false, 40, {}},
      {"interrupted", false, false, false, true, 40, {{WM_COMMAND, 32002, 0}}},
  };
  for (const Case& c : cases) {
    CefRefPtr<clienttest::FakeDownload> item = new clienttest::FakeDownload;
    item->in_progress = c.in_progress;
    item->complete = c.complete;
    item->canceled = c.canceled;
    item->interrupted = c.interrupted;
    item->percent = c.percent;
    item->full_path = std::string("/tmp/") + c.name;
    // The window's log grows over all cases, so its length is remembered and only what this report
    // added is compared.
    const size_t before = MessagesOf(window).size();
    handler->OnDownloadUpdated(nullptr, item, nullptr);
    Drain();
    std::vector<Msg> all = MessagesOf(window);
    EXPECT_EQ(std::vector<Msg>(all.begin() + before, all.end()), c.posted) << c.name;
    // The percentage is stored even where no message is posted, including -1. The ended downloads
    // are left out because their percentage is not taken over.
    if (c.in_progress) {
      EXPECT_EQ(handler->GetDownloadPercent(), c.percent) << c.name;
    }
  }
  // The completed one left its path; later cancelled or interrupted ones changed nothing.
  EXPECT_EQ(handler->GetLastDownloadPath(), "/tmp/complete");
  // Comes from "all received"; the 40 of the later two cases was not stored.
  EXPECT_EQ(handler->GetDownloadPercent(), 100) << "the last in-progress report";
  DestroyWindow(window);
}

TEST_F(Handler, EachEndMessageNamesTheDownloadItTellsOf) {
  HWND window = clienttest::MakeWindow();
  handler->SetMainWindow(window);
  // Three downloads end before the window reads any message.
  for (auto [path, complete] : {std::pair{"/tmp/a.bin", true}, std::pair{"/tmp/b.bin", false},
                                std::pair{"/tmp/a (1).bin", true}}) {
    CefRefPtr<clienttest::FakeDownload> item = new clienttest::FakeDownload;
    item->complete = complete;
    item->interrupted = !complete;
    item->full_path = path;
    // There is no Drain() between the reports, so three end messages wait at once. A single stored
    // path would then name the third download for all of them.
    handler->OnDownloadUpdated(nullptr, item, nullptr);
  }
  EXPECT_EQ(handler->GetLastDownloadPath(), "/tmp/a (1).bin");
  // Paths come out in the order the downloads ended, one per call, and the interrupted one takes
  // its turn as well.
  EXPECT_EQ(handler->TakeReportedDownloadPath(), "/tmp/a.bin");
  EXPECT_EQ(handler->TakeReportedDownloadPath(), "/tmp/b.bin");
  EXPECT_EQ(handler->TakeReportedDownloadPath(), "/tmp/a (1).bin");
  // A message with no download of its own names the last completed one.
  EXPECT_EQ(handler->TakeReportedDownloadPath(), "/tmp/a (1).bin");
  // Lets the window receive the three posted messages before it is destroyed.
  Drain();
  DestroyWindow(window);
}

TEST_F(Handler, DownloadsWithoutAMainWindowKeepTheirValuesAndPostNothing) {
  CefRefPtr<clienttest::FakeDownload> item = new clienttest::FakeDownload;
  // One item plays both stages, first in progress and then complete. No main window is set, yet
  // the values must be stored just as with one.
  item->in_progress = true;
  item->percent = 42;
  handler->OnDownloadUpdated(nullptr, item, nullptr);
  EXPECT_EQ(handler->GetDownloadPercent(), 42);
  item->in_progress = false;
  item->complete = true;
  // A non-ASCII name has to come back byte for byte after the conversions to and from CefString.
  item->full_path = "/tmp/\xe4\xb8\xad.zip";
  handler->OnDownloadUpdated(nullptr, item, nullptr);
  EXPECT_EQ(handler->GetLastDownloadPath(), "/tmp/\xe4\xb8\xad.zip");
  Drain();  // nothing posted anywhere to run
}

TEST_F(Handler, SaveDialogProposesTheDocumentsFolder) {
  // The process id gives runs at the same time separate folders; a leftover from an earlier run
  // with the same id is removed first.
  fs::path home = fs::temp_directory_path() / ("tolvex-client-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  // Points the process at the empty folder before the manager is made, so that no path comes from
  // the real home. The setting is not put back afterwards, so later tests in this process see it
  // too.
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  Browser::BrowserManager manager(false);
  // A plain name, a non-ASCII one and one with directory parts, which must all get the path the
  // manager itself would build.
  for (const char* name : {"report.pdf", "\xe4\xb8\xad\xe6\x96\x87.zip", "../../etc/passwd"}) {
    CefRefPtr<clienttest::SaveCallback> callback = new clienttest::SaveCallback;
    handler->OnBeforeDownload(nullptr, nullptr, CefString(std::string(name)), callback);
    // Comparing whole lists also checks that the callback was answered exactly once.
    EXPECT_EQ(callback->paths, std::vector<std::string>{manager.MakeDownloadPath(name)}) << name;
    EXPECT_EQ(callback->dialogs, std::vector<bool>{true}) << name;
    // rfind() with position 0 matches only at the start, so 0 means that the path begins with the
    // folder. The trailing slash keeps a folder whose name merely starts with Documents from
    // matching.
    EXPECT_EQ(callback->paths[0].rfind((home / "Documents").string() + "/", 0), 0u) << callback->paths[0];
  }
  fs::remove_all(home);
}

}  // namespace
