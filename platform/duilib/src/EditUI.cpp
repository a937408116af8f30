/*
 * Provides a single-line text box on top of the label. The caret is an index into the text from 0
 * to its length, and the scroll is a pixel offset that PaintText corrects so that the caret stays
 * in view. Typed and pasted text both go through InsertText, which filters and limits it, while
 * the deleting keys edit the string directly. Edits by the user notify through the manager;
 * handlers change the state first and then ask for a repaint.
 */
#include "EditUI.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "KitCursor.h"
#include "RenderEngine.h"
#include "win_qt.h"

namespace DuiLib {

CEditUI::CEditUI() {
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE | DT_LEFT;
  m_rcTextPadding = RECT{6, 0, 6, 0};
}

LPCTSTR CEditUI::GetClass() const { return L"EditUI"; }

LPVOID CEditUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"Edit") == 0) return static_cast<CEditUI*>(this);
  return CLabelUI::GetInterface(pstrName);
}

// A disabled box reports no flags, so it is neither a tab stop nor a cursor target.
UINT CEditUI::GetControlFlags() const {
  if (!IsEnabled()) return 0;
  return UIFLAG_SETCURSOR | (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0);
}

void CEditUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  // The mouse-leave handler does nothing while disabled, so a hot state left set here would stick.
  if (!IsEnabled()) m_uButtonState = 0;
}

void CEditUI::SetText(LPCTSTR pstrText) {
  CLabelUI::SetText(pstrText);
  // The old index could lie beyond the end of the new text, so the caret moves to the end. The
  // next PaintText scrolls to it if needed.
  m_iCaret = m_sText.GetLength();
  m_iScroll = 0;
}

void CEditUI::SetReadOnly(bool bReadOnly) {
  m_bReadOnly = bReadOnly;
  Invalidate();
}

void CEditUI::SetNormalImage(LPCTSTR pStrImage) {
  m_sNormalImage = pStrImage;
  Invalidate();
}

void CEditUI::InsertText(const std::wstring& text) {
  std::wstring s = m_sText.str();
  std::wstring add;
  for (wchar_t ch : text)
    if (ch >= 0x20 && ch != 0x7F) add += ch;
  if (m_uMaxChar > 0 && s.size() + add.size() > m_uMaxChar) {
    // SetText does not apply the limit, so the text may already exceed it; without this test the
    // unsigned subtraction below would wrap. With a limit of 10 and 8 characters present,
    // inserting 5 keeps the first 2. A limit of 0 means none.
    if (s.size() >= m_uMaxChar) return;
    add.resize(m_uMaxChar - s.size());
  }
  if (add.empty()) return;
  s.insert(static_cast<size_t>(m_iCaret), add);
  m_sText = CDuiString(s);
  m_iCaret += static_cast<int>(add.size());
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

// Picks the gap between characters that is nearest to x, measuring whole prefixes. With the origin
// at 6 and prefixes 10 and 20 wide, the gaps lie at 6, 16 and 26, so x = 18 gives index 1. On a
// tie the left gap wins.
int CEditUI::CaretFromX(int x) const {
  const QFontMetrics fm(m_pManager ? m_pManager->GetFont(m_iFont) : QFont());
  const QString text = QString::fromWCharArray(m_sText.GetData(), m_sText.GetLength());
  const int origin = TextRect().left - m_iScroll;
  int best = 0, bestDist = std::abs(x - origin);
  for (int i = 1; i <= m_sText.GetLength(); ++i) {
    const int px = origin + fm.horizontalAdvance(text.left(i));
    if (std::abs(x - px) < bestDist) { best = i; bestDist = std::abs(x - px); }
  }
  return best;
}

void CEditUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, events strictly between the two markers go to the parent as if this
  // box were not there.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) {
        SetKitCursor(IDC_IBEAM);
        return;
      }
      break;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        if (m_pManager && m_pManager->GetFocus() != this) SetFocus();
        m_iCaret = CaretFromX(event.ptMouse.x);
        Invalidate();
      }
      return;
    // Consumed here so that they do not climb to the parent.
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) { m_uButtonState |= UISTATE_HOT; Invalidate(); }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) { m_uButtonState &= ~UISTATE_HOT; Invalidate(); }
      return;
    case UIEVENT_CHAR:
      if (IsEnabled() && !m_bReadOnly && event.chKey >= 0x20 && event.chKey != 0x7F)
        InsertText(std::wstring(1, event.chKey));
      return;
    case UIEVENT_KEYDOWN: {
      if (!IsEnabled()) return;
      const int len = m_sText.GetLength();
      // GetKeyState sets the high bit while a key is down, which makes the signed result negative.
      const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
      switch (event.chKey) {
        case VK_RETURN:
          if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
          return;
        // The keys that break out of this switch share the repaint after it; the caret never
        // leaves 0..len.
        case VK_LEFT: if (m_iCaret > 0) --m_iCaret; break;
        case VK_RIGHT: if (m_iCaret < len) ++m_iCaret; break;
        case VK_HOME: m_iCaret = 0; break;
        case VK_END: m_iCaret = len; break;
        case VK_BACK:
          if (!m_bReadOnly && m_iCaret > 0) {
            std::wstring s = m_sText.str();
            // Removes the character before the caret: "abc" with the caret at 2 becomes "ac" with
            // the caret at 1.
            s.erase(static_cast<size_t>(m_iCaret - 1), 1);
            m_sText = CDuiString(s);
            --m_iCaret;
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
          }
          break;
        case VK_DELETE:
          if (!m_bReadOnly && m_iCaret < len) {
            std::wstring s = m_sText.str();
            s.erase(static_cast<size_t>(m_iCaret), 1);
            m_sText = CDuiString(s);
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
          }
          break;
        default:
          if (ctrl && (event.chKey == 'V') && !m_bReadOnly && QGuiApplication::clipboard()) {
            InsertText(QGuiApplication::clipboard()->text().toStdWString());
            // InsertText has already repainted and notified, so the shared repaint is skipped.
            return;
          }
          return;
      }
      Invalidate();
      return;
    }
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (CompareNoCase(pstrName, L"readonly") == 0) SetReadOnly(ParseBool(pstrValue));
  else if (CompareNoCase(pstrName, L"maxchar") == 0) SetMaxChar(static_cast<UINT>(ParseInt(pstrValue)));
  else if (CompareNoCase(pstrName, L"normalimage") == 0) SetNormalImage(pstrValue);
  else CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::PaintStatusImage(HDC hDC) {
  if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC) {
  QPainter* p = winqt::PainterFromHdc(hDC);
  const RECT rc = TextRect();
  const QFont font = m_pManager ? m_pManager->GetFont(m_iFont) : QFont();
  const QFontMetrics fm(font);
  const QString text = QString::fromWCharArray(m_sText.GetData(), m_sText.GetLength());
  const int width = rc.right - rc.left;
  const int caretX = fm.horizontalAdvance(text.left(m_iCaret));
  // Scrolls just far enough to show the caret. With a width of 100 and the caret at 130, the
  // scroll becomes 31 and the caret lands on 99, the last visible column.
  if (caretX - m_iScroll > width - 1) m_iScroll = caretX - width + 1;
  if (caretX < m_iScroll) m_iScroll = caretX;
  if (m_iScroll < 0) m_iScroll = 0;
  if (!p) return;
  DWORD c = EffectiveTextColor();
  p->save();
  p->setClipRect(QRect(rc.left, rc.top, width, rc.bottom - rc.top), Qt::IntersectClip);
  if (!text.isEmpty()) {
    // The right edge is pushed far out so that long text is not cut to the box before scrolling;
    // the clip set above does the cutting. The ellipsis style is removed for the same reason.
    RECT shifted{rc.left - m_iScroll, rc.top, rc.right + 100000, rc.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, shifted, m_sText, c, m_iFont, m_uTextStyle & ~DT_END_ELLIPSIS);
  }
  if (m_bFocused && IsEnabled()) {
    const int h = fm.height();
    // Centres the caret vertically: a box 30 high and a font 16 high leave 7 above it.
    const int top = rc.top + ((rc.bottom - rc.top) - h) / 2;
    const int x = rc.left + caretX - m_iScroll;
    p->fillRect(QRect(x, top, 1, h), QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
  }
  p->restore();
}

}  // namespace DuiLib
