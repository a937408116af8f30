// The layer's window objects behind HWND values. Handles are never reused.
// Window objects are created, changed and destroyed on the main thread; the
// table may be asked from any thread whether a handle is alive.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "WindowClassRegistry.h"
#include "windows.h"

class HostWidget;
class QWidget;

struct WindowObject {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;  // WS_VISIBLE and WS_DISABLED are kept up to date
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // for WS_CHILD windows
  HWND owner = nullptr;   // for top-level windows
  std::vector<HWND> children;
  HostWidget* widget = nullptr;
  QPointer<QWidget> content;
  std::wstring text;
  HICON iconSmall = nullptr;
  HICON iconBig = nullptr;

  bool zoomed = false;
  bool iconic = false;
  QRect normalGeometry;  // geometry to go back to from maximised
  bool destroying = false;
  // Minimised states asked of the window system whose echo may still come.
  std::deque<bool> minimizeRequests;
  // A first showing put off to the end of the task, and whether it activates.
  bool showPending = false;
  bool showActivates = false;

  // Last WM_SIZE / WM_MOVE values sent, to send each change once.
  QSize lastSize{-1, -1};
  int lastSizeType = -1;
  QPoint lastPos{INT32_MIN, INT32_MIN};

  // Paint in progress (WM_PAINT from the widget's paint event).
  HDC paintDc = nullptr;
  QRect paintRect;
  // What the paint under way will paint; until BeginPaint, asking to
  // invalidate part of it asks for nothing more, as on Windows.
  QRegion paintRegion;
  bool paintBegun = false;

  std::map<UINT_PTR, std::pair<int, TIMERPROC>> timers;  // id -> (Qt timer id, proc)
  bool hoverArmed = false;
  int hoverTimer = 0;
  DWORD hoverTime = 400;

  bool IsChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};

class WindowTable {
 public:
  static WindowTable& Get();

  WindowObject* Create();
  // Main thread only: the object or null.
  WindowObject* Find(HWND hwnd) const;
  // Any thread.
  bool Alive(HWND hwnd) const;
  void Remove(HWND hwnd);
  std::vector<HWND> All() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<HWND, std::unique_ptr<WindowObject>> windows_;
  uintptr_t next_ = 0x10000;
};
