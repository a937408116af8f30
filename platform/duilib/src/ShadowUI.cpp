/*
 * Draws a soft shadow around a window using a separate translucent widget behind it. Update checks
 * whether a shadow is wanted and starts a zero-delay timer, whose Place call computes the
 * geometry, repaints the picture if needed and shows the widget. The setters only store values, so
 * a change appears with the next Update. Setters that affect the look also reset the remembered
 * picture size, which makes Place draw afresh.
 */
#include "ShadowUI.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "win_qt.h"

namespace DuiLib {
namespace {

// A translucent window that only paints the shadow picture.
class ShadowWidget : public QWidget {
 public:
  // The shadow must not disturb the window it belongs to: clicks pass through it, it takes no
  // focus, and the system adds no shadow of its own.
  ShadowWidget()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QImage picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Source mode replaces the pixels, alpha included, so a new picture doesn't blend with the old
    // one.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture);
  }
};

}  // namespace

struct CShadowUI::Impl {
  // Has no Qt parent, so this struct must delete it.
  ShadowWidget* widget = nullptr;
  // Size the picture was drawn for. A default QSize is invalid and matches no real geometry, so it
  // forces a redraw.
  QSize pictureFor;
  HWND window = nullptr;
  QTimer placeLater;
  ~Impl() { delete widget; }
};

CShadowUI::CShadowUI() : m_impl(std::make_unique<Impl>()) {
  m_impl->placeLater.setSingleShot(true);
  QObject::connect(&m_impl->placeLater, &QTimer::timeout, [this] { Place(); });
}

CShadowUI::~CShadowUI() = default;

void CShadowUI::ShowShadow(bool bShow) { m_bShow = bShow; }

bool CShadowUI::SetSize(int size) {
  // Zero and negative sizes are accepted, but Wanted then reports that no shadow is to be shown.
  if (size < -35 || size > 35) return false;
  m_nSize = size;
  m_impl->pictureFor = QSize();
  return true;
}

bool CShadowUI::SetSharpness(unsigned int sharpness) {
  if (sharpness > 35) return false;
  m_nSharpness = sharpness;
  m_impl->pictureFor = QSize();
  return true;
}

bool CShadowUI::SetDarkness(unsigned int darkness) {
  if (darkness > 255) return false;
  m_nDarkness = darkness;
  m_impl->pictureFor = QSize();
  return true;
}

// The picture stays valid here, because an offset moves the shadow without changing its shape.
bool CShadowUI::SetPosition(int x, int y) {
  if (x < -35 || x > 35 || y < -35 || y > 35) return false;
  m_nxOffset = x;
  m_nyOffset = y;
  return true;
}

bool CShadowUI::SetColor(DWORD color) {
  m_dwColor = color;
  m_impl->pictureFor = QSize();
  return true;
}

void CShadowUI::Destroy() {
  m_impl->placeLater.stop();
  m_impl->window = nullptr;
  delete m_impl->widget;
  m_impl->widget = nullptr;
}

RECT CShadowUI::GetShadowRect() const {
  if (!m_impl->widget || !m_impl->widget->isVisible()) return RECT{0, 0, 0, 0};
  const QRect g = m_impl->widget->geometry();
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// A maximized window leaves no room around it and a minimized one has nothing to surround, so both
// go without a shadow.
bool CShadowUI::Wanted(HWND hWnd) const {
  return m_bShow && m_nSize > 0 && winqt::HasApplication() && ::IsWindow(hWnd) &&
         ::IsWindowVisible(hWnd) && !::IsZoomed(hWnd) && !::IsIconic(hWnd);
}

void CShadowUI::Update(HWND hWnd) {
  if (!Wanted(hWnd)) {
    m_impl->placeLater.stop();
    if (m_impl->widget) m_impl->widget->hide();
    return;
  }
  m_impl->window = hWnd;
  // Several updates before the event loop runs again share one timer shot, and so one Place.
  if (!m_impl->placeLater.isActive()) m_impl->placeLater.start(0);
}

void CShadowUI::Place() {
  const HWND hWnd = m_impl->window;
  // The window may have been hidden, maximized or closed between Update and the timer, so the
  // check is repeated.
  if (!Wanted(hWnd)) {
    if (m_impl->widget) m_impl->widget->hide();
    return;
  }
  RECT wr{};
  ::GetWindowRect(hWnd, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  if (w <= 0 || h <= 0) return;
  const int size = m_nSize;
  // The shadow extends size pixels on each side. A 200 by 100 window at (50, 50) with size 10 and
  // offsets of 2 gives a 220 by 120 shadow at (42, 42).
  const QRect geo(wr.left + m_nxOffset - size, wr.top + m_nyOffset - size, w + 2 * size, h + 2 * size);
  if (!m_impl->widget) m_impl->widget = new ShadowWidget;
  ShadowWidget* sw = m_impl->widget;
  if (m_impl->pictureFor != geo.size()) {
    // Opacity falls from the darkness at the window's edge to nothing at the
    // shadow's edge; the sharpness keeps a solid band before the fall. Under
    // the window it is the darkness throughout, so only the band is worked out.
    const int r = (m_dwColor >> 16) & 0xFF, g = (m_dwColor >> 8) & 0xFF, b = m_dwColor & 0xFF;
    // The image format is premultiplied, so each colour channel is scaled by the alpha: 200 at
    // alpha 128 is stored as 100.
    const auto shade = [r, g, b](int a) { return qRgba(r * a / 255, g * a / 255, b * a / 255, a); };
    QImage img(geo.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(shade(static_cast<int>(m_nDarkness)));
    const double solid = std::max(0, size - static_cast<int>(m_nSharpness));
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      // Distance in rows from the window's edge: size at the top row, 1 just outside the window,
      // and 0 beside it.
      const int dy = y < size ? size - y : (y >= size + h ? y - (size + h) + 1 : 0);
      // Rows beside the window: only their two ends lie in the band.
      const int skipFrom = dy == 0 ? size : img.width(), skipTo = size + w;
      for (int x = 0; x < img.width(); ++x) {
        // Jumps over the columns under the window, which the fill has already set to full
        // darkness.
        if (x == skipFrom) x = skipTo;
        if (x >= img.width()) break;
        const int dx = x < size ? size - x : (x >= size + w ? x - (size + w) + 1 : 0);
        const double d = std::sqrt(double(dx * dx + dy * dy));
        // t runs from 0 at the end of the solid band to 1 at the outer edge. With size 20 and
        // sharpness 5 the band is 15 wide, so d = 16 gives t = 0.2 and a factor of 0.64 below. The
        // lower bound of 1.0 prevents a division by zero when sharpness is 0.
        const double t = d <= solid ? 0.0 : (d - solid) / std::max(1.0, size - solid);
        if (t >= 1.0) {
          line[x] = 0;
          continue;
        }
        const double f = (1.0 - t) * (1.0 - t);
        line[x] = shade(static_cast<int>(m_nDarkness * f + 0.5));
      }
    }
    sw->picture = img;
    m_impl->pictureFor = geo.size();
    sw->update();
  }
  if (sw->geometry() != geo) sw->setGeometry(geo);
  if (!sw->isVisible()) {
    sw->show();
    // A newly shown window may come up on top, so the shadow is lowered and its owner raised.
    sw->lower();
    if (QWidget* top = winqt::WidgetFromHwnd(hWnd)) top->raise();
  }
}

}  // namespace DuiLib
