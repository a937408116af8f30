// The hidden window under which pop-up browsers are born.
#pragma once

#include "windows.h"

namespace Browser {

class TempWindow {
 public:
  TempWindow();
  ~TempWindow();

  // The one hidden window's handle.
  static HWND GetHwnd();

  TempWindow(const TempWindow&) = delete;
  TempWindow& operator=(const TempWindow&) = delete;

 private:
  HWND m_hWnd;
};

}  // namespace Browser
