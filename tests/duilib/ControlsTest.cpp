// Controls without a window: attributes, the two layouts, the skin builder,
// option groups, the button's mouse handling and the synchronous
// notifications of the combo.
#include <algorithm>

#include <gtest/gtest.h>

#include "KitTestSupport.h"

namespace {

using namespace DuiLib;

TEST(Attributes, ValuesAreParsedAsTheSkinWritesThem) {
  CButtonUI b;
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
  };
  // Applied in this order; later values override earlier ones.
  const Case cases[] = {{L"bkcolor", L"FF000000"}, {L"bkcolor", L"#FF5CACEE"}, {L"width", L"30"},
                        {L"height", L"24"},        {L"borderround", L"2,2"},   {L"visible", L"false"},
                        {L"userdata", L"https://n1.example/"}, {L"selectedtextcolor", L"FFFFFFFF"},
                        {L"TEXT", L"Go"}};
  // The values go through the same string entry point a skin uses. Two bkcolor entries run in
  // turn, one without and one with the leading '#', so the colour checked below is that of the
  // second.
  for (const Case& c : cases) b.SetAttribute(c.name, c.value);
  EXPECT_EQ(b.GetBkColor(), 0xFF5CACEEu);
  EXPECT_EQ(b.GetFixedWidth(), 30);
  EXPECT_EQ(b.GetFixedHeight(), 24);
  EXPECT_EQ(b.GetBorderRound().cx, 2);
  EXPECT_FALSE(b.IsVisible());
  EXPECT_EQ(b.GetUserData(), L"https://n1.example/");
  // The table wrote this attribute as "TEXT", so attribute names are matched without regard to
  // case.
  EXPECT_EQ(b.GetText(), L"Go");
  // Unknown attributes stay as custom attributes.
  ASSERT_NE(b.GetCustomAttribute(L"selectedtextcolor"), nullptr);
  // The value comes back as the text that was set; it is not turned into a colour number.
  EXPECT_STREQ(b.GetCustomAttribute(L"selectedtextcolor"), L"FFFFFFFF");
  // Absurd sizes are clamped, so that scaling and layout sums stay in range.
  b.SetAttribute(L"width", L"99999999");
  b.SetAttribute(L"padding", L"-99999999,0,0,0");
  EXPECT_EQ(b.GetFixedWidth(), 100000);
  // The limit is symmetric and keeps the sign: -99999999 becomes -100000, just as the width
  // 99999999 became 100000.
  EXPECT_EQ(b.GetPadding().left, -100000);
}

TEST(Attributes, ApplyAttributeListAndFloatPos) {
  CHorizontalLayoutUI box;
  // An inset may be negative. The 3 and 4 also matter further down, where the floating children
  // must ignore them.
  box.SetAttribute(L"inset", L"3,4,0,-2");
  EXPECT_EQ(box.GetInset().bottom, -2);
  auto* combo = new CComboUI;
  // One string holds several name="value" pairs, and a value may carry its own single-quoted
  // parts, as normalimage does. Order counts: pos comes first and gives an empty size, then width
  // and height set 240x24.
  combo->ApplyAttributeList(L"name=\"comboNodes\" float=\"true\" pos=\"0,0,0,0\" width=\"240\" height=\"24\" "
                            L"normalimage=\"file='comboNor.bmp'\"");
  EXPECT_EQ(combo->GetName(), L"comboNodes");
  EXPECT_STREQ(combo->GetClass(), L"ComboUI");
  box.Add(combo);
  // A floating child is placed from the corner of the box, not from its inset. The combo with pos
  // 0,0 lands on 100,50, where an inset of 3,4 would have given 103,54.
  box.SetPos(RECT{100, 50, 340, 74});
  EXPECT_EQ(combo->GetPos().left, 100);
  EXPECT_EQ(combo->GetPos().top, 50);
  EXPECT_EQ(combo->GetWidth(), 240);
  EXPECT_EQ(combo->GetHeight(), 24);
  // Width and height before pos: pos sets the size.
  auto* early = new CControlUI;
  early->ApplyAttributeList(L"float=\"true\" width=\"240\" height=\"24\" pos=\"10,2,20,6\"");
  box.Add(early);
  box.SetPos(RECT{100, 50, 340, 74});
  // The left edge is 100 + 10 = 110. The size is that of pos, 20 - 10 = 10 by 6 - 2 = 4, because
  // pos was applied after the 240x24 and replaced it.
  EXPECT_EQ(early->GetPos().left, 110);
  EXPECT_EQ(early->GetWidth(), 10);
  EXPECT_EQ(early->GetHeight(), 4);
}

// Logs each tag the builder asks about and supplies a control for "BrowserUI" alone. It returns
// the same control for each such request, which lets the test see what the builder does with a
// control it has already placed. Null means the tag is unknown here too.
struct Factory : IDialogBuilderCallback {
  std::vector<std::wstring> asked;
  CControlUI* shared = nullptr;
  CControlUI* CreateControl(LPCTSTR tag) override {
    asked.push_back(tag);
    if (CompareNoCase(tag, L"BrowserUI") == 0) {
      if (!shared) shared = new CControlUI;
      return shared;
    }
    return nullptr;
  }
};

TEST(Layouts, AnswerToTheirOwnNamesOnly) {
  CHorizontalLayoutUI h;
  CVerticalLayoutUI v;
  EXPECT_STREQ(h.GetClass(), L"HorizontalLayoutUI");
  EXPECT_STREQ(v.GetClass(), L"VerticalLayoutUI");
  // The name is matched without case, and the pointer returned is the object's address as its own
  // type, so a caller may cast the void pointer straight back to that layout class.
  EXPECT_EQ(h.GetInterface(L"horizontallayout"), static_cast<void*>(&h));
  EXPECT_EQ(v.GetInterface(L"VerticalLayout"), static_cast<void*>(&v));
  // A layout must refuse the other's name. Callers cast what they get without a further check, so
  // a non-null answer here would make them use one class as the other.
  EXPECT_EQ(h.GetInterface(L"VerticalLayout"), nullptr);
  EXPECT_EQ(v.GetInterface(L"HorizontalLayout"), nullptr);
  // Only non-null is checked. The container interface is a base of the layout, and its address
  // need not be that of the whole object.
  EXPECT_NE(v.GetInterface(L"IContainer"), nullptr);
  EXPECT_EQ(h.GetControlFlags(), 0u);
  EXPECT_EQ(v.GetControlFlags(), 0u);
}

// The vertical layout places the children as the horizontal one does, transposed.
TEST(Layouts, VerticalIsHorizontalTransposed) {
  // Both strings describe the same child with the axes swapped: width trades with height, and
  // padding left,top,right,bottom 2,3,4,5 becomes 3,2,5,4. A new row must keep to this, or the
  // comparison below fails for a reason that has nothing to do with the layouts.
  struct Child {
    const wchar_t* horizontal;
    const wchar_t* vertical;
  } children[] = {
      {L"width=\"40\" padding=\"2,3,4,5\"", L"height=\"40\" padding=\"3,2,5,4\""},
      {L"minwidth=\"30\" height=\"10\"", L"minheight=\"30\" width=\"10\""},
      {L"maxheight=\"12\" maxwidth=\"35\"", L"maxwidth=\"12\" maxheight=\"35\""},
      {L"minheight=\"90\"", L"minwidth=\"90\""},
      {L"", L""},
  };
  CHorizontalLayoutUI h;
  CVerticalLayoutUI v;
  // The insets are swapped like the paddings, 1,2,3,4 against 2,1,4,3. The gap between children
  // has no direction and stays 6.
  h.ApplyAttributeList(L"inset=\"1,2,3,4\" childpadding=\"6\"");
  v.ApplyAttributeList(L"inset=\"2,1,4,3\" childpadding=\"6\"");
  for (const Child& c : children) {
    h.Add(new CControlUI);
    h.GetItemAt(h.GetCount() - 1)->ApplyAttributeList(c.horizontal);
    v.Add(new CControlUI);
    v.GetItemAt(v.GetCount() - 1)->ApplyAttributeList(c.vertical);
  }
  // Both rectangles measure 203 along the layout and 50 across it, with the origin swapped as
  // well.
  h.SetPos(RECT{10, 20, 213, 70});
  v.SetPos(RECT{20, 10, 70, 213});
  for (int i = 0; i < h.GetCount(); ++i) {
    SCOPED_TRACE(i);
    // Left is compared with top and right with bottom, so a mismatch shows all four edges of the
    // child at once.
    const RECT a = h.GetItemAt(i)->GetPos(), b = v.GetItemAt(i)->GetPos();
    EXPECT_EQ((std::vector<LONG>{a.left, a.top, a.right, a.bottom}),
              (std::vector<LONG>{b.top, b.left, b.bottom, b.right}));
  }
  // The comparison alone would pass if both layouts were wrong in the same way, so some results
  // are also checked as plain numbers. Here 10 + inset 1 + padding 2 = 13.
  EXPECT_EQ(h.GetItemAt(0)->GetPos().left, 13) << "inset and padding come first";
  EXPECT_EQ(h.GetItemAt(0)->GetWidth(), 40);
  EXPECT_EQ(h.GetItemAt(2)->GetHeight(), 12);
  // The height of 50 less the insets 2 and 4 leaves 44, yet the child keeps its minheight of 90
  // and reaches past the layout.
  EXPECT_EQ(h.GetItemAt(3)->GetHeight(), 90) << "the minimum across wins over the space";
}

TEST(DialogBuilder, MapsTagsWithoutCaseAndAsksForUnknownOnes) {
  // The tags mix upper and lower case on purpose. "Mystery" is known to nobody and has a known
  // child, and "BrowserUI" appears twice to get the shared control a second time.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Window size=\"10,10\"><verticallayout name=\"root\">"
      "<HORIZONTALLAYOUT name=\"h\"><bUtToN name=\"b\" width=\"5\"/></HORIZONTALLAYOUT>"
      "<Mystery name=\"m\"><Button name=\"inside\"/></Mystery>"
      "<BrowserUI name=\"first\"/><BrowserUI name=\"second\"/>"
      "<Edit name=\"e\"/><Combo name=\"c\"/><Label name=\"l\" text=\"\xe4\xb8\xad\xe6\x96\x87\"/><Control/>"
      "</verticallayout></Window>";
  Factory f;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromMemory(xml.data(), xml.size(), L"t.xml", &f, nullptr);
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage().str().size();
  // GetInterface returns a void pointer, so the cast must name exactly the type that the string
  // asks for.
  auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
  ASSERT_NE(container, nullptr);
  EXPECT_STREQ(root->GetClass(), L"VerticalLayoutUI");
  std::vector<std::wstring> classes;
  // This lists the direct children of the root only; the button inside the horizontal layout does
  // not appear.
  for (int i = 0; i < container->GetCount(); ++i) classes.push_back(container->GetItemAt(i)->GetClass());
  // The unknown tag and its children are passed over; a control handed out
  // twice is placed once (and keeps the later name, attributes apply in order).
  EXPECT_EQ(classes, (std::vector<std::wstring>{L"HorizontalLayoutUI", L"ControlUI", L"EditUI", L"ComboUI",
                                                 L"LabelUI", L"ControlUI"}));
  // The callback is asked only about tags the builder does not know itself, once for each
  // occurrence, so "BrowserUI" is there twice.
  EXPECT_EQ(f.asked, (std::vector<std::wstring>{L"Mystery", L"BrowserUI", L"BrowserUI"}));
  EXPECT_EQ(f.shared->GetName(), L"second");
  // Item 4 is the label. Its six UTF-8 bytes in the XML, e4 b8 ad and e6 96 87, become the two
  // characters 4e2d and 6587.
  EXPECT_EQ(container->GetItemAt(4)->GetText(), L"\x4e2d\x6587");
  // The shared control is a child of this tree, so the checks that read it come before the delete.
  delete root;
}

TEST(OptionGroups, KeepMembersInOrderAndForgetDeletedOnes) {
  CPaintManagerUI pm;
  auto* root = new CHorizontalLayoutUI;
  pm.AttachDialog(root);
  auto* a = new CControlUI;
  auto* b = new CControlUI;
  root->Add(a);
  root->Add(b);
  // A group exists only while it has members; before the first add the lookup gives null, not an
  // empty array.
  EXPECT_EQ(pm.GetOptionGroup(L"Titles"), nullptr);
  EXPECT_TRUE(pm.AddOptionGroup(L"Titles", a));
  EXPECT_TRUE(pm.AddOptionGroup(L"Titles", b));
  // Adding a member twice is refused with false and leaves the group as it was, which the size of
  // 2 below confirms.
  EXPECT_FALSE(pm.AddOptionGroup(L"Titles", a));
  CDuiPtrArray* group = pm.GetOptionGroup(L"Titles");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetSize(), 2);
  EXPECT_EQ(group->GetAt(0), a);
  EXPECT_EQ(group->GetAt(1), b);
  pm.RemoveOptionGroup(L"Titles", a);
  // The group is looked up afresh after a change, since the array goes away with its last member.
  EXPECT_EQ(pm.GetOptionGroup(L"Titles")->GetSize(), 1);
  // Nothing takes b out of the group by hand here. Its deletion does, and as b was the last member
  // the group goes too.
  root->Remove(b);
  kittest::Pump();  // deleted once the queue runs
  EXPECT_EQ(pm.GetOptionGroup(L"Titles"), nullptr);
}

// A notifier that records what arrives and when.
struct Recorder : INotifyUI {
  std::vector<std::wstring> seen;
  std::vector<std::pair<WPARAM, LPARAM>> params;
  void Notify(TNotifyUI& msg) override {
    seen.push_back(msg.sType.str());
    params.emplace_back(msg.wParam, msg.lParam);
  }
};

TEST(Notifications, SelectItemSendsItemSelectBeforeItReturns) {
  CPaintManagerUI pm;
  Recorder rec;
  pm.AddNotifier(&rec);
  auto* combo = new CComboUI;
  pm.AttachDialog(combo);
  EXPECT_FALSE(combo->SelectItem(0));  // no items: nothing selected, nothing sent
  EXPECT_TRUE(rec.seen.empty());
  for (const wchar_t* url : {L"https://a.example/", L"https://b.example/"}) {
    auto* item = new CListLabelElementUI;
    item->SetAttribute(L"text", L"node");
    // Both items show the same text, so only the user data can tell which one is selected.
    item->SetAttribute(L"userdata", url);
    combo->Add(item);
  }
  EXPECT_EQ(combo->GetCurSel(), -1);
  ASSERT_TRUE(combo->SelectItem(0));
  ASSERT_EQ(rec.seen, (std::vector<std::wstring>{L"itemselect"}));
  // wParam is the new index and lParam the one before it. The first selection gives 0 and -1, as
  // nothing was selected; going on to the second item gives 1 and 0.
  EXPECT_EQ(rec.params.back(), (std::pair<WPARAM, LPARAM>{0, -1}));
  combo->SelectItem(0);  // already selected
  // Selecting the current item again sends nothing, so a handler that reacts to the selection does
  // not run twice.
  EXPECT_EQ(rec.seen.size(), 1u);
  combo->SelectItem(1);
  EXPECT_EQ(rec.params.back(), (std::pair<WPARAM, LPARAM>{1, 0}));
  EXPECT_EQ(combo->GetItemAt(combo->GetCurSel())->GetUserData(), L"https://b.example/");
  // Removing the items also clears the selection and the text shown; a kept index would point past
  // the end of the empty list.
  combo->RemoveAll();
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetCount(), 0);
  EXPECT_EQ(combo->GetText(), L"");
}

TEST(Buttons, MouseSequencesPushCaptureAndClick) {
  constexpr bool kIn = true, kOut = false;
  // Each case replays its steps on a fresh button and checks the clicks sent and the state flags
  // left. A press inside sets pushed and captured. While captured, moving out drops pushed and
  // moving back in restores it; the release clears both and clicks only if the button was still
  // pushed. A press outside never captures, so releasing inside does nothing.
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> steps;  // event type, pointer inside
    bool enabled;
    int clicks;
    UINT state;  // at the end
  } cases[] = {
      {"click", {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_BUTTONUP, kIn}}, true, 1, 0},
      {"double click", {{UIEVENT_DBLCLICK, kIn}, {UIEVENT_BUTTONUP, kIn}}, true, 1, 0},
      {"press held", {{UIEVENT_BUTTONDOWN, kIn}}, true, 0, UISTATE_PUSHED | UISTATE_CAPTURED},
      {"press, out", {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}}, true, 0, UISTATE_CAPTURED},
      {"press, out, release outside",
       {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}, {UIEVENT_BUTTONUP, kOut}}, true, 0, 0},
      {"press, out, back in, release",
       {{UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_MOUSEMOVE, kOut}, {UIEVENT_MOUSEMOVE, kIn}, {UIEVENT_BUTTONUP, kIn}},
       true, 1, 0},
      {"press outside, release inside", {{UIEVENT_BUTTONDOWN, kOut}, {UIEVENT_BUTTONUP, kIn}}, true, 0, 0},
      {"move without press", {{UIEVENT_MOUSEMOVE, kIn}}, true, 0, 0},
      {"hover", {{UIEVENT_MOUSEENTER, kIn}}, true, 0, UISTATE_HOT},
      {"hover and press", {{UIEVENT_MOUSEENTER, kIn}, {UIEVENT_BUTTONDOWN, kIn}}, true, 0,
       UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED},
      {"hover and leave", {{UIEVENT_MOUSEENTER, kIn}, {UIEVENT_MOUSELEAVE, kOut}}, true, 0, 0},
      {"disabled", {{UIEVENT_MOUSEENTER, kIn}, {UIEVENT_BUTTONDOWN, kIn}, {UIEVENT_BUTTONUP, kIn}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintManagerUI pm;
    auto* b = new CButtonUI;
    pm.AttachDialog(b);
    Recorder rec;
    pm.AddNotifier(&rec);
    // The button spans x from 100 to 200, so the points used below, x = 150 and x = 250, are
    // inside and outside it.
    b->SetPos(RECT{100, 0, 200, 30});
    b->SetEnabled(c.enabled);
    for (const auto& [type, inside] : c.steps) {
      TEventUI e{};
      e.Type = type;
      e.pSender = b;
      e.ptMouse = inside ? POINT{150, 15} : POINT{250, 15};
      // Events go straight to the control, with no window or hit test in between, which is how a
      // press with the pointer outside can reach it.
      b->DoEvent(e);
    }
    // Other notification types may arrive as well, so only the clicks are counted.
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), std::wstring(L"click")), c.clicks);
    EXPECT_EQ(b->GetButtonState(), c.state);
    // Disabling drops hot, pushed and captured.
    b->SetEnabled(false);
    EXPECT_EQ(b->GetButtonState(), 0u);
  }
}

// An item that counts how often the combo gives it an index.
struct CountedItem : CListLabelElementUI {
  static inline long indexed = 0;
  void SetIndex(int iIndex) override {
    ++indexed;
    CListLabelElementUI::SetIndex(iIndex);
  }
};

TEST(Notifications, ComboAddsIndexOnlyTheItemsThatMove) {
  CPaintManagerUI pm;
  auto* combo = new CComboUI;
  pm.AttachDialog(combo);
  constexpr int kItems = 2000;
  CountedItem::indexed = 0;
  for (int i = 0; i < kItems; ++i) combo->Add(new CountedItem);
  // Indexing the whole list on each add would give 2000 * 2001 / 2 = 2001000 calls instead of
  // 2000.
  EXPECT_EQ(CountedItem::indexed, kItems);  // each add at the end indexes the new item only

  ASSERT_TRUE(combo->SelectItem(kItems - 1));
  // The pointer is kept because the index changes: the selected item starts at 1999, the insert at
  // 0 moves it to 2000 and the one at 1000 to 2001. The add at the end does not move it.
  CControlUI* selected = combo->GetItemAt(kItems - 1);
  combo->AddAt(new CountedItem, 0);
  combo->AddAt(new CountedItem, kItems / 2);
  combo->Add(new CountedItem);
  ASSERT_EQ(combo->GetCount(), kItems + 3);
  for (int i = 0; i < combo->GetCount(); ++i)
    ASSERT_EQ(static_cast<CountedItem*>(combo->GetItemAt(i))->GetIndex(), i) << i;
  EXPECT_EQ(combo->GetItemAt(combo->GetCurSel()), selected);
}

TEST(Notifications, SendNotifyIsSynchronousAndComparesTypesWithoutCase) {
  CPaintManagerUI pm;
  auto* root = new CButtonUI;
  pm.AttachDialog(root);
  // Logs when a handler starts and ends. Only "selectchanged" raises a further notification, so
  // the nesting stops at "click".
  struct Nested : INotifyUI {
    CPaintManagerUI* pm;
    std::vector<std::wstring> order;
    void Notify(TNotifyUI& msg) override {
      order.push_back(msg.sType.str());
      // A handler that raises another notification gets it at once, nested.
      if (msg.sType.CompareNoCase(L"SELECTCHANGED") == 0) pm->SendNotify(msg.pSender, L"click");
      order.push_back(L"end " + msg.sType.str());
    }
  } nested;
  nested.pm = &pm;
  pm.AddNotifier(&nested);
  pm.SendNotify(root, L"selectchanged");
  // If the inner notification were queued, "end selectchanged" would come before "click".
  EXPECT_EQ(nested.order,
            (std::vector<std::wstring>{L"selectchanged", L"click", L"end click", L"end selectchanged"}));
}

}  // namespace
