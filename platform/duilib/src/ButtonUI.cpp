/*
 * Adds push button behaviour to the label: PushEvent updates m_uButtonState from the input events,
 * and the paint methods pick the picture and the text colour from its bits. Mouse clicks and the
 * space and return keys all end in Activate, which sends the click notification. A disabled button
 * ignores the hot and pushed bits when it is painted.
 */
#include "ButtonUI.h"

#include <QPainter>

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "KitCursor.h"
#include "RenderEngine.h"
#include "win_qt.h"

namespace DuiLib {

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPCTSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

LPVOID CButtonUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"Button") == 0) return static_cast<CButtonUI*>(this);
  return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const {
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

// The base class decides first whether activation is allowed. Without a manager the call still
// succeeds, but no notification goes out.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  // Without this, a button disabled while held down could still carry its pushed state when it is
  // enabled again.
  if (!IsEnabled()) DropPushState(m_uButtonState);
}

void CButtonUI::DoEvent(TEventUI& event) {
  // Types strictly between the two markers count as mouse events. With the mouse disabled they
  // pass to the parent, as if the button were not there.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  const PushResult push = PushEvent(m_uButtonState, event, m_rcItem, IsEnabled());
  if (push.handled) {
    // The repaint is requested before Activate, since receivers of the click notification run code
    // of their own and may change or remove the button.
    if (push.repaint) Invalidate();
    if (push.clicked) Activate();
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_CONTEXTMENU:
      // The event ends here even when no menu is in use, so the label does not see it.
      if (IsContextMenuUsed() && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
      return;
    case UIEVENT_SETCURSOR:
      SetKitCursor(IDC_HAND);
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR pStrImage) { m_sNormalImage = pStrImage; Invalidate(); }
void CButtonUI::SetHotImage(LPCTSTR pStrImage) { m_sHotImage = pStrImage; Invalidate(); }
void CButtonUI::SetPushedImage(LPCTSTR pStrImage) { m_sPushedImage = pStrImage; Invalidate(); }
void CButtonUI::SetFocusedImage(LPCTSTR pStrImage) { m_sFocusedImage = pStrImage; Invalidate(); }
void CButtonUI::SetDisabledImage(LPCTSTR pStrImage) { m_sDisabledImage = pStrImage; Invalidate(); }

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (CompareNoCase(pstrName, L"normalimage") == 0) SetNormalImage(pstrValue);
  else if (CompareNoCase(pstrName, L"hotimage") == 0) SetHotImage(pstrValue);
  else if (CompareNoCase(pstrName, L"pushedimage") == 0) SetPushedImage(pstrValue);
  else if (CompareNoCase(pstrName, L"focusedimage") == 0) SetFocusedImage(pstrValue);
  else if (CompareNoCase(pstrName, L"disabledimage") == 0) SetDisabledImage(pstrValue);
  else if (CompareNoCase(pstrName, L"hottextcolor") == 0) m_dwHotTextColor = ParseColor(pstrValue);
  else if (CompareNoCase(pstrName, L"pushedtextcolor") == 0) m_dwPushedTextColor = ParseColor(pstrValue);
  else CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintText(HDC hDC) {
  if (m_sText.IsEmpty()) return;
  DWORD color = EffectiveTextColor();
  // A colour of 0 counts as not set. Unlike the images, a pushed button without a pushed colour
  // takes the hot colour only if the hot bit is set too; otherwise it keeps the result of
  // EffectiveTextColor().
  if (IsEnabled() && (m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) color = m_dwPushedTextColor;
  else if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) color = m_dwHotTextColor;
  RECT rc = TextRect();
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
}

void CButtonUI::PaintStatusImage(HDC hDC) {
  if (!IsEnabled()) {
    DrawImage(hDC, m_sDisabledImage.IsEmpty() ? m_sNormalImage : m_sDisabledImage);
    return;
  }
  // A missing state image falls back to the next weaker state.
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty()) {
    DrawImage(hDC, m_sPushedImage);
    return;
  }
  // UISTATE_PUSHED is in the mask so that a pressed button without a pushed image shows the hot
  // one even when the hot bit is clear.
  if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sHotImage.IsEmpty()) {
    DrawImage(hDC, m_sHotImage);
    return;
  }
  if (IsFocused() && !m_sFocusedImage.IsEmpty()) {
    DrawImage(hDC, m_sFocusedImage);
    return;
  }
  DrawImage(hDC, m_sNormalImage);
}

void CButtonUI::PaintForeImage(HDC hDC) {
  if (m_sForeImage.IsEmpty()) return;
  QPainter* p = winqt::PainterFromHdc(hDC);
  // A disabled button shows its icon faded.
  if (p && !IsEnabled()) {
    p->save();
    // The save() and restore() around this keep the reduced opacity from carrying over to whatever
    // the same painter draws next.
    p->setOpacity(0.35);
    DrawImage(hDC, m_sForeImage);
    p->restore();
    return;
  }
  DrawImage(hDC, m_sForeImage);
}

}  // namespace DuiLib
