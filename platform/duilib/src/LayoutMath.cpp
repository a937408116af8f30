#include "LayoutMath.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Shares space among the items not yet settled, each within its limits (its
// minimum only with keep_min); returns the space they take together.
int Share(const std::vector<LayoutItem>& items, std::vector<int>& sizes, std::vector<bool> settled,
          int remaining, bool keep_min) {
  const size_t n = items.size();
  int used = 0;
  // Items clamped by their limits leave or take space from the others.
  for (bool changed = true; changed;) {
    changed = false;
    int count = 0;
    for (size_t i = 0; i < n; ++i) count += settled[i] ? 0 : 1;
    if (count == 0) break;
    const int share = std::max(0, remaining) / count;
    for (size_t i = 0; i < n; ++i) {
      if (settled[i]) continue;
      const int lo = keep_min ? items[i].min : 0;
      const int hi = std::max(lo, items[i].max);
      if (share < lo || share > hi) {
        sizes[i] = std::clamp(share, lo, hi);
        settled[i] = true;
        remaining -= sizes[i];
        used += sizes[i];
        changed = true;
      }
    }
  }
  int count = 0;
  for (size_t i = 0; i < n; ++i) count += settled[i] ? 0 : 1;
  if (count > 0) {
    const int total = std::max(0, remaining);
    const int share = total / count;
    int last = -1;
    for (size_t i = 0; i < n; ++i)
      if (!settled[i]) { sizes[i] = share; last = static_cast<int>(i); }
    int rest = total - share * count;
    if (keep_min) {
      if (last >= 0) sizes[static_cast<size_t>(last)] += rest;
    } else {
      // Narrowed items stay alike: the rest goes one pixel each to the last ones.
      for (size_t i = n; i-- > 0 && rest > 0;)
        if (!settled[i]) { ++sizes[i]; --rest; }
    }
    used += total;
  }
  return used;
}

}  // namespace

std::vector<int> DistributeSizes(const std::vector<LayoutItem>& items, int available, int childPadding) {
  const size_t n = items.size();
  std::vector<int> sizes(n, 0);
  std::vector<bool> settled(n, false);
  int remaining = available - (n > 1 ? static_cast<int>(n - 1) * childPadding : 0);
  for (size_t i = 0; i < n; ++i) {
    remaining -= items[i].padding;
    if (items[i].fixed > 0) {
      sizes[i] = std::clamp(items[i].fixed, items[i].min, std::max(items[i].min, items[i].max));
      settled[i] = true;
      remaining -= sizes[i];
    }
  }
  // Shared items whose minimums do not fit narrow below them rather than run past the edge.
  if (Share(items, sizes, settled, remaining, true) > std::max(0, remaining))
    Share(items, sizes, settled, remaining, false);
  return sizes;
}

}  // namespace DuiLib
