/*
 * Stacks the visible, non-floating children of a container from top to bottom inside its inset
 * area. It works in two passes. The first collects each child's wanted height, limits and padding,
 * DistributeSizes turns these into final heights, and the second works out widths and places the
 * children with a running y.
 */
#include "VerticalLayoutUI.h"

#include "LayoutMath.h"
#include "PaintManagerUI.h"

namespace DuiLib {

LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (CompareNoCase(pstrName, L"VerticalLayout") == 0) return static_cast<CVerticalLayoutUI*>(this);
  return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  const RECT inner = InsetRect();
  const SIZE avail{inner.right - inner.left, inner.bottom - inner.top};
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();

  std::vector<CControlUI*> laid;
  std::vector<LayoutItem> items;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    // A floating child is placed by itself and takes no share of the height.
    if (child->IsFloat()) { SetFloatPos(i); continue; }
    const RECT pad = dpi.Scale(child->GetPadding());
    LayoutItem it;
    it.fixed = child->EstimateSize(avail).cy;
    it.min = dpi.Scale(child->GetMinHeight());
    it.max = dpi.Scale(child->GetMaxHeight());
    it.padding = pad.top + pad.bottom;
    // laid and items must grow together, because the second pass pairs laid[i] with heights[i].
    laid.push_back(child);
    items.push_back(it);
  }
  const std::vector<int> heights = DistributeSizes(items, avail.cy, dpi.Scale(m_iChildPadding));
  int y = inner.top;
  for (size_t i = 0; i < laid.size(); ++i) {
    CControlUI* child = laid[i];
    const RECT pad = dpi.Scale(child->GetPadding());
    int w = child->EstimateSize(avail).cx;
    // Width 0 means fill: 300 available with padding of 10 on both sides gives 280.
    if (w == 0) w = avail.cx - pad.left - pad.right;
    const int minW = dpi.Scale(child->GetMinWidth()), maxW = dpi.Scale(child->GetMaxWidth());
    if (w < minW) w = minW;
    // The maximum is applied last, so it wins over a larger minimum.
    if (w > maxW) w = maxW;
    y += pad.top;
    RECT r{inner.left + pad.left, y, inner.left + pad.left + w, y + heights[i]};
    child->SetPos(r, false);
    y += heights[i] + pad.bottom + dpi.Scale(m_iChildPadding);
  }
}

}  // namespace DuiLib
