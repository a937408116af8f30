// Placement, showing, maximise and restore, styles, user data and text of windows.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "HostWidget.h"
#include "WindowOps.h"
#include "WindowTable.h"

using winwin::Find;
using winwin::TopLevelFlags;

namespace {

// The right and bottom edges of a RECT lie just outside it, while QRect::right() is the last
// column inside. Left 10 with width 100 therefore gives 110, not 109.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Top-level flags follow the extended style; Qt hides a window whose flags change.
void UpdateTopLevelFlags(WindowObject* w) {
  if (w->IsChild()) return;
  const Qt::WindowFlags f = TopLevelFlags(w->style, w->exStyle);
  // Spares a window whose flags stay the same the hiding and showing again.
  if (w->widget->windowFlags() == f) return;
  const bool visible = w->style & WS_VISIBLE;
  w->widget->setWindowFlags(f);
  if (visible) {
    // Showing the window again must not take the focus from the window that has it.
    w->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->widget->show();
  }
}

QScreen* ScreenOf(const WindowObject* w) {
  const QRect r(winwin::ClientOrigin(w), w->widget->size());
  // The centre decides, so a window lying across two screens belongs to the one that holds its
  // middle. A centre outside all screens falls back to the primary one.
  if (QScreen* s = QGuiApplication::screenAt(r.center())) return s;
  return QGuiApplication::primaryScreen();
}

void ShowNow(WindowObject* w, bool activate) {
  w->widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  // Minimising is asked for before show(), so the window does not appear at full size first.
  // Maximising has to come after it, because RequestMaximized ignores a widget that is not
  // visible.
  if (w->iconic) winwin::RequestMinimized(w, true);
  w->widget->show();
  if (w->zoomed && !w->IsChild()) winwin::RequestMaximized(w, true);
  if (activate && !w->IsChild() && !w->iconic) {
    w->widget->raise();
    w->widget->activateWindow();
  }
}

void Show(WindowObject* w, bool activate) {
  // WS_VISIBLE records what the program asked for, and it can be set while the widget still waits
  // for its first showing.
  if (w->style & WS_VISIBLE) return;
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  w->style |= WS_VISIBLE;
  // Children, and windows that already have a native window, are shown at once. What remains is
  // the first showing of a top-level window.
  if (w->IsChild() || w->widget->testAttribute(Qt::WA_WState_Created)) return ShowNow(w, activate);
  // A new top-level window reaches the screen once the program's task is done, as on Windows,
  // where it is drawn then: it is mapped once, where and as large as the task left it (centred,
  // maximised), not mapped and then moved and resized.
  w->showActivates = activate;
  // Show, Hide and Show again within one task arrives here with the first call still queued. That
  // one call then serves both, with the latest showActivates.
  if (w->showPending) return;
  w->showPending = true;
  QMetaObject::invokeMethod(
      w->widget,
      [hwnd] {
        // The window may have been destroyed or hidden since the call was queued, so the handle is
        // looked up and WS_VISIBLE is tested again before anything is shown.
        WindowObject* w = WindowTable::Get().Find(hwnd);
        if (!w || !w->showPending) return;
        w->showPending = false;
        if ((w->style & WS_VISIBLE) && !w->widget->isVisible()) ShowNow(w, w->showActivates);
      },
      Qt::QueuedConnection);
}

void Hide(WindowObject* w) {
  if (!(w->style & WS_VISIBLE)) return;
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window, so the style is changed on a fresh
  // record.
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  w->style &= ~WS_VISIBLE;
  w->widget->hide();
}

void Maximize(WindowObject* w) {
  if (w->IsChild()) return;
  if (w->iconic) {
    w->iconic = false;
    winwin::RequestMinimized(w, false);
  }
  // The normal geometry is saved just on the way into the maximised state. Saving it on a second
  // call would store the maximised rectangle, and Restore would have nothing to go back to.
  if (!w->zoomed) {
    w->normalGeometry = w->widget->geometry();
    w->zoomed = true;
  }
  const HWND hwnd = w->hwnd;
  // The program may change the maximised size and position in its WM_GETMINMAXINFO handler, so
  // both are asked for each time.
  const MINMAXINFO mm = winwin::QueryMinMax(w);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  const QRect monitor = ScreenOf(w)->geometry();
  // ptMaxPosition counts from the monitor's corner: on a monitor that starts at x 1920, a position
  // of 0 becomes 1920. As zoomed is already set, the WM_SIZE sent from here says SIZE_MAXIMIZED.
  winwin::ApplyGeometry(w, QRect(monitor.left() + mm.ptMaxPosition.x, monitor.top() + mm.ptMaxPosition.y,
                                 mm.ptMaxSize.x, mm.ptMaxSize.y));
  if ((w = WindowTable::Get().Find(hwnd))) winwin::RequestMaximized(w, true);
}

void Minimize(WindowObject* w) {
  if (w->IsChild() || w->iconic) return;
  w->iconic = true;
  // A window that is not visible yet just keeps the iconic mark, and ShowNow makes the request
  // when it is shown.
  if (w->style & WS_VISIBLE) winwin::RequestMinimized(w, true);
  winwin::ReportSize(w, w->widget->size());
}

void Restore(WindowObject* w) {
  // One state is undone per call. A window minimised while maximised comes back maximised, and a
  // second call returns it to normalGeometry.
  if (w->iconic) {
    w->iconic = false;
    winwin::RequestMinimized(w, false);
    winwin::ReportSize(w, w->widget->size());
  } else if (w->zoomed) {
    w->zoomed = false;
    winwin::RequestMaximized(w, false);
    winwin::ApplyGeometry(w, w->normalGeometry);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared operations
// ---------------------------------------------------------------------------
namespace winwin {

// Adds up the offsets from the widget to its top-level window, then that window's place on the
// screen. A child at (10, 20) in a window at (100, 200) gives (110, 220).
QPoint ClientOrigin(const WindowObject* w) {
  QPoint p;
  const QWidget* widget = w->widget;
  while (widget && !widget->isWindow()) {
    p += widget->pos();
    widget = widget->parentWidget();
  }
  if (widget) p += widget->geometry().topLeft();
  return p;
}

void FitContent(WindowObject* w, QSize size) {
  if (!w->content) return;
  w->content->setGeometry(0, 0, size.width(), size.height());
  // Content is hidden while the window has no area, and the next size that is not empty shows it
  // again.
  w->content->setVisible(!size.isEmpty());
}

void ReportSize(WindowObject* w, QSize size) {
  const int type = w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // Size and type are compared together: restoring a minimised window leaves the widget's size
  // alone but changes the type, so WM_SIZE still goes out.
  if (size == w->lastSize && type == w->lastSizeType) return;
  // Stored before sending, so a WM_SIZE handler that sets the same size again ends at the test
  // above and does not loop. After the send w may be gone.
  w->lastSize = size;
  w->lastSizeType = type;
  // A minimised window reports 0 by 0, whatever size its widget keeps.
  const LPARAM lp = w->iconic ? 0 : MAKELPARAM(size.width(), size.height());
  SendMessageW(w->hwnd, WM_SIZE, static_cast<WPARAM>(type), lp);
}

void ReportMove(WindowObject* w, QPoint pos) {
  if (pos == w->lastPos) return;
  w->lastPos = pos;
  // The coordinates travel as signed 16-bit halves: -5 is packed as 0xFFFB and reads back as -5
  // with GET_X_LPARAM.
  SendMessageW(w->hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<short>(pos.x()), static_cast<short>(pos.y())));
}

MINMAXINFO QueryMinMax(WindowObject* w) {
  MINMAXINFO mm{};
  QScreen* screen = ScreenOf(w);
  const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect work = screen ? screen->availableGeometry() : monitor;
  mm.ptMaxSize = POINT{work.width(), work.height()};
  // Relative to the monitor: with a bar of 30 pixels along its top edge, the work area starts 30
  // lower and ptMaxPosition.y is 30.
  mm.ptMaxPosition = POINT{work.left() - monitor.left(), work.top() - monitor.top()};
  mm.ptMinTrackSize = POINT{0, 0};
  mm.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  // The answer becomes the widget's own limits, which ApplyGeometry reads back. If the handler
  // destroyed the window, mm is still returned, so callers have to look the window up again.
  if (WindowObject* again = WindowTable::Get().Find(hwnd)) {
    again->widget->setMinimumSize(std::max<int>(mm.ptMinTrackSize.x, 0), std::max<int>(mm.ptMinTrackSize.y, 0));
    again->widget->setMaximumSize(std::clamp<int>(mm.ptMaxTrackSize.x, 0, QWIDGETSIZE_MAX),
                                  std::clamp<int>(mm.ptMaxTrackSize.y, 0, QWIDGETSIZE_MAX));
  }
  return mm;
}

void ApplyGeometry(WindowObject* w, const QRect& requested) {
  // Clamped here so that the size reported below matches the one the widget takes: with a minimum
  // width of 200, a request for 150 becomes 200. The maximum is applied after the minimum and wins
  // if the two conflict.
  const QSize size = requested.size()
                         .expandedTo(w->widget->minimumSize())
                         .boundedTo(w->widget->maximumSize())
                         .expandedTo(QSize(0, 0));
  const QRect r(requested.topLeft(), size);
  const HWND hwnd = w->hwnd;
  w->widget->setGeometry(r);
  // Setting the geometry and reporting the move can both run program code, hence a new lookup
  // after each.
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  FitContent(w, size);
  ReportMove(w, r.topLeft());
  if ((w = WindowTable::Get().Find(hwnd))) ReportSize(w, size);
}

void RequestMinimized(WindowObject* w, bool minimized) {
  QWidget* widget = w->widget;
  // A window whose first showing is still to come gets its state then (ShowNow).
  if (w->showPending) return;
  const Qt::WindowStates state = widget->windowState();
  // Without a real change there would be no echo, and a recorded request would stay in the list
  // and match a later change by mistake.
  if (((state & Qt::WindowMinimized) != 0) == minimized) return;
  // An echo can come only from a native window, so requests made before there is one are not
  // recorded. The list is held to 8 entries, oldest dropped first, so unanswered requests cannot
  // pile up.
  if (widget->windowHandle() && widget->windowHandle()->handle()) {
    w->minimizeRequests.push_back(minimized);
    if (w->minimizeRequests.size() > 8) w->minimizeRequests.pop_front();
  }
  widget->setWindowState(minimized ? (state | Qt::WindowMinimized) : (state & ~Qt::WindowMinimized));
}

void RequestMaximized(WindowObject* w, bool maximized) {
  // The offscreen platform has no window manager: it would size the window itself.
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  QWidget* widget = w->widget;
  // For a widget that is not visible, the zoomed mark is enough: ShowNow asks again after show().
  if (offscreen || !widget->isVisible()) return;
  const Qt::WindowStates state = widget->windowState();
  if (((state & Qt::WindowMaximized) != 0) == maximized) return;
  widget->setWindowState(maximized ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized));
}

// Tells a state change asked for by RequestMinimized from one that came from outside. The match is
// removed along with the older requests before it, which it has overtaken: with true, false, true
// pending, an echo of false leaves just the last true.
bool IsOwnStateEcho(WindowObject* w, bool minimized) {
  auto& pending = w->minimizeRequests;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i] == minimized) {
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return true;
    }
  }
  return false;
}

}  // namespace winwin

// ---------------------------------------------------------------------------
// State, placement, showing
// ---------------------------------------------------------------------------
BOOL WINAPI IsWindowVisible(HWND hwnd) {
  // The window and its parents up to the top-level one must all have WS_VISIBLE. The style is
  // tested and not the widget, so a window waiting for its first showing counts as visible.
  for (WindowObject* w = Find(hwnd); w; w = w->IsChild() ? WindowTable::Get().Find(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->IsChild()) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  // The result tells whether the window was disabled before, not whether the call worked.
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  w->widget->setEnabled(enable != FALSE);
  // Both sides mean "disabled", before and after the call, so WM_ENABLE goes out just when the
  // state changes.
  if (wasDisabled != !enable) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL WINAPI ShowWindow(HWND hwnd, int showCmd) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (showCmd) {
    case SW_HIDE: Hide(w); break;
    case SW_SHOWMAXIMIZED:
      // The state is set before Show, so a window shown for the first time already appears
      // maximised. The same order serves minimising and restoring.
      Maximize(w);
      if ((w = WindowTable::Get().Find(hwnd))) Show(w, true);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      Minimize(w);
      if ((w = WindowTable::Get().Find(hwnd))) Show(w, false);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      Restore(w);
      if ((w = WindowTable::Get().Find(hwnd))) Show(w, true);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: Show(w, false); break;
    case SW_SHOW:
    default: Show(w, true); break;
  }
  return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  // repaint() draws at once and not on the next pass of the event loop. A widget not yet on screen
  // has nothing to draw.
  if (w->widget->isVisible()) w->widget->repaint();
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  if (!w->IsChild() && !(flags & SWP_NOSIZE)) {
    // Fetches fresh limits from the program, since ApplyGeometry clamps the new size to them.
    winwin::QueryMinMax(w);
    if (!(w = WindowTable::Get().Find(hwnd))) return FALSE;
  }
  const QRect current = w->widget->geometry();
  QRect r = current;
  if (!(flags & SWP_NOMOVE)) r.moveTopLeft(QPoint(x, y));
  if (!(flags & SWP_NOSIZE)) r.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
  // Geometry that has not changed is still applied if it differs from what was last reported, so
  // that the missing WM_SIZE or WM_MOVE is sent.
  if (r != current || (!(flags & SWP_NOSIZE) && w->lastSize != r.size()) ||
      (!(flags & SWP_NOMOVE) && w->lastPos != r.topLeft()))
    winwin::ApplyGeometry(w, r);
  if (!(w = WindowTable::Get().Find(hwnd))) return TRUE;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      else w->exStyle &= ~WS_EX_TOPMOST;
      // Being topmost is a window flag in Qt, so the changed style has to be turned into new
      // flags.
      UpdateTopLevelFlags(w);
    } else if (insertAfter == HWND_TOP) {
      w->widget->raise();
    } else if (insertAfter == HWND_BOTTOM) {
      w->widget->lower();
    } else if (WindowObject* other = WindowTable::Get().Find(insertAfter)) {
      // insertAfter names the window that is to lie directly above this one.
      w->widget->stackUnder(other->widget);
    }
  }
  if (flags & SWP_SHOWWINDOW) Show(w, !(flags & SWP_NOACTIVATE));
  else if (flags & SWP_HIDEWINDOW) Hide(w);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  WindowObject* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->widget->width(), w->widget->height()};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  WindowObject* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ToRect(QRect(winwin::ClientOrigin(w), w->widget->size()));
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  WindowObject* w = Find(hwnd);
  if (!w || !point) return FALSE;
  const QPoint o = winwin::ClientOrigin(w);
  point->x += o.x();
  point->y += o.y();
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  WindowObject* w = Find(hwnd);
  if (!w || !point) return FALSE;
  const QPoint o = winwin::ClientOrigin(w);
  point->x -= o.x();
  point->y -= o.y();
  return TRUE;
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
  WindowObject* w = Find(child);
  WindowObject* p = newParent ? Find(newParent) : nullptr;
  if (!w || (newParent && !p) || child == newParent) return nullptr;
  // GA_PARENT gives null for a top-level window, which ends the walk.
  for (HWND a = newParent; a; a = GetAncestor(a, GA_PARENT))
    if (a == child) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;  // would make a cycle
    }
  // A top-level window has no parent to report, even if it has an owner.
  const HWND old = w->IsChild() ? w->parent : nullptr;
  if (WindowObject* oldParent = WindowTable::Get().Find(old)) {
    auto& list = oldParent->children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  // Read now, because changing the Qt parent can move the widget and also hides it.
  const QPoint pos = w->widget->pos();
  const QSize size = w->widget->size();
  if (p) {
    w->parent = newParent;
    w->owner = nullptr;
    w->style |= WS_CHILD;
    p->children.push_back(child);
    w->widget->setParent(p->widget, Qt::Widget);
  } else {
    w->parent = nullptr;
    w->style &= ~WS_CHILD;
    // Taken while the widget still sits inside its old parent, because ClientOrigin walks the Qt
    // widgets. The window then keeps its place on the screen.
    const QPoint screen = winwin::ClientOrigin(w);
    w->widget->setParent(nullptr, TopLevelFlags(w->style, w->exStyle));
    w->widget->move(screen);
  }
  winwin::ApplyBackground(w);
  if (p) w->widget->move(pos);
  w->widget->resize(size);
  // Shows the window again after the change of parent hid it, without taking the focus.
  if (w->style & WS_VISIBLE) {
    w->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->widget->show();
  }
  return old;
}

HWND WINAPI GetParent(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  // A top-level window answers with its owner here, whereas GA_PARENT answers null for it.
  return w->IsChild() ? w->parent : w->owner;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->IsChild() ? w->parent : nullptr;
    case GA_ROOT:
      while (w->IsChild()) w = WindowTable::Get().Find(w->parent);
      return w->hwnd;
    case GA_ROOTOWNER:
      for (;;) {
        // Unlike GA_ROOT, this climbs through owners as well, so a dialog leads to the main window
        // that owns it.
        const HWND up = w->IsChild() ? w->parent : w->owner;
        WindowObject* next = WindowTable::Get().Find(up);
        if (!next) return w->hwnd;
        w = next;
      }
    default: return nullptr;
  }
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  // Grandchildren count too. Owned windows do not, since the walk stops at the first window that
  // is not a child.
  for (WindowObject* w = WindowTable::Get().Find(hwnd); w && w->IsChild();
       w = WindowTable::Get().Find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Find(hwnd)) return FALSE;
  // Sent as a message so that the window's own procedure can handle or change it; DefWindowProcW
  // is what stores the text.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  if (!Find(hwnd) || !text || maxCount <= 0) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  WindowObject* w = Find(hwnd);
  // A child has no menu: the menu argument of its creation was stored as its id.
  if (!w || w->IsChild()) return FALSE;
  w->menu = menu;
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && !w->IsChild() ? w->menu : nullptr;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  // A window minimised while maximised counts as iconic and not as zoomed, although GWL_STYLE
  // reports both bits.
  return w && w->zoomed && !w->iconic;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w && w->iconic;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: {
      DWORD style = w->style;
      // These two states live in fields of their own and not in the stored style, so they are
      // merged in for the caller.
      if (w->zoomed) style |= WS_MAXIMIZE;
      if (w->iconic) style |= WS_MINIMIZE;
      return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
    case GWLP_ID: return w->id;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  const LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility, minimised and maximised state follow ShowWindow only.
      const DWORD keep = WS_VISIBLE;
      // The stored WS_VISIBLE wins over the caller's bit. If it could be set here on a hidden
      // window, a later Show would return early and the window would not appear.
      DWORD style = (static_cast<DWORD>(value) & ~(keep | WS_MAXIMIZE | WS_MINIMIZE)) | (w->style & keep);
      // The exclusive or leaves the bits that differ, so the widget is touched just when
      // WS_DISABLED changes. No WM_ENABLE is sent on this path.
      if ((style ^ w->style) & WS_DISABLED) w->widget->setEnabled(!(style & WS_DISABLED));
      // SetParent changes WS_CHILD together with the parent and its list of children, so a window
      // with a parent keeps the bit it has.
      if (w->parent) style = (style & ~WS_CHILD) | (w->style & WS_CHILD);
      w->style = style;
      break;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      UpdateTopLevelFlags(w);
      break;
    case GWLP_USERDATA: w->userData = value; break;
    // The earlier procedure is returned, and the new one needs it to pass messages on through
    // CallWindowProcW.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: w->id = value; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  return previous;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  LONG_PTR v = value;
  // Styles are unsigned: WS_POPUP is 0x80000000, which is negative as a LONG and would fill the
  // upper half of a 64-bit value with ones. Going through DWORD keeps that half zero, while the
  // other indexes keep their sign.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE alpha, DWORD flags) {
  WindowObject* w = Find(hwnd);
  if (!w || w->IsChild()) return FALSE;
  // Maps 0 to 255 onto Qt's 0.0 to 1.0, so an alpha of 51 gives an opacity of 0.2.
  if (flags & LWA_ALPHA) w->widget->setWindowOpacity(alpha / 255.0);
  return TRUE;
}
