/*
 * Sets a stock cursor, loading it on first use and caching it by id pointer.
 */
#include "KitCursor.h"

#include <map>

namespace DuiLib {

void SetKitCursor(LPCWSTR stockId) {
  static std::map<LPCWSTR, HCURSOR> cursors;
  HCURSOR& c = cursors[stockId];
  if (!c) c = ::LoadCursorW(nullptr, stockId);
  ::SetCursor(c);
}

}  // namespace DuiLib
