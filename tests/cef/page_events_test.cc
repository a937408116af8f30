// New windows, context menus, keys, drags and storage requests on the
// recording engine: what the engine reports reaches the client's handlers
// with the engine's meaning, and the client's answers take effect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "include/base/cef_bind.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_test_engine.h"
#include "include/wrapper/cef_closure_task.h"
#include "windows.h"
#include "test_window.h"

namespace {

using cef_testing::FakePageOf;

// With a parent the window is a child of it; with null it is an ordinary top-level window.
HWND MakeWindow(HWND parent) {
  return cef_test_window::Make(L"CefPageEventsTestWindow", DefWindowProcW,
                               parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 800, 600, parent);
}

// One object serves as client and as all its handlers, so every getter returns this. The handlers
// write what they were told into calls, in order, and the public fields below set how they answer;
// tests compare calls with the exact list they expect.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefRequestHandler,
               public CefContextMenuHandler,
               public CefKeyboardHandler,
               public CefDragHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }

  // Shows which client a new browser was given to: a pop-up handed to another client lands in that
  // client's list. The entries are references, so they keep the browsers alive as long as this
  // client.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { browsers.push_back(browser); }
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     WindowOpenDisposition disposition, bool user_gesture,
                     const CefPopupFeatures& features, CefWindowInfo& info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info, bool* no_js) override {
    calls.push_back("popup:" + std::to_string(disposition) + ":" + target_url.ToString());
    last_features = features;
    // Only with a parent set does the handler rewrite the window info and swap the client;
    // otherwise both stay as the engine proposed them.
    if (popup_parent) {
      info.SetAsChild(popup_parent, CefRect());
      client = popup_client;
    }
    // True stops the pop-up, false lets it be created.
    return cancel_popups;
  }
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        const CefString& target_url, WindowOpenDisposition disposition,
                        bool user_gesture) override {
    calls.push_back("fromtab:" + std::to_string(disposition) + ":" + target_url.ToString());
    // True means that the client has dealt with the link, which it does for the two tab
    // dispositions. For anything else false leaves the link to the engine, which loads it in the
    // current page.
    return disposition == WOD_NEW_FOREGROUND_TAB || disposition == WOD_NEW_BACKGROUND_TAB;
  }
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    std::string ids;
    // The ids are recorded before anything is removed, so calls holds the menu as offered and not
    // as shown. A separator appears as -1.
    for (int i = 0; i < model->GetCount(); ++i) ids += std::to_string(model->GetCommandIdAt(i)) + ",";
    calls.push_back("menu:" + ids);
    // Taking these two out shows that a change to the model reaches the menu on screen.
    for (int id : {MENU_ID_PRINT, MENU_ID_VIEW_SOURCE})
      if (model->IsVisible(id)) model->Remove(id);
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            EventFlags event_flags) override {
    calls.push_back("command:" + std::to_string(command_id));
    // False declines the command, so the page carries it out itself.
    return false;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    calls.push_back("dismissed");
  }
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                     CefEventHandle os_event, bool* is_keyboard_shortcut) override {
    // Takes the space key unless the focus is in an editable field, where it has to remain a typed
    // character. The event type plays no part.
    return !event.focus_on_editable_field && event.windows_key_code == VK_SPACE;
  }
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag,
                   DragOperationsMask mask) override {
    calls.push_back("drag:" + std::to_string(mask) + ":" + drag->GetLinkURL().ToString());
    // True refuses the drag, here whenever linking is among the allowed operations.
    return (mask & DRAG_OPERATION_LINK) != 0;
  }
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64 new_size,
                      CefRefPtr<CefRequestCallback> callback) override {
    // Returning false without touching the callback leaves the decision to the default.
    if (!handle_quota) return false;
    // The limit is inclusive: exactly 20 MiB (20971520 bytes) is granted and one byte more is
    // refused.
    callback->Continue(new_size <= 20 * 1024 * 1024);
    return true;
  }

  std::vector<std::string> calls;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  CefPopupFeatures last_features;
  HWND popup_parent = nullptr;
  CefRefPtr<CefClient> popup_client;
  bool cancel_popups = false;
  bool handle_quota = true;

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

class PageEvents : public testing::Test {
 protected:
  void SetUp() override {
    cef_testing::InstallFakeEngine();
    cef_testing::ResetRecorded();
    // This setting outlives the test, so TearDown puts it back to true.
    cef_testing::SetFakeAutoLoad(false);
    CefSettings settings;
    settings.no_sandbox = 1;
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
    parent_ = MakeWindow(nullptr);
    client_ = new Client();
    CefWindowInfo info;
    info.SetAsChild(parent_, CefRect(0, 0, 400, 300));
    // The synchronous call returns the browser itself. It also goes through OnAfterCreated, so
    // client_->browsers starts each test with one entry.
    browser_ = CefBrowserHost::CreateBrowserSync(info, client_.get(), "http://127.0.0.1/page",
                                                 CefBrowserSettings(), nullptr, nullptr);
    ASSERT_TRUE(browser_);
    id_ = browser_->GetIdentifier();
  }
  void TearDown() override {
    // CEF wants browser references gone before CefShutdown, so the window and both pointers go
    // first. The check also covers a SetUp that stopped early and left parent_ null.
    if (IsWindow(parent_)) DestroyWindow(parent_);
    browser_ = nullptr;
    client_ = nullptr;
    CefShutdown();
    cef_testing::SetFakeAutoLoad(true);
  }

  HWND parent_ = nullptr;
  CefRefPtr<Client> client_;
  CefRefPtr<CefBrowser> browser_;
  int id_ = 0;
};

TEST_F(PageEvents, PopupIsCreatedFromTheRewrittenWindowInfoAndClientAndAdoptsTheRequest) {
  // Stands in as the parent that OnBeforePopup writes into the window info, so a pop-up found
  // under it proves that the change was used.
  HWND hidden = MakeWindow(nullptr);
  CefRefPtr<Client> popup_client = new Client();
  client_->popup_parent = hidden;
  client_->popup_client = popup_client;
  cef_testing::FakeWindowRequest request;
  request.url = "http://127.0.0.1/popup";
  request.disposition = WOD_NEW_POPUP;
  request.x = 100, request.y = 50, request.width = 400, request.height = 300;
  ASSERT_TRUE(cef_testing::FakeNewWindow(id_, request));

  EXPECT_EQ(client_->calls, std::vector<std::string>{"popup:5:http://127.0.0.1/popup"});
  const CefPopupFeatures& f = client_->last_features;
  // Each value is paired with its flag: 100 with 1 says that x was given.
  EXPECT_EQ(std::vector<int>({f.x, f.xSet, f.y, f.ySet, f.width, f.widthSet, f.height, f.heightSet}),
            std::vector<int>({100, 1, 50, 1, 400, 1, 300, 1}));
  ASSERT_EQ(popup_client->browsers.size(), 1u);
  // Still only the first browser: the pop-up was reported to popup_client alone.
  EXPECT_EQ(client_->browsers.size(), 1u);
  CefRefPtr<CefBrowser> popup = popup_client->browsers[0];
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_EQ(GetParent(popup->GetHost()->GetWindowHandle()), hidden);
  EXPECT_EQ(popup->GetHost()->GetOpenerWindowHandle(), browser_->GetHost()->GetWindowHandle());
  auto* page = FakePageOf(popup->GetIdentifier());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->opened_by, id_);
  // The pop-up takes over the page the engine already has for the request, so no load of its own
  // may be recorded.
  EXPECT_TRUE(page->loads.empty());

  // Width and height alone leave the position unset.
  request.x = request.y = 0;
  // With no parent set the handler leaves the window info alone, and this time it refuses the
  // pop-up.
  client_->popup_parent = nullptr;
  client_->cancel_popups = true;
  ASSERT_TRUE(cef_testing::FakeNewWindow(id_, request));
  EXPECT_EQ(std::vector<int>({client_->last_features.xSet, client_->last_features.ySet,
                              client_->last_features.widthSet, client_->last_features.heightSet}),
            std::vector<int>({0, 0, 1, 1}));
  // A cancelled pop-up makes no browser.
  EXPECT_EQ(popup_client->browsers.size() + client_->browsers.size(), 2u);
  DestroyWindow(hidden);
}

// Links opened with a modifier key or the middle button ask OnOpenURLFromTab;
// everything else asks OnBeforePopup with the request's disposition.
TEST_F(PageEvents, NewWindowRequestsGoToTheirCallback) {
  // Keeps the requests that reach OnBeforePopup from creating browsers, so the count at the end
  // stays at one.
  client_->cancel_popups = true;
  struct Case {
    int disposition;
    bool gesture, modified;
    std::string call;
    bool loads_here;
  };
  // A background tab goes to OnOpenURLFromTab even without a modifier, while a pop-up goes to
  // OnBeforePopup even with one. For a foreground tab or a new window the modifier decides. The
  // number in each call is the disposition's value.
  const Case cases[] = {
      {WOD_NEW_FOREGROUND_TAB, true, false, "popup:3", false},
      {WOD_NEW_BACKGROUND_TAB, true, true, "fromtab:4", false},
      {WOD_NEW_FOREGROUND_TAB, true, true, "fromtab:3", false},
      {WOD_NEW_WINDOW, true, true, "fromtab:6", true},
      {WOD_NEW_WINDOW, true, false, "popup:6", false},
      {WOD_NEW_POPUP, true, true, "popup:5", false},
      {WOD_NEW_BACKGROUND_TAB, false, false, "fromtab:4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    client_->calls.clear();
    // Loads add up over the cases, so each case is compared with the count just before it.
    const size_t loads = FakePageOf(id_)->loads.size();
    cef_testing::FakeWindowRequest request;
    request.url = "http://127.0.0.1/next";
    request.disposition = c.disposition;
    request.user_gesture = c.gesture;
    request.modified_input = c.modified;
    ASSERT_TRUE(cef_testing::FakeNewWindow(id_, request));
    EXPECT_EQ(client_->calls, std::vector<std::string>{c.call + ":http://127.0.0.1/next"});
    // Only the modified new-window request loads here, because OnOpenURLFromTab returns false for
    // it; the page then has exactly one more load.
    EXPECT_EQ(FakePageOf(id_)->loads.size(), loads + (c.loads_here ? 1 : 0));
  }
  EXPECT_EQ(client_->browsers.size(), 1u);
}

TEST_F(PageEvents, ContextMenuOffersStandardIdsAndRunsTheChosenCommand) {
  const char* log = "/tmp/tolvex-cef-menu-test.log";
  // Lines left from an earlier run would spoil the comparison with the expected log.
  std::remove(log);
  setenv("TOLVEX_CONTEXTMENU_LOG", log, 1);
  struct Case {
    cef_testing::FakeMenuRequest request;
    // What the client's handler is offered, separators included as -1.
    std::string offered;
    // The line expected in the log, written after the client's removals: id and label for each
    // item, tabs between them and a lone dash for a separator.
    std::string shown;
  };
  cef_testing::FakeMenuRequest page, edit, selection;
  edit.editable = true;
  edit.edit_flags = CM_EDITFLAG_CAN_PASTE | CM_EDITFLAG_CAN_SELECT_ALL;
  selection.selection = "text";
  // The plain page is offered five entries but shows two: the client removes 131 and 132, and the
  // separator left at the end goes too. The edit menu lists all its commands, although its flags
  // allow only paste and select all.
  const Case cases[] = {
      {page, "menu:100,101,-1,131,132,", "100:&Back\t101:&Forward"},
      {edit, "menu:110,111,-1,112,113,114,115,-1,116,",
       "110:&Undo\t111:&Redo\t-\t112:Cu&t\t113:&Copy\t114:&Paste\t115:&Delete\t-\t116:Select &All"},
      {selection, "menu:113,", "113:&Copy"},
  };
  std::vector<std::string> expected_log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    client_->calls.clear();
    ASSERT_TRUE(cef_testing::FakeContextMenu(id_, c.request));
    EXPECT_EQ(client_->calls, std::vector<std::string>{c.offered});
    expected_log.push_back(c.shown);
    // Closes the menu with no command chosen, so that the next round can open its own.
    ASSERT_TRUE(cef_testing::FakeChooseMenu(id_, -1));
  }
  // The log has its three lines by now; the menu opened further down should not write to it.
  unsetenv("TOLVEX_CONTEXTMENU_LOG");
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected_log);

  // The menu as shown, and the chosen command carried out by the page after
  // the client declined it.
  auto* rec = FakePageOf(id_);
  ASSERT_EQ(rec->menus.size(), 3u);
  // The third entry of the edit menu is its separator, recorded by the page with id 0 and no
  // label, where the client's model reports -1.
  EXPECT_EQ(rec->menus[1][2], std::make_pair(0, std::string()));
  client_->calls.clear();
  ASSERT_TRUE(cef_testing::FakeContextMenu(id_, edit));
  ASSERT_TRUE(cef_testing::FakeChooseMenu(id_, MENU_ID_PASTE));
  // The order matters: the client is asked about the command first and hears of the dismissal
  // afterwards.
  EXPECT_EQ(client_->calls, std::vector<std::string>({"menu:110,111,-1,112,113,114,115,-1,116,",
                                                      "command:114", "dismissed"}));
  // The client declined the command, so it must reach the page, and only once.
  EXPECT_EQ(rec->menu_commands, std::vector<int>{MENU_ID_PASTE});
}

TEST_F(PageEvents, KeysDragsAndQuotaAreDecidedByTheClient) {
  struct KeyCase {
    cef_key_event_type_t type;
    int code;
    bool editable, taken;
  };
  // The first three rows differ only in event type, so key down, character and key up are all
  // offered to the client. The last two change the focus and the key, and each change alone lets
  // the key through.
  const KeyCase keys[] = {{KEYEVENT_RAWKEYDOWN, VK_SPACE, false, true},
                          {KEYEVENT_CHAR, VK_SPACE, false, true},
                          {KEYEVENT_KEYUP, VK_SPACE, false, true},
                          {KEYEVENT_RAWKEYDOWN, VK_SPACE, true, false},
                          {KEYEVENT_RAWKEYDOWN, VK_RETURN, false, false}};
  for (const KeyCase& k : keys) {
    CefKeyEvent event;
    event.type = k.type;
    event.windows_key_code = k.code;
    event.focus_on_editable_field = k.editable;
    EXPECT_EQ(cef_testing::FakeKey(id_, event), k.taken) << k.type << " " << k.code;
  }

  // Copy is 1 and link is 2, so the recorded mask is 3 and the client refuses the drag.
  EXPECT_TRUE(cef_testing::FakeDragEnter(id_, DRAG_OPERATION_COPY | DRAG_OPERATION_LINK, true));
  // Copy alone lacks the link bit, so the drag is let in; it carries no link, so the recorded URL
  // is empty.
  EXPECT_FALSE(cef_testing::FakeDragEnter(id_, DRAG_OPERATION_COPY, false));
  EXPECT_EQ(client_->calls, std::vector<std::string>({"drag:3:http://127.0.0.1/linked", "drag:1:"}));

  // One request sits exactly on the client's limit and the next a single byte above it, giving 1
  // for granted and 0 for refused.
  EXPECT_EQ(*cef_testing::FakeQuota(id_, "http://127.0.0.1/", 20 * 1024 * 1024), 1);
  EXPECT_EQ(*cef_testing::FakeQuota(id_, "http://127.0.0.1/", 20 * 1024 * 1024 + 1), 0);
  client_->handle_quota = false;
  // A single byte is far below the limit, so this refusal can only be the default for a request
  // that the client leaves alone.
  EXPECT_EQ(*cef_testing::FakeQuota(id_, "http://127.0.0.1/", 1), 0);
}

}  // namespace
