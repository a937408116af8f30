// Windows, window classes and messages on Qt widgets.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "Application.h"
#include "HostWidget.h"
#include "Icons.h"
#include "MainThreadQueue.h"
#include "WindowClassRegistry.h"
#include "WindowOps.h"
#include "WindowTable.h"
#include "win_qt.h"

namespace {

// DestroyTree clears these three handles when their window goes, so they do not name a dead one.
HWND g_capture = nullptr;
HWND g_mouseWindow = nullptr;
HWND g_lastFocus = nullptr;
HCURSOR g_cursor = nullptr;

// Widgets of the windows whose procedure is running, innermost last; and
// widgets of destroyed windows that wait for those procedures to return.
std::vector<QWidget*> g_running;
// Guarded pointers, as Qt may delete a waiting widget together with its parent.
std::vector<QPointer<HostWidget>> g_unburied;

// A widget is also in use while a procedure runs for one of its descendants, since deleting it
// would delete them too. Entries that WidgetGone set to null are skipped.
bool InUse(const QWidget* widget) {
  for (const QWidget* running : g_running)
    if (running && (running == widget || widget->isAncestorOf(running))) return true;
  return false;
}

// Collects first and buries afterwards, so a change to g_unburied during a burial cannot upset the
// walk. The second check is needed because burying one widget may delete another in the list.
void BuryFreed() {
  std::vector<QPointer<HostWidget>> ready;
  std::erase_if(g_unburied, [&](const QPointer<HostWidget>& w) {
    if (w && InUse(w)) return false;
    if (w) ready.push_back(w);
    return true;
  });
  for (auto& w : ready)
    if (w) HostWidget::Bury(w);
}

// For the API functions, which must leave an error code behind. Code that expects a window may
// have gone asks the table directly.
WindowObject* Find(HWND hwnd) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Top-level windows have no system frame, so the client area is the whole window. That is why
// GetWindowRect and ClientToScreen can share ClientOrigin.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOOLWINDOW) f |= Qt::Tool;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_TRANSPARENT) f |= Qt::WindowTransparentForInput;
  if (exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// Top-level flags follow the extended style; Qt hides a window whose flags change.
void UpdateTopLevelFlags(WindowObject* w) {
  if (w->IsChild()) return;
  const Qt::WindowFlags f = TopLevelFlags(w->style, w->exStyle);
  // Stops here when nothing changes, as setting the flags would hide the window for no gain.
  if (w->widget->windowFlags() == f) return;
  const bool visible = w->style & WS_VISIBLE;
  w->widget->setWindowFlags(f);
  if (visible) {
    // The window was on show already, so bringing it back must not take the focus from another
    // one.
    w->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->widget->show();
  }
}

// The centre picks the screen. A window whose centre is off every screen falls back to the primary
// one, which is null when there are no screens.
QScreen* ScreenOf(const WindowObject* w) {
  const QRect r(winwin::ClientOrigin(w), w->widget->size());
  if (QScreen* s = QGuiApplication::screenAt(r.center())) return s;
  return QGuiApplication::primaryScreen();
}

void Show(WindowObject* w, bool activate) {
  if (w->style & WS_VISIBLE) return;
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  // The procedure may have destroyed the window, which leaves w dangling. So the handle is kept
  // and looked up again after a message; the same pattern recurs wherever messages are sent.
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  w->style |= WS_VISIBLE;
  w->widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  // Minimised state goes in before the widget is shown, so that it does not first appear at full
  // size. Maximised state must come after, because RequestMaximized ignores a widget that is not
  // visible.
  if (w->iconic) winwin::RequestMinimized(w, true);
  w->widget->show();
  if (w->zoomed && !w->IsChild()) winwin::RequestMaximized(w, true);
  if (activate && !w->IsChild() && !w->iconic) {
    w->widget->raise();
    w->widget->activateWindow();
  }
}

void Hide(WindowObject* w) {
  if (!(w->style & WS_VISIBLE)) return;
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  w->style &= ~WS_VISIBLE;
  // The style bit is cleared before the widget hides, so code run by the hide event already sees
  // the window as hidden.
  w->widget->hide();
}

void Maximize(WindowObject* w) {
  if (w->IsChild()) return;
  if (w->iconic) {
    w->iconic = false;
    winwin::RequestMinimized(w, false);
  }
  // The normal geometry is saved only on the way in. Maximising twice would otherwise save the
  // maximised rectangle, and Restore would have nothing to go back to.
  if (!w->zoomed) {
    w->normalGeometry = w->widget->geometry();
    w->zoomed = true;
  }
  const HWND hwnd = w->hwnd;
  const MINMAXINFO mm = winwin::QueryMinMax(w);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  const QRect monitor = ScreenOf(w)->geometry();
  // ptMaxPosition counts from the monitor's corner: on a monitor that starts at x = 1920, a
  // position of 0 puts the window at 1920.
  winwin::ApplyGeometry(w, QRect(monitor.left() + mm.ptMaxPosition.x, monitor.top() + mm.ptMaxPosition.y,
                                 mm.ptMaxSize.x, mm.ptMaxSize.y));
  if ((w = WindowTable::Get().Find(hwnd))) winwin::RequestMaximized(w, true);
}

// The zoomed flag stays as it is, so a maximised window that is minimised comes back maximised.
void Minimize(WindowObject* w) {
  if (w->IsChild() || w->iconic) return;
  w->iconic = true;
  // A hidden window gets its minimised state later, from Show.
  if (w->style & WS_VISIBLE) winwin::RequestMinimized(w, true);
  winwin::ReportSize(w, w->widget->size());
}

// Goes back one step a call: a minimised window that was maximised becomes maximised first, and a
// second call brings the normal geometry back.
void Restore(WindowObject* w) {
  if (w->iconic) {
    w->iconic = false;
    winwin::RequestMinimized(w, false);
    winwin::ReportSize(w, w->widget->size());
  } else if (w->zoomed) {
    // Cleared before ApplyGeometry, so the WM_SIZE sent from there says SIZE_RESTORED.
    w->zoomed = false;
    winwin::RequestMaximized(w, false);
    winwin::ApplyGeometry(w, w->normalGeometry);
  }
}

// Kills the window's own timers and the hover timer, which is kept apart from the map. The widget
// must still be alive.
void KillTimers(WindowObject* w) {
  for (const auto& [id, timer] : w->timers) w->widget->killTimer(timer.first);
  w->timers.clear();
  if (w->hoverArmed) w->widget->killTimer(w->hoverTimer);
  w->hoverArmed = false;
}

void FinishDestroy(WindowObject* w, bool bury, bool touchWidget);

// DestroyWindow's sequence: owned windows first, then WM_DESTROY, the
// children, and WM_NCDESTROY last; the handle is gone afterwards.
void DestroyTree(WindowObject* w, bool bury, bool touchWidget) {
  const HWND hwnd = w->hwnd;
  // Marks the window before any message goes out, so DestroyWindow called from a handler returns
  // FALSE and the loops below do not enter it twice. bury disposes of the widget as well;
  // touchWidget is false when Qt is already destroying that widget.
  w->destroying = true;
  winwin::EndBoxesOf(hwnd);
  for (HWND other : WindowTable::Get().All()) {
    // Looked up one by one, because destroying one owned window may take others on the list with
    // it.
    WindowObject* o = WindowTable::Get().Find(other);
    if (o && o->owner == hwnd && !o->destroying) DestroyTree(o, true, true);
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  if (bury && touchWidget) w->widget->hide();
  // Done before WM_DESTROY, so the handler no longer finds this window as the capture owner.
  if (g_capture == hwnd) g_capture = nullptr;
  if (g_mouseWindow == hwnd) g_mouseWindow = nullptr;
  if (g_lastFocus == hwnd) g_lastFocus = nullptr;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  // A copy, because each child takes itself out of the parent's list in FinishDestroy.
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    WindowObject* c = WindowTable::Get().Find(child);
    // Children are not buried themselves: their widgets sit inside this one and go with it.
    if (c && !c->destroying) DestroyTree(c, false, touchWidget);
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  if (touchWidget) KillTimers(w);
  FinishDestroy(w, bury, touchWidget);
}

// WM_NCDESTROY, then the handle goes away.
void FinishDestroy(WindowObject* w, bool bury, bool touchWidget) {
  const HWND hwnd = w->hwnd;
  // Set here too, since CreateWindowExW comes straight to this function when WM_NCCREATE is
  // refused.
  w->destroying = true;
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  // Fetched while the window object exists; after Remove, w must not be used.
  HostWidget* widget = w->widget;
  widget->Detach();
  if (WindowObject* parent = WindowTable::Get().Find(w->parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  }
  WindowTable::Get().Remove(hwnd);
  if (bury && touchWidget) winwin::BuryWhenFree(widget);
}

// Timers of no window.
class TimerHost : public QObject {
 public:
  static TimerHost& Get() {
    // Made on first use and not deleted, so no destructor runs at exit when the application may be
    // gone.
    static TimerHost* host = new TimerHost;
    return *host;
  }
  // Timer id to Qt's timer number and the callback.
  std::map<UINT_PTR, std::pair<int, TIMERPROC>> timers;

 protected:
  void timerEvent(QTimerEvent* e) override {
    for (const auto& [id, timer] : timers)
      if (timer.first == e->timerId()) {
        // The callback may kill its own timer and so erase the entry that id refers to. Hence the
        // copy, and the return right after the call instead of another loop step.
        const UINT_PTR winId = id;
        if (timer.second) timer.second(nullptr, WM_TIMER, winId, GetTickCount());
        return;
      }
  }
};

// max includes the terminator, and a longer text is cut: "hello" with max 4 writes "hel" plus the
// terminator and returns 3.
LRESULT CopyText(const std::wstring& text, WPARAM max, LPARAM buffer) {
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  if (!out || max == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), max - 1);
  text.copy(out, n);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared operations
// ---------------------------------------------------------------------------
namespace winwin {

// Adds up positions from the widget to its top-level window, then that window's place on the
// screen. A child at (10,20) in a window at (100,100) gives (110,120). It follows the Qt parents,
// not the window table.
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

// Minimised wins over maximised, as a window can be both. WM_SIZE goes out only when the size or
// the type differs from the last report, so several callers may report one change. The window may
// be gone on return.
void ReportSize(WindowObject* w, QSize size) {
  const int type = w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
  if (size == w->lastSize && type == w->lastSizeType) return;
  // Stored before sending, so a nested report of the same size ends at once.
  w->lastSize = size;
  w->lastSizeType = type;
  const LPARAM lp = w->iconic ? 0 : MAKELPARAM(size.width(), size.height());
  SendMessageW(w->hwnd, WM_SIZE, static_cast<WPARAM>(type), lp);
}

void ReportMove(WindowObject* w, QPoint pos) {
  if (pos == w->lastPos) return;
  w->lastPos = pos;
  // Through short, so that a negative position keeps its sign in its 16 bits: -5 is sent as
  // 0xFFFB.
  SendMessageW(w->hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<short>(pos.x()), static_cast<short>(pos.y())));
}

// Fills in defaults from the screen, lets the window procedure change them, then gives the track
// sizes to Qt as the widget's limits. The result is usable even if the procedure destroyed the
// window, but the caller's w may not be.
MINMAXINFO QueryMinMax(WindowObject* w) {
  MINMAXINFO mm{};
  QScreen* screen = ScreenOf(w);
  const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect work = screen ? screen->availableGeometry() : monitor;
  mm.ptMaxSize = POINT{work.width(), work.height()};
  // Relative to the monitor: a work area starting at 1980 on a monitor starting at 1920 gives 60.
  mm.ptMaxPosition = POINT{work.left() - monitor.left(), work.top() - monitor.top()};
  mm.ptMinTrackSize = POINT{0, 0};
  mm.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  const HWND hwnd = w->hwnd;
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  if (WindowObject* again = WindowTable::Get().Find(hwnd)) {
    again->widget->setMinimumSize(std::max<int>(mm.ptMinTrackSize.x, 0), std::max<int>(mm.ptMinTrackSize.y, 0));
    again->widget->setMaximumSize(std::clamp<int>(mm.ptMaxTrackSize.x, 0, QWIDGETSIZE_MAX),
                                  std::clamp<int>(mm.ptMaxTrackSize.y, 0, QWIDGETSIZE_MAX));
  }
  return mm;
}

void ApplyGeometry(WindowObject* w, const QRect& requested) {
  // The minimum is applied before the maximum, so the maximum wins if they conflict. With a
  // minimum of 100x80, a request for 50x50 becomes 100x80.
  const QSize size = requested.size()
                         .expandedTo(w->widget->minimumSize())
                         .boundedTo(w->widget->maximumSize())
                         .expandedTo(QSize(0, 0));
  const QRect r(requested.topLeft(), size);
  const HWND hwnd = w->hwnd;
  w->widget->setGeometry(r);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  if (w->content) w->content->setGeometry(0, 0, size.width(), size.height());
  // Sends nothing if the same place was reported while setGeometry ran. It comes before the size,
  // and its handler may destroy the window, hence the lookup before ReportSize.
  ReportMove(w, r.topLeft());
  if ((w = WindowTable::Get().Find(hwnd))) ReportSize(w, size);
}

void RequestMinimized(WindowObject* w, bool minimized) {
  QWidget* widget = w->widget;
  const Qt::WindowStates state = widget->windowState();
  if (((state & Qt::WindowMinimized) != 0) == minimized) return;
  // Only a window that exists on the platform can report the change back. The request is noted so
  // that IsOwnStateEcho can tell that report from a change made by the user.
  if (widget->windowHandle() && widget->windowHandle()->handle()) {
    w->minimizeRequests.push_back(minimized);
    // Bounds the list in case requests are not answered.
    if (w->minimizeRequests.size() > 8) w->minimizeRequests.pop_front();
  }
  widget->setWindowState(minimized ? (state | Qt::WindowMinimized) : (state & ~Qt::WindowMinimized));
}

void RequestMaximized(WindowObject* w, bool maximized) {
  // The offscreen platform has no window manager: it would size the window itself.
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  QWidget* widget = w->widget;
  // Hidden widgets are passed over; Show asks again once the widget is visible.
  if (offscreen || !widget->isVisible()) return;
  const Qt::WindowStates state = widget->windowState();
  if (((state & Qt::WindowMaximized) != 0) == maximized) return;
  widget->setWindowState(maximized ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized));
}

// True when a state change answers a request from RequestMinimized. Older requests before the
// match are dropped too, since their answers may have been merged: with true, false, true pending,
// a report of false leaves one true.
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

void DestroyFromWidget(HWND hwnd) {
  // The widget is already on its way out, so its window gets the messages and leaves the table,
  // but the widget is neither touched nor buried. The flag check stops a second pass when the
  // destruction began in DestroyTree.
  if (WindowObject* w = WindowTable::Get().Find(hwnd); w && !w->destroying) DestroyTree(w, false, false);
}

void BuryWhenFree(HostWidget* widget) {
  if (!InUse(widget)) {
    HostWidget::Bury(widget);
    return;
  }
  // Still needed by a running procedure: out of sight now, buried by BuryFreed when that procedure
  // returns.
  widget->hide();
  g_unburied.emplace_back(widget);
}

void WidgetGone(QWidget* widget) {
  // Entries become null and are not erased, because each SendMessageW pops one entry on its way
  // out. A shorter list would make it pop an outer call's entry.
  std::replace(g_running.begin(), g_running.end(), widget, static_cast<QWidget*>(nullptr));
}

HWND Capture() { return g_capture; }
void SetMouseWindow(HWND hwnd) { g_mouseWindow = hwnd; }
HWND LastFocus() { return g_lastFocus; }
void SetLastFocus(HWND hwnd) { g_lastFocus = hwnd; }

}  // namespace winwin

// ---------------------------------------------------------------------------
// Bridge
// ---------------------------------------------------------------------------
namespace winqt {

QWidget* WidgetFromHwnd(HWND hwnd) {
  // Widgets belong to the main thread, so other threads get null.
  if (!OnMainThread()) return nullptr;
  const WindowObject* w = WindowTable::Get().Find(hwnd);
  return w ? w->widget : nullptr;
}

HWND HwndFromWidget(const QWidget* widget) {
  // Null and plain Qt widgets both fail the cast and have no handle.
  const auto* host = dynamic_cast<const HostWidget*>(widget);
  return host ? host->hwnd() : nullptr;
}

void SetContentWidget(HWND hwnd, QWidget* content) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) return;
  // The earlier content is hidden and let go without a parent, not deleted, so from here its owner
  // must dispose of it.
  if (w->content && w->content != content) {
    w->content->hide();
    w->content->setParent(nullptr);
  }
  w->content = content;
  // Focus given to the host goes on to the content. A null content clears the proxy.
  w->widget->setFocusProxy(content);
  if (!content) return;
  // Changing the parent hides a widget, so its visibility has to be set afterwards.
  content->setParent(w->widget);
  content->setGeometry(0, 0, w->widget->width(), w->widget->height());
  // A window sized to nothing does not show its content: the engine then stops drawing it.
  content->setVisible(!w->widget->size().isEmpty());
}

}  // namespace winqt

// ---------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WindowClassRegistry::Get().Register(*wc);
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The values go in by position, so they must keep the order of WNDCLASSEXW. The last one is the
  // small icon, which the older structure lacks.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                 wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                 wc->lpszClassName, nullptr};
  return WindowClassRegistry::Get().Register(ex);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return WindowClassRegistry::Get().Unregister(className) ? TRUE : FALSE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW wc) {
  // The name handed back is the caller's own pointer, and the menu name is null.
  auto cls = WindowClassRegistry::Get().Find(className);
  if (!cls || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), cls->style, cls->proc, cls->clsExtra, cls->wndExtra,
                    cls->instance, cls->icon, cls->cursor, cls->background, nullptr,
                    className, cls->iconSmall};
  return TRUE;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  WindowObject* w = Find(hwnd);
  if (!w || maxCount <= 0) return 0;
  return static_cast<int>(CopyText(w->cls->name, static_cast<WPARAM>(maxCount),
                                   reinterpret_cast<LPARAM>(className)));
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  auto cls = WindowClassRegistry::Get().Find(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  WindowObject* parentObj = parent ? WindowTable::Get().Find(parent) : nullptr;
  // A child needs a living parent. A top-level window may do without one, but a handle that is
  // given must be valid.
  if ((parent && !parentObj) || ((style & WS_CHILD) && !parentObj)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  winqt::EnsureApplication();
  const bool child = (style & WS_CHILD) != 0;

  WindowObject* w = WindowTable::Get().Create();
  const HWND hwnd = w->hwnd;
  w->cls = cls;
  w->proc = cls->proc;
  // The window starts hidden and in normal state whatever the caller asked for. The three bits are
  // acted on at the end, through ShowWindow, once WM_CREATE has succeeded.
  w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  w->exStyle = exStyle;
  w->instance = instance;
  w->iconBig = cls->icon;
  w->iconSmall = cls->iconSmall;
  if (child) {
    w->parent = parent;
    // For a child, the menu argument carries its id.
    w->id = reinterpret_cast<LONG_PTR>(menu);
    parentObj->children.push_back(hwnd);
    w->widget = new HostWidget(hwnd, parentObj->widget, Qt::Widget);
  } else {
    // For a top-level window the parent argument means its owner: it is destroyed with that window
    // but is not in its list of children.
    w->owner = parent;
    w->menu = menu;
    w->widget = new HostWidget(hwnd, parentObj ? parentObj->widget : nullptr, TopLevelFlags(style, exStyle));
    if (exStyle & WS_EX_LAYERED) w->widget->setAttribute(Qt::WA_TranslucentBackground);
  }
  // An explicit hide stops Qt from showing a child by itself when the parent is shown.
  w->widget->hide();
  if (style & WS_DISABLED) w->widget->setEnabled(false);
  if (cls->cursor && cls->cursor->cursorShape >= 0)
    w->widget->setCursor(static_cast<Qt::CursorShape>(cls->cursor->cursorShape));
  // A small integer in place of a pointer is not text and must not be read.
  if (windowName && !IS_INTRESOURCE(windowName)) {
    w->text = windowName;
    if (!child) w->widget->setWindowTitle(QString::fromStdWString(w->text));
  }

  // Default placement for top-level windows.
  QRect geometry(x, y, std::max(width, 0), std::max(height, 0));
  if (!child) {
    const QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    // CW_USEDEFAULT in x settles y too, and in width settles height. On a 1920x1040 work area at
    // the origin the window lands at (64,64) with 1440x780.
    if (x == CW_USEDEFAULT) geometry.moveTopLeft(work.topLeft() + QPoint(64, 64));
    if (width == CW_USEDEFAULT) geometry.setSize(work.size() * 3 / 4);
  } else {
    if (x == CW_USEDEFAULT) geometry.moveTopLeft(QPoint(0, 0));
    if (width == CW_USEDEFAULT) geometry.setSize(QSize(0, 0));
  }
  w->widget->setGeometry(geometry);
  // Sends WM_GETMINMAXINFO ahead of WM_NCCREATE, as Windows does. From here w may be stale, so
  // what follows uses hwnd and geometry.
  if (!child) winwin::QueryMinMax(w);

  // CREATESTRUCTW lists height before width and y before x.
  CREATESTRUCTW cs{param, instance, menu, parent, geometry.height(), geometry.width(), geometry.y(),
                   geometry.x(), static_cast<LONG>(style), windowName, className, exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // A window refused at WM_NCCREATE gets WM_NCDESTROY alone; one that fails WM_CREATE goes
    // through the whole destruction with WM_DESTROY.
    if ((w = WindowTable::Get().Find(hwnd))) FinishDestroy(w, true, true);
    return nullptr;
  }
  if (!WindowTable::Get().Alive(hwnd)) return nullptr;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return nullptr;
  // The first WM_SIZE and WM_MOVE follow WM_CREATE. Each handler may destroy the window, so it is
  // looked up after each.
  winwin::ReportSize(w, w->widget->size());
  if (!(w = WindowTable::Get().Find(hwnd))) return nullptr;
  winwin::ReportMove(w, w->widget->pos());
  if (!(w = WindowTable::Get().Find(hwnd))) return nullptr;
  if (style & WS_VISIBLE) {
    if (style & WS_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE) ShowWindow(hwnd, SW_SHOWMINIMIZED);
    else ShowWindow(hwnd, SW_SHOW);
  }
  return WindowTable::Get().Alive(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  // A window already being destroyed is refused, which ends recursion from a WM_DESTROY handler.
  if (!w || w->destroying) return FALSE;
  DestroyTree(w, true, true);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return WindowTable::Get().Alive(hwnd) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!winqt::OnMainThread()) {
    LRESULT result = 0;
    // Another thread blocks here until the main event loop has run the message. It must not hold a
    // lock that the main thread needs to get there.
    MainThreadQueue::Get().RunAndWait([&] { result = SendMessageW(hwnd, msg, wParam, lParam); });
    return result;
  }
  WindowObject* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  // Keeps the widget from being deleted while its procedure runs, even if that procedure destroys
  // the window. After the call w may be gone and is not used.
  g_running.push_back(w->widget);
  const LRESULT result = w->proc(hwnd, msg, wParam, lParam);
  g_running.pop_back();
  // Only after the pop, as this call's own entry would still count the widget as in use.
  if (!g_unburied.empty()) BuryFreed();
  return result;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Checked now to give the caller an error, and again in the queued function, as the window may
  // die in between. Whatever wParam or lParam points to must live until then.
  if (!WindowTable::Get().Alive(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MainThreadQueue::Get().Post([=] {
    if (WindowTable::Get().Alive(hwnd)) SendMessageW(hwnd, msg, wParam, lParam);
  });
  return TRUE;
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Calls the procedure directly, for a replaced procedure passing a message on to the one before
  // it.
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits belong to the system and are masked off before comparing.
      switch (wParam & 0xFFF0) {
        // Each step of closing is a message of its own: SC_CLOSE sends WM_CLOSE, whose default
        // destroys the window. A procedure can stop it at either.
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 takes the same path as the close command.
      if (wParam == VK_F4 && !w->IsChild()) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCACTIVATE: return TRUE;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      // A null text empties the title. SetWindowTextW and GetWindowTextW come through these
      // messages, so a procedure that handles them itself decides the text.
      w->text = text ? text : L"";
      if (!w->IsChild()) w->widget->setWindowTitle(QString::fromStdWString(w->text));
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lParam);
      // Anything but ICON_BIG means the small icon. The reference lets one path read the old icon
      // and store the new.
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON previous = slot;
      slot = icon;
      QIcon qicon;
      // Both sizes go into one QIcon, from which Qt picks the fitting one.
      for (HICON i : {w->iconSmall, w->iconBig})
        if (i && !i->image.isNull()) qicon.addPixmap(QPixmap::fromImage(i->image));
      w->widget->setWindowIcon(qicon);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR: {
      // The parent is asked first, and through it the parents above; the first that returns TRUE
      // has chosen the cursor.
      if (w->IsChild() && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // Hit codes can be negative, so the low word is read as signed.
      const int hit = static_cast<short>(LOWORD(lParam));
      if (HCURSOR c = winicons::CursorForHitTest(hit)) {
        SetCursor(c);
        return TRUE;
      }
      if (hit == HTCLIENT) {
        // Looked up again because the parent's handler may have destroyed this window. FALSE lets
        // a child go on and set its own cursor over the parent's.
        if (WindowObject* again = WindowTable::Get().Find(hwnd); again && again->cls->cursor) SetCursor(again->cls->cursor);
        return FALSE;
      }
      SetCursor(winicons::Arrow());
      return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Passed up unchanged: wheel messages carry screen coordinates, so nothing needs converting.
      if (w->IsChild()) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The click comes in client coordinates and WM_CONTEXTMENU wants screen ones: (5,7) in a
      // window at (100,100) becomes (105,107).
      ClientToScreen(hwnd, &p);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      // wParam still names the window that was clicked.
      if (w->IsChild()) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// State, placement, showing
// ---------------------------------------------------------------------------
BOOL WINAPI IsWindowVisible(HWND hwnd) {
  // Visible means that the window and each parent up to the top level have the style bit, so a
  // shown child of a hidden parent gives FALSE.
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
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  w->widget->setEnabled(enable != FALSE);
  // Sent only on a real change: disabling a disabled window compares TRUE with true and sends
  // nothing.
  if (wasDisabled != !enable) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL WINAPI ShowWindow(HWND hwnd, int showCmd) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  // The result is whether the window was visible before, not whether the call worked.
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (showCmd) {
    case SW_HIDE: Hide(w); break;
    // SW_MAXIMIZE has the same value, so the system command ends up here too.
    case SW_SHOWMAXIMIZED:
      Maximize(w);
      if ((w = WindowTable::Get().Find(hwnd))) Show(w, true);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      // The state changes first, so Show finds the flag set and the window appears minimised,
      // without taking the focus.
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
  // repaint paints at once, before the call returns, where update would wait for the event loop.
  if (w->widget->isVisible()) w->widget->repaint();
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  if (!w->IsChild() && !(flags & SWP_NOSIZE)) {
    // Refreshes the widget's limits, which ApplyGeometry clamps against.
    winwin::QueryMinMax(w);
    if (!(w = WindowTable::Get().Find(hwnd))) return FALSE;
  }
  const QRect current = w->widget->geometry();
  QRect r = current;
  if (!(flags & SWP_NOMOVE)) r.moveTopLeft(QPoint(x, y));
  if (!(flags & SWP_NOSIZE)) r.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
  // Also applies an unchanged rectangle if the window has not yet been told that size or place, so
  // its WM_SIZE or WM_MOVE still goes out.
  if (r != current || (!(flags & SWP_NOSIZE) && w->lastSize != r.size()) ||
      (!(flags & SWP_NOMOVE) && w->lastPos != r.topLeft()))
    winwin::ApplyGeometry(w, r);
  // The move was carried out, so the result is TRUE even if a handler then destroyed the window.
  if (!(w = WindowTable::Get().Find(hwnd))) return TRUE;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      else w->exStyle &= ~WS_EX_TOPMOST;
      UpdateTopLevelFlags(w);
    } else if (insertAfter == HWND_TOP) {
      w->widget->raise();
    } else if (insertAfter == HWND_BOTTOM) {
      w->widget->lower();
    } else if (WindowObject* other = WindowTable::Get().Find(insertAfter)) {
      // Places the window directly beneath insertAfter.
      w->widget->stackUnder(other->widget);
    }
  }
  if (flags & SWP_SHOWWINDOW) Show(w, !(flags & SWP_NOACTIVATE));
  else if (flags & SWP_HIDEWINDOW) Hide(w);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // SWP_NOZORDER makes the null insertAfter, which is HWND_TOP, count for nothing.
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
  // Walks up from the new parent; meeting the child there means it would sit inside itself.
  for (HWND a = newParent; a; a = GetAncestor(a, GA_PARENT))
    if (a == child) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;  // would make a cycle
    }
  // Only a real parent is reported; a top-level window's owner is not.
  const HWND old = w->IsChild() ? w->parent : nullptr;
  if (WindowObject* oldParent = WindowTable::Get().Find(old)) {
    auto& list = oldParent->children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  const QPoint pos = w->widget->pos();
  const QSize size = w->widget->size();
  if (p) {
    w->parent = newParent;
    // A window has either a parent or an owner, so becoming a child drops the owner.
    w->owner = nullptr;
    w->style |= WS_CHILD;
    p->children.push_back(child);
    w->widget->setParent(p->widget, Qt::Widget);
  } else {
    w->parent = nullptr;
    w->style &= ~WS_CHILD;
    // Measured while the widget still hangs under its old parent; afterwards the sum over its
    // parents would be lost.
    const QPoint screen = winwin::ClientOrigin(w);
    w->widget->setParent(nullptr, TopLevelFlags(w->style, w->exStyle));
    w->widget->move(screen);
  }
  // The old position is reused as it is, now counted from the new parent.
  if (p) w->widget->move(pos);
  w->widget->resize(size);
  // Qt hides a widget whose parent changes, while the style bit still says whether it should be on
  // show.
  if (w->style & WS_VISIBLE) {
    w->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->widget->show();
  }
  return old;
}

HWND WINAPI GetParent(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  // For a top-level window this is the owner, where GetAncestor with GA_PARENT gives null.
  return w->IsChild() ? w->parent : w->owner;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->IsChild() ? w->parent : nullptr;
    // Relies on a parent staying in the table as long as its children, which DestroyTree keeps by
    // destroying them first.
    case GA_ROOT:
      while (w->IsChild()) w = WindowTable::Get().Find(w->parent);
      return w->hwnd;
    // Climbs through parents and owners alike: from a button to its dialog, and from there to the
    // window that owns the dialog.
    case GA_ROOTOWNER:
      for (;;) {
        const HWND up = w->IsChild() ? w->parent : w->owner;
        WindowObject* next = WindowTable::Get().Find(up);
        if (!next) return w->hwnd;
        w = next;
      }
    default: return nullptr;
  }
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  // True at any depth, but not for the window itself.
  for (WindowObject* w = WindowTable::Get().Find(hwnd); w && w->IsChild();
       w = WindowTable::Get().Find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Find(hwnd)) return FALSE;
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
  // The zoomed flag survives minimising, so a minimised window has to be ruled out here.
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
      // The maximised and minimised bits are not kept in style; they are added from the flags on
      // each read.
      DWORD style = w->style;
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
      // A new style without WS_VISIBLE leaves a visible window visible, and one with it does not
      // show a hidden window.
      DWORD style = (static_cast<DWORD>(value) & ~(keep | WS_MAXIMIZE | WS_MINIMIZE)) | (w->style & keep);
      if ((style ^ w->style) & WS_DISABLED) w->widget->setEnabled(!(style & WS_DISABLED));
      // A window with a parent keeps its WS_CHILD bit as it was; that bit changes in SetParent,
      // together with the widget.
      if (w->parent) style = (style & ~WS_CHILD) | (w->style & WS_CHILD);
      w->style = style;
      break;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      UpdateTopLevelFlags(w);
      break;
    case GWLP_USERDATA: w->userData = value; break;
    // The old procedure is returned, for the new one to pass messages to through CallWindowProcW.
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
  // Styles are unsigned: 0x80000000 must stay that in 64 bits and not gain a row of leading ones.
  // Other values keep their sign, so -1 stays -1.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE alpha, DWORD flags) {
  WindowObject* w = Find(hwnd);
  if (!w || w->IsChild()) return FALSE;
  // Alpha 255 is opaque and 0 invisible; 128 gives about 0.5. The colour key is ignored.
  if (flags & LWA_ALPHA) w->widget->setWindowOpacity(alpha / 255.0);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Focus, capture, cursor, keys
// ---------------------------------------------------------------------------
HWND WINAPI GetFocus() {
  if (!winqt::HasApplication()) return nullptr;
  // Qt's focus is often on a content widget that has no handle, so the nearest host above it is
  // the answer.
  for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
    if (HWND h = winqt::HwndFromWidget(f)) return h;
  return nullptr;
}

HWND WINAPI SetFocus(HWND hwnd) {
  const HWND previous = GetFocus();
  if (!hwnd) {
    if (QWidget* f = winqt::HasApplication() ? QApplication::focusWidget() : nullptr) f->clearFocus();
    return previous;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  // The content takes the keys if there is one, else the host itself.
  QWidget* target = w->content ? w->content.data() : w->widget;
  // In Qt a widget has the focus only while its window is active, so a visible inactive window is
  // activated first.
  if (w->widget->window()->isVisible() && !w->widget->window()->isActiveWindow())
    w->widget->window()->activateWindow();
  target->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND WINAPI GetActiveWindow() {
  if (!winqt::HasApplication()) return nullptr;
  return winqt::HwndFromWidget(QApplication::activeWindow());
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  QWidget* top = w->widget->window();
  top->raise();
  top->activateWindow();
  return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  const HWND previous = g_capture;
  // A dead or null handle leaves the capture where it was.
  if (!WindowTable::Get().Alive(hwnd)) return previous;
  // Moved before WM_CAPTURECHANGED goes out, so the old owner's handler already finds the new one.
  g_capture = hwnd;
  if (previous && previous != hwnd && WindowTable::Get().Alive(previous))
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL WINAPI ReleaseCapture() {
  const HWND previous = g_capture;
  // Cleared first, so a handler that releases the capture again finds none and sends nothing.
  g_capture = nullptr;
  if (previous && WindowTable::Get().Alive(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture() { return WindowTable::Get().Alive(g_capture) ? g_capture : nullptr; }

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track) return FALSE;
  WindowObject* w = Find(track->hwndTrack);
  if (!w) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    if ((track->dwFlags & TME_HOVER) && w->hoverArmed) {
      w->widget->killTimer(w->hoverTimer);
      w->hoverArmed = false;
    }
    return TRUE;
  }
  if (track->dwFlags & TME_HOVER) {
    // Asking again restarts the wait instead of adding a second timer.
    if (w->hoverArmed) w->widget->killTimer(w->hoverTimer);
    // The floor of 1 ms matters, as Qt fires a timer of 0 on each pass of the event loop.
    w->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(track->dwHoverTime, 1);
    w->hoverTimer = w->widget->startTimer(static_cast<int>(w->hoverTime));
    w->hoverArmed = true;
  }
  // WM_MOUSELEAVE comes whenever the mouse leaves a window, tracked or not.
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  const QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_cursor;
  g_cursor = cursor;
  // Qt keeps a cursor per widget, so the change goes to the window with the capture, else to the
  // one under the mouse. Without either, the handle is just remembered.
  HWND target = GetCapture() ? GetCapture() : g_mouseWindow;
  if (WindowObject* w = WindowTable::Get().Find(target)) {
    // A null cursor hides the pointer.
    if (!cursor) w->widget->setCursor(Qt::BlankCursor);
    else if (cursor->cursorShape >= 0) w->widget->setCursor(static_cast<Qt::CursorShape>(cursor->cursorShape));
  }
  return previous;
}

SHORT WINAPI GetKeyState(int virtKey) {
  if (!winqt::HasApplication()) return 0;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  bool down = false;
  switch (virtKey) {
    // Qt's modifiers do not tell left from right, so both sides report the same.
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LWIN: case VK_RWIN: down = mods & Qt::MetaModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  // The high bit means down and makes the SHORT negative. The low toggle bit stays 0, and keys not
  // listed read as up.
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int virtKey) { return GetKeyState(virtKey); }

// ---------------------------------------------------------------------------
// Painting and timers
// ---------------------------------------------------------------------------
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  if (!hwnd) {
    // A null window asks for all windows to be repainted in full.
    for (HWND h : WindowTable::Get().All()) InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  const QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                       : w->widget->rect();
  // Before BeginPaint the paint under way takes in what lies inside it (or
  // under children that paint themselves, which no paint of this window reaches).
  if (w->paintDc && !w->paintBegun &&
      ((QRegion(r) & w->widget->visibleRegion()) - w->paintRegion).isEmpty())
    return TRUE;
  w->widget->update(r);
  return TRUE;
}

// Qt keeps no update region that could be taken back; painting what was
// asked for anyway is harmless.
BOOL WINAPI ValidateRect(HWND hwnd, const RECT*) { return hwnd == nullptr || Find(hwnd) != nullptr; }

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // A shorter wait is raised to 10 ms, so 0 does not spin the event loop; the upper bound is what
  // an int can hold.
  const int interval = static_cast<int>(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
  if (!hwnd) {
    if (!winqt::HasApplication()) return 0;
    TimerHost& host = TimerHost::Get();
    auto it = host.timers.find(id);
    static UINT_PTR nextId = 1;
    // Without a window, only an id already in use is kept and its timer replaced. Otherwise the
    // caller's id is ignored and a new one given, which must be used to kill the timer.
    if (id && it != host.timers.end()) host.killTimer(it->second.first);
    else id = nextId++;
    host.timers[id] = {host.startTimer(interval), proc};
    return id;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  auto it = w->timers.find(id);
  // Setting an id again replaces its timer, so the old Qt timer has to stop or both would fire.
  if (it != w->timers.end()) w->widget->killTimer(it->second.first);
  w->timers[id] = {w->widget->startTimer(interval), proc};
  // 0 would mean failure, so a timer with id 0 reports 1.
  return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) {
    if (!winqt::HasApplication()) return FALSE;
    TimerHost& host = TimerHost::Get();
    auto it = host.timers.find(id);
    if (it == host.timers.end()) return FALSE;
    host.killTimer(it->second.first);
    host.timers.erase(it);
    return TRUE;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  auto it = w->timers.find(id);
  if (it == w->timers.end()) return FALSE;
  // Stopped before the erase, as the entry holds Qt's number for the timer.
  w->widget->killTimer(it->second.first);
  w->timers.erase(it);
  return TRUE;
}
