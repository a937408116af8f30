/*
 * Lays out the visible children of a container in a row or a column with one routine for both.
 * SetPos first collects the limits of the children that take part, lets DistributeSizes share out
 * the length, then places them one after another. Pointers to members stand for the two
 * directions, so the code has no separate branches for width and height.
 */
#include "LinearLayoutUI.h"

#include <algorithm>
#include <vector>

#include "LayoutMath.h"
#include "PaintManagerUI.h"

namespace DuiLib {
namespace {

// One axis: the rectangle's edges along it, the size's length and a child's limits.
struct Edges {
  // With kX, rc.*start reads rc.left; with kY the same expression reads rc.top.
  LONG RECT::*start;
  LONG RECT::*end;
  LONG SIZE::*length;
  int (CControlUI::*min)() const;
  int (CControlUI::*max)() const;
};

constexpr Edges kX{&RECT::left, &RECT::right, &SIZE::cx, &CControlUI::GetMinWidth, &CControlUI::GetMaxWidth};
constexpr Edges kY{&RECT::top, &RECT::bottom, &SIZE::cy, &CControlUI::GetMinHeight, &CControlUI::GetMaxHeight};

}  // namespace

LPCTSTR CLinearLayoutUI::GetClass() const {
  return m_axis == LayoutAxis::Horizontal ? L"HorizontalLayoutUI" : L"VerticalLayoutUI";
}

LPVOID CLinearLayoutUI::GetInterface(LPCTSTR pstrName) {
  // Only the two layouts set an axis, so the object is one of them.
  if (m_axis == LayoutAxis::Horizontal && CompareNoCase(pstrName, L"HorizontalLayout") == 0)
    return static_cast<CHorizontalLayoutUI*>(this);
  if (m_axis == LayoutAxis::Vertical && CompareNoCase(pstrName, L"VerticalLayout") == 0)
    return static_cast<CVerticalLayoutUI*>(this);
  return CContainerUI::GetInterface(pstrName);
}

// Along the axis the children share the length (LayoutMath); across it each
// takes its estimate, or all there is, within its limits.
void CLinearLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  const bool horizontal = m_axis == LayoutAxis::Horizontal;
  const Edges& along = horizontal ? kX : kY;
  const Edges& across = horizontal ? kY : kX;
  const RECT inner = InsetRect();
  const SIZE avail{inner.right - inner.left, inner.bottom - inner.top};
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();

  std::vector<CControlUI*> laid;
  std::vector<LayoutItem> items;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    // Floating children are placed on their own and, like hidden ones, take neither room nor a
    // gap. Skipping both here keeps laid and items in step, so one index serves both.
    if (child->IsFloat()) { SetFloatPos(i); continue; }
    const RECT pad = dpi.Scale(child->GetPadding());
    LayoutItem it;
    // An estimate of 0 makes the child share the space that the fixed ones leave.
    it.fixed = child->EstimateSize(avail).*along.length;
    it.min = dpi.Scale((child->*along.min)());
    it.max = dpi.Scale((child->*along.max)());
    it.padding = pad.*along.start + pad.*along.end;
    laid.push_back(child);
    items.push_back(it);
  }
  const int gap = dpi.Scale(m_iChildPadding);
  const std::vector<int> sizes = DistributeSizes(items, avail.*along.length, gap);
  int pos = inner.*along.start;
  for (size_t i = 0; i < laid.size(); ++i) {
    CControlUI* child = laid[i];
    const RECT pad = dpi.Scale(child->GetPadding());
    int cross = child->EstimateSize(avail).*across.length;
    // No estimate across the axis means fill: with 200 available and padding of 10 on both sides,
    // the child gets 180.
    if (cross == 0) cross = avail.*across.length - pad.*across.start - pad.*across.end;
    // The maximum is applied last, so it wins if the two limits conflict.
    cross = std::min(std::max(cross, dpi.Scale((child->*across.min)())), dpi.Scale((child->*across.max)()));
    pos += pad.*along.start;
    RECT r{};
    r.*along.start = pos;
    r.*along.end = pos + sizes[i];
    r.*across.start = inner.*across.start + pad.*across.start;
    r.*across.end = r.*across.start + cross;
    child->SetPos(r, false);
    pos += sizes[i] + pad.*along.end + gap;
  }
}

}  // namespace DuiLib
