/*
 * Keeps the text style, colours, font and padding of a label and draws its text from them.
 * Attributes arrive as strings in SetAttribute, which either parses the value and calls a setter
 * or edits the style bits itself; both ways end in a repaint request. PaintText then reads this
 * state, taking the area from TextRect and the colour from EffectiveTextColor.
 */
#include "LabelUI.h"

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"

namespace DuiLib {

CLabelUI::CLabelUI() = default;

LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }

LPVOID CLabelUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"Label") == 0) return static_cast<CLabelUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextStyle(UINT uStyle) {
  m_uTextStyle = uStyle;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor) {
  m_dwTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor) {
  m_dwDisabledTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (CompareNoCase(pstrName, L"align") == 0) {
    CDuiString v(pstrValue);
    v.MakeLower();
    // The three tests run in turn and each clears the other alignments, so the last match wins:
    // "left right" ends as DT_RIGHT. A value with none of the words keeps the old alignment.
    if (v.Find(L"left") >= 0) m_uTextStyle = (m_uTextStyle & ~(DT_CENTER | DT_RIGHT)) | DT_LEFT;
    if (v.Find(L"center") >= 0) m_uTextStyle = (m_uTextStyle & ~(DT_LEFT | DT_RIGHT)) | DT_CENTER;
    if (v.Find(L"right") >= 0) m_uTextStyle = (m_uTextStyle & ~(DT_LEFT | DT_CENTER)) | DT_RIGHT;
    Invalidate();
  } else if (CompareNoCase(pstrName, L"valign") == 0) {
    CDuiString v(pstrValue);
    v.MakeLower();
    // Both bits go first, so a value that names neither center nor bottom falls back to the top.
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (v.Find(L"center") >= 0 || v.Find(L"vcenter") >= 0) m_uTextStyle |= DT_VCENTER;
    else if (v.Find(L"bottom") >= 0) m_uTextStyle |= DT_BOTTOM;
    Invalidate();
  } else if (CompareNoCase(pstrName, L"endellipsis") == 0) {
    if (ParseBool(pstrValue)) m_uTextStyle |= DT_END_ELLIPSIS;
    else m_uTextStyle &= ~DT_END_ELLIPSIS;
    Invalidate();
  } else if (CompareNoCase(pstrName, L"font") == 0) {
    SetFont(ParseInt(pstrValue));
  } else if (CompareNoCase(pstrName, L"textcolor") == 0) {
    SetTextColor(ParseColor(pstrValue));
  } else if (CompareNoCase(pstrName, L"disabledtextcolor") == 0) {
    SetDisabledTextColor(ParseColor(pstrValue));
  } else if (CompareNoCase(pstrName, L"textpadding") == 0) {
    SetTextPadding(ParseRect(pstrValue));
  } else {
    CControlUI::SetAttribute(pstrName, pstrValue);
  }
}

RECT CLabelUI::TextRect() const {
  // Scaling works on a copy. Scaling m_rcTextPadding itself would enlarge the padding again on
  // each call.
  RECT pad = m_rcTextPadding;
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&pad);
  return RECT{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
              m_rcItem.bottom - pad.bottom};
}

DWORD CLabelUI::EffectiveTextColor() const {
  // Zero means "not set": the manager's default is used then, or a constant while the label has no
  // manager.
  DWORD normal = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  DWORD disabled =
      m_dwDisabledTextColor ? m_dwDisabledTextColor : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
  return IsEnabled() ? normal : disabled;
}

void CLabelUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty()) return;
  RECT rc = TextRect();
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, EffectiveTextColor(), m_iFont, m_uTextStyle);
}

}  // namespace DuiLib
