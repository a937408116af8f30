// Focus, mouse capture, cursor and key state of windows.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#include "HostWidget.h"
#include "Icons.h"
#include "WindowOps.h"
#include "WindowTable.h"
#include "win_qt.h"

using winwin::Find;

namespace {

// Bare handles that own nothing. A destroyed window must go through ForgetWindow, or these would
// keep naming it.
HWND g_capture = nullptr;
HWND g_mouseWindow = nullptr;
HWND g_lastFocus = nullptr;
// Last cursor passed to SetCursor, kept only so that the next call can return it; the visible
// cursor is set on each widget.
HCURSOR g_cursor = nullptr;

}  // namespace

namespace winwin {

HWND Capture() { return g_capture; }
void SetMouseWindow(HWND hwnd) { g_mouseWindow = hwnd; }
HWND LastFocus() { return g_lastFocus; }
void SetLastFocus(HWND hwnd) { g_lastFocus = hwnd; }

void ForgetWindow(HWND hwnd) {
  if (g_capture == hwnd) g_capture = nullptr;
  if (g_mouseWindow == hwnd) g_mouseWindow = nullptr;
  if (g_lastFocus == hwnd) g_lastFocus = nullptr;
}

}  // namespace winwin

// ---------------------------------------------------------------------------
// Focus, capture, cursor, keys
// ---------------------------------------------------------------------------
HWND WINAPI GetFocus() {
  if (!winqt::HasApplication()) return nullptr;
  // Focus may sit on an inner Qt widget that has no handle of its own, so the nearest ancestor
  // with one answers for it.
  for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
    if (HWND h = winqt::HwndFromWidget(f)) return h;
  return nullptr;
}

HWND WINAPI SetFocus(HWND hwnd) {
  // Read before anything changes the focus, since clearFocus and setFocus would alter the answer.
  const HWND previous = GetFocus();
  if (!hwnd) {
    if (QWidget* f = winqt::HasApplication() ? QApplication::focusWidget() : nullptr) f->clearFocus();
    return previous;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return nullptr;
  // content is a QPointer: once that widget is deleted it reads as null, and the focus goes to the
  // host widget instead.
  QWidget* target = w->content ? w->content.data() : w->widget;
  // A hidden top-level window is not activated. setFocus still runs below, and Qt applies it when
  // the window becomes active.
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
  // A null or dead handle leaves the capture as it is, so only ReleaseCapture gives it up without
  // a successor.
  if (!WindowTable::Get().Alive(hwnd)) return previous;
  // Stored before the message goes out, so a WM_CAPTURECHANGED handler that asks GetCapture sees
  // the new window. Capturing again for the same window sends nothing.
  g_capture = hwnd;
  if (previous && previous != hwnd && WindowTable::Get().Alive(previous))
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL WINAPI ReleaseCapture() {
  const HWND previous = g_capture;
  // Cleared before sending: a handler that calls ReleaseCapture again then finds no capture and
  // sends no second message.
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
    // Only a hover request has anything to cancel; cancelling without TME_HOVER changes nothing
    // and still succeeds.
    if ((track->dwFlags & TME_HOVER) && w->hoverArmed) {
      w->widget->killTimer(w->hoverTimer);
      w->hoverArmed = false;
    }
    return TRUE;
  }
  if (track->dwFlags & TME_HOVER) {
    // Arming again restarts the wait. Without the kill the old Qt timer would keep running with
    // its id no longer recorded.
    if (w->hoverArmed) w->widget->killTimer(w->hoverTimer);
    // In milliseconds: HOVER_DEFAULT gives 400, 0 is raised to 1, and 250 stays 250.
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
  // The capturing window comes before the one last under the mouse. With neither alive, the cursor
  // is only remembered.
  HWND target = GetCapture() ? GetCapture() : g_mouseWindow;
  if (WindowObject* w = WindowTable::Get().Find(target)) {
    // A null cursor hides the pointer over the widget; a negative cursorShape leaves the widget's
    // cursor unchanged.
    if (!cursor) w->widget->setCursor(Qt::BlankCursor);
    else if (cursor->cursorShape >= 0) w->widget->setCursor(static_cast<Qt::CursorShape>(cursor->cursorShape));
  }
  return previous;
}

SHORT WINAPI GetKeyState(int virtKey) {
  if (!winqt::HasApplication()) return 0;
  // Qt reports modifiers without their side, so the left and right variants of a key give the same
  // answer. Keys not listed below read as up.
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  bool down = false;
  switch (virtKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LWIN: case VK_RWIN: down = mods & Qt::MetaModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  // Only the high bit is used: a held key gives -32768, which passes both a test for negative and
  // a mask with 0x8000. The toggle bit is never set.
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int virtKey) { return GetKeyState(virtKey); }
