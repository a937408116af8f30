// The browser area of the skin: keeping the current browser fitted, selecting,
// creating and closing browsers through the window's control.
#include <gtest/gtest.h>

#include "Browser/BrowserCtrl.h"
#include "Browser/BrowserManager.h"
#include "Browser/BrowserUI.h"
#include "Browser/MessageLoop.h"
#include "ClientFakes.h"
#include "CoreTestEnvironment.h"
#include "UIlib.h"
#include "include/cef_test_engine.h"

using Browser::BrowserCtrl;
using Browser::BrowserUI;
using clienttest::FakeBrowser;
using clienttest::PlaceOf;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

// RECT has no comparison operator of its own, so the edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Puts the area into a real paint manager and gives it a control whose browsers are fakes. Tests
// can then drive layout and selection directly and read the effect from the native windows and the
// recorded calls.
class Area : public ::testing::Test {
 protected:
  void SetUp() override {
    ShowWindow(top, SW_SHOW);
    pm.AttachDialog(area);
    area->SetBrowserCtrl(ctrl);
  }
  // The window goes first, while the control can still take part in closing its browsers. The area
  // lives on until the paint manager is destroyed, so its pointer is cleared before the control is
  // deleted.
  void TearDown() override {
    DestroyWindow(top);
    area->SetBrowserCtrl(nullptr);
    delete ctrl;
  }
  // Reports a fake browser to the handler the way the engine would after creating one, which puts
  // it on the control's list without starting an engine browser.
  CefRefPtr<FakeBrowser> Add(int id, HWND window) {
    CefRefPtr<FakeBrowser> b = new FakeBrowser(id, window);
    ctrl->handler_ref()->OnAfterCreated(b);
    return b;
  }
  static int Width(HWND w) {
    RECT rc = PlaceOf(w);
    return rc.right - rc.left;
  }

  // Members are built in this order, and later ones use earlier ones: the control takes the
  // address of window, and the area takes the handle in top.
  Browser::MessageLoop loop;
  clienttest::RecordingWindow window;
  HWND top = clienttest::MakeWindow();
  BrowserCtrl* ctrl = new BrowserCtrl(&window);
  DuiLib::CPaintManagerUI pm;
  BrowserUI* area = new BrowserUI(nullptr, top);  // the manager's tree owns it
};

TEST_F(Area, LayoutFitsTheCurrentBrowserAndShrinksTheRest) {
  HWND w1 = clienttest::MakeWindow(top, 0, 0, 50, 50), w2 = clienttest::MakeWindow(top, 0, 0, 50, 50);
  CefRefPtr<FakeBrowser> b1 = Add(1, w1), b2 = Add(2, w2);
  EXPECT_EQ(area->GetCurrentBrowserId(), -1);
  EXPECT_EQ(area->GetCurrentBrowser(), nullptr);

  // Before any selection a layout pass leaves every browser 0x0.
  area->SetPos(RECT{0, 60, 800, 600});
  EXPECT_EQ(Width(w1), 0);
  EXPECT_EQ(Width(w2), 0);
  EXPECT_TRUE(b1->focus_calls.empty() && b2->focus_calls.empty());

  // Selecting applies the rectangle from the last layout pass at once; no further pass is needed
  // to make the browser visible.
  area->SelectBrowser(2);
  EXPECT_TRUE(SameRect(PlaceOf(w2), RECT{0, 60, 800, 600}));
  EXPECT_EQ(b2->focus_calls, std::vector<bool>{true});
  EXPECT_EQ(area->GetCurrentBrowser(), b2);

  // The window is resized: the current browser follows the area.
  area->SetPos(RECT{0, 90, 1000, 700});
  EXPECT_TRUE(SameRect(PlaceOf(w2), RECT{0, 90, 1000, 700}));
  EXPECT_EQ(Width(w1), 0);

  // A pass with an all-zero rectangle leaves the browsers alone; the kit keeps it.
  area->SetPos(RECT{0, 0, 0, 0});
  EXPECT_TRUE(SameRect(PlaceOf(w2), RECT{0, 90, 1000, 700}));
  EXPECT_TRUE(SameRect(area->GetPos(), RECT{0, 0, 0, 0}));
  // One focus call came from the selection and one from the resize. The all-zero pass added none.
  EXPECT_EQ(b2->focus_calls.size(), 2u);
}

TEST_F(Area, SelectingAClosedBrowserLeavesTheAreaEmpty) {
  HWND w1 = clienttest::MakeWindow(top, 0, 0, 50, 50), w2 = clienttest::MakeWindow(top, 0, 0, 50, 50);
  CefRefPtr<FakeBrowser> b1 = Add(1, w1), b2 = Add(2, w2);
  area->SetPos(RECT{10, 10, 410, 310});
  area->SelectBrowser(1);
  // The area is 410 - 10 = 400 wide.
  EXPECT_EQ(Width(w1), 400);
  // Browser 2 leaves the handler's list before it is selected, so its id is known to the test but
  // no longer to the control.
  ctrl->handler_ref()->OnBeforeClose(b2);
  area->SelectBrowser(2);
  // The id is kept even though no browser answers to it. Callers must therefore check
  // GetCurrentBrowser for null rather than rely on the id.
  EXPECT_EQ(area->GetCurrentBrowserId(), 2);
  EXPECT_EQ(area->GetCurrentBrowser(), nullptr);
  EXPECT_EQ(Width(w1), 0);
}

// With no control set, calls that need one do nothing, while the area still stores its rectangle
// and selection. The browser window keeps its original width of 50, which shows that it was not
// even shrunk.
TEST_F(Area, WithoutAControlOnlyTheSelectionAndTheRectangleAreKept) {
  HWND w1 = clienttest::MakeWindow(top, 0, 0, 50, 50);
  CefRefPtr<FakeBrowser> b1 = Add(1, w1);
  area->SetBrowserCtrl(nullptr);
  area->SetPos(RECT{0, 0, 300, 200});
  area->SelectBrowser(1);
  area->CreateBrowser(L"http://127.0.0.1:1/", false);
  area->CloseBrowser(1);
  EXPECT_EQ(area->GetCurrentBrowserId(), 1);
  EXPECT_EQ(area->GetCurrentBrowser(), nullptr);
  EXPECT_TRUE(SameRect(area->GetPos(), RECT{0, 0, 300, 200}));
  EXPECT_EQ(Width(w1), 50);
  EXPECT_TRUE(b1->close_calls.empty() && b1->focus_calls.empty());
}

TEST_F(Area, NewBrowserIsMadeAtTheAreaWithTheManagersContext) {
  // The command line must be set before the manager is constructed, so that the option is there
  // from the start.
  cef_testing::SetGlobalCommandLine({"tolvex", "--request-context-per-browser"});
  Browser::BrowserManager manager(false);
  area->SetPos(RECT{20, 70, 620, 470});
  // The number of profiles so far is also the index the next one will get: with one recorded
  // already, the new profile has index 1.
  const size_t profiles = cef_testing::Recorded().profiles.size();
  area->CreateBrowser(L"http://127.0.0.1:1/new", false);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return window.created.size() == 1; }));
  CefRefPtr<CefBrowser> b = window.created[0];
  HWND own = b->GetHost()->GetWindowHandle();
  // The browser window is a direct child of the window the area was given, placed at the area's
  // own rectangle.
  EXPECT_EQ(GetParent(own), top);
  EXPECT_TRUE(SameRect(PlaceOf(own), RECT{20, 70, 620, 470}));
  ASSERT_EQ(cef_testing::Recorded().profiles.size(), profiles + 1) << "one new context";
  EXPECT_EQ(cef_testing::FakePageOf(b->GetIdentifier())->profile_index, static_cast<int>(profiles));
  EXPECT_EQ(area->GetCurrentBrowserId(), -1) << "the window selects it later";
}

TEST_F(Area, LoadInCurrentUsesTheCurrentBrowsersMainFrame) {
  CefRefPtr<FakeBrowser> b1 = Add(1, nullptr), b2 = Add(2, nullptr);
  // With nothing selected the request is dropped. It is not kept for the next selection, as the
  // single load recorded for browser 2 shows.
  area->CreateBrowser(L"http://127.0.0.1:1/none", true);  // no current browser yet
  area->SelectBrowser(2);
  area->CreateBrowser(L"http://127.0.0.1:1/here", true);
  EXPECT_TRUE(b1->frame->loads.empty());
  EXPECT_EQ(b2->frame->loads, std::vector<std::string>{"http://127.0.0.1:1/here"});
}

TEST_F(Area, ClosingNeverForces) {
  CefRefPtr<FakeBrowser> b1 = Add(1, nullptr), b2 = Add(2, nullptr);
  area->SelectBrowser(1);
  area->CloseBrowser(2);
  // No browser has this id, so the call must pass without effect.
  area->CloseBrowser(5);
  // The recorded false means the page may still refuse to close.
  EXPECT_EQ(b2->close_calls, std::vector<bool>{false});
  EXPECT_TRUE(b1->close_calls.empty());
  EXPECT_EQ(area->GetCurrentBrowserId(), 1);
}

TEST_F(Area, AnswersToItsNamesInAnyCase) {
  for (const wchar_t* name : {L"BrowserUI", L"browserui", L"BROWSERui"})
    EXPECT_EQ(area->GetInterface(name), static_cast<void*>(area)) << name;
  // A leading part of the name is not enough; apart from letter case the whole name must match.
  EXPECT_NE(area->GetInterface(L"Browser"), static_cast<void*>(area));
  EXPECT_STREQ(area->GetClass(), L"BrowserUI");
  // Opaque white, with the alpha in the top byte.
  EXPECT_EQ(area->GetBkColor(), 0xFFFFFFFFu);
}

}  // namespace
