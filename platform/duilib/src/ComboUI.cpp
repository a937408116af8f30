/*
 * Shows the text of the selected child in a closed box and opens the children in a separate
 * CComboWnd. The items stay in the combo's own list throughout, while the open window borrows them
 * as children of its layout, so removing items closes the window first. A non-null m_pWindow marks
 * the list as open; the window clears it when it gives the items back. m_iCurSel is the selected
 * index or -1 and is corrected when items are inserted, moved or removed.
 */
#include "ComboUI.h"

#include "AttrParse.h"
#include "ComboWnd.h"
#include "PaintManagerUI.h"
#include "KitCursor.h"
#include "RenderEngine.h"

namespace DuiLib {
namespace {

bool Inside(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

CComboUI::CComboUI() = default;

// The window closes through a posted message and so outlives this call. It must drop its pointers
// to the combo and the items before the base destructor disposes of the items.
CComboUI::~CComboUI() { CloseDropDown(); }

LPCTSTR CComboUI::GetClass() const { return L"ComboUI"; }

LPVOID CComboUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"Combo") == 0) return static_cast<CComboUI*>(this);
  // The cast must come before the conversion to LPVOID: with several base classes the IListOwnerUI
  // part can lie at another address, and a caller can only cast the raw pointer straight back to
  // that interface.
  if (CompareNoCase(pstrName, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(pstrName);
}

UINT CComboUI::GetControlFlags() const { return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0; }

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // Activating again while the list is open succeeds without a second window or notification.
  if (m_pWindow) return true;
  if (m_pManager && m_pManager->GetPaintWindow()) {
    m_pWindow = new CComboWnd;
    m_pWindow->Init(this);
    m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
  }
  Invalidate();
  return true;
}

void CComboUI::CloseDropDown() {
  if (m_pWindow) m_pWindow->CloseList();
}

void CComboUI::SetEnabled(bool bEnable) {
  CContainerUI::SetEnabled(bEnable);
  if (!IsEnabled()) {
    // Clears the hot bit as well, because a mouse leave event is ignored while the combo is
    // disabled and could not clear it later.
    m_uButtonState = 0;
    CloseDropDown();
  }
}

CDuiString CComboUI::GetText() const {
  CControlUI* item = GetItemAt(m_iCurSel);
  return item ? item->GetText() : CDuiString();
}

bool CComboUI::SelectItem(int iIndex, bool bTakeFocus) {
  // Choosing the current item again counts as success but sends no notification. The key and wheel
  // handling leans on this at both ends of the list.
  if (iIndex == m_iCurSel) return true;
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  const int old = m_iCurSel;
  if (auto* prev = GetItemAt(old)) {
    if (auto* li = static_cast<IListItemUI*>(prev->GetInterface(L"ListItem"))) li->Select(false);
  }
  m_iCurSel = iIndex;
  CControlUI* item = GetItemAt(iIndex);
  if (auto* li = static_cast<IListItemUI*>(item->GetInterface(L"ListItem"))) li->Select(true);
  if (bTakeFocus && m_pManager && !m_pWindow) SetFocus();
  Invalidate();
  // Sent after the state is updated, so a receiver already reads the new selection. The old index
  // is -1 if nothing was selected.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel),
                                         static_cast<LPARAM>(old));
  return true;
}

void CComboUI::Reindex(int from) {
  for (int i = from; i < GetCount(); ++i) {
    if (auto* li = static_cast<IListItemUI*>(GetItemAt(i)->GetInterface(L"ListItem"))) li->SetIndex(i);
  }
}

// Follows the selected control by pointer, as its index may shift: with A, B, C and B selected,
// moving A to 2 gives B, C, A, and m_iCurSel goes from 1 to 0. No selection notification is sent.
bool CComboUI::SetItemIndex(CControlUI* pControl, int iNewIndex) {
  CControlUI* sel = GetItemAt(m_iCurSel);
  if (!CContainerUI::SetItemIndex(pControl, iNewIndex)) return false;
  Reindex();
  m_iCurSel = sel ? GetItemIndex(sel) : -1;
  return true;
}

bool CComboUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CComboUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!pControl) return false;
  if (auto* li = static_cast<IListItemUI*>(pControl->GetInterface(L"ListItem"))) li->SetOwner(this);
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  // Only the items from the new one on move: an add at the end indexes one.
  Reindex(iIndex);
  // An insert at or before the selection moves it up by one: with 2 selected, adding at 1 makes it
  // 3. With -1 the test fails, as iIndex is not negative here.
  if (m_iCurSel >= iIndex) ++m_iCurSel;
  return true;
}

bool CComboUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  const int index = GetItemIndex(pControl);
  return index >= 0 && RemoveAt(index, bDoNotDestroy);
}

bool CComboUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  // The layout of an open list points to the same items, so it has to let go of them before one is
  // destroyed.
  CloseDropDown();
  CControlUI* sel = GetItemAt(m_iCurSel);
  if (!CContainerUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
  Reindex();
  // The pointer serves only as a search key here. Removing the selected item leaves no selection
  // instead of moving to a neighbour, and sends no notification.
  m_iCurSel = (sel && iIndex != m_iCurSel) ? GetItemIndex(sel) : -1;
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  CloseDropDown();
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

void CComboUI::SetNormalImage(LPCTSTR pStrImage) { m_sNormalImage = pStrImage; Invalidate(); }
void CComboUI::SetHotImage(LPCTSTR pStrImage) { m_sHotImage = pStrImage; Invalidate(); }
void CComboUI::SetPushedImage(LPCTSTR pStrImage) { m_sPushedImage = pStrImage; Invalidate(); }
void CComboUI::SetDisabledImage(LPCTSTR pStrImage) { m_sDisabledImage = pStrImage; Invalidate(); }

void CComboUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // The items are laid out by the drop-down list, not inside the combo.
  CControlUI::SetPos(rc, bNeedInvalidate);
}

void CComboUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CControlUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // The list opens on the press, not on the release. The release clears both bits, and so does
      // the window when it gives the items back, in case the release never reaches the combo.
      if (IsEnabled() && Inside(m_rcItem, event.ptMouse)) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Activate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      // At the ends the current index is asked for again: with three items and 2 selected, Down
      // requests 2. From -1, Down picks 0.
      if (event.chKey == VK_UP) SelectItem(m_iCurSel > 0 ? m_iCurSel - 1 : 0);
      else if (event.chKey == VK_DOWN) SelectItem(m_iCurSel + 1 < GetCount() ? m_iCurSel + 1 : m_iCurSel);
      else if (event.chKey == VK_SPACE || event.chKey == VK_RETURN || event.chKey == VK_F4) Activate();
      return;
    case UIEVENT_SCROLLWHEEL:
      if (!IsEnabled() || GetCount() == 0) return;
      // The high word is the signed wheel distance, and a negative one moves down the list. Each
      // event moves by one item, however large the distance.
      if (static_cast<short>(HIWORD(event.wParam)) < 0)
        SelectItem(m_iCurSel + 1 < GetCount() ? m_iCurSel + 1 : m_iCurSel);
      else
        SelectItem(m_iCurSel > 0 ? m_iCurSel - 1 : 0);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) { m_uButtonState |= UISTATE_HOT; Invalidate(); }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) { m_uButtonState &= ~UISTATE_HOT; Invalidate(); }
      return;
    case UIEVENT_SETCURSOR:
      SetKitCursor(IDC_HAND);
      return;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

void CComboUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (CompareNoCase(pstrName, L"normalimage") == 0) SetNormalImage(pstrValue);
  else if (CompareNoCase(pstrName, L"hotimage") == 0) SetHotImage(pstrValue);
  else if (CompareNoCase(pstrName, L"pushedimage") == 0) SetPushedImage(pstrValue);
  else if (CompareNoCase(pstrName, L"disabledimage") == 0) SetDisabledImage(pstrValue);
  else if (CompareNoCase(pstrName, L"textpadding") == 0) { m_rcTextPadding = ParseRect(pstrValue); Invalidate(); }
  else if (CompareNoCase(pstrName, L"textcolor") == 0) { m_dwTextColor = ParseColor(pstrValue); Invalidate(); }
  else if (CompareNoCase(pstrName, L"font") == 0) { m_iFont = ParseInt(pstrValue); Invalidate(); }
  else if (CompareNoCase(pstrName, L"dropboxsize") == 0) m_szDropBox = ParseSize(pstrValue);
  else if (CompareNoCase(pstrName, L"itemtextcolor") == 0) m_dwItemTextColor = ParseColor(pstrValue);
  else if (CompareNoCase(pstrName, L"itemhotbkcolor") == 0) m_dwItemHotBkColor = ParseColor(pstrValue);
  else if (CompareNoCase(pstrName, L"itemselectedbkcolor") == 0) m_dwItemSelectedBkColor = ParseColor(pstrValue);
  else if (CompareNoCase(pstrName, L"itemtextpadding") == 0) m_rcItemTextPadding = ParseRect(pstrValue);
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

// Skips the container's version, which would also paint the items, though their positions belong
// to the drop-down.
bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  return CControlUI::DoPaint(hDC, rcPaint, pStopControl);
}

void CComboUI::PaintStatusImage(HDC hDC) {
  if (!IsEnabled()) {
    DrawImage(hDC, m_sDisabledImage.IsEmpty() ? m_sNormalImage : m_sDisabledImage);
    return;
  }
  if ((m_uButtonState & UISTATE_PUSHED || m_pWindow) && !m_sPushedImage.IsEmpty()) {
    DrawImage(hDC, m_sPushedImage);
    return;
  }
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty()) {
    DrawImage(hDC, m_sHotImage);
    return;
  }
  DrawImage(hDC, m_sNormalImage);
}

void CComboUI::PaintText(HDC hDC) {
  CControlUI* item = GetItemAt(m_iCurSel);
  if (!item || item->GetText().IsEmpty()) return;
  // A copy is scaled, so the stored padding stays unscaled and does not grow with each paint.
  RECT pad = m_rcTextPadding;
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&pad);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (!IsEnabled()) color = m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  CRenderEngine::DrawText(hDC, m_pManager, rc, item->GetText(), color, m_iFont,
                          DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace DuiLib
