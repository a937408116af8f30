/*
 * Places visible children from left to right inside the inset rectangle. A first pass collects
 * each child's width limits, DistributeSizes turns them into widths, and a second pass sets the
 * positions; floating children are placed separately and take no space in the row.
 */
#include "HorizontalLayoutUI.h"

#include "LayoutMath.h"
#include "PaintManagerUI.h"

namespace DuiLib {

LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"HorizontalLayout") == 0) return static_cast<CHorizontalLayoutUI*>(this);
  return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  const RECT inner = InsetRect();
  const SIZE avail{inner.right - inner.left, inner.bottom - inner.top};
  // Without a manager the default CDPI object is used.
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();

  std::vector<CControlUI*> laid;
  std::vector<LayoutItem> items;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) { SetFloatPos(i); continue; }
    const RECT pad = dpi.Scale(child->GetPadding());
    LayoutItem it;
    it.fixed = child->EstimateSize(avail).cx;
    it.min = dpi.Scale(child->GetMinWidth());
    it.max = dpi.Scale(child->GetMaxWidth());
    it.padding = pad.left + pad.right;
    // laid and items grow together, so widths[i] belongs to laid[i] even when children were
    // skipped.
    laid.push_back(child);
    items.push_back(it);
  }
  const std::vector<int> widths = DistributeSizes(items, avail.cx, dpi.Scale(m_iChildPadding));
  int x = inner.left;
  for (size_t i = 0; i < laid.size(); ++i) {
    CControlUI* child = laid[i];
    const RECT pad = dpi.Scale(child->GetPadding());
    int h = child->EstimateSize(avail).cy;
    // A height of 0 means fill: 100 available with padding 5 above and below gives 90.
    if (h == 0) h = avail.cy - pad.top - pad.bottom;
    const int minH = dpi.Scale(child->GetMinHeight()), maxH = dpi.Scale(child->GetMaxHeight());
    if (h < minH) h = minH;
    // Applied after the minimum, so the maximum wins if the two conflict.
    if (h > maxH) h = maxH;
    x += pad.left;
    RECT r{x, inner.top + pad.top, x + widths[i], inner.top + pad.top + h};
    // No repaint per child, since the base SetPos above has already invalidated the whole area if
    // that was asked for.
    child->SetPos(r, false);
    x += widths[i] + pad.right + dpi.Scale(m_iChildPadding);
  }
}

}  // namespace DuiLib
