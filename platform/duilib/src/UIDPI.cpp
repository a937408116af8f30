/*
 * Scales rectangles, sizes and points field by field through the single-number Scale; the
 * rectangle version returns a new value, while the pointer versions change the caller's object and
 * ignore null.
 */
#include "UIDPI.h"

namespace DuiLib {

RECT CDPI::Scale(RECT rc) const {
  return RECT{Scale(static_cast<int>(rc.left)), Scale(static_cast<int>(rc.top)), Scale(static_cast<int>(rc.right)),
              Scale(static_cast<int>(rc.bottom))};
}

void CDPI::Scale(SIZE* size) const {
  if (!size) return;
  size->cx = Scale(static_cast<int>(size->cx));
  size->cy = Scale(static_cast<int>(size->cy));
}

void CDPI::Scale(POINT* pt) const {
  if (!pt) return;
  pt->x = Scale(static_cast<int>(pt->x));
  pt->y = Scale(static_cast<int>(pt->y));
}

}  // namespace DuiLib
