// Sharing the main-axis length of a layout among its children.
#pragma once

#include <vector>

namespace DuiLib {

struct LayoutItem {
  int fixed = 0;  // 0: shares the space that fixed items leave
  int min = 0;
  int max = 9999;
  int padding = 0;  // padding before and after, together
};

// Sizes along the main axis: fixed items keep their size (within min/max);
// the others share what is left equally, within their min/max, the last one
// taking the rounding remainder. When their minimums do not fit, they share
// what is left below them, so that no item runs past the end, the rounding
// remainder one pixel each to the last ones.
std::vector<int> DistributeSizes(const std::vector<LayoutItem>& items, int available, int childPadding);

}  // namespace DuiLib
