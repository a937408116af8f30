// Window-system structures: process entry arguments and browser windows.
#pragma once

#include "windows.h"
#include "include/internal/cef_types_wrappers.h"

typedef HWND CefWindowHandle;
typedef HCURSOR CefCursorHandle;

class CefMainArgs {
 public:
  CefMainArgs() = default;
  explicit CefMainArgs(HINSTANCE hInstance) : instance(hInstance) {}
  CefMainArgs(int argc_val, char** argv_val) : argc(argc_val), argv(argv_val) {}

  HINSTANCE instance = nullptr;
  // Optional; the process's saved arguments are used when these are unset.
  int argc = 0;
  char** argv = nullptr;
};
typedef CefMainArgs cef_main_args_t;

// How a browser window is made: a child window of parent_window at the rect.
class CefWindowInfo {
 public:
  CefWindowInfo() = default;

  void SetAsChild(CefWindowHandle parent, const CefRect& rect) {
    style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
    parent_window = parent;
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
  }
  void SetAsPopup(CefWindowHandle parent, const CefString& name) {
    style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    parent_window = parent;
    x = y = width = height = CW_USEDEFAULT;
    window_name = name;
  }
  void SetAsWindowless(CefWindowHandle parent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
  }

  DWORD ex_style = 0;
  CefString window_name;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  HMENU menu = nullptr;
  int windowless_rendering_enabled = 0;
  int shared_texture_enabled = 0;
  int external_begin_frame_enabled = 0;
  CefWindowHandle window = nullptr;
};
typedef CefWindowInfo cef_window_info_t;
