// Window operations shared by the window functions and the widgets.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include "WindowTable.h"
#include "windows.h"

class HostWidget;
class QWidget;

namespace winwin {

// The window object of a handle; sets ERROR_INVALID_WINDOW_HANDLE when there is none.
WindowObject* Find(HWND hwnd);
// Qt flags of a top-level window with these styles.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle);

// A top-level window whose class has no background brush is not erased before
// its paint, which covers it, as on Windows; Qt erases the others.
void ApplyBackground(WindowObject* w);

// Client origin in screen coordinates.
QPoint ClientOrigin(const WindowObject* w);
// Sends WM_SIZE / WM_MOVE when the value or the size type changed.
void ReportSize(WindowObject* w, QSize size);
// The content widget fills its window and is hidden while the window has no size (the engine
// then stops drawing it).
void FitContent(WindowObject* w, QSize size);
void ReportMove(WindowObject* w, QPoint pos);
// Moves and sizes a window (rect in its parent's client coordinates, or
// on the screen for a top-level window) and reports the change.
void ApplyGeometry(WindowObject* w, const QRect& rect);
// WM_GETMINMAXINFO with the defaults filled in; applies the track sizes.
MINMAXINFO QueryMinMax(WindowObject* w);
// Minimises or un-minimises the widget, remembering the request so that the
// window system's echo of it is not taken for a change of its own.
void RequestMinimized(WindowObject* w, bool minimized);
// Tells the window manager that a shown window is maximised, or no longer; the
// layer sets the geometry itself either way.
void RequestMaximized(WindowObject* w, bool maximized);
// A window-state change from the window system: true when it is new.
bool IsOwnStateEcho(WindowObject* w, bool minimized);
// Runs DestroyWindow's message sequence for a window whose widget is being
// deleted by Qt (the widget is not touched).
void DestroyFromWidget(HWND hwnd);

// Ends the message boxes that the window owns (its MessageBoxW calls return 0).
void EndBoxesOf(HWND owner);
// Deletes a destroyed window's widget once no window procedure of it or of a
// window inside it is running any more, as Windows keeps a window's memory
// until the messages it is handling return.
void BuryWhenFree(HostWidget* widget);
// A widget that Qt deleted: it is no longer running anything.
void WidgetGone(QWidget* widget);

// Mouse capture and the window that last got a mouse message.
HWND Capture();
void SetMouseWindow(HWND hwnd);
// The window that had the focus before.
HWND LastFocus();
void SetLastFocus(HWND hwnd);
// Drops a destroyed window from the capture, mouse and focus state.
void ForgetWindow(HWND hwnd);

}  // namespace winwin
