/*
 * Shows one line of text as a selectable list row whose look comes from the owning list. SetOwner
 * finds that list through its interface, and the paint methods ask it for colours, font and
 * padding, with fallbacks when there is none. Mouse events keep the hot and pushed bits in
 * m_uButtonState; a release after a press asks the owner to select the row by its index.
 */
#include "ListLabelElementUI.h"

#include "PaintManagerUI.h"
#include "RenderEngine.h"

namespace DuiLib {

LPCTSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

LPVOID CListLabelElementUI::GetInterface(LPCTSTR pstrName) {
  // The result travels as a void pointer, so the cast must name the very type the caller casts
  // back to; the address of a base may differ from that of the object.
  if (CompareNoCase(pstrName, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
  if (CompareNoCase(pstrName, L"ListLabelElement") == 0 || CompareNoCase(pstrName, L"ListElement") == 0)
    return static_cast<CListLabelElementUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

void CListLabelElementUI::SetOwner(CControlUI* pOwner) {
  m_pOwner = pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IListOwner")) : nullptr;
}

bool CListLabelElementUI::Select(bool bSelect) {
  // Selecting a row that is already in the wanted state counts as success but causes no repaint.
  if (m_bSelected == bSelect) return true;
  m_bSelected = bSelect;
  Invalidate();
  return true;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      // A release without an earlier press on this row selects nothing.
      if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED)) {
        m_uButtonState &= ~UISTATE_PUSHED;
        if (m_pOwner) m_pOwner->SelectItem(m_iIndex, true);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) { m_uButtonState |= UISTATE_HOT; Invalidate(); }
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~(UISTATE_HOT | UISTATE_PUSHED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
  SIZE sz = CControlUI::EstimateSize(szAvailable);
  // A row without a height of its own gets 26, scaled when a manager is there.
  if (sz.cy == 0) sz.cy = m_pManager ? m_pManager->GetDPIObj()->Scale(26) : 26;
  return sz;
}

void CListLabelElementUI::PaintBkColor(HDC hDC) {
  DWORD color = m_dwBackColor;
  if (m_pOwner) {
    // Selection takes precedence over hover. Without an owner the row keeps its own back colour in
    // both states.
    if (m_bSelected) color = m_pOwner->GetItemSelectedBkColor();
    else if (m_uButtonState & UISTATE_HOT) color = m_pOwner->GetItemHotBkColor();
  }
  if (color) CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(color));
}

void CListLabelElementUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty()) return;
  RECT pad = m_pOwner ? m_pOwner->GetItemTextPadding() : RECT{8, 0, 8, 0};
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&pad);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  DWORD color = m_pOwner ? m_pOwner->GetItemTextColor() : 0;
  // The owner's colour comes first, then the manager's default, then opaque black. The disabled
  // colour replaces whichever was chosen.
  if (!color) color = m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
  if (!IsEnabled()) color = m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_pOwner ? m_pOwner->GetItemFont() : -1,
                          DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace DuiLib
