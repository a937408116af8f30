/*
 * Adds a selected flag and a button state to a horizontal layout. DoEvent turns input into clicks,
 * a click goes through Activate to SetSelected, and SetSelected deselects the rest of the group,
 * notifies through the manager and asks for a repaint. SetPos and the paint methods read the same
 * flag to place the children and choose the background. Without a manager the flag still changes,
 * but no notification goes out and no text is drawn.
 */
#include "Browser/TitleUI.h"

#include <cwchar>
#include <cwctype>

namespace Browser {

namespace {

// A null on either side counts as no match, even null against null.
bool SameNoCase(const wchar_t* a, const wchar_t* b) {
  return a && b && DuiLib::CompareNoCase(a, b) == 0;
}

constexpr wchar_t kClassName[] = L"TitleUI";
constexpr wchar_t kInterfaceName[] = L"Title";

// Reads hexadecimal digits with or without the leading #, so "#FF102030" gives 0xFF102030. Text
// without digits gives 0, which the paint methods treat as no colour set.
DWORD ParseColor(LPCTSTR value) {
  if (*value == L'#') ++value;
  return static_cast<DWORD>(std::wcstoul(value, nullptr, 16));
}

}  // namespace

TitleUI::TitleUI() = default;

TitleUI::~TitleUI() {
  // The group list holds plain pointers, so a tab left in it would be reached after its death by
  // the loop in SetSelected.
  if (!group.IsEmpty() && m_pManager) m_pManager->RemoveOptionGroup(group, this);
}

LPCTSTR TitleUI::GetClass() const { return kClassName; }

LPVOID TitleUI::GetInterface(LPCTSTR pstrName) {
  if (SameNoCase(pstrName, kInterfaceName)) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

UINT TitleUI::GetControlFlags() const { return IsEnabled() ? DuiLib::UIFLAG_SETCURSOR : 0; }

bool TitleUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // In a group a click can only select, and clicking the selected tab again changes nothing;
  // without a group each click toggles.
  if (!group.IsEmpty())
    SetSelected(true);
  else
    SetSelected(!selected);
  return true;
}

void TitleUI::SetSelected(bool value) {
  if (value == selected) return;
  // Set before the group loop and the notification, so that both already see the new state.
  selected = value;
  if (selected)
    button_state |= DuiLib::UISTATE_SELECTED;
  else
    button_state &= ~DuiLib::UISTATE_SELECTED;

  if (m_pManager) {
    // An ungrouped tab reports both directions. In a group only the newly selected tab notifies,
    // so moving from one tab to another sends one message rather than two.
    if (group.IsEmpty()) {
      m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    } else if (selected) {
      if (DuiLib::CDuiPtrArray* members = m_pManager->GetOptionGroup(group)) {
        for (int i = 0; i < members->GetSize(); ++i) {
          // The list is untyped, so every control registered under this group name has to be a
          // TitleUI. The nested call passes false and therefore doesn't walk the group again.
          auto* member = static_cast<TitleUI*>(members->GetAt(i));
          if (member != this) member->SetSelected(false);
        }
      }
      m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
  }
  // Whether a narrowed tab shows its children depends on the selection, so a new layout pass has
  // to run SetPos again.
  if (Narrowed()) NeedUpdate();
  Invalidate();
}

// A tab that the strip narrows below its minimum width shows its children (the close button)
// only while it is selected, so that the pointer reaches the tab itself.
bool TitleUI::Narrowed() const {
  const int min = m_pManager ? m_pManager->GetDPIObj()->Scale(GetMinWidth()) : GetMinWidth();
  return m_rcItem.right - m_rcItem.left < min;
}

void TitleUI::SetPos(RECT rc, bool bNeedInvalidate) {
  DuiLib::CHorizontalLayoutUI::SetPos(rc, bNeedInvalidate);
  if (selected || !Narrowed()) return;
  // The base has just laid the children out; this collapses each to an empty rectangle at the
  // right edge. With a scaled minimum of 60, a tab from 100 to 140 is 40 wide, so its children get
  // left and right 140.
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetPos(RECT{rc.right, rc.top, rc.right, rc.top}, false);
}

void TitleUI::SetVisible(bool bVisible) {
  CHorizontalLayoutUI::SetVisible(bVisible);
  // Hiding the selected tab of a group leaves the group without a selection: no other tab is
  // chosen here and no message is sent.
  if (!IsVisible() && selected && !group.IsEmpty()) SetSelected(false);
}

void TitleUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  if (!IsEnabled()) DuiLib::DropPushState(button_state);  // the selected bit stays
}

void TitleUI::DoEvent(DuiLib::TEventUI& event) {
  using namespace DuiLib;
  // With the mouse disabled, mouse events go to the parent, so the tab neither presses nor
  // selects.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  const PushResult push = PushEvent(button_state, event, m_rcItem, IsEnabled());
  if (push.repaint) Invalidate();
  if (push.clicked) Activate();
  // Entering and leaving go on to the layout as well.
  if (push.handled && event.Type != UIEVENT_MOUSEENTER && event.Type != UIEVENT_MOUSELEAVE) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed() && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
      return;
    default:
      break;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void TitleUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (SameNoCase(pstrName, L"font")) {
    font = static_cast<int>(std::wcstol(pstrValue, nullptr, 10));
    Invalidate();
  } else if (SameNoCase(pstrName, L"textcolor")) {
    text_color = ParseColor(pstrValue);
    Invalidate();
  } else if (SameNoCase(pstrName, L"textpadding")) {
    // Takes left, top, right and bottom in that order, skipping one separator character between
    // numbers. Missing ones stay 0: "8,2" gives left 8, top 2, right 0, bottom 0.
    RECT rc{0, 0, 0, 0};
    wchar_t* end = nullptr;
    rc.left = static_cast<LONG>(std::wcstol(pstrValue, &end, 10));
    if (*end) rc.top = static_cast<LONG>(std::wcstol(end + 1, &end, 10));
    if (*end) rc.right = static_cast<LONG>(std::wcstol(end + 1, &end, 10));
    if (*end) rc.bottom = static_cast<LONG>(std::wcstol(end + 1, &end, 10));
    text_padding = rc;
    Invalidate();
  } else if (SameNoCase(pstrName, L"group")) {
    if (group == pstrValue) return;
    // Leaves the old group while its name is still known; the next line overwrites it.
    if (!group.IsEmpty() && m_pManager) m_pManager->RemoveOptionGroup(group, this);
    group = pstrValue;
    if (!group.IsEmpty() && m_pManager) m_pManager->AddOptionGroup(group, this);
  } else if (SameNoCase(pstrName, L"selected")) {
    SetSelected(SameNoCase(pstrValue, L"true"));
  } else if (SameNoCase(pstrName, L"selectedbkcolor")) {
    selected_bkcolor = ParseColor(pstrValue);
  } else {
    CHorizontalLayoutUI::SetAttribute(pstrName, pstrValue);
  }
}

void TitleUI::PaintBkColor(HDC hDC) {
  if (selected) {
    // A selected tab without its own colour paints no background at all, not even the normal one.
    if (selected_bkcolor != 0)
      DuiLib::CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(selected_bkcolor));
    return;
  }
  CControlUI::PaintBkColor(hDC);
}

void TitleUI::PaintText(HDC hDC) {
  if (!m_pManager) return;
  // A colour of 0 is replaced by the manager's default at the first paint and then kept in the
  // field.
  if (text_color == 0) text_color = m_pManager->GetDefaultFontColor();
  if (disabled_text_color == 0) disabled_text_color = m_pManager->GetDefaultDisabledColor();

  RECT padding = m_pManager->GetDPIObj()->Scale(text_padding);
  RECT rc = m_rcItem;
  rc.left += padding.left;
  rc.top += padding.top;
  rc.right -= padding.right;
  rc.bottom -= padding.bottom;

  DuiLib::CDuiString text = GetText();
  if (text.IsEmpty()) return;
  DuiLib::CRenderEngine::DrawText(hDC, m_pManager, rc, text,
                                  IsEnabled() ? text_color : disabled_text_color, font, text_style);
}

}  // namespace Browser
