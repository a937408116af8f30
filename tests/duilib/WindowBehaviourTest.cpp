// The skinned window: close rules, caption and size-box hit tests, minimum
// size, the maximise/restore swap, the shadow, "windowinit" and delayed
// deletion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "KitTestSupport.h"

namespace {

using kittest::TestDlg;

class SkinnedWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The zip must be in place before the window is created, as the window loads its skin from it.
    kittest::UseZip(kittest::MakeZip(kittest::SkinMembers()));
    ASSERT_NE(dlg.CreateLikeProgram(), nullptr);
    // Places the controls, so that the tests can take points from their rectangles.
    dlg.Layout();
  }
  void TearDown() override {
    // Some tests close the window themselves, so it is destroyed only if it still exists. The pump
    // then runs what is left in the queue while dlg is still alive.
    if (::IsWindow(dlg.GetHWND())) ::DestroyWindow(dlg.GetHWND());
    kittest::Pump();
  }
  TestDlg dlg;
};

TEST_F(SkinnedWindow, IsBorderlessAndSendsWindowInitOnceAfterTheFirstLayout) {
  EXPECT_EQ(::GetWindowLongPtrW(dlg.GetHWND(), GWL_STYLE) & WS_CAPTION, 0);
  dlg.Layout();
  ::SendMessageW(dlg.GetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(1280, 800));
  dlg.Layout();
  // "bg" is the name of the sender. The layout in SetUp, the two here and the size message
  // together must give one "windowinit", not one each.
  EXPECT_EQ(std::count(dlg.notifications.begin(), dlg.notifications.end(), L"windowinit:bg"), 1);
}

TEST_F(SkinnedWindow, ChangesThatMoveControlsAreDrawnInOnePaint) {
  // Paints still due from the creation of the window are run first; otherwise they would be
  // counted below.
  kittest::Pump();
  const RECT before = dlg.Find(L"tabNew")->GetPos();
  dlg.paints = 0;
  // As a page's title and a new tab do: a text changed in place, and a control
  // added that moves the ones after it.
  dlg.Find(L"editUrl")->SetText(L"http://example.test/");
  auto* tabs = static_cast<DuiLib::CContainerUI*>(dlg.Find(L"uiTabs"));
  auto* tab = new DuiLib::CButtonUI;
  tab->SetFixedWidth(100);
  ASSERT_TRUE(tabs->AddAt(tab, 0));
  kittest::Pump();
  // The new tab goes in at the front, so "tabNew" moves by its width of 100 and the strip's gap of
  // 2.
  EXPECT_EQ(dlg.Find(L"tabNew")->GetPos().left, before.left + 100 + 2);
  EXPECT_EQ(dlg.paints, 1);
}

TEST_F(SkinnedWindow, ALayoutRedoesOnlyTheShownControlsThatChanged) {
  kittest::Pump();
  ASSERT_NE(dlg.area, nullptr);
  // The node list as the program keeps it: hidden, and filled when the list arrives.
  dlg.Find(L"uiNodes")->SetVisible(false);
  auto* combo = static_cast<DuiLib::CComboUI*>(dlg.Find(L"comboNodes"));
  combo->SetVisible(false);
  // Hiding the boxes causes a layout and a paint of its own. These must be over before the
  // counters are set to zero.
  kittest::Pump();
  dlg.paints = 0;
  dlg.area->placed = 0;
  auto* node = new DuiLib::CListLabelElementUI;
  node->SetText(L"node A");
  ASSERT_TRUE(combo->Add(node));
  // The update is asked for explicitly, yet it must end without a paint because the combo is
  // hidden.
  combo->NeedParentUpdate();
  kittest::Pump();
  EXPECT_EQ(dlg.paints, 0) << "nothing shown has changed";

  // A tab added: the tab strip is laid out and drawn again, the browser area is not moved.
  auto* tabs = static_cast<DuiLib::CContainerUI*>(dlg.Find(L"uiTabs"));
  auto* tab = new DuiLib::CButtonUI;
  tab->SetFixedWidth(100);
  ASSERT_TRUE(tabs->AddAt(tab, 0));
  kittest::Pump();
  EXPECT_EQ(tab->GetPos().right - tab->GetPos().left, 100);
  EXPECT_EQ(dlg.paints, 1);
  // placed counts the calls of SetPos on the area, so zero means that it was not even given its
  // old rectangle again.
  EXPECT_EQ(dlg.area->placed, 0);

  // A new size lays out the whole window.
  RECT rc{};
  ::GetClientRect(dlg.GetHWND(), &rc);
  // The edge is read before the resize, so that the new one can be compared with it: 40 pixels
  // less.
  const LONG right = dlg.area->GetPos().right;
  ::SetWindowPos(dlg.GetHWND(), nullptr, 0, 0, rc.right - 40, rc.bottom - 40,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  kittest::Pump();
  EXPECT_GT(dlg.area->placed, 0);
  EXPECT_EQ(dlg.area->GetPos().right, right - 40);
}

TEST_F(SkinnedWindow, CloseButtonClosesWithCodeOne) {
  // The point is taken while the button still exists; after the pump the window is gone.
  const POINT c = dlg.Center(L"closebtn");
  dlg.Click(c.x, c.y);
  EXPECT_TRUE(::IsWindow(dlg.GetHWND())) << "Close posts, it does not close at once";
  kittest::Pump();
  // The button closes with wParam 1, which TestDlg passes on to the base even when it swallows
  // zero.
  EXPECT_EQ(dlg.closeCodes, (std::vector<WPARAM>{1}));
  EXPECT_FALSE(::IsWindow(dlg.GetHWND()));
  EXPECT_TRUE(dlg.finalMessage);
}

TEST_F(SkinnedWindow, SystemCloseSendsCloseWithCodeZero) {
  // TestDlg now returns before the base sees the message, so the window survives. The system
  // command is sent, not posted, and its effect can be checked without a pump.
  dlg.swallowCloseZero = true;
  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(dlg.closeCodes, (std::vector<WPARAM>{0}));
  EXPECT_TRUE(::IsWindow(dlg.GetHWND()));
  // Not swallowed, WM_CLOSE destroys the window.
  dlg.swallowCloseZero = false;
  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(dlg.GetHWND()));
  EXPECT_TRUE(dlg.finalMessage);
}

TEST_F(SkinnedWindow, HitTestsRestored) {
  // A stand-in tab: a layout of another class with a plain child, as the
  // program's tabs are.
  struct Tab : DuiLib::CHorizontalLayoutUI {
    LPCTSTR GetClass() const override { return L"TitleUI"; }
  };
  auto* tabs = static_cast<DuiLib::CHorizontalLayoutUI*>(dlg.Find(L"uiTabs"));
  auto* tab = new Tab;
  // The tab starts at 5 and is 120 wide, so it covers x from 5 to 125, and after a gap of 2
  // "tabNew" covers 127 to 157. The points at x = 60 and x = 140 below rely on this.
  tabs->AddAt(tab, 0);
  tab->ApplyAttributeList(L"width=\"120\" height=\"30\"");
  tab->Add(new DuiLib::CControlUI);
  dlg.Layout();
  struct Case {
    int x, y;
    LRESULT expected;
  };
  // Points are client coordinates in the 1280x800 window. The sizing border is 4 pixels wide at
  // the left, right and bottom but only 2 at the top: x = 3 still sizes and x = 4 does not, while
  // at the top y = 1 sizes and y = 2 is caption.
  const Case cases[] = {
      {0, 0, HTTOPLEFT},      {640, 0, HTTOP},        {640, 1, HTTOP},           {1279, 0, HTTOPRIGHT},
      {0, 400, HTLEFT},       {3, 400, HTLEFT},       {4, 400, HTCLIENT},        {1276, 400, HTRIGHT},
      {1275, 400, HTCLIENT},  {640, 799, HTBOTTOM},   {640, 796, HTBOTTOM},      {640, 795, HTCLIENT},
      {0, 799, HTBOTTOMLEFT}, {1279, 799, HTBOTTOMRIGHT},
      {640, 2, HTCAPTION},    // empty part of the tab strip
      {640, 33, HTCAPTION},   // the toolbar row's first pixel is inside the caption
      {640, 34, HTCLIENT},    // below the caption
      {60, 20, HTCLIENT},     // over the tab's plain child
      {140, 20, HTCLIENT},    // over "tabNew"
      {1200, 15, HTCLIENT},   // minbtn
      {1260, 15, HTCLIENT},   // closebtn
      {1220, 32, HTCAPTION},  // the title row below the caption buttons
  };
  for (const Case& c : cases) EXPECT_EQ(dlg.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(SkinnedWindow, MaximisedWindowHasNoSizeBox) {
  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  dlg.Layout();
  // The same edge that sizes a restored window is caption here, and the left edge is plain client
  // area.
  EXPECT_EQ(dlg.HitTest(300, 0), HTCAPTION);
  EXPECT_EQ(dlg.HitTest(0, 300), HTCLIENT);
}

TEST_F(SkinnedWindow, MinimumSizeIsMinInfo) {
  // The structure starts as zeros, so the values checked below must have been filled in by the
  // window.
  MINMAXINFO mmi{};
  ::SendMessageW(dlg.GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 168);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 30);
}

TEST_F(SkinnedWindow, MaximiseAndRestoreSwapTheirButtons) {
  POINT c = dlg.Center(L"maxbtn");
  dlg.Click(c.x, c.y);
  kittest::Pump();
  ASSERT_TRUE(::IsZoomed(dlg.GetHWND()));
  EXPECT_FALSE(dlg.Find(L"maxbtn")->IsVisible());
  EXPECT_TRUE(dlg.Find(L"restorebtn")->IsVisible());
  // The restore button was hidden until now and the window has a new width, so a layout must place
  // the button before its centre is read.
  dlg.Layout();
  c = dlg.Center(L"restorebtn");
  dlg.Click(c.x, c.y);
  kittest::Pump();
  EXPECT_FALSE(::IsZoomed(dlg.GetHWND()));
  EXPECT_TRUE(dlg.Find(L"maxbtn")->IsVisible());
  EXPECT_FALSE(dlg.Find(L"restorebtn")->IsVisible());
  RECT client{};
  ::GetClientRect(dlg.GetHWND(), &client);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 800);
}

// The skin's shadow: 6 pixels, sharpness 5 (a solid pixel, then a fall over
// five), darkness 60, offset 2,2.
RECT ShadowRect(TestDlg& dlg) { return dlg.GetPaintManager()->GetShadow()->GetShadowRect(); }

// The shadow is the window's rectangle moved by 2 and grown by 6 on each side. A window at
// 0,0,1280,800 gives -4,-4,1288,808, which is 12 larger in both directions.
RECT ExpectedShadow(HWND hwnd) {
  RECT w{};
  ::GetWindowRect(hwnd, &w);
  return RECT{w.left + 2 - 6, w.top + 2 - 6, w.right + 2 + 6, w.bottom + 2 + 6};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(SkinnedWindow, ShadowIsPlacedOnTheNextPassAndNeverForAWindowMaximisedAtOnce) {
  kittest::Pump();
  ASSERT_TRUE(SameRect(ShadowRect(dlg), ExpectedShadow(dlg.GetHWND())));

  ::SetWindowPos(dlg.GetHWND(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Read before any pump: the shadow must still be where it was, since placing it is left to the
  // next pass.
  const RECT before = ShadowRect(dlg);
  EXPECT_FALSE(SameRect(before, ExpectedShadow(dlg.GetHWND()))) << "placed at once";
  kittest::Pump();
  EXPECT_TRUE(SameRect(ShadowRect(dlg), ExpectedShadow(dlg.GetHWND())));

  // Moved, then maximised in the same pass: the shadow goes and stays away.
  ::SetWindowPos(dlg.GetHWND(), nullptr, 80, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  const RECT maximised = ShadowRect(dlg);
  EXPECT_TRUE(::IsRectEmpty(&maximised));
  // The move above has left a placement waiting. Running it now must not bring the shadow back,
  // which is why the rectangle is read a second time.
  kittest::Pump();
  const RECT later = ShadowRect(dlg);
  EXPECT_TRUE(::IsRectEmpty(&later));

  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_RESTORE, 0);
  kittest::Pump();
  EXPECT_TRUE(SameRect(ShadowRect(dlg), ExpectedShadow(dlg.GetHWND())));
}

TEST_F(SkinnedWindow, ShadowFadesOnEverySideAndIsSolidUnderTheWindow) {
  kittest::Pump();
  const RECT r = ShadowRect(dlg);
  QWidget* shadow = nullptr;
  // The shadow is a top-level widget of its own and is found by its rectangle. QRect takes a width
  // and a height, not the right and bottom edges.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->geometry() == QRect(r.left, r.top, r.right - r.left, r.bottom - r.top))
      shadow = w;
  ASSERT_NE(shadow, nullptr);
  const QImage img = shadow->grab().toImage();
  // Taking off the 6 pixels on either side leaves the window's own size; in the image the window
  // starts at 6,6. The third pixel out is thus 6 - 3 on the left but 6 + w + 2 on the right, where
  // 6 + w is already the first one. The outermost pixel is the sixth: (6 - 1) / 5 is the whole
  // fall, so its alpha is 0.
  const int w = img.width() - 12, h = img.height() - 12;
  // Three pixels out: (3 - 1) / 5 of the fall, 60 * 0.6^2 rounds to 22.
  struct Case {
    int x, y, alpha;
  };
  const Case cases[] = {
      {6 + w / 2, 6 + h / 2, 60},                      // under the window
      {6 - 3, 6 + h / 2, 22}, {6 + w + 2, 6 + h / 2, 22},  // left, right
      {6 + w / 2, 6 - 3, 22}, {6 + w / 2, 6 + h + 2, 22},  // top, bottom
      {6 - 1, 6 + h / 2, 60},                              // the solid pixel
      {0, 6 + h / 2, 0},      {img.width() - 1, 6 + h / 2, 0},  // the outer edge
      {0, 0, 0},              {img.width() - 1, img.height() - 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qAlpha(img.pixel(c.x, c.y)), c.alpha) << c.x << "," << c.y;
}

// A control counting its deletion.
struct CountedButton : DuiLib::CButtonUI {
  // Shared by all buttons of this type, so a test sets it to zero before it counts.
  static int deleted;
  ~CountedButton() override { ++deleted; }
};
int CountedButton::deleted = 0;

TEST_F(SkinnedWindow, RemovedControlIsDeletedAfterTheCurrentNotification) {
  auto* tabs = static_cast<DuiLib::CHorizontalLayoutUI*>(dlg.Find(L"uiTabs"));
  auto* holder = new DuiLib::CHorizontalLayoutUI;
  tabs->AddAt(holder, 0);
  holder->ApplyAttributeList(L"name=\"holder\" width=\"120\" height=\"30\"");
  auto* button = new CountedButton;
  holder->Add(button);
  button->ApplyAttributeList(L"name=\"tabClose7\" width=\"26\" height=\"28\"");
  dlg.Layout();

  // The window removes the holder while it handles the click of its button.
  struct Remover : DuiLib::INotifyUI {
    DuiLib::CHorizontalLayoutUI* tabs;
    DuiLib::CControlUI* holder;
    // Stays at -1 if the handler never gets as far as the removal, so the 0 expected later proves
    // both that it ran and that nothing had been deleted by then.
    int deletedDuringHandler = -1;
    void Notify(DuiLib::TNotifyUI& msg) override {
      if (msg.sType != L"click" || msg.pSender->GetName() != L"tabClose7") return;
      // The holder is removed, not the button, so the sender of the current message goes along
      // with its parent.
      tabs->Remove(holder);
      deletedDuringHandler = CountedButton::deleted;
      EXPECT_EQ(msg.pSender->GetName(), L"tabClose7");  // still alive
    }
  } remover;
  remover.tabs = tabs;
  remover.holder = holder;
  dlg.GetPaintManager()->AddNotifier(&remover);
  CountedButton::deleted = 0;
  const POINT c = dlg.Center(L"tabClose7");
  dlg.Click(c.x, c.y);
  // The notifier is a local object and the manager outlives it, so it must be taken off before the
  // test returns.
  dlg.GetPaintManager()->RemoveNotifier(&remover);
  EXPECT_EQ(remover.deletedDuringHandler, 0);
  // The click is fully handled by now and the button still exists: deletion waits for the queue,
  // not just for the handler to return.
  EXPECT_EQ(CountedButton::deleted, 0);
  // Detaching is immediate, unlike deletion. The name is no longer found, and "tabNew" is the only
  // item left in the strip.
  EXPECT_EQ(dlg.Find(L"tabClose7"), nullptr);
  EXPECT_EQ(tabs->GetCount(), 1);
  kittest::Pump();
  EXPECT_EQ(CountedButton::deleted, 1);
}

TEST_F(SkinnedWindow, EditTypesWhenEnabledAndSendsReturn) {
  auto* edit = static_cast<DuiLib::CEditUI*>(dlg.Find(L"editName"));
  const POINT c = dlg.Center(L"editName");
  dlg.Click(c.x, c.y);
  // Characters go to the focused control, so the typing below depends on this click having set the
  // focus.
  ASSERT_EQ(dlg.GetPaintManager()->GetFocus(), edit);
  for (wchar_t ch : std::wstring(L"ab\x4e2d")) ::SendMessageW(dlg.GetHWND(), WM_CHAR, ch, 0);
  EXPECT_EQ(edit->GetText(), L"ab\x4e2d");
  ::SendMessageW(dlg.GetHWND(), WM_KEYDOWN, VK_BACK, 0);
  // One backspace removes one character, here the last one, which is not ASCII.
  EXPECT_EQ(edit->GetText(), L"ab");
  ::SendMessageW(dlg.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(dlg.notifications.back(), L"return:editName");

  edit->SetReadOnly(true);
  ::SendMessageW(dlg.GetHWND(), WM_CHAR, L'x', 0);
  ::SendMessageW(dlg.GetHWND(), WM_KEYDOWN, VK_BACK, 0);
  // Read-only blocks backspace as well as typing.
  EXPECT_EQ(edit->GetText(), L"ab");

  edit->SetReadOnly(false);
  edit->SetEnabled(false);
  // Disabling takes the focus away at once, and the click that follows must not give it back; the
  // character sent then reaches no edit.
  EXPECT_EQ(dlg.GetPaintManager()->GetFocus(), nullptr);
  dlg.Click(c.x, c.y);
  ::SendMessageW(dlg.GetHWND(), WM_CHAR, L'x', 0);
  EXPECT_EQ(edit->GetText(), L"ab");
}

TEST_F(SkinnedWindow, ComboOpensItsListAndSelectsFromIt) {
  auto* combo = static_cast<DuiLib::CComboUI*>(dlg.Find(L"comboNodes"));
  for (const wchar_t* text : {L"Node A", L"Node B"}) {
    auto* item = new DuiLib::CListLabelElementUI;
    item->SetAttribute(L"text", text);
    combo->Add(item);
  }
  const POINT c = dlg.Center(L"comboNodes");
  ::SendMessageW(dlg.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  ::SendMessageW(dlg.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  EXPECT_EQ(dlg.notifications.back(), L"dropdown:comboNodes");
  ASSERT_TRUE(combo->IsDropDown());
  // Lets the list window place its items before their rectangles are read.
  kittest::Pump();
  // The list window holds the items while it is open.
  DuiLib::CControlUI* second = combo->GetItemAt(1);
  // Opening the list hands the items to that window's own manager, and their positions then count
  // from that window.
  ASSERT_NE(second->GetManager(), dlg.GetPaintManager());
  HWND list = second->GetManager()->GetPaintWindow();
  // The messages go to the list window, so the point, 5 pixels inside the item, is in its
  // coordinates and not in the dialog's.
  const RECT r = second->GetPos();
  ::SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 5));
  ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 5, r.top + 5));
  EXPECT_EQ(combo->GetCurSel(), 1);
  // The combo sends this through the dialog's manager, although the click came in through the list
  // window.
  EXPECT_EQ(dlg.notifications.back(), L"itemselect:comboNodes");
  EXPECT_FALSE(combo->IsDropDown());
  // The items go back to the dialog's manager as soon as the list closes. The list window itself
  // is destroyed only once the queue runs, and by then it must no longer hold them.
  EXPECT_EQ(second->GetManager(), dlg.GetPaintManager());
  kittest::Pump();
  EXPECT_FALSE(::IsWindow(list));
  EXPECT_EQ(combo->GetText(), L"Node B");
}

}  // namespace
