// Window classes, creation and destruction, window procedures and SendMessageW.
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "HostWidget.h"
#include "Icons.h"
#include "MainThreadQueue.h"
#include "WindowClassRegistry.h"
#include "WindowOps.h"
#include "WindowTable.h"
#include "win_qt.h"

using winwin::Find;
using winwin::TopLevelFlags;

namespace {

// Widgets of the windows whose procedure is running, innermost last; and
// widgets of destroyed windows that wait for those procedures to return.
std::vector<QWidget*> g_running;
std::vector<QPointer<HostWidget>> g_unburied;

// True while a procedure runs for this widget or for one inside it. Deleting a widget deletes its
// Qt children too, so the ancestors of a running window count as in use.
bool InUse(const QWidget* widget) {
  for (const QWidget* running : g_running)
    if (running && (running == widget || widget->isAncestorOf(running))) return true;
  return false;
}

void BuryFreed() {
  // The free widgets are collected first and buried after the loop, so g_unburied is not being
  // edited while Bury runs. The QPointers turn null if burying one widget deletes another in the
  // list.
  std::vector<QPointer<HostWidget>> ready;
  std::erase_if(g_unburied, [&](const QPointer<HostWidget>& w) {
    if (w && InUse(w)) return false;
    if (w) ready.push_back(w);
    return true;
  });
  for (auto& w : ready)
    if (w) HostWidget::Bury(w);
}

void KillTimers(WindowObject* w) {
  // Qt's killTimer takes the number in timer.first, not the key of the map.
  for (const auto& [id, timer] : w->timers) w->widget->killTimer(timer.first);
  w->timers.clear();
  if (w->hoverArmed) w->widget->killTimer(w->hoverTimer);
  w->hoverArmed = false;
}

void FinishDestroy(WindowObject* w, bool bury, bool touchWidget);

// DestroyWindow's sequence: owned windows first, then WM_DESTROY, the
// children, and WM_NCDESTROY last; the handle is gone afterwards.
void DestroyTree(WindowObject* w, bool bury, bool touchWidget) {
  // The handle is copied because the messages below run program code that can destroy this window.
  // After them w is looked up again before it is used.
  const HWND hwnd = w->hwnd;
  // Marked before any message goes out. DestroyWindow and DestroyFromWidget skip a marked window,
  // so a second request from inside WM_DESTROY does not start the sequence again.
  w->destroying = true;
  winwin::EndBoxesOf(hwnd);
  for (HWND other : WindowTable::Get().All()) {
    // Looked up afresh each time, since destroying one owned window can take others with it.
    WindowObject* o = WindowTable::Get().Find(other);
    if (o && o->owner == hwnd && !o->destroying) DestroyTree(o, true, true);
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  if (bury && touchWidget) w->widget->hide();
  winwin::ForgetWindow(hwnd);
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  // A copy, because FinishDestroy removes each child's handle from this window's own list.
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    WindowObject* c = WindowTable::Get().Find(child);
    // Children are not buried one by one: their widgets sit inside this window's widget and share
    // its fate.
    if (c && !c->destroying) DestroyTree(c, false, touchWidget);
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  if (touchWidget) KillTimers(w);
  FinishDestroy(w, bury, touchWidget);
}

// WM_NCDESTROY, then the handle goes away.
void FinishDestroy(WindowObject* w, bool bury, bool touchWidget) {
  const HWND hwnd = w->hwnd;
  // A window refused at WM_NCCREATE comes here without passing through DestroyTree, so the mark is
  // set here as well.
  w->destroying = true;
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  if (!(w = WindowTable::Get().Find(hwnd))) return;
  // Read before Remove, so that burying the widget does not depend on the window's record.
  HostWidget* widget = w->widget;
  widget->Detach();
  if (WindowObject* parent = WindowTable::Get().Find(w->parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  }
  WindowTable::Get().Remove(hwnd);
  if (bury && touchWidget) winwin::BuryWhenFree(widget);
}

// Here max counts the terminating zero and the result does not. With max 4, the text "Hello" is
// stored as "Hel" and a zero, and 3 is returned.
LRESULT CopyText(const std::wstring& text, WPARAM max, LPARAM buffer) {
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  // A max of 0 has no room even for the terminator, and max - 1 would wrap round to a huge
  // unsigned number.
  if (!out || max == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), max - 1);
  text.copy(out, n);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

namespace winwin {

// Sets the last error for an unknown handle, which the table's own Find is not relied on to do. It
// suits the entry of an API call; the rechecks after a message go to the table directly.
WindowObject* Find(HWND hwnd) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// WA_OpaquePaintEvent tells Qt that the widget paints all its pixels itself, so Qt does not erase
// first. It is on just for a top-level window that is not layered and has no class brush. The
// answer depends on IsChild, so SetParent has to call this again.
void ApplyBackground(WindowObject* w) {
  const bool erased = w->IsChild() || (w->exStyle & WS_EX_LAYERED) || (w->cls && w->cls->background);
  w->widget->setAttribute(Qt::WA_OpaquePaintEvent, !erased);
}

// The windows are frameless, so the client area and the whole window are the same rectangle.
// GetWindowRect, ClientToScreen and the HTCLIENT answer to WM_NCHITTEST rely on that.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOOLWINDOW) f |= Qt::Tool;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_TRANSPARENT) f |= Qt::WindowTransparentForInput;
  if (exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// Sends the same messages and drops the handles, but leaves the widgets of this tree alone: they
// are not hidden, relieved of timers or buried here.
void DestroyFromWidget(HWND hwnd) {
  if (WindowObject* w = WindowTable::Get().Find(hwnd); w && !w->destroying) DestroyTree(w, false, false);
}

// A window can be destroyed from inside its own procedure, for example when WM_CLOSE reaches
// DefWindowProcW. Its widget is then still in g_running, so it is just hidden and queued, and
// SendMessageW buries it once the procedures using it have returned.
void BuryWhenFree(HostWidget* widget) {
  if (!InUse(widget)) {
    HostWidget::Bury(widget);
    return;
  }
  widget->hide();
  g_unburied.emplace_back(widget);
}

// Entries are set to null and not erased: SendMessageW pops one entry for each procedure that
// returns, so the length has to match the nesting depth.
void WidgetGone(QWidget* widget) {
  std::replace(g_running.begin(), g_running.end(), widget, static_cast<QWidget*>(nullptr));
}

}  // namespace winwin

// ---------------------------------------------------------------------------
// Bridge
// ---------------------------------------------------------------------------
namespace winqt {

QWidget* WidgetFromHwnd(HWND hwnd) {
  // Widgets belong to the main thread, so other threads get null even for a live handle.
  if (!OnMainThread()) return nullptr;
  const WindowObject* w = WindowTable::Get().Find(hwnd);
  return w ? w->widget : nullptr;
}

HWND HwndFromWidget(const QWidget* widget) {
  const auto* host = dynamic_cast<const HostWidget*>(widget);
  return host ? host->hwnd() : nullptr;
}

void SetContentWidget(HWND hwnd, QWidget* content) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) return;
  // Replaced content is hidden and left without a parent, not deleted, so Qt no longer deletes it
  // together with the window.
  if (w->content && w->content != content) {
    w->content->hide();
    w->content->setParent(nullptr);
  }
  w->content = content;
  w->widget->setFocusProxy(content);
  if (!content) return;
  content->setParent(w->widget);
  // Qt hides a widget when its parent changes. FitContent sizes it and shows it again, unless the
  // window is empty.
  winwin::FitContent(w, w->widget->size());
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
  // The values follow the field order of WNDCLASSEXW. The last one is the small icon, which
  // WNDCLASSW does not have.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                 wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                 wc->lpszClassName, nullptr};
  return WindowClassRegistry::Get().Register(ex);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return WindowClassRegistry::Get().Unregister(className) ? TRUE : FALSE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW wc) {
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
  // The name comes back in the case it was registered with, since the folded form is used just as
  // the map key.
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
  // A child needs a live parent. For other windows the argument is the owner and may be null, but
  // a handle that is given must be live.
  if ((parent && !parentObj) || ((style & WS_CHILD) && !parentObj)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Qt needs its application object before the first widget is made.
  winqt::EnsureApplication();
  const bool child = (style & WS_CHILD) != 0;

  WindowObject* w = WindowTable::Get().Create();
  const HWND hwnd = w->hwnd;
  w->cls = cls;
  w->proc = cls->proc;
  // The window starts hidden and in its normal state; ShowWindow at the end works from the
  // untouched style argument. With WS_VISIBLE stored here, Show would take the window for shown
  // and return at once.
  w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
  w->exStyle = exStyle;
  w->instance = instance;
  w->iconBig = cls->icon;
  w->iconSmall = cls->iconSmall;
  if (child) {
    w->parent = parent;
    // For a child window the menu argument carries its numeric id and not a menu.
    w->id = reinterpret_cast<LONG_PTR>(menu);
    parentObj->children.push_back(hwnd);
    w->widget = new HostWidget(hwnd, parentObj->widget, Qt::Widget);
  } else {
    w->owner = parent;
    w->menu = menu;
    w->widget = new HostWidget(hwnd, parentObj ? parentObj->widget : nullptr, TopLevelFlags(style, exStyle));
    if (exStyle & WS_EX_LAYERED) w->widget->setAttribute(Qt::WA_TranslucentBackground);
  }
  winwin::ApplyBackground(w);
  // An explicit hide keeps Qt from showing a child together with its parent before the child has
  // been shown itself.
  w->widget->hide();
  if (style & WS_DISABLED) w->widget->setEnabled(false);
  if (cls->cursor && cls->cursor->cursorShape >= 0)
    w->widget->setCursor(static_cast<Qt::CursorShape>(cls->cursor->cursorShape));
  // A resource number in place of the title cannot be read as text, so the text stays empty.
  if (windowName && !IS_INTRESOURCE(windowName)) {
    w->text = windowName;
    if (!child) w->widget->setWindowTitle(QString::fromStdWString(w->text));
  }

  // Default placement for top-level windows.
  QRect geometry(x, y, std::max(width, 0), std::max(height, 0));
  if (!child) {
    const QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    // A default x replaces y as well, and a default width replaces the height. With a work area of
    // 1600 by 1000 at (0, 0), the window lands at (64, 64) and measures 1200 by 750.
    if (x == CW_USEDEFAULT) geometry.moveTopLeft(work.topLeft() + QPoint(64, 64));
    if (width == CW_USEDEFAULT) geometry.setSize(work.size() * 3 / 4);
  } else {
    if (x == CW_USEDEFAULT) geometry.moveTopLeft(QPoint(0, 0));
    if (width == CW_USEDEFAULT) geometry.setSize(QSize(0, 0));
  }
  w->widget->setGeometry(geometry);
  // Sends WM_GETMINMAXINFO, so the procedure of a top-level window sees that message ahead of
  // WM_NCCREATE. The procedure may destroy the window there, and the code that follows goes by
  // hwnd until w is looked up again.
  if (!child) winwin::QueryMinMax(w);

  CREATESTRUCTW cs{param, instance, menu, parent, geometry.height(), geometry.width(), geometry.y(),
                   geometry.x(), static_cast<LONG>(style), windowName, className, exStyle};
  // Zero refuses the window: it gets WM_NCDESTROY but no WM_DESTROY, as WM_CREATE has not been
  // sent. A result of -1 from WM_CREATE goes through the full DestroyWindow sequence instead.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if ((w = WindowTable::Get().Find(hwnd))) FinishDestroy(w, true, true);
    return nullptr;
  }
  if (!WindowTable::Get().Alive(hwnd)) return nullptr;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = WindowTable::Get().Find(hwnd))) return nullptr;
  // The geometry was set before WM_CREATE, so the first size and position are reported here. The
  // lookups in between are needed because either handler may destroy the window.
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
  if (!w || w->destroying) return FALSE;
  DestroyTree(w, true, true);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return WindowTable::Get().Alive(hwnd) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Procedures
// ---------------------------------------------------------------------------
LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages are handled on the main thread. A call from another thread waits there for its
  // answer, which keeps the captured references valid; the caller must not hold a lock that the
  // main thread needs.
  if (!winqt::OnMainThread()) {
    LRESULT result = 0;
    MainThreadQueue::Get().RunAndWait([&] { result = SendMessageW(hwnd, msg, wParam, lParam); });
    return result;
  }
  WindowObject* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  // Pushed before the call, so a widget destroyed by its own procedure is found in use. After the
  // call w may be gone and is not touched again.
  g_running.push_back(w->widget);
  const LRESULT result = w->proc(hwnd, msg, wParam, lParam);
  g_running.pop_back();
  // Runs after each nested return too; BuryFreed leaves whatever an outer procedure still uses.
  if (!g_unburied.empty()) BuryFreed();
  return result;
}

// Calls the procedure in place, with no change of thread and no entry in g_running. A replacement
// procedure uses it to pass messages on to the earlier one.
LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = WindowTable::Get().Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    // The window may be gone after this call, so the case returns without touching w.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
      // becomes 0xF060, which is SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 travels as WM_SYSCOMMAND and then WM_CLOSE, so a program can step in at either
      // stage before the window is destroyed.
      if (wParam == VK_F4 && !w->IsChild()) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCACTIVATE: return TRUE;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      w->text = text ? text : L"";
      if (!w->IsChild()) w->widget->setWindowTitle(QString::fromStdWString(w->text));
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lParam);
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON previous = slot;
      slot = icon;
      QIcon qicon;
      // The icon is rebuilt from both slots, so changing one size keeps the other, and clearing
      // both leaves an empty icon. The earlier handle is returned, not destroyed.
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
      // The parent is asked first and claims the cursor by returning TRUE. As its default handling
      // asks its own parent in turn, the outermost window gets the first say.
      if (w->IsChild() && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // Hit codes can be negative: HTERROR is -2 and arrives as 0xFFFE, and the cast to short
      // restores the sign.
      const int hit = static_cast<short>(LOWORD(lParam));
      if (HCURSOR c = winicons::CursorForHitTest(hit)) {
        SetCursor(c);
        return TRUE;
      }
      if (hit == HTCLIENT) {
        // Looked up again because the parent's procedure may have destroyed this window.
        if (WindowObject* again = WindowTable::Get().Find(hwnd); again && again->cls->cursor) SetCursor(again->cls->cursor);
        return FALSE;
      }
      SetCursor(winicons::Arrow());
      return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // An unhandled wheel message climbs from child to parent until a procedure takes it or a
      // top-level window drops it.
      if (w->IsChild()) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, so it can climb to the parents unchanged. A
      // click at (10, 5) in a window whose origin is (100, 50) is sent as (110, 55).
      ClientToScreen(hwnd, &p);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (w->IsChild()) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}
