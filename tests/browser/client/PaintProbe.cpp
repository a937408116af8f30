/*
 * Sets and reads pixels directly in the QImage behind a device context, so that a test can lay
 * down a known background and inspect what was painted over it.
 */
#include "PaintProbe.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include "win_qt.h"

// The system font library keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace clienttest {

namespace {
QImage* ImageOf(HDC hdc) {
  QPainter* painter = winqt::PainterFromHdc(hdc);
  // The cast gives null for a painter on any other device; FillCanvas then does nothing and
  // PixelAt returns 0.
  return painter ? dynamic_cast<QImage*>(painter->device()) : nullptr;
}
}  // namespace

void FillCanvas(HDC hdc, DWORD argb) {
  QPainter* painter = winqt::PainterFromHdc(hdc);
  QImage* image = ImageOf(hdc);
  if (!painter || !image) return;
  painter->save();
  painter->setClipping(false);
  // Source mode replaces pixels, alpha included, instead of blending with what was there.
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  painter->fillRect(image->rect(), QColor::fromRgba(argb));
  painter->restore();
}

DWORD PixelAt(HDC hdc, int x, int y) {
  QImage* image = ImageOf(hdc);
  return image ? image->pixel(x, y) : 0;
}

}  // namespace clienttest
