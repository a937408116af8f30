/*
 * Translates Qt events on a widget into window messages sent synchronously to the window
 * procedure. An event enters through event(), which counts nesting, then goes to its specific
 * handler, which looks the window up in WindowTable and calls SendMessageW. Since a procedure may
 * destroy its own window during any message, handlers that go on afterwards check a QPointer to
 * the widget, the handle, or both. Bury relies on the nesting count to put off deleting a widget
 * whose handler is still on the stack. Left presses on a top-level window are hit-tested first and
 * may start a move or resize instead of a button message.
 */
#include "HostWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include "DeviceContext.h"
#include "WindowOps.h"
#include "WindowTable.h"
#include "win_qt.h"

namespace {

// Number of HostWidget::event() calls on the stack, shared by all these widgets, because a message
// to one may destroy another.
int g_dispatchDepth = 0;

struct DispatchScope {
  DispatchScope() { ++g_dispatchDepth; }
  ~DispatchScope() { --g_dispatchDepth; }
};

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM mk = 0;
  if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
  if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

// The casts keep the low 16 bits, so negative coordinates survive: (-5, 10) packs as 0x000AFFFB,
// and reading the halves as signed shorts gives -5 and 10 back.
LPARAM PointParam(QPoint p) { return MAKELPARAM(static_cast<short>(p.x()), static_cast<short>(p.y())); }

bool IsTopLevel(HWND hwnd) {
  const WindowObject* w = WindowTable::Get().Find(hwnd);
  return w && !w->IsChild();
}

Qt::Edges EdgesFor(int hit) {
  switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

// The window that gets a mouse message: the capture window, if any.
HWND MouseTarget(HWND self, QPointF global, QPoint local, QPoint& client) {
  // A capture window that is no longer alive is passed over, and the message goes to the widget
  // under the pointer.
  HWND capture = winwin::Capture();
  if (capture && capture != self && WindowTable::Get().Alive(capture)) {
    POINT p{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())};
    // The local position is relative to the widget that got the event, so the capture window's
    // client point has to come from the screen position.
    ScreenToClient(capture, &p);
    client = QPoint(p.x, p.y);
    return capture;
  }
  client = local;
  return self;
}

}  // namespace

HostWidget::HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd) {
  // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
  // update the cursor or hover timer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

HostWidget::~HostWidget() {
  // A handle still set means Detach() was not called, so the widget is going first and the window
  // must be destroyed along with it.
  if (hwnd_) winwin::DestroyFromWidget(hwnd_);
  winwin::WidgetGone(this);
}

void HostWidget::Bury(QWidget* widget) {
  if (!widget) return;
  if (g_dispatchDepth == 0) {
    delete widget;
  } else {
    // Hidden at once, so the window vanishes from the screen even though its widget lives until
    // the deferred delete runs.
    widget->hide();
    widget->deleteLater();
  }
}

bool HostWidget::event(QEvent* e) {
  DispatchScope scope;
  if (hwnd_ && isWindow()) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
      const bool active = e->type() == QEvent::WindowActivate;
      QPointer<HostWidget> self(this);
      SendMessageW(hwnd_, WM_NCACTIVATE, active, 0);
      // WM_NCACTIVATE may have deleted the widget or detached it, so both are checked before the
      // second message.
      if (self && hwnd_) SendMessageW(hwnd_, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
      // A deleted widget must not reach QWidget::event(); the event counts as handled.
      if (!self) return true;
    }
  }
  return QWidget::event(e);
}

void HostWidget::paintEvent(QPaintEvent* e) {
  WindowObject* w = WindowTable::Get().Find(hwnd_);
  if (!w) return;
  QPainter painter(this);
  // This context only borrows the painter on the stack, so deleting it at the end leaves the
  // painter alone. BeginPaint finds it through paintDc, which is set just for the duration of
  // WM_PAINT.
  HDC dc = HDC__::ForPaint(&painter, hwnd_);
  const HWND hwnd = hwnd_;
  w->paintDc = dc;
  w->paintRect = e->rect();
  w->paintRegion = e->region();
  w->paintBegun = false;
  SendMessageW(hwnd, WM_PAINT, 0, 0);
  // Looked up again by the saved handle, because WM_PAINT may have destroyed the window and left w
  // dangling.
  if (WindowObject* again = WindowTable::Get().Find(hwnd)) {
    again->paintDc = nullptr;
    again->paintRegion = QRegion();
  }
  delete dc;
}

void HostWidget::resizeEvent(QResizeEvent* e) {
  WindowObject* w = WindowTable::Get().Find(hwnd_);
  if (!w) return;
  winwin::FitContent(w, e->size());
  winwin::ReportSize(w, e->size());
}

void HostWidget::moveEvent(QMoveEvent*) {
  if (WindowObject* w = WindowTable::Get().Find(hwnd_)) winwin::ReportMove(w, pos());
}

bool HostWidget::StartDrag(int hit, QMouseEvent* e) {
  WindowObject* w = WindowTable::Get().Find(hwnd_);
  // A maximised window neither moves nor resizes, but the hit is still reported as a caption or
  // border one.
  if (!w || w->zoomed) return hit == HTCAPTION || EdgesFor(hit);
  const Qt::Edges edges = EdgesFor(hit);
  if (hit != HTCAPTION && !edges) return false;
  winwin::QueryMinMax(w);
  QWindow* win = windowHandle();
  // Both calls return false where the platform cannot do the operation, which leads to the manual
  // drag below.
  const bool system = win && (hit == HTCAPTION ? win->startSystemMove() : win->startSystemResize(edges));
  if (!system) {
    // No window manager to do it: follow the mouse ourselves.
    drag_ = hit == HTCAPTION ? Drag::Move : Drag::Resize;
    edges_ = edges;
    pressGlobal_ = e->globalPosition().toPoint();
    // mouseMoveEvent works from this geometry and the press position, not from the previous move.
    startGeometry_ = geometry();
  }
  return true;
}

void HostWidget::MouseButton(QMouseEvent* e, bool down, bool doubleClick) {
  if (!hwnd_) return;
  e->accept();
  QPointer<HostWidget> self(this);
  const HWND hwnd = hwnd_;
  // The press that began a manual drag sent no button-down message, so its release ends the drag
  // without a button-up.
  if (!down && drag_ != Drag::None) {
    drag_ = Drag::None;
    return;
  }
  QPoint client;
  const HWND target = MouseTarget(hwnd, e->globalPosition(), e->position().toPoint(), client);
  winwin::SetMouseWindow(target);
  // Presses aimed at a capture window and those on child windows skip the hit test and go out as
  // client messages.
  if (down && e->button() == Qt::LeftButton && target == hwnd && IsTopLevel(hwnd)) {
    const QPoint g = e->globalPosition().toPoint();
    const int hit = static_cast<int>(SendMessageW(hwnd, WM_NCHITTEST, 0, PointParam(g)));
    // The hit-test message runs the window procedure, which may have destroyed the window or its
    // widget.
    if (!self || !WindowTable::Get().Alive(hwnd)) return;
    // From here the press is consumed whatever StartDrag answers; a non-client hit does not become
    // WM_LBUTTONDOWN.
    if (hit != HTCLIENT) {
      const WindowObject* w = WindowTable::Get().Find(hwnd);
      if (doubleClick && hit == HTCAPTION && w && (w->style & WS_MAXIMIZEBOX)) {
        SendMessageW(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, PointParam(g));
        return;
      }
      StartDrag(hit, e);
      return;
    }
  }
  UINT msg = 0;
  const WindowObject* tw = WindowTable::Get().Find(target);
  // Without CS_DBLCLKS on the window class, the second press of a double click arrives as an
  // ordinary button-down.
  const bool dbl = doubleClick && tw && tw->cls && (tw->cls->style & CS_DBLCLKS);
  switch (e->button()) {
    case Qt::LeftButton: msg = !down ? WM_LBUTTONUP : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
    case Qt::RightButton: msg = !down ? WM_RBUTTONUP : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: msg = !down ? WM_MBUTTONUP : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
    default: return;
  }
  // On a release, Qt's buttons() already leaves out the button that went up, so its MK_ flag is
  // clear, as on Windows.
  SendMessageW(target, msg, MouseKeys(e->buttons(), e->modifiers()), PointParam(client));
}

void HostWidget::mousePressEvent(QMouseEvent* e) { MouseButton(e, true, false); }
void HostWidget::mouseReleaseEvent(QMouseEvent* e) { MouseButton(e, false, false); }
void HostWidget::mouseDoubleClickEvent(QMouseEvent* e) { MouseButton(e, true, true); }

void HostWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!hwnd_) return;
  e->accept();
  const HWND hwnd = hwnd_;
  if (drag_ != Drag::None) {
    WindowObject* w = WindowTable::Get().Find(hwnd);
    if (!w) return;
    // The total distance since the press is applied to the starting rectangle, so the edge follows
    // the pointer again after being held at the minimum size.
    const QPoint delta = e->globalPosition().toPoint() - pressGlobal_;
    QRect r = startGeometry_;
    if (drag_ == Drag::Move) {
      r.moveTopLeft(r.topLeft() + delta);
    } else {
      const QSize min = minimumSize();
      // QRect's right edge is inclusive, hence the 1. With left 100, right 299 and minimum width
      // 150, dragging by 80 gives min(180, 150) = 150, which leaves a width of exactly 150.
      if (edges_ & Qt::LeftEdge) r.setLeft(std::min(r.left() + delta.x(), r.right() - min.width() + 1));
      if (edges_ & Qt::RightEdge) r.setRight(std::max(r.right() + delta.x(), r.left() + min.width() - 1));
      if (edges_ & Qt::TopEdge) r.setTop(std::min(r.top() + delta.y(), r.bottom() - min.height() + 1));
      if (edges_ & Qt::BottomEdge) r.setBottom(std::max(r.bottom() + delta.y(), r.top() + min.height() - 1));
    }
    winwin::ApplyGeometry(w, r);
    return;
  }
  QPointer<HostWidget> self(this);
  QPoint client;
  const HWND target = MouseTarget(hwnd, e->globalPosition(), e->position().toPoint(), client);
  winwin::SetMouseWindow(target);
  // The cursor is asked for only while no button is held and no other window has the capture.
  if (target == hwnd && e->buttons() == Qt::NoButton) {
    // Child windows are not hit-tested and report HTCLIENT.
    int hit = HTCLIENT;
    if (IsTopLevel(hwnd))
      hit = static_cast<int>(SendMessageW(hwnd, WM_NCHITTEST, 0, PointParam(e->globalPosition().toPoint())));
    if (!self || !WindowTable::Get().Alive(hwnd)) return;
    SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, WM_MOUSEMOVE));
    if (!self || !WindowTable::Get().Alive(hwnd)) return;
  }
  if (WindowObject* tw = WindowTable::Get().Find(target); tw && tw->hoverArmed && tw->widget) {
    // Each move restarts an armed hover timer, so WM_MOUSEHOVER comes only after hoverTime passes
    // without one.
    tw->widget->killTimer(tw->hoverTimer);
    tw->hoverTimer = tw->widget->startTimer(static_cast<int>(tw->hoverTime));
  }
  SendMessageW(target, WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()), PointParam(client));
}

void HostWidget::wheelEvent(QWheelEvent* e) {
  if (!hwnd_) return;
  e->accept();
  // Wheel messages carry screen coordinates, unlike the button and move messages, which carry
  // client ones.
  const QPoint g = e->globalPosition().toPoint();
  const WPARAM mk = MouseKeys(e->buttons(), e->modifiers());
  const QPoint delta = e->angleDelta();
  // Vertical movement wins if an event has both. The horizontal sign is flipped because Qt counts
  // leftward as positive and Windows rightward: -120 from Qt is sent as 120.
  if (delta.y() != 0)
    SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(mk, static_cast<short>(delta.y())), PointParam(g));
  else if (delta.x() != 0 && hwnd_)
    SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(mk, static_cast<short>(-delta.x())), PointParam(g));
}

// As on Windows, the pointer that enters a child window has left its parent: Qt sends the
// parent no leave event for that.
void HostWidget::enterEvent(QEnterEvent*) {
  // Plain widgets may lie in between, so the search climbs to the nearest HostWidget. leaveEvent
  // ignores its argument, which is why null will do.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    if (auto* host = dynamic_cast<HostWidget*>(p)) {
      host->leaveEvent(nullptr);
      return;
    }
  }
}

void HostWidget::leaveEvent(QEvent*) {
  if (!hwnd_) return;
  if (WindowObject* w = WindowTable::Get().Find(hwnd_); w && w->hoverArmed) {
    // An armed hover is dropped before WM_MOUSELEAVE, so no WM_MOUSEHOVER follows for a pointer
    // that has gone.
    killTimer(w->hoverTimer);
    w->hoverArmed = false;
  }
  SendMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
}

void HostWidget::keyPressEvent(QKeyEvent* e) {
  if (!hwnd_) return;
  e->accept();
  QPointer<HostWidget> self(this);
  const HWND hwnd = hwnd_;
  const bool alt = e->modifiers() & Qt::AltModifier;
  const int vk = winqt::VirtualKeyFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
  // Repeat count 1 in the low word, scan code in bits 16 to 23, Alt in bit 29, and bit 30 when the
  // key was already down. Scan code 0x1E with Alt gives 0x201E0001.
  const LPARAM flags = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16) |
                       (e->isAutoRepeat() ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
  // A key without a virtual-key code sends no key-down, but its text below is still delivered.
  if (vk) SendMessageW(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, flags);
  if (!self || !WindowTable::Get().Alive(hwnd)) return;
  for (char32_t c : e->text().toStdU32String()) {
    if (c == 0x7F) continue;  // Delete has no character
    SendMessageW(hwnd, alt ? WM_SYSCHAR : WM_CHAR, c, flags);
    if (!self || !WindowTable::Get().Alive(hwnd)) return;
  }
}

void HostWidget::keyReleaseEvent(QKeyEvent* e) {
  if (!hwnd_) return;
  e->accept();
  // Qt sends a release before each repeated press; Windows sends only repeated key-downs, so these
  // are dropped.
  if (e->isAutoRepeat()) return;
  const bool alt = e->modifiers() & Qt::AltModifier;
  const int vk = winqt::VirtualKeyFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
  // Bits 30 and 31 are set on every key-up: the key was down before and is now being released.
  const LPARAM flags = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16) | (1 << 30) |
                       (static_cast<LPARAM>(1) << 31) | (alt ? (1 << 29) : 0);
  if (vk) SendMessageW(hwnd_, alt ? WM_SYSKEYUP : WM_KEYUP, vk, flags);
}

void HostWidget::focusInEvent(QFocusEvent*) {
  if (!hwnd_) return;
  // Must be read before SetLastFocus overwrites it, or WM_SETFOCUS could not name the window that
  // lost the focus.
  const HWND previous = winwin::LastFocus();
  winwin::SetLastFocus(hwnd_);
  SendMessageW(hwnd_, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous == hwnd_ ? nullptr : previous), 0);
}

void HostWidget::focusOutEvent(QFocusEvent*) {
  if (!hwnd_) return;
  HWND next = GetFocus();
  if (next == hwnd_) next = nullptr;
  SendMessageW(hwnd_, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
}

void HostWidget::closeEvent(QCloseEvent* e) {
  // The window procedure decides; Alt+F4 and the window manager's close
  // arrive as SC_CLOSE like on Windows.
  e->ignore();
  if (hwnd_) SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void HostWidget::timerEvent(QTimerEvent* e) {
  WindowObject* w = WindowTable::Get().Find(hwnd_);
  if (!w) return;
  if (w->hoverArmed && e->timerId() == w->hoverTimer) {
    // Qt timers repeat, but a hover is reported once for each arming, so the timer is stopped
    // before the message goes out.
    killTimer(w->hoverTimer);
    w->hoverArmed = false;
    const QPoint p = mapFromGlobal(QCursor::pos());
    SendMessageW(hwnd_, WM_MOUSEHOVER,
                 MouseKeys(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                 PointParam(p));
    return;
  }
  for (const auto& [id, timer] : w->timers) {
    if (timer.first != e->timerId()) continue;
    // The id and procedure are copied out and the loop is left right after the call, because the
    // callback may remove timers and invalidate the iterator.
    const UINT_PTR winId = id;
    if (TIMERPROC proc = timer.second) proc(hwnd_, WM_TIMER, winId, GetTickCount());
    else SendMessageW(hwnd_, WM_TIMER, winId, 0);
    return;
  }
}

void HostWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Only the window system's reports; our own setWindowState calls are known.
  if (e->type() != QEvent::WindowStateChange || !e->spontaneous() || !hwnd_) return;
  WindowObject* w = WindowTable::Get().Find(hwnd_);
  if (!w || w->IsChild()) return;
  // The window manager may minimise or bring back a window by itself.
  const bool minimised = windowState() & Qt::WindowMinimized;
  // A window maximised before the window manager took it on is told again.
  if (!minimised && w->zoomed && !w->iconic && !(windowState() & Qt::WindowMaximized))
    winwin::RequestMaximized(w, true);
  // A state change that this layer asked for itself is not reported a second time.
  if (winwin::IsOwnStateEcho(w, minimised)) return;
  if (minimised != w->iconic) {
    // Updated before ReportSize, so the window procedure already sees the new state.
    w->iconic = minimised;
    winwin::ReportSize(w, size());
  }
}
