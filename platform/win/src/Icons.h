// Icons and cursors behind HICON / HCURSOR.
#pragma once

#include <QImage>
#include <Qt>

#include "windows.h"

struct HICON__ {
  QImage image;           // icons
  int cursorShape = -1;   // cursors: a Qt::CursorShape
  bool shared = false;    // stock objects are never deleted
};

namespace winicons {
// The cursor for a hit-test code (resize arrows on the borders), or null.
HCURSOR CursorForHitTest(int hit);
HCURSOR Arrow();
}  // namespace winicons
