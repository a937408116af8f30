/*
 * Keeps an ordered list of child controls and passes on to them what concerns the whole subtree:
 * manager, visibility, position, searches and painting. List order is also drawing order, so
 * painting runs forwards while hit tests run backwards. Children taken out later go through
 * DisposeChild, which follows the two destroy flags, whereas the destructor deletes at once if the
 * container owns them.
 */
#include "ContainerUI.h"

#include <QPainter>
#include <QPainterPath>

#include <cwctype>

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "win_qt.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children go first, while this container is still whole.
  while (m_items.GetSize() > 0) {
    auto* child = static_cast<CControlUI*>(m_items.GetAt(m_items.GetSize() - 1));
    // The child leaves the list before it is deleted, so code that runs during its destruction
    // finds no pointer to it here.
    m_items.Remove(m_items.GetSize() - 1);
    if (m_bAutoDestroy) delete child;
  }
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
  if (CompareNoCase(pstrName, L"Container") == 0) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const { return static_cast<CControlUI*>(m_items.GetAt(iIndex)); }

int CContainerUI::GetItemIndex(CControlUI* pControl) const { return m_items.Find(pControl); }

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iNewIndex) {
  int old = m_items.Find(pControl);
  if (old < 0 || iNewIndex < 0 || iNewIndex >= m_items.GetSize()) return false;
  // The new index is the final position: moving A to 2 in A, B, C first leaves B, C, where an
  // insert at 2 appends.
  m_items.Remove(old);
  m_items.InsertAt(iNewIndex, pControl);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return m_items.GetSize(); }

bool CContainerUI::Add(CControlUI* pControl) { return AddAt(pControl, m_items.GetSize()); }

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!pControl || iIndex < 0 || iIndex > m_items.GetSize()) return false;
  if (!m_items.InsertAt(iIndex, pControl)) return false;
  // With a manager at hand the child is set up through it. Otherwise only the parent is set, and
  // SetManager passes a manager down later.
  if (m_pManager) m_pManager->InitControls(pControl, this);
  else pControl->SetManager(nullptr, this, false);
  if (IsVisible()) NeedUpdate();
  else pControl->SetInternVisible(false);
  return true;
}

// Leaves the child alive if the container does not own it. With delayed destruction the manager
// takes it over, so a child removed from within its own event is not deleted on the spot.
void CContainerUI::DisposeChild(CControlUI* pControl) {
  if (!m_bAutoDestroy) return;
  if (m_bDelayedDestroy && m_pManager) m_pManager->AddDelayedCleanup(pControl);
  else delete pControl;
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int index = m_items.Find(pControl);
  if (index < 0) return false;
  return RemoveAt(index, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  CControlUI* pControl = GetItemAt(iIndex);
  if (!pControl) return false;
  m_items.Remove(iIndex);
  NeedUpdate();
  if (!bDoNotDestroy) DisposeChild(pControl);
  return true;
}

void CContainerUI::RemoveAll() {
  while (m_items.GetSize() > 0) {
    auto* child = static_cast<CControlUI*>(m_items.GetAt(m_items.GetSize() - 1));
    m_items.Remove(m_items.GetSize() - 1);
    DisposeChild(child);
  }
  NeedUpdate();
}

void CContainerUI::DoEvent(TEventUI& event) { CControlUI::DoEvent(event); }

void CContainerUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  CControlUI::SetVisible(bVisible);
  // Children get the result of IsVisible(), not bVisible, since the container may be hidden for
  // another reason than its own flag.
  for (int i = 0; i < m_items.GetSize(); ++i) GetItemAt(i)->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  for (int i = 0; i < m_items.GetSize(); ++i) GetItemAt(i)->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  for (int i = 0; i < m_items.GetSize(); ++i) GetItemAt(i)->SetManager(pManager, this, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

// Returns the first control in the subtree that proc accepts. A container that fails the visible
// or enabled test takes its children out of the search too. For hit tests pData must point to a
// POINT.
CControlUI* CContainerUI::FindControl(bool (*proc)(CControlUI*, void*), void* pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST)) {
    const POINT pt = *static_cast<const POINT*>(pData);
    if (pt.x < m_rcItem.left || pt.x >= m_rcItem.right || pt.y < m_rcItem.top || pt.y >= m_rcItem.bottom) return nullptr;
    // With mouse children off, the container answers for its whole area and the children are not
    // asked.
    if (!m_bMouseChildEnabled) return IsMouseEnabled() && proc(this, pData) ? this : nullptr;
  }
  // In a hit test a container with the mouse disabled is passed over itself, but its children can
  // still be found.
  if ((uFlags & UIFIND_ME_FIRST) && !((uFlags & UIFIND_HITTEST) && !IsMouseEnabled())) {
    if (proc(this, pData)) return this;
  }
  const int n = m_items.GetSize();
  for (int k = 0; k < n; ++k) {
    // Later children are drawn on top, so hit tests look at them first.
    const int i = (uFlags & (UIFIND_TOP_FIRST | UIFIND_HITTEST)) ? n - 1 - k : k;
    CControlUI* found = GetItemAt(i)->FindControl(proc, pData, uFlags);
    if (found) return found;
  }
  if ((uFlags & UIFIND_HITTEST) && !IsMouseEnabled()) return nullptr;
  // If UIFIND_ME_FIRST was set, proc has already turned this control down above and is not asked
  // again.
  if (!(uFlags & UIFIND_ME_FIRST) && proc(this, pData)) return this;
  return nullptr;
}

void CContainerUI::SetInset(RECT rcInset) {
  m_rcInset = rcInset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding) {
  m_iChildPadding = iPadding;
  NeedUpdate();
}

RECT CContainerUI::InsetRect() const {
  RECT inset = m_rcInset;
  if (m_pManager) m_pManager->GetDPIObj()->Scale(&inset);
  return RECT{m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
              m_rcItem.bottom - inset.bottom};
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  const RECT inner = InsetRect();
  // The visible children that do not float all get the same inner rectangle and so lie on top of
  // each other. Hidden ones keep their old position.
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) SetFloatPos(i);
    else child->SetPos(inner, false);
  }
}

// Places a floating child against the full rectangle, not the inset one. With left 100, right 300,
// a width of 50 and an offset of 10, right alignment gives a left edge of 240 and centring gives
// 185. Right and bottom win over centring if both bits are set.
void CContainerUI::SetFloatPos(int iIndex) {
  CControlUI* child = GetItemAt(iIndex);
  if (!child || !child->IsVisible() || !child->IsFloat()) return;
  SIZE xy = child->GetFixedXY();
  SIZE sz{child->GetFixedWidth(), child->GetFixedHeight()};
  if (m_pManager) {
    m_pManager->GetDPIObj()->Scale(&xy);
    m_pManager->GetDPIObj()->Scale(&sz);
  }
  const UINT align = child->GetFloatAlign();
  const int pw = m_rcItem.right - m_rcItem.left, ph = m_rcItem.bottom - m_rcItem.top;
  int left = m_rcItem.left + xy.cx;
  if (align & kAlignRight) left = m_rcItem.right - xy.cx - sz.cx;
  else if (align & kAlignHCenter) left = m_rcItem.left + (pw - sz.cx) / 2 + xy.cx;
  int top = m_rcItem.top + xy.cy;
  if (align & kAlignBottom) top = m_rcItem.bottom - xy.cy - sz.cy;
  else if (align & kAlignVCenter) top = m_rcItem.top + (ph - sz.cy) / 2 + xy.cy;
  child->SetPos(RECT{left, top, left + sz.cx, top + sz.cy}, false);
}

// A result of false means that pStopControl was reached and ends the painting in the parent
// containers too.
bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT clip{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
            std::min(rcPaint.right, m_rcItem.right), std::min(rcPaint.bottom, m_rcItem.bottom)};
  // Lying outside the paint area is no reason to stop, hence true. This return comes before
  // save(), so no restore() is owed.
  if (clip.left >= clip.right || clip.top >= clip.bottom) return true;
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (p) {
    p->save();
    p->setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top), Qt::IntersectClip);
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
      QPainterPath path;
      path.addRoundedRect(QRectF(m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left,
                                 m_rcItem.bottom - m_rcItem.top),
                          m_cxyBorderRound.cx / 2.0, m_cxyBorderRound.cy / 2.0);
      // Intersecting keeps the clips of the parents in force, and the rounded corners then cut off
      // the children as well.
      p->setClipPath(path, Qt::IntersectClip);
    }
  }
  bool keepGoing = CControlUI::DoPaint(hDC, rcPaint, pStopControl);
  for (int i = 0; keepGoing && i < m_items.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    // Tested before visibility, so a hidden stop control ends the pass too. The stop control
    // itself is not painted.
    if (child == pStopControl) { keepGoing = false; break; }
    if (!child->IsVisible()) continue;
    const RECT& r = child->GetPos();
    if (r.right <= clip.left || r.left >= clip.right || r.bottom <= clip.top || r.top >= clip.bottom) continue;
    keepGoing = child->Paint(hDC, clip, pStopControl);
  }
  if (p) p->restore();
  return keepGoing;
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (CompareNoCase(pstrName, L"inset") == 0) SetInset(ParseRect(pstrValue));
  else if (CompareNoCase(pstrName, L"childpadding") == 0) SetChildPadding(ParseInt(pstrValue));
  else if (CompareNoCase(pstrName, L"mousechild") == 0) SetMouseChildEnabled(ParseBool(pstrValue));
  else CControlUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace DuiLib
