// Device contexts: an HDC is a painter, either the one of a paint event of a
// window's widget, or one over an off-screen image (GetDC, and BeginPaint
// outside a paint event), whose drawing does not reach the screen.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "windows.h"

struct HDC__ {
  QPainter* painter = nullptr;
  HWND hwnd = nullptr;
  std::unique_ptr<QImage> image;  // off-screen contexts only
  std::unique_ptr<QPainter> ownPainter;

  static HDC__* ForPaint(QPainter* painter, HWND hwnd);
  static HDC__* OffScreen(HWND hwnd, int width, int height);
};
