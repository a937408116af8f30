// CDPI: the scale factor of a window in per cent (100 by default).
#pragma once

#include "windows.h"

namespace DuiLib {

class CDPI {
 public:
  int GetScale() const { return scale_; }
  void SetScale(int percent) { scale_ = percent > 0 ? percent : 100; }
  int Scale(int value) const { return static_cast<int>(static_cast<long long>(value) * scale_ / 100); }
  int ScaleBack(int value) const { return static_cast<int>(static_cast<long long>(value) * 100 / scale_); }
  RECT Scale(RECT rc) const;
  void Scale(RECT* rc) const { if (rc) *rc = Scale(*rc); }
  void Scale(SIZE* size) const;
  void Scale(POINT* pt) const;

 private:
  int scale_ = 100;
};

}  // namespace DuiLib
