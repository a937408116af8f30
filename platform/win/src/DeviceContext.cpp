/*
 * Hands out painters as device contexts and takes them back. During a paint event BeginPaint
 * returns the context that the window's paintDc holds; otherwise it makes an off-screen one, as
 * GetDC does. Whether a context has an image decides who frees it: ReleaseDC deletes those with
 * one and leaves the rest to the paint event.
 */
#include "DeviceContext.h"

#include <QWidget>

#include "HostWidget.h"
#include "WindowTable.h"
#include "win_qt.h"

HDC__* HDC__::ForPaint(QPainter* painter, HWND hwnd) {
  auto* dc = new HDC__;
  dc->painter = painter;
  dc->hwnd = hwnd;
  return dc;
}

HDC__* HDC__::OffScreen(HWND hwnd, int width, int height) {
  auto* dc = new HDC__;
  dc->hwnd = hwnd;
  // A window of zero width or height still gets a 1x1 image, since QPainter cannot draw on a null
  // one.
  dc->image = std::make_unique<QImage>(std::max(width, 1), std::max(height, 1),
                                       QImage::Format_ARGB32_Premultiplied);
  dc->image->fill(Qt::transparent);
  dc->ownPainter = std::make_unique<QPainter>(dc->image.get());
  dc->painter = dc->ownPainter.get();
  return dc;
}

namespace winqt {
QPainter* PainterFromHdc(HDC hdc) { return hdc ? hdc->painter : nullptr; }
}  // namespace winqt

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w || !paint) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *paint = PAINTSTRUCT{};
  HDC dc = w->paintDc;
  if (dc) {
    w->paintBegun = true;
    const QRect r = w->paintRect;
    // RECT's right and bottom are exclusive: left 10 and width 20 give 30, where QRect::right()
    // would give 29.
    paint->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  } else {
    // Nothing to update outside a paint event: an empty rectangle.
    dc = HDC__::OffScreen(hwnd, 1, 1);
  }
  paint->hdc = dc;
  // fErase tells the caller to erase the background itself when the window procedure returned 0.
  paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  WindowObject* w = WindowTable::Get().Find(hwnd);
  // Only the off-screen context from BeginPaint is released here.
  if (!w || w->paintDc != paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  int width = 1, height = 1;
  if (WindowObject* w = WindowTable::Get().Find(hwnd)) {
    width = w->widget->width();
    height = w->widget->height();
  } else if (hwnd) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return HDC__::OffScreen(hwnd, width, height);
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
  if (!hdc || !hdc->image) return 0;  // paint contexts belong to their paint event
  delete hdc;
  return 1;
}
