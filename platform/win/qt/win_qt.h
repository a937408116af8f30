// Bridge between the Windows-shaped layer and Qt, for the other layers only
// (platform/cef, platform/duilib). The program's own code never includes it.
#pragma once

#include <functional>

#include "windows.h"

class QApplication;
class QPainter;
class QWidget;

namespace winqt {

// The process's arguments as main() received them; they stay valid for the
// whole run (Qt keeps references to them).
int& Argc();
char** Argv();
// Replaces the saved arguments (main() does this; tests may too). The array
// must stay valid for the whole run.
void SetArguments(int argc, char** argv);

// Creates the process's QApplication from the saved arguments on first use
// and returns it afterwards. Engine set-up that must precede it (environment,
// application attributes) is done by the caller before the first call.
QApplication* EnsureApplication();
bool HasApplication();
// Deletes the application that EnsureApplication made, at the process's end:
// Qt's and the engine's own shutdown run then.
void EndApplication();

// Windows of the layer and their widgets. Unknown handles give null.
QWidget* WidgetFromHwnd(HWND hwnd);
HWND HwndFromWidget(const QWidget* widget);

// The painter behind a device context from BeginPaint/GetDC (null otherwise).
QPainter* PainterFromHdc(HDC hdc);

// Runs fn later on the main thread, in the one FIFO queue that PostMessageW
// uses too. Callable from any thread once the application exists.
void PostToMainThread(std::function<void()> fn);
bool OnMainThread();

// Fills the client area of a window with a widget (for instance a web view):
// the widget becomes a child of the window's widget and follows its size.
// Null removes the content again without deleting it.
void SetContentWidget(HWND hwnd, QWidget* content);

// Windows virtual-key code for a Qt key (Qt::Key), 0 when there is none.
int VirtualKeyFromQtKey(int qtKey, bool keypad = false);

}  // namespace winqt
