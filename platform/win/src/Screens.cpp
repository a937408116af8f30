// Screen metrics and monitors from QGuiApplication's screens. Without an
// application there is no screen: metrics are 0 and no monitor is found.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "win_qt.h"
#include "windows.h"

namespace {

// Null without a GUI application, which makes it the test for one too: the cast fails for no
// instance and for a plain QCoreApplication.
QScreen* Primary() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr; }

// QRect::right() is the last pixel inside, so the exclusive edge comes from the width: a screen
// 1920 wide at 0 gives right 1920, not 1919.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A handle is the screen's place in Qt's list plus one, which leaves null for "no monitor". It
// means that screen only while the list keeps its order.
HMONITOR FromScreen(QScreen* screen) {
  if (!screen) return nullptr;
  const int index = static_cast<int>(QGuiApplication::screens().indexOf(screen));
  return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

QScreen* ToScreen(HMONITOR monitor) {
  if (!Primary()) return nullptr;
  const auto screens = QGuiApplication::screens();
  // Undoes the plus one: handle 1 is screens[0], and null becomes -1, which the range check turns
  // away.
  const auto index = static_cast<qsizetype>(reinterpret_cast<uintptr_t>(monitor)) - 1;
  return index >= 0 && index < screens.size() ? screens[index] : nullptr;
}

QScreen* Nearest(const QPoint& p) {
  QScreen* best = nullptr;
  qint64 bestDistance = -1;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    // Distance to the rectangle along one axis, 0 when the point lies within its span. For a
    // screen covering 0 to 1919, x = 1930 gives 11 and x = 500 gives 0.
    const qint64 dx = p.x() < g.left() ? g.left() - p.x() : (p.x() > g.right() ? p.x() - g.right() : 0);
    const qint64 dy = p.y() < g.top() ? g.top() - p.y() : (p.y() > g.bottom() ? p.y() - g.bottom() : 0);
    const qint64 d = dx * dx + dy * dy;
    // Squares order the same as distances, so no root is needed. On a tie the screen earlier in
    // the list stays.
    if (bestDistance < 0 || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

// The flags matter only when no screen contains the point; with MONITOR_DEFAULTTONULL the result
// is then null.
HMONITOR ForPoint(const QPoint& p, DWORD flags) {
  if (!Primary()) return nullptr;
  if (QScreen* s = QGuiApplication::screenAt(p)) return FromScreen(s);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return FromScreen(Primary());
  if (flags == MONITOR_DEFAULTTONEAREST) return FromScreen(Nearest(p));
  return nullptr;
}

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  QScreen* s = Primary();
  switch (index) {
    case SM_CXSCREEN: return s ? s->geometry().width() : 0;
    case SM_CYSCREEN: return s ? s->geometry().height() : 0;
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return s ? s->availableGeometry().width() : 0;
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return s ? s->availableGeometry().height() : 0;
    // May be negative, when a screen stands left of the primary one.
    case SM_XVIRTUALSCREEN: return s ? s->virtualGeometry().left() : 0;
    case SM_YVIRTUALSCREEN: return s ? s->virtualGeometry().top() : 0;
    case SM_CXVIRTUALSCREEN: return s ? s->virtualGeometry().width() : 0;
    case SM_CYVIRTUALSCREEN: return s ? s->virtualGeometry().height() : 0;
    case SM_CMONITORS: return s ? static_cast<int>(QGuiApplication::screens().size()) : 0;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    // From here on the sizes are fixed numbers that do not depend on the screen.
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    default: return 0;
  }
}

// The work area is the one query answered; data must then point to a RECT.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID data, UINT) {
  if (action != SPI_GETWORKAREA || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  QScreen* s = Primary();
  if (!s) return FALSE;
  *static_cast<RECT*>(data) = ToRect(s->availableGeometry());
  return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return ForPoint(QPoint(point.x, point.y), flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r{};
  // With no window rectangle there is no point to measure from, so MONITOR_DEFAULTTONEAREST also
  // gets the primary screen.
  if (!GetWindowRect(hwnd, &r)) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    return FromScreen(Primary());
  }
  // The centre decides for a window across two screens: x from 1800 to 2200 has its centre at
  // 2000, on the second of two 1920-wide screens.
  return ForPoint(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  QScreen* s = ToScreen(monitor);
  if (!s || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = ToRect(s->geometry());
  info->rcWork = ToRect(s->availableGeometry());
  info->dwFlags = s == Primary() ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}
