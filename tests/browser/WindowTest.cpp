// The main window on the fake engine with the real kit and skin: tabs, toolbar,
// download line, close rule, the skin check and moving pages between nodes.
#include "WindowFixture.h"
#include "include/base/cef_bind.h"

using namespace windowtest;
using Browser::BrowserDlg;
using DuiLib::CControlUI;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

// Walks one tab through its title rules and then its address rules. The two halves share the tab,
// so the order matters: the address checks depend on the title set just before them.
TEST_F(WindowTest, FirstTabOpensOnTheStartUrlAndFollowsTitleAndAddress) {
  OpenMain();
  int id = TabIds()[0];
  EXPECT_EQ(cef_testing::FakePageOf(id)->loads.front(), kStart);
  EXPECT_EQ(Strip()->GetCount(), 2);  // the tab and the new-tab button
  EXPECT_EQ(Strip()->GetItemAt(1)->GetName(), DuiLib::CDuiString(L"tabNew"));
  EXPECT_TRUE(Tab(id)->IsSelected());
  EXPECT_EQ(dlg->GetCurrentBrowserId(), id);
  EXPECT_TRUE(IsZoomed(dlg->GetHWND()));

  // The table pins down when the tab falls back to the program's name. A title with lower-case
  // "http" in it does so, even mid-text as in the second case, while "HTTP" in capitals and the
  // shorter "htt" are shown as they are.
  struct Case {
    const char* title;
    const wchar_t* shown;
  } cases[] = {
      {"Demo home", L"Demo home"},
      {"see http://example.com/", L"Tolvex"},
      {"http", L"Tolvex"},
      {"HTTP in capitals", L"HTTP in capitals"},
      {"htt", L"htt"},
      {"中文页面", L"中文页面"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(cef_testing::FakeSetTitle(id, c.title));
    EXPECT_EQ(std::wstring(Tab(id)->GetText()), c.shown) << c.title;
    // The window's own text follows the selected tab's title, fallback included.
    EXPECT_EQ(WindowText(), c.shown) << c.title;
  }

  // An empty title empties the tab; the next address then shows in it.
  ASSERT_TRUE(cef_testing::FakeSetTitle(id, ""));
  ASSERT_TRUE(cef_testing::FakeNavigate(id, kStart + "pages/about.html"));
  EXPECT_EQ(Narrow(std::wstring(Tab(id)->GetText())), kStart + "pages/about.html");
  // The address also goes into the tab's user data and the address box, so all three agree while
  // the tab has no title of its own.
  EXPECT_EQ(Narrow(std::wstring(Tab(id)->GetUserData())), kStart + "pages/about.html");
  EXPECT_EQ(Narrow(std::wstring(Find(L"editUrl")->GetText())), kStart + "pages/about.html");
  // A tab text that is not empty is never replaced by an address.
  ASSERT_TRUE(cef_testing::FakeSetTitle(id, "About"));
  ASSERT_TRUE(cef_testing::FakeNavigate(id, kStart + "pages/deep/path.html"));
  EXPECT_EQ(std::wstring(Tab(id)->GetText()), L"About");
}

TEST_F(WindowTest, NewTabButtonOpensTheStartUrlInANewSelectedTab) {
  OpenMain();
  int first = TabIds()[0];
  ASSERT_TRUE(cef_testing::FakeSetTitle(first, "First"));
  int second = AddTab();
  EXPECT_NE(second, first);
  // TabIds lists tabs in strip order, so this also shows that the new tab was added after the
  // first one.
  EXPECT_EQ(TabIds(), (std::vector<int>{first, second}));
  EXPECT_EQ(cef_testing::FakePageOf(second)->loads.front(), kStart);
  EXPECT_EQ(SelectedId(), second);
  EXPECT_FALSE(Tab(first)->IsSelected());
  EXPECT_EQ(dlg->GetCurrentBrowserId(), second);
  EXPECT_EQ(WindowText(), L"");  // the new tab's own title restores it
  // New tabs go in before the button, which has to stay the last item of the strip.
  EXPECT_EQ(Strip()->GetItemAt(Strip()->GetCount() - 1)->GetName(), DuiLib::CDuiString(L"tabNew"));
  // A page's request for a new tab does the same with its URL.
  dlg->OnOpenNewTab(CefString(kOther + "pages/about.html").ToWString());
  // The browser behind the new tab is created asynchronously. Wait for the tab first and for its
  // load second, because calling front() on an empty load list is undefined.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return TabIds().size() == 3; }));
  int third = TabIds()[2];
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return Loaded(third); }));
  EXPECT_EQ(cef_testing::FakePageOf(third)->loads.front(), kOther + "pages/about.html");
  EXPECT_EQ(SelectedId(), third);
}

TEST_F(WindowTest, ClosingATabSelectsItsNeighbour) {
  // The row {2, 0, 1} shows that the selection is not simply kept: tab 2 is selected, tab 0 is
  // closed, and tab 1 ends up selected. In these rows the new selection is the tab left of the
  // closed one, or the one to its right when the first tab closes.
  struct Case {
    int selected;  // index of the selected tab before
    int closed;    // index of the tab whose close button is clicked
    int expected;  // index (before) of the tab selected after
  } cases[] = {{2, 0, 1}, {2, 2, 1}, {1, 1, 0}, {0, 2, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    OpenMain();
    // A braced list is evaluated from left to right, so ids holds the tabs in the order they were
    // opened and the indexes of the table fit it.
    std::vector<int> ids = {TabIds()[0], AddTab(), AddTab()};
    Tab(ids[c.selected])->SetSelected(true);
    ASSERT_EQ(SelectedId(), ids[c.selected]);
    int closed = ids[c.closed];
    Click(L"tabClose" + std::to_wstring(closed));
    // The click merely asks the page to close. The strip is compared right after it, before the
    // loop has run, to show that the tab is not removed early.
    EXPECT_EQ(cef_testing::FakePageOf(closed)->close_requests, 1);
    // The tab goes once its page has closed.
    EXPECT_EQ(TabIds(), ids);
    ASSERT_TRUE(coretest::RunLoopUntil([&] { return !cef_testing::FakePageOf(closed)->alive; }));
    EXPECT_EQ(SelectedId(), ids[c.expected]) << c.selected << " " << c.closed;
    EXPECT_EQ(dlg->GetCurrentBrowserId(), ids[c.expected]);
    std::vector<int> rest = ids;
    // The indexes in the table count the tabs as they were before the close, so the expected
    // remainder is built by erasing from the old list.
    rest.erase(rest.begin() + c.closed);
    EXPECT_EQ(TabIds(), rest);
    // The window and its other browsers stay.
    EXPECT_TRUE(IsWindow(dlg->GetHWND()));
    for (int id : rest) EXPECT_TRUE(cef_testing::FakePageOf(id)->alive);
    // Each case needs a fresh window with three tabs, so the fixture is taken down and set up by
    // hand. The last round leaves it set up again, which is what the framework's own TearDown
    // expects.
    TearDown();
    SetUp();
  }
}

// Closing a tab is a request the page may turn down. Until the page really closes, neither the
// strip nor the selection may change, and a later click must be able to ask again.
TEST_F(WindowTest, TabOfAPageThatRefusesToCloseStaysAsItWas) {
  OpenMain();
  std::vector<int> ids = {TabIds()[0], AddTab()};
  Tab(ids[0])->SetSelected(true);
  cef_testing::SetFakePageRefusesClose(ids[1], true);
  Click(L"tabClose" + std::to_wstring(ids[1]));
  // The condition never holds, so the loop runs until its limit. That gives a wrongly accepted
  // close time to show up before the checks.
  coretest::RunLoopUntil([] { return false; }, 200);
  EXPECT_EQ(cef_testing::FakePageOf(ids[1])->close_requests, 1);
  EXPECT_TRUE(cef_testing::FakePageOf(ids[1])->alive);
  EXPECT_EQ(TabIds(), ids);
  EXPECT_EQ(SelectedId(), ids[0]);
  // Its tab still selects it, and its close button asks again.
  Tab(ids[1])->SetSelected(true);
  EXPECT_EQ(dlg->GetCurrentBrowserId(), ids[1]);
  // Lifting the refusal lets the same button finish the job, which shows that the first attempt
  // left no state behind that blocks a second one.
  cef_testing::SetFakePageRefusesClose(ids[1], false);
  Click(L"tabClose" + std::to_wstring(ids[1]));
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return TabIds().size() == 1; }));
  EXPECT_EQ(TabIds()[0], ids[0]);
  EXPECT_EQ(SelectedId(), ids[0]);
}

// The last tab is treated differently from the others: the click turns into a load of the start
// URL. The page's address starts on the other base, so the swap of the base can be told apart from
// a plain reload.
TEST_F(WindowTest, ClosingTheLastTabKeepsItAndReloadsTheStartUrlWithThePath) {
  OpenMain();
  int id = TabIds()[0];
  ASSERT_TRUE(cef_testing::FakeNavigate(id, kOther + "pages/deep/path.html?x=1#top"));
  // Taken before the click so that exactly one added load can be put down to it.
  size_t loads = cef_testing::FakePageOf(id)->loads.size();
  Click(L"tabClose" + std::to_wstring(id));
  EXPECT_EQ(TabIds(), std::vector<int>{id});
  // The page was not even asked to close; the click went straight to loading.
  EXPECT_EQ(cef_testing::FakePageOf(id)->close_requests, 0);
  EXPECT_EQ(cef_testing::FakePageOf(id)->loads.size(), loads + 1);
  // The path, query and fragment all survive: "pages/deep/path.html?x=1#top" moves unchanged from
  // one base to the other.
  EXPECT_EQ(LastLoad(id), kStart + "pages/deep/path.html?x=1#top");
}

TEST_F(WindowTest, HomeLoadsTheStartUrlWithThePathAndShowsIt) {
  OpenMain();
  int id = TabIds()[0];
  ASSERT_TRUE(cef_testing::FakeNavigate(id, kOther + "pages/about.html"));
  Click(L"btnHome");
  EXPECT_EQ(LastLoad(id), kStart + "pages/about.html");
  // The box shows the bare start URL although the load carries the path, so the two values are
  // meant to differ here.
  EXPECT_EQ(Narrow(std::wstring(Find(L"editUrl")->GetText())), kStart);
}

TEST_F(WindowTest, BackAndForwardShowTheSelectedTab) {
  OpenMain();
  int first = TabIds()[0];
  ASSERT_TRUE(cef_testing::FakeNavigate(first, kStart + "pages/about.html"));
  EXPECT_TRUE(Find(L"btnBackward")->IsEnabled());
  int second = AddTab();
  // The new tab is selected and has no history yet, so the buttons must drop the first tab's
  // state.
  EXPECT_FALSE(Find(L"btnBackward")->IsEnabled());
  EXPECT_FALSE(Find(L"btnForward")->IsEnabled());
  // Selecting a tab shows its own history at once.
  Tab(first)->SetSelected(true);
  EXPECT_TRUE(Find(L"btnBackward")->IsEnabled());
  EXPECT_FALSE(Find(L"btnForward")->IsEnabled());
  // A background tab's report changes nothing; the selected tab's does.
  CefRefPtr<CefBrowser> background = dlg->GetBrowserCtrl()->GetBrowserById(second);
  CefRefPtr<CefBrowser> shown = dlg->GetBrowserCtrl()->GetBrowserById(first);
  ASSERT_TRUE(background && shown);
  // The flags report back as unavailable and forward as available, the reverse of what the buttons
  // show now. If the background tab's report leaked through, both checks below would fail.
  dlg->OnBrowserLoadingStateChanged(background, true, false, true);
  EXPECT_TRUE(Find(L"btnBackward")->IsEnabled());
  EXPECT_FALSE(Find(L"btnForward")->IsEnabled());
  // The same report from the selected tab must flip both buttons.
  dlg->OnBrowserLoadingStateChanged(shown, true, false, true);
  EXPECT_FALSE(Find(L"btnBackward")->IsEnabled());
  EXPECT_TRUE(Find(L"btnForward")->IsEnabled());
}

TEST_F(WindowTest, LoadUrlCarriesThePathOverToTheBase) {
  OpenMain();
  int id = TabIds()[0];
  // The current address supplies the path and the argument supplies the base. "about:blank" has no
  // path to carry, so the bare base is loaded. Percent escapes and raw Chinese characters must
  // both come through unchanged, neither decoded nor encoded.
  struct Case {
    std::string address;
    std::string target;
  } cases[] = {
      {kStart + "pages/about.html", kOther + "pages/about.html"},
      {kStart, kOther},
      {"about:blank", kOther},
      {kStart + "pages/%E4%B8%AD%E6%96%87.html?q=1", kOther + "pages/%E4%B8%AD%E6%96%87.html?q=1"},
      {kStart + "页面/中文.html", kOther + "页面/中文.html"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(cef_testing::FakeNavigate(id, c.address));
    dlg->LoadUrl(CefString(kOther));
    EXPECT_EQ(LastLoad(id), c.target) << c.address;
  }
}

// The window ends on a close with code 1. A plain WM_CLOSE with 0, the system menu's close command
// and the manager's request with false must all leave it standing.
TEST_F(WindowTest, CloseRequestWithoutCodeOneIsIgnored) {
  OpenMain();
  HWND hwnd = dlg->GetHWND();
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  coretest::RunLoopUntil([] { return true; });
  EXPECT_TRUE(IsWindow(hwnd));
  manager->CloseAllBrowserDlgs(false);
  coretest::RunLoopUntil([] { return true; });
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(manager->destroyed, 0);
}

// Here the window starts the shutdown and its two browsers have to follow. The count of destroyed
// windows guards against ending it a second time when the last browser reports its close.
TEST_F(WindowTest, CloseButtonEndsTheWindowOnceWhenItGoesFirst) {
  OpenMain();
  AddTab();
  // The fixture's reference is dropped before the click so that it does not keep the window object
  // alive. Once the window count is zero, raw serves as a lookup key and must not be dereferenced.
  BrowserDlg* raw = dlg.get();
  CControlUI* close = Find(L"closebtn");
  dlg = nullptr;
  raw->PaintManager().SendNotify(close, DUI_MSGTYPE_CLICK);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
  EXPECT_EQ(manager->destroyed, 1);
  EXPECT_FALSE(manager->HasWindowForTesting(raw));
  // Both pages must have ended along with the window, not just the selected one.
  for (const cef_testing::FakePageRecord& page : cef_testing::FakePages()) EXPECT_FALSE(page.alive);
}

TEST_F(WindowTest, WindowClosesItselfOnceWhenItsBrowsersGoFirst) {
  OpenMain();
  int id = TabIds()[0];
  // The handle is taken while dlg is still held, since it is needed after the window object may be
  // gone.
  HWND hwnd = dlg->GetHWND();
  dlg = nullptr;
  // The page closes itself: the browser ends, then the window follows with code 1.
  ASSERT_TRUE(cef_testing::FakeWindowClose(id));
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(manager->destroyed, 1);
}

TEST_F(WindowTest, PopupGetsAWindowOfItsOwnPlacedFromItsFeatures) {
  OpenMain();
  int opener = TabIds()[0];
  BrowserDlg* main = dlg.get();
  cef_testing::FakeWindowRequest request;
  request.url = kStart + "pages/popup-child.html";
  request.disposition = 5;  // a pop-up
  request.x = 100;
  request.y = 50;
  request.width = 400;
  request.height = 300;
  ASSERT_TRUE(cef_testing::FakeNewWindow(opener, request));
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 2; }));
  BrowserDlg* popup = nullptr;
  // The manager now lists two windows in no order this test relies on, so the pop-up is found as
  // the one that is not the main window.
  for (BrowserDlg* w : manager->WindowsForTesting())
    if (w != main) popup = w;
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsPopup());
  // A window can be listed before it has a handle, and the rectangle below needs one.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return popup->GetHWND() && IsWindow(popup->GetHWND()); }));

  RECT rc;
  GetWindowRect(popup->GetHWND(), &rc);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 50);
  // The position is used as requested, but the outer size is larger than the requested one: 400
  // becomes 402 and 300 becomes 331.
  EXPECT_EQ(rc.right - rc.left, 402);
  EXPECT_EQ(rc.bottom - rc.top, 331);
  DuiLib::CPaintManagerUI& pm = popup->PaintManager();
  EXPECT_FALSE(pm.FindControl(L"uiToolbar")->IsVisible());
  EXPECT_FALSE(pm.FindControl(L"tabNew")->IsVisible());
  CControlUI* label = pm.FindControl(L"labTitle");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::wstring(label->GetText()), L"Tolvex");
  EXPECT_EQ(popup->GetCurrentBrowserId(), -1);  // the label is never selected

  // The pop-up browser lives in the pop-up window, not under the hidden window any more.
  int id = static_cast<int>(label->GetTag());
  // The label's tag holds the browser's id, which is the way to reach the browser here because the
  // pop-up reports no current one.
  HWND browser_window = popup->GetBrowserCtrl()->GetBrowserWindow(id);
  ASSERT_NE(browser_window, nullptr);
  EXPECT_EQ(GetParent(browser_window), popup->GetHWND());
  ASSERT_TRUE(cef_testing::FakeSetTitle(id, "Pop-up child"));
  EXPECT_EQ(std::wstring(label->GetText()), L"Pop-up child");
  wchar_t text[64] = {};
  // Reads the native window text, which must follow the page title just as the label does.
  GetWindowTextW(popup->GetHWND(), text, 64);
  EXPECT_EQ(std::wstring(text), L"Pop-up child");
  // The main window's tabs did not change.
  EXPECT_EQ(TabIds(), std::vector<int>{opener});

  // Without the main window the pop-up keeps the loop running; with it gone too the loop ends.
  dlg = nullptr;
  main->PaintManager().SendNotify(main->PaintManager().FindControl(L"closebtn"), DUI_MSGTYPE_CLICK);
  // Once the count has dropped to one, main may be gone and must not be used again. The pop-up has
  // to outlast its opener's window.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 1; }));
  EXPECT_TRUE(manager->HasWindowForTesting(popup));
  // Code 1 is the close request that a window obeys.
  popup->Close(1);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
  EXPECT_EQ(manager->destroyed, 2);
}

// Three command codes drive the download display: 32003 shows the line, 32001 reports success and
// 32002 reports failure. Both results hide the line and open a box.
TEST_F(WindowTest, DownloadMessagesShowTheLineAndTheBox) {
  OpenMain();
  HWND hwnd = dlg->GetHWND();
  CControlUI* line = Find(L"uiDownload");
  EXPECT_FALSE(line->IsVisible());
  // The high word of wParam is ignored.
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(32003, 5), 0);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return line->IsVisible(); }));
  // The message carried 5 in its high word, yet the text says 0%, so that word is not taken as a
  // percentage.
  EXPECT_EQ(std::wstring(Find(L"editDownloadStatus")->GetText()), L"普通下载中...0%");

  PostMessageW(hwnd, WM_COMMAND, 32001, 0);
  // Boxes are read back from a record here, so the test goes on without anyone having to dismiss
  // them.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return !Boxes().empty(); }));
  EXPECT_FALSE(line->IsVisible());
  // A failed download leaves the line too.
  PostMessageW(hwnd, WM_COMMAND, 32003, 0);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return line->IsVisible(); }));
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(32002, 1), 0);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return Boxes().size() == 2; }));
  EXPECT_FALSE(line->IsVisible());
  std::vector<std::string> boxes = Boxes();
  // A recorded box is its caption, text and flags joined by tabs. Success and failure share the
  // flag 0x40, the information icon, and differ in the text alone.
  EXPECT_EQ(boxes[0], "File Download\tFile \"\" Downloaded successfully.\t0x40") << boxes[0];
  EXPECT_EQ(boxes[1], "File Download\tFile \"\" Failed to download.\t0x40") << boxes[1];
}

// Drops the result of FakeWindowClose, because a task posted as a closure has to return nothing.
void ClosePage(int id) { cef_testing::FakeWindowClose(id); }

// The window ends while its own modal box is still running a nested loop. The box must go down
// with it, and the code after the box must cope with a window that has already ended.
TEST_F(WindowTest, WindowThatEndsUnderItsOwnDownloadBoxTakesTheBoxDown) {
  unsetenv("WINQT_MESSAGEBOX_LOG");  // the real modal box
  OpenMain();
  HWND hwnd = dlg->GetHWND();
  const int id = TabIds()[0];
  dlg = nullptr;
  // Posted ahead of the closing task so that the box is already open when that task runs.
  PostMessageW(hwnd, WM_COMMAND, 32001, 0);
  // Runs inside the box's nested loop: the page closes its window.
  Browser::MessageLoop::Get()->PostClosureTask(base::Bind(&ClosePage, id));
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(manager->destroyed, 1);
}

TEST_F(WindowTest, SkinWithoutARequiredControlShowsLoadResourceFailed) {
  kittest::Members members = kittest::SkinMembers();
  std::string& xml = members["BrowserDlg.xml"];
  size_t at = xml.find("name=\"uiDownload\"");
  // replace() throws when given npos, so stop here with a clear failure if the skin no longer has
  // this control.
  ASSERT_NE(at, std::string::npos);
  // The 17 characters are the whole attribute: name=, two quotes and the ten letters of
  // uiDownload. The XML stays well formed and just the lookup by name fails.
  xml.replace(at, 17, "name=\"uiDownloadX\"");
  // The changed skin has to be in place before the window is created, since the window loads it
  // while opening.
  kittest::UseZip(kittest::MakeZip(members));

  dlg = manager->CreateBrowserDlg();
  coretest::RunLoopUntil([] { return true; });
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The flag 0x10 is the error icon. The window itself stays open after the message.
  EXPECT_EQ(boxes[0], "Browser\tLoad resource failed\t0x10");
  EXPECT_TRUE(IsWindow(dlg->GetHWND()));
  // The window has no set-up: the download messages show nothing.
  PostMessageW(dlg->GetHWND(), WM_COMMAND, 32003, 0);
  coretest::RunLoopUntil([] { return true; });
  EXPECT_TRUE(Find(L"editName")->GetText().IsEmpty());
}

}  // namespace
