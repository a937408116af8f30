/*
 * Draws colours, frames, text and skin images through the QPainter behind an HDC, translating
 * Win32-style rectangles, colours and DT_ flags to Qt. Fonts come from the paint manager when
 * there is one, and images from the process-wide cache that CPaintManagerUI::GetImageEx fills on
 * demand. The methods that change pen, clip or opacity save and restore the painter, so the
 * caller's settings survive each call.
 */
#include "RenderEngine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "AttrParse.h"
#include "PaintManagerUI.h"
#include "ResourceStore.h"
#include "win_qt.h"

namespace DuiLib {
namespace {

// The DWORD holds alpha in the top byte, then red, green and blue, while QColor takes alpha last:
// 0x80FF0000 becomes (255, 0, 0, 128).
QColor ToQColor(DWORD c) {
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}

QRect ToQRect(const RECT& rc) { return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); }

// Where flags conflict, centre wins over right or bottom, and single line wins over word break.
// Left and top are the defaults.
int QtFlags(UINT uStyle) {
  int f = 0;
  if (uStyle & DT_CENTER) f |= Qt::AlignHCenter;
  else if (uStyle & DT_RIGHT) f |= Qt::AlignRight;
  else f |= Qt::AlignLeft;
  if (uStyle & DT_VCENTER) f |= Qt::AlignVCenter;
  else if (uStyle & DT_BOTTOM) f |= Qt::AlignBottom;
  else f |= Qt::AlignTop;
  if (uStyle & DT_SINGLELINE) f |= Qt::TextSingleLine;
  else if (uStyle & DT_WORDBREAK) f |= Qt::TextWordWrap;
  return f;
}

QFont FontOf(CPaintManagerUI* pManager, int iFont) {
  if (pManager) return pManager->GetFont(iFont);
  return MakeFont(L"", 12, false, false, false);
}

}  // namespace

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
  QPainter* p = winqt::PainterFromHdc(hDC);
  // Zero alpha means no colour, so nothing is filled.
  if (!p || (color >> 24) == 0) return;
  p->fillRect(ToQRect(rc), ToQColor(color));
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (!p || nSize <= 0) return;
  p->save();
  QPen pen(ToQColor(dwPenColor));
  pen.setWidth(nSize);
  pen.setJoinStyle(Qt::MiterJoin);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // Qt centres a stroke on its path, so the path moves in by half the pen width to keep the frame
  // inside rc. With nSize 2 and a rectangle from 0 to 10, the path runs from 1 to 9 and the stroke
  // covers 0 to 10.
  const qreal h = nSize / 2.0;
  p->drawRect(QRectF(rc.left + h, rc.top + h, rc.right - rc.left - nSize, rc.bottom - rc.top - nSize));
  p->restore();
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor) {
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (!p || nSize <= 0) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  QPen pen(ToQColor(dwPenColor));
  pen.setWidth(nSize);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  const qreal h = nSize / 2.0;
  // width and height are the full axes of the corner ellipse; Qt wants radii, hence the halves.
  p->drawRoundedRect(QRectF(rc.left + h, rc.top + h, rc.right - rc.left - nSize, rc.bottom - rc.top - nSize),
                     width / 2.0, height / 2.0);
  p->restore();
}

// Works in two modes: DT_CALCRECT only measures and writes the size back to rc, without needing a
// painter; otherwise the text is drawn clipped to rc.
void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                             int iFont, UINT uStyle) {
  if (!pstrText) return;
  const QString text = QString::fromWCharArray(pstrText);
  const QFont font = FontOf(pManager, iFont);
  const QFontMetrics fm(font);
  const QRect box = ToQRect(rc);
  if (uStyle & DT_CALCRECT) {
    // Single-line text is measured in a very wide box so that rc's width can't limit it; other
    // text keeps the width of rc and may grow downwards.
    QRect r = fm.boundingRect(QRect(box.left(), box.top(), (uStyle & DT_SINGLELINE) ? 100000 : box.width(), 100000),
                              QtFlags(uStyle) & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight),
                              text);
    rc.right = rc.left + r.width();
    rc.bottom = rc.top + r.height();
    return;
  }
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (!p || text.isEmpty() || box.isEmpty()) return;
  QString shown = text;
  if ((uStyle & DT_END_ELLIPSIS) && (uStyle & DT_SINGLELINE)) shown = fm.elidedText(text, Qt::ElideRight, box.width());
  p->save();
  // Intersecting keeps a clip the caller has already set, so text can't spill beyond a narrower
  // paint area.
  p->setClipRect(box, Qt::IntersectClip);
  p->setFont(font);
  p->setPen(ToQColor(dwTextColor));
  p->drawText(box, QtFlags(uStyle), shown);
  p->restore();
}

// Measures the text as one line and ignores the style. Empty or null text has width 0 but still
// the font's full height.
SIZE CRenderEngine::GetTextSize(HDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont, UINT) {
  const QFontMetrics fm(FontOf(pManager, iFont));
  const QString text = QString::fromWCharArray(pstrText ? pstrText : L"");
  return SIZE{fm.horizontalAdvance(text), fm.height()};
}

// Returns false only when the image can't be loaded. An empty string, an empty source or target,
// or a missing painter counts as done and gives true.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCTSTR pStrImage) {
  if (!pStrImage || !*pStrImage) return true;
  const ImageString is = ParseImageString(pStrImage);
  const TImageInfo* info = CPaintManagerUI::GetImageEx(is.file.c_str());
  if (!info) return false;
  QPainter* p = winqt::PainterFromHdc(hDC);
  if (!p) return true;

  CDPI dpi;
  if (pManager) dpi = *pManager->GetDPIObj();
  QRect src = is.hasSource ? QRect(is.source.left, is.source.top, is.source.right - is.source.left,
                                   is.source.bottom - is.source.top)
                           : QRect(0, 0, info->nX, info->nY);
  // A source rectangle reaching past the picture is cut to the pixels that exist.
  src = src.intersected(QRect(0, 0, info->nX, info->nY));
  if (src.isEmpty()) return true;
  RECT d = rcItem;
  if (is.hasDest) {
    // The dest rectangle is relative to the item's top left corner and is scaled before it is
    // added. Its right and bottom are then capped at the item's edges.
    RECT sd = dpi.Scale(is.dest);
    d = RECT{rcItem.left + sd.left, rcItem.top + sd.top, rcItem.left + sd.right, rcItem.top + sd.bottom};
    if (d.right > rcItem.right) d.right = rcItem.right;
    if (d.bottom > rcItem.bottom) d.bottom = rcItem.bottom;
  }
  const QRect dst = ToQRect(d);
  if (dst.isEmpty()) return true;
  const QImage& img = *info->image;

  p->save();
  p->setClipRect(ToQRect(rcPaint), Qt::IntersectClip);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  if (is.fade < 255) p->setOpacity(is.fade / 255.0);
  const RECT c = is.corner;
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    p->drawImage(dst, img, src);
  } else {
    // Nine parts: the corners keep their size, the edges and middle stretch.
    const RECT dc = dpi.Scale(c);
    // Source cuts use picture pixels, target cuts the scaled corners. With a 30 pixel source and
    // 10 pixel corners, sx is 0, 10, 20, 30; if scaling doubles the corners and the target is 100
    // wide, dx is 0, 20, 80, 100, so the middle stretches from 10 to 60.
    const int sx[4] = {src.left(), src.left() + c.left, src.left() + src.width() - c.right, src.left() + src.width()};
    const int sy[4] = {src.top(), src.top() + c.top, src.top() + src.height() - c.bottom, src.top() + src.height()};
    const int dx[4] = {dst.left(), dst.left() + dc.left, dst.left() + dst.width() - dc.right, dst.left() + dst.width()};
    const int dy[4] = {dst.top(), dst.top() + dc.top, dst.top() + dst.height() - dc.bottom, dst.top() + dst.height()};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        QRect s(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]);
        QRect t(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
        // Parts without area are skipped. A target 15 wide with two 10 pixel corners gives a
        // middle of width -5, which is not drawn.
        if (s.width() > 0 && s.height() > 0 && t.width() > 0 && t.height() > 0) p->drawImage(t, img, s);
      }
  }
  p->restore();
  return true;
}

}  // namespace DuiLib
