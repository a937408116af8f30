/*
 * Stores a control's look, state and place, and turns each change into a repaint or a new layout.
 * Changes of looks call Invalidate, which clips the control's rectangle against its ancestors
 * before telling the manager, while changes of size or place go through NeedParentUpdate, because
 * the parent does the laying out. Markup reaches the same setters through SetAttribute, so parsed
 * and coded values behave alike. Painting runs a fixed series of layers that share the clipped
 * rectangle m_rcPaint, and events not handled here climb to the parent. A control may live without
 * a manager, so the pointer is tested before calls through it.
 */
#include "ControlUI.h"
#include "KitCursor.h"

#include <QPainter>
#include <QPainterPath>

#include <cwctype>

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "win_qt.h"

namespace DuiLib {
namespace {

// Null becomes an empty string. Attribute names and custom attribute keys both pass through here,
// which is what makes them match without regard to case.
std::wstring Lower(LPCTSTR s) {
  std::wstring r(s ? s : L"");
  for (auto& c : r) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
  return r;
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap:
// {0,0,10,10} and {10,0,20,10} give left 10 and right 10, which returns false with out zeroed.
bool Intersect(RECT& out, const RECT& a, const RECT& b) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  if (out.left >= out.right || out.top >= out.bottom) {
    out = RECT{0, 0, 0, 0};
    return false;
  }
  return true;
}

}  // namespace

CControlUI::CControlUI() = default;

// The manager hears of the deletion while this pointer is still valid; a control that was never
// given a manager skips the call.
CControlUI::~CControlUI() {
  if (m_pManager) m_pManager->ReapObjects(this);
}

void CControlUI::SetName(LPCTSTR pstrName) { m_sName = pstrName; }

LPCTSTR CControlUI::GetClass() const { return L"ControlUI"; }

// The result is untyped, so a caller must cast it to exactly the type that belongs to the name it
// asked for. Unknown names give null, which callers use as a type test.
LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"Control") == 0) return this;
  return nullptr;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

// Init runs only when it is asked for and a parent is given. The dialog builder passes a null
// parent and false, which attaches the manager without initialising the control.
void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  m_pManager = pManager;
  m_pParent = pParent;
  if (bInit && m_pParent) Init();
}

void CControlUI::SetText(LPCTSTR pstrText) {
  if (m_sText == pstrText) return;
  m_sText = pstrText;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD dwBackColor) {
  if (m_dwBackColor == dwBackColor) return;
  m_dwBackColor = dwBackColor;
  Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage) {
  m_sBkImage = pStrImage;
  Invalidate();
}

void CControlUI::SetForeImage(LPCTSTR pStrImage) {
  m_sForeImage = pStrImage;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD dwBorderColor) {
  m_dwBorderColor = dwBorderColor;
  Invalidate();
}

void CControlUI::SetBorderSize(int nSize) {
  m_nBorderSize = nSize;
  Invalidate();
}

void CControlUI::SetBorderRound(SIZE cxyRound) {
  m_cxyBorderRound = cxyRound;
  Invalidate();
}

// Inverted rectangles collapse to zero size at their left or top edge: {50,0,20,10} becomes
// {50,0,50,10}. The rest of the class can then rely on right >= left and bottom >= top.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  // Repaints the old place, so it must run before m_rcItem changes; the second call below covers
  // the new place. Dropping either would leave stale pixels after a move.
  if (bNeedInvalidate) Invalidate();
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (bNeedInvalidate) Invalidate();
}

void CControlUI::SetPadding(RECT rcPadding) {
  m_rcPadding = rcPadding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE szXY) {
  m_cXY = szXY;
  NeedParentUpdate();
}

// A negative width is ignored and the earlier one stays. The value is stored unscaled, and
// EstimateSize applies the DPI scale when the layout asks for it.
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetFloatAlign(UINT uAlign) {
  m_uFloatAlign = uAlign;
  NeedParentUpdate();
}

// Effective visibility is compared before and after the flag changes, so a layout is requested
// only when the outcome differs. The request goes through the parent because a hidden control's
// own Invalidate returns at once.
void CControlUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  const bool wasVisible = IsVisible();
  m_bVisible = bVisible;
  if (m_bFocused) m_bFocused = false;
  // A hidden control must not keep receiving the keyboard, so the manager's focus is released if
  // it points here.
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

// Unlike SetVisible, this requests neither layout nor repaint, so it can be called during a layout
// pass without starting another one.
void CControlUI::SetInternVisible(bool bVisible) {
  m_bInternVisible = bVisible;
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool bEnable) {
  if (m_bEnabled == bEnable) return;
  m_bEnabled = bEnable;
  if (!bEnable && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool bFloat) {
  if (m_bFloat == bFloat) return;
  m_bFloat = bFloat;
  NeedParentUpdate();
}

// Each flag that is set can reject the control before proc runs. The hit-test flag checks just
// that the mouse is enabled; comparing a point with the rectangle is up to proc.
CControlUI* CControlUI::FindControl(bool (*proc)(CControlUI*, void*), void* pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) && !IsMouseEnabled()) return nullptr;
  return proc(this, pData) ? this : nullptr;
}

// Shrinks the rectangle by each ancestor in turn, so parts that a parent cuts off are not
// repainted. A control at {90,0,150,20} in a parent at {0,0,100,50} reports {90,0,100,20}. If
// nothing is left at some level, the manager is not called.
void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  RECT invalid = m_rcItem;
  for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
    RECT tmp;
    if (!Intersect(tmp, invalid, p->GetPos())) return;
    invalid = tmp;
  }
  m_pManager->Invalidate(invalid);
}

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

// A control cannot place itself within its parent, so the parent is marked for layout; a root
// marks itself.
void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  // Needed as well as the calls above, since NeedUpdate returns early on a hidden control and
  // would then leave the manager untold.
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() { DoInit(); }

// A case that returns has consumed the event; one that breaks lets it climb to the parent, and so
// on up to the root, where an unhandled event ends. A context menu request therefore reaches the
// nearest ancestor that has menus switched on.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      SetKitCursor(IDC_ARROW);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed()) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  if (m_pParent) m_pParent->DoEvent(event);
}

// Subclasses test their own names first and pass the rest down to here, so a name handled in a
// subclass hides the same name below.
void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  const std::wstring name = Lower(pstrName);
  // The parsers and wcstoull below need a real string, so a null value is treated as an empty one.
  if (!pstrValue) pstrValue = L"";
  if (name == L"pos") {
    // The four numbers are edges, not a size: left 10, top 20, right 110, bottom 50 gives position
    // (10,20), width 100 and height 30. A right edge left of the left edge yields a negative
    // width, which SetFixedWidth ignores.
    RECT rc = ParseRect(pstrValue);
    SetFixedXY(SIZE{rc.left, rc.top});
    SetFixedWidth(rc.right - rc.left);
    SetFixedHeight(rc.bottom - rc.top);
  } else if (name == L"padding") {
    SetPadding(ParseRect(pstrValue));
  } else if (name == L"bkcolor" || name == L"bkcolor1") {
    SetBkColor(ParseColor(pstrValue));
  } else if (name == L"bordercolor") {
    SetBorderColor(ParseColor(pstrValue));
  } else if (name == L"bordersize") {
    SetBorderSize(ParseInt(pstrValue));
  } else if (name == L"borderround") {
    SetBorderRound(ParseSize(pstrValue));
  } else if (name == L"bkimage") {
    SetBkImage(pstrValue);
  } else if (name == L"foreimage") {
    SetForeImage(pstrValue);
  } else if (name == L"width") {
    SetFixedWidth(ParseInt(pstrValue));
  } else if (name == L"height") {
    SetFixedHeight(ParseInt(pstrValue));
  } else if (name == L"minwidth") {
    SetMinWidth(ParseInt(pstrValue));
  } else if (name == L"minheight") {
    SetMinHeight(ParseInt(pstrValue));
  } else if (name == L"maxwidth") {
    SetMaxWidth(ParseInt(pstrValue));
  } else if (name == L"maxheight") {
    SetMaxHeight(ParseInt(pstrValue));
  } else if (name == L"name") {
    SetName(pstrValue);
  } else if (name == L"text") {
    SetText(pstrValue);
  } else if (name == L"tooltip") {
    SetToolTip(pstrValue);
  } else if (name == L"userdata") {
    SetUserData(pstrValue);
  } else if (name == L"tag") {
    // Read as decimal, and parsing stops at the first character that is not a digit: "42" gives
    // 42, while "0x10" gives 0.
    SetTag(static_cast<UINT_PTR>(wcstoull(pstrValue, nullptr, 10)));
  } else if (name == L"enabled") {
    SetEnabled(ParseBool(pstrValue));
  } else if (name == L"mouse") {
    SetMouseEnabled(ParseBool(pstrValue));
  } else if (name == L"keyboard") {
    SetKeyboardEnabled(ParseBool(pstrValue));
  } else if (name == L"visible") {
    SetVisible(ParseBool(pstrValue));
  } else if (name == L"float") {
    SetFloat(ParseBool(pstrValue));
  } else if (name == L"floatalign") {
    UINT align = 0;
    const std::wstring v = Lower(pstrValue);
    if (v.find(L"right") != std::wstring::npos) align |= kAlignRight;
    // "vcenter" contains "center", so without the second test "right,vcenter" would set horizontal
    // centring too.
    if (v.find(L"center") != std::wstring::npos && v.find(L"vcenter") == std::wstring::npos) align |= kAlignHCenter;
    if (v.find(L"bottom") != std::wstring::npos) align |= kAlignBottom;
    if (v.find(L"vcenter") != std::wstring::npos) align |= kAlignVCenter;
    SetFloatAlign(align);
  } else if (name == L"menu") {
    SetContextMenuUsed(ParseBool(pstrValue));
  } else {
    // Names not known here are kept rather than rejected, so a skin can carry data that the
    // program reads back with GetCustomAttribute.
    AddCustomAttribute(pstrName, pstrValue);
  }
}

// Reads name="value" pairs with optional white space around the equals sign. The first malformed
// pair ends the parsing, and the pairs before it stay applied. Returns this so that calls can be
// chained.
CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
  if (!pstrList) return this;
  const wchar_t* p = pstrList;
  while (*p) {
    while (*p && iswspace(static_cast<wint_t>(*p))) ++p;
    if (!*p) break;
    std::wstring name;
    while (*p && *p != L'=' && !iswspace(static_cast<wint_t>(*p))) name += *p++;
    while (*p && iswspace(static_cast<wint_t>(*p))) ++p;
    if (*p != L'=') break;
    ++p;
    while (*p && iswspace(static_cast<wint_t>(*p))) ++p;
    if (*p != L'"') break;
    ++p;
    std::wstring value;
    while (*p && *p != L'"') {
      // A backslash makes the next character literal, so a\"b yields a"b. The p[1] test keeps the
      // scan from stepping past the terminator when the backslash comes last.
      if (*p == L'\\' && p[1]) ++p;
      value += *p++;
    }
    // A value without its closing quote is dropped, not applied in part.
    if (*p != L'"') break;
    ++p;
    SetAttribute(name.c_str(), value.c_str());
  }
  return this;
}

// Setting a name again replaces its value, also when the case differs. Empty names are ignored.
void CControlUI::AddCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr) {
  if (!pstrName || !*pstrName) return;
  m_mCustomAttrs[Lower(pstrName)] = pstrAttr;
}

// Null means the attribute is absent, which differs from present but empty. The pointer comes from
// the stored string, so do not keep it across a change or removal of that attribute.
LPCTSTR CControlUI::GetCustomAttribute(LPCTSTR pstrName) const {
  auto it = m_mCustomAttrs.find(Lower(pstrName));
  return it == m_mCustomAttrs.end() ? nullptr : it->second.GetData();
}

bool CControlUI::RemoveCustomAttribute(LPCTSTR pstrName) { return m_mCustomAttrs.erase(Lower(pstrName)) > 0; }

// The available size is not used here. An unset dimension of 0 stays 0 after scaling, and the
// layouts take that as "no fixed size".
SIZE CControlUI::EstimateSize(SIZE) {
  SIZE sz = m_cxyFixed;
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&sz);
  return sz;
}

// False tells the caller to stop because pStopControl was reached. A control outside the dirty
// area still returns true, so that painting goes on with its siblings.
bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  if (pStopControl == this) return false;
  return DoPaint(hDC, rcPaint, pStopControl);
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  // m_rcPaint is a member because the Paint steps below read it; they rely on this line having run
  // for the current pass.
  if (!Intersect(m_rcPaint, rcPaint, m_rcItem)) return true;
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (p) {
    p->save();
    // Intersecting, rather than replacing, keeps the clip that an ancestor may already have set on
    // the painter.
    p->setClipRect(QRect(m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                         m_rcPaint.bottom - m_rcPaint.top),
                   Qt::IntersectClip);
    // The rounding values are diameters, so they are halved into radii: 10 gives a radius of 5.
    // Clipping to the path keeps colours and images out of the corners.
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
      QPainterPath path;
      path.addRoundedRect(QRectF(m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                                 m_rcItem.bottom - m_rcItem.top),
                          m_cxyBorderRound.cx / 2.0, m_cxyBorderRound.cy / 2.0);
      p->setClipPath(path, Qt::IntersectClip);
    }
  }
  // The order is the stacking order: each step paints over those before it, so the border ends up
  // on top.
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintForeImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  // Undoes the clip set above; otherwise it would carry over to whatever is painted next with the
  // same painter.
  if (p) p->restore();
  return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
  if (m_dwBackColor != 0) CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(m_dwBackColor));
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (!m_sBkImage.IsEmpty()) DrawImage(hDC, m_sBkImage);
}

// Empty hook for subclasses whose picture depends on state; it sits between the background and
// foreground images.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintForeImage(HDC hDC) {
  if (!m_sForeImage.IsEmpty()) DrawImage(hDC, m_sForeImage);
}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
  // A size of 0 or less, or a colour value of 0, means no border.
  if (m_nBorderSize <= 0 || m_dwBorderColor == 0) return;
  // Uses m_rcItem, not m_rcPaint, because a partial repaint would otherwise draw border lines
  // along the edge of the dirty area.
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                 GetAdjustColor(m_dwBorderColor));
  else
    CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwBorderColor));
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage) {
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage);
}

}  // namespace DuiLib
