// The tab: selection within its group, push-button mouse handling, attributes
// and painting.
#include <algorithm>

#include <gtest/gtest.h>

#include "Browser/TitleUI.h"
#include "ClientFakes.h"
#include "PaintProbe.h"
#include "UIlib.h"

using Browser::TitleUI;
using namespace DuiLib;

namespace {

// A parent that records what its children pass on to it.
class Sink : public CHorizontalLayoutUI {
 public:
  std::vector<int> passed;
  // The event stops here: the base class is not called, so the list holds just what the tabs let
  // through.
  void DoEvent(TEventUI& event) override { passed.push_back(event.Type); }
};

struct Note {
  std::wstring type;
  CControlUI* sender;
  WPARAM wp;
  LPARAM lp;
  std::vector<bool> selected;  // of the watched tabs, when it arrived
};

class Notes : public INotifyUI {
 public:
  std::vector<TitleUI*> watched;
  std::vector<Note> notes;
  // Reads the selection during the call, not afterwards, so a test can tell whether the old tab
  // was unselected before or after the notification. Every watched tab must still be alive, so a
  // deleted one has to leave the list first.
  void Notify(TNotifyUI& msg) override {
    Note n{msg.sType.str(), msg.pSender, msg.wParam, msg.lParam, {}};
    for (TitleUI* t : watched) n.selected.push_back(t->IsSelected());
    notes.push_back(n);
  }
};

class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    pm.AttachDialog(strip);
    pm.AddNotifier(&notes);
  }
  // A tab in the strip, with its attributes applied after it joined, as the window does.
  TitleUI* AddTab(const wchar_t* attributes = L"") {
    auto* t = new TitleUI;
    // Joining comes before the attributes because a group set without a window is not registered,
    // as GroupTakesEffectOnlyWithAWindow shows.
    strip->Add(t);
    t->ApplyAttributeList(attributes);
    // Added last, so position in this list follows the order of the AddTab calls.
    notes.watched.push_back(t);
    return t;
  }

  CPaintManagerUI pm;
  Sink* strip = new Sink;
  Notes notes;
};

TEST_F(Tabs, SelectingInAGroupUnselectsTheOthersAndTellsOnce) {
  TitleUI* a = AddTab(L"group=\"Titles\"");
  TitleUI* b = AddTab(L"group=\"Titles\"");
  TitleUI* c = AddTab(L"group=\"Titles\"");
  ASSERT_NE(pm.GetOptionGroup(L"Titles"), nullptr);
  EXPECT_EQ(pm.GetOptionGroup(L"Titles")->GetSize(), 3);

  b->SetSelected(true);
  c->SetSelected(true);
  // Two selections give two notifications: b losing its selection to c is not told separately.
  ASSERT_EQ(notes.notes.size(), 2u);
  EXPECT_EQ(notes.notes[1].type, L"selectchanged");
  EXPECT_EQ(notes.notes[1].sender, c);
  // The flags stand in the order a, b, c.
  EXPECT_EQ(notes.notes[1].selected, (std::vector<bool>{false, false, true}))
      << "the old tab is unselected before the window hears of the new one";
  EXPECT_EQ(notes.notes[1].wp, 0u);
  EXPECT_EQ(notes.notes[1].lp, 0);
  // The selection is held in the button state too, and the two must agree.
  for (TitleUI* t : {a, b}) EXPECT_EQ(t->GetButtonState() & UISTATE_SELECTED, 0u);
  EXPECT_EQ(c->GetButtonState() & UISTATE_SELECTED, UISTATE_SELECTED);

  c->SetSelected(true);  // already selected
  c->Activate();         // a click on the selected tab of a group keeps it selected
  EXPECT_EQ(notes.notes.size(), 2u);
  EXPECT_TRUE(c->IsSelected());

  // Hiding the selected tab unselects it quietly; no other tab takes over.
  c->SetVisible(false);
  EXPECT_FALSE(c->IsSelected());
  EXPECT_FALSE(a->IsSelected() || b->IsSelected());
  EXPECT_EQ(notes.notes.size(), 2u);
  EXPECT_FALSE(c->Activate()) << "a hidden tab cannot be activated";

  // A deleted tab leaves its group.
  strip->Remove(a);
  delete a;
  // The first tab added is at the front of the list. It goes before another notification could
  // read the deleted object.
  notes.watched.erase(notes.watched.begin());
  EXPECT_EQ(pm.GetOptionGroup(L"Titles")->GetSize(), 2);
}

// A group name given before the tab joins is remembered but not registered, and joining later does
// not make up for it. A group also disappears once its last member leaves.
TEST_F(Tabs, GroupTakesEffectOnlyWithAWindow) {
  auto* early = new TitleUI;
  early->SetAttribute(L"group", L"Titles");
  strip->Add(early);
  EXPECT_EQ(pm.GetOptionGroup(L"Titles"), nullptr);
  EXPECT_EQ(early->GetGroup(), L"Titles");

  TitleUI* t = AddTab(L"group=\"One\"");
  t->SetAttribute(L"group", L"Two");
  // t was the only member of "One", so moving it to "Two" removes the old group altogether.
  EXPECT_EQ(pm.GetOptionGroup(L"One"), nullptr);
  ASSERT_NE(pm.GetOptionGroup(L"Two"), nullptr);
  // An empty name takes the tab out of its group without putting it in another.
  t->SetAttribute(L"group", L"");
  EXPECT_EQ(pm.GetOptionGroup(L"Two"), nullptr);
}

TEST_F(Tabs, WithoutAGroupEveryChangeIsToldAndAClickToggles) {
  TitleUI* t = AddTab();
  t->SetSelected(true);
  t->SetSelected(false);
  EXPECT_TRUE(t->Activate());
  EXPECT_TRUE(t->IsSelected());
  EXPECT_TRUE(t->Activate());
  EXPECT_FALSE(t->IsSelected());
  // Select, unselect and two clicks: four changes, four notifications. In a group, neither the
  // unselecting nor the second click would have been told.
  ASSERT_EQ(notes.notes.size(), 4u);
  for (const Note& n : notes.notes) {
    EXPECT_EQ(n.type, L"selectchanged");
    EXPECT_EQ(n.sender, t);
  }
  // Hiding a tab without a group keeps its selection.
  t->SetSelected(true);
  t->SetVisible(false);
  EXPECT_TRUE(t->IsSelected());
}

// Disabling drops the hot, pushed and captured bits at once and shuts out later mouse events, but
// the selection survives.
TEST_F(Tabs, DisabledTabKeepsOnlyItsSelection) {
  TitleUI* t = AddTab();
  t->SetPos(RECT{0, 0, 100, 30});
  t->SetSelected(true);
  TEventUI enter{};
  enter.Type = UIEVENT_MOUSEENTER;
  t->DoEvent(enter);
  TEventUI press{};
  press.Type = UIEVENT_BUTTONDOWN;
  press.ptMouse = POINT{10, 10};
  t->DoEvent(press);
  // The enter event sets the hot bit, the press sets pushed and captured, and the selection was
  // there before.
  EXPECT_EQ(t->GetButtonState(), UISTATE_SELECTED | UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED);
  EXPECT_EQ(t->GetControlFlags(), UIFLAG_SETCURSOR);

  t->SetEnabled(false);
  EXPECT_EQ(t->GetButtonState(), UISTATE_SELECTED);
  EXPECT_EQ(t->GetControlFlags(), 0u);
  // The same two events that set three bits above must now change nothing.
  t->DoEvent(enter);
  t->DoEvent(press);
  EXPECT_EQ(t->GetButtonState(), UISTATE_SELECTED);
  EXPECT_FALSE(t->Activate());
  // Selection can still be changed from code while the tab is disabled. Disabling it again then
  // leaves no bits at all.
  t->SetSelected(false);
  t->SetEnabled(false);
  EXPECT_EQ(t->GetButtonState(), 0u);
}

// Runs each row on a new tab without a group, so one activation leaves it selected and a second
// would unselect it. A click counts when press and release are both inside, even if the pointer
// strayed in between. The double click row shows that DBLCLICK acts as a press and that the pair
// activates once, not twice.
TEST_F(Tabs, MouseSequences) {
  enum Where { kIn, kOut };
  struct Step {
    int type;
    Where where;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const wchar_t* attributes;
    // Read from the selection at the end, as the tab starts out unselected.
    bool activated;
    // Pushed follows the pointer while captured lasts until the release: a held press that moves
    // out keeps captured and loses pushed.
    UINT state;                  // push-button bits at the end
    std::vector<int> passed;     // events that went on to the parent
    std::vector<std::wstring> sent;  // notifications besides "selectchanged"
  } cases[] = {
      {"click", {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_BUTTONUP, kIn}}, L"", true, 0, {}, {}},
      {"press, out, release outside",
       {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}, {UIEVENT_BUTTONUP, kOut}}, L"", false, 0, {}, {}},
      {"press, out, back in, release",
       {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}, {UIEVENT_MOUSEMOVE, kIn}, {UIEVENT_BUTTONUP, kIn}},
       L"", true, 0, {}, {}},
      {"press held", {{UIEVENT_BUTTONDOWN, kIn}}, L"", false, UISTATE_PUSHED | UISTATE_CAPTURED, {}, {}},
      {"press held, moved out", {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}}, L"", false,
       UISTATE_CAPTURED, {}, {}},
      {"press outside, release inside", {{UIEVENT_BUTTONDOWN, kOut}, {UIEVENT_BUTTONUP, kIn}}, L"", false, 0, {}, {}},
      {"move without press", {{UIEVENT_MOUSEMOVE, kIn}}, L"", false, 0, {}, {}},
      {"double click", {{UIEVENT_DBLCLICK, kIn}, {UIEVENT_BUTTONUP, kIn}}, L"", true, 0, {}, {}},
      {"hover", {{UIEVENT_MOUSEENTER, kIn}}, L"", false, UISTATE_HOT, {UIEVENT_MOUSEENTER}, {}},
      {"hover and leave", {{UIEVENT_MOUSEENTER, kIn}, {UIEVENT_MOUSELEAVE, kOut}}, L"", false, 0,
       {UIEVENT_MOUSEENTER, UIEVENT_MOUSELEAVE}, {}},
      {"right click without menu", {{UIEVENT_RBUTTONDOWN, kIn}, {UIEVENT_CONTEXTMENU, kIn}}, L"", false, 0,
       {UIEVENT_RBUTTONDOWN}, {}},
      {"right click with menu", {{UIEVENT_CONTEXTMENU, kIn}}, L"menu=\"true\"", false, 0, {}, {L"menu"}},
      {"space and return", {{UIEVENT_KEYDOWN, kIn}, {UIEVENT_CHAR, kIn}}, L"", false, 0,
       {UIEVENT_KEYDOWN, UIEVENT_CHAR}, {}},
      {"focus", {{UIEVENT_SETFOCUS, kIn}, {UIEVENT_KILLFOCUS, kIn}}, L"", false, 0, {}, {}},
      {"mouse off: click goes to the parent", {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_BUTTONUP, kIn}},
       L"mouse=\"false\"", false, 0, {UIEVENT_BUTTONDOWN, UIEVENT_BUTTONUP}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleUI* t = AddTab(c.attributes);
    t->SetPos(RECT{100, 0, 200, 30});
    // Cleared after the tab is set up, so that only the steps below are counted; tabs from earlier
    // rows stay in the strip.
    strip->passed.clear();
    notes.notes.clear();
    for (const Step& s : c.steps) {
      TEventUI e{};
      e.Type = s.type;
      e.pSender = t;
      // The tab spans x from 100 to 200, so 150 is inside and 250 is outside, at the same height.
      e.ptMouse = s.where == kIn ? POINT{150, 15} : POINT{250, 15};
      e.chKey = s.type == UIEVENT_CHAR ? L' ' : VK_RETURN;
      // The values only have to be recognisable: the menu notification must hand both on
      // unchanged.
      e.wParam = 3;
      e.lParam = 4;
      t->DoEvent(e);
    }
    EXPECT_EQ(t->IsSelected(), c.activated);
    // The selected bit is masked out because the line above already covers it.
    EXPECT_EQ(t->GetButtonState() & ~UISTATE_SELECTED, c.state);
    EXPECT_EQ(strip->passed, c.passed);
    std::vector<std::wstring> sent;
    for (const Note& n : notes.notes)
      if (n.type != L"selectchanged") {
        sent.push_back(n.type);
        EXPECT_EQ(n.wp, 3u);
        EXPECT_EQ(n.lp, 4);
      }
    EXPECT_EQ(sent, c.sent);
  }
}

// Colours are read with or without a leading #, and attribute names in any letter case.
TEST_F(Tabs, Attributes) {
  TitleUI* t = AddTab(L"textpadding=\"5,1,20,2\" textcolor=\"#FFFFFFFF\" selectedbkcolor=\"FF5CACEE\" "
                      L"bkcolor=\"FFB0C4DE\" selectedtextcolor=\"FF000000\" font=\"2\"");
  RECT padding = t->GetTextPadding();
  EXPECT_EQ(padding.left, 5);
  EXPECT_EQ(padding.top, 1);
  EXPECT_EQ(padding.right, 20);
  EXPECT_EQ(padding.bottom, 2);
  EXPECT_EQ(t->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(t->GetSelectedBkColor(), 0xFF5CACEEu);
  EXPECT_EQ(t->GetBkColor(), 0xFFB0C4DEu);
  // This name has no colour property behind it here; its text is kept as a custom attribute,
  // exactly as written.
  EXPECT_STREQ(t->GetCustomAttribute(L"selectedtextcolor"), L"FF000000");
  t->SetAttribute(L"SelectedBkColor", L"#FF5CACEE");
  EXPECT_EQ(t->GetSelectedBkColor(), 0xFF5CACEEu);
  t->SetAttribute(L"TEXTCOLOR", L"FF123456");
  EXPECT_EQ(t->GetTextColor(), 0xFF123456u);

  t->SetAttribute(L"selected", L"TRUE");
  EXPECT_TRUE(t->IsSelected());
  // A value other than true counts as false, so it clears the selection set just before.
  t->SetAttribute(L"selected", L"yes");
  EXPECT_FALSE(t->IsSelected());

  EXPECT_STREQ(t->GetClass(), L"TitleUI");
  // The tab answers to its interface name in any letter case. Its class name is a different string
  // and does not lead to the tab.
  for (const wchar_t* name : {L"Title", L"title", L"TITLE"})
    EXPECT_EQ(t->GetInterface(name), static_cast<void*>(t)) << name;
  EXPECT_NE(t->GetInterface(L"TitleUI"), static_cast<void*>(t));
  EXPECT_NE(t->GetInterface(L"IContainer"), nullptr) << "the kit's names still answer";
}

// Painting into an off-screen context of a window of the layer.
class TabPaint : public Tabs {
 protected:
  void SetUp() override {
    Tabs::SetUp();
    canvas_window = clienttest::MakeWindow(nullptr, 0, 0, 200, 40);
  }
  void TearDown() override { DestroyWindow(canvas_window); }
  // Paints the tab on white and returns the leftmost column with ink, or -1.
  int PaintAndFindInk(TitleUI* t, DWORD* ink = nullptr, int* top = nullptr, int* bottom = nullptr) {
    HDC hdc = GetDC(canvas_window);
    clienttest::FillCanvas(hdc, 0xFFFFFFFF);
    t->DoPaint(hdc, RECT{0, 0, 200, 40}, nullptr);
    // The sum of the three channels is at most 765, so starting at 766 lets the first ink pixel
    // win.
    int left = -1, darkest = 255 * 3 + 1;
    // Without ink, top stays 1000 and bottom stays -1, both outside the 40 rows of the canvas.
    if (top) *top = 1000;
    if (bottom) *bottom = -1;
    // Columns form the outer loop, so the first pixel that is not white lies in the leftmost inked
    // column.
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 40; ++y) {
        DWORD p = clienttest::PixelAt(hdc, x, y);
        int sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        if (sum == 255 * 3) continue;
        if (left < 0) left = x;
        if (top) *top = std::min(*top, y);
        if (bottom) *bottom = std::max(*bottom, y);
        // Smoothed glyph edges mix with the white background, so the darkest pixel comes closest
        // to the real text colour.
        if (sum < darkest && ink) darkest = sum, *ink = p;
      }
    ReleaseDC(canvas_window, hdc);
    return left;
  }
  DWORD PixelAfterPaint(TitleUI* t, DWORD background) {
    HDC hdc = GetDC(canvas_window);
    clienttest::FillCanvas(hdc, background);
    t->DoPaint(hdc, RECT{0, 0, 200, 40}, nullptr);
    // A point well inside a 200 by 40 tab; the tab must have no text, or a glyph might be read in
    // place of the background.
    DWORD p = clienttest::PixelAt(hdc, 150, 20);
    ReleaseDC(canvas_window, hdc);
    return p;
  }
  HWND canvas_window = nullptr;
};

TEST_F(TabPaint, SelectedBackgroundIsItsOwnColourOrNothing) {
  TitleUI* t = AddTab(L"bkcolor=\"FFB0C4DE\"");
  t->SetPos(RECT{0, 0, 200, 40});
  // The green canvas differs from both tab colours, so unpainted pixels stand out. The mask leaves
  // alpha out of the comparison.
  EXPECT_EQ(PixelAfterPaint(t, 0xFF00FF00) & 0xFFFFFF, 0xB0C4DEu) << "not selected: the kit's background";
  t->SetSelected(true);
  EXPECT_EQ(PixelAfterPaint(t, 0xFF00FF00) & 0xFFFFFF, 0x00FF00u) << "selected, colour 0: nothing painted";
  t->SetAttribute(L"selectedbkcolor", L"FF5CACEE");
  EXPECT_EQ(PixelAfterPaint(t, 0xFF00FF00) & 0xFFFFFF, 0x5CACEEu);
}

TEST_F(TabPaint, TextIsInsetByThePaddingEveryTime) {
  // At scale 100 a padding of 5 is 5 pixels, which the exact offsets below depend on.
  ASSERT_EQ(pm.GetDPIObj()->GetScale(), 100);
  TitleUI* t = AddTab(L"textcolor=\"FF000000\"");
  t->SetPos(RECT{0, 0, 200, 40});
  t->SetText(L"WWW");
  // The font leaves its own gap before the first glyph, so the padding is measured against this
  // starting column and not against 0.
  const int unpadded = PaintAndFindInk(t);
  ASSERT_GE(unpadded, 0) << "no text drawn";
  t->SetAttribute(L"textpadding", L"5,1,20,2");
  int top = 0, bottom = 0;
  EXPECT_EQ(PaintAndFindInk(t, nullptr, &top, &bottom), unpadded + 5);
  // Guards against a paint that changes the stored padding: the text would then move further in
  // each time.
  EXPECT_EQ(PaintAndFindInk(t), unpadded + 5) << "a second paint insets by the same amount";
  EXPECT_GE(top, 1);
  // Rows run from 0 to 39 and the bottom padding takes 38 and 39, so the last row allowed is 37.
  EXPECT_LE(bottom, 40 - 2 - 1);
  RECT padding = t->GetTextPadding();
  EXPECT_EQ(padding.left, 5);
  EXPECT_EQ(padding.right, 20);

  t->SetText(L"");
  EXPECT_EQ(PaintAndFindInk(t), -1) << "an empty text draws nothing";
}

TEST_F(TabPaint, TextColourFollowsTheEnabledStateOnly) {
  TitleUI* t = AddTab(L"textcolor=\"FFFF0000\"");
  t->SetPos(RECT{0, 0, 200, 40});
  // The solid blocks give areas of unmixed text colour, so the darkest pixel does not depend on
  // thin, smoothed strokes.
  t->SetText(L"\x2588\x2588\x2588 WWW");
  // Pure red gives 255 - 0 = 255, while any grey gives 0.
  auto reddish = [](DWORD p) { return int((p >> 16) & 0xFF) - int((p >> 8) & 0xFF) > 120; };
  DWORD ink = 0;
  ASSERT_GE(PaintAndFindInk(t, &ink), 0);
  EXPECT_TRUE(reddish(ink)) << std::hex << ink;
  t->SetSelected(true);
  // Colour 0 paints no background, so the canvas stays white and the ink found is still the text.
  t->SetAttribute(L"selectedbkcolor", L"0");
  ASSERT_GE(PaintAndFindInk(t, &ink), 0);
  EXPECT_TRUE(reddish(ink)) << "selection keeps the colour " << std::hex << ink;
  t->SetEnabled(false);
  ASSERT_GE(PaintAndFindInk(t, &ink), 0);
  EXPECT_FALSE(reddish(ink)) << std::hex << ink;
  EXPECT_EQ(t->GetDisabledTextColor(), pm.GetDefaultDisabledColor());
}

TEST_F(TabPaint, DefaultColoursAreTakenAtTheFirstPaintAndKept) {
  TitleUI* t = AddTab();
  t->SetPos(RECT{0, 0, 200, 40});
  t->SetText(L"x");
  // Set after the tab exists but before it is painted, so the match below shows that the default
  // is looked up at the first paint.
  pm.SetDefaultFontColor(0xFF102030);
  PaintAndFindInk(t);
  EXPECT_EQ(t->GetTextColor(), 0xFF102030u);
  EXPECT_EQ(t->GetDisabledTextColor(), pm.GetDefaultDisabledColor());
  // The tab stored the first default as its own colour, so changing the default no longer affects
  // it.
  pm.SetDefaultFontColor(0xFF405060);
  PaintAndFindInk(t);
  EXPECT_EQ(t->GetTextColor(), 0xFF102030u);
}

}  // namespace
