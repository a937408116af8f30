// A plain window of the layer's tests: its class is registered on first use.
#pragma once

#include <set>
#include <string>

#include "windows.h"

namespace cef_test_window {

inline HWND Make(const wchar_t* class_name, WNDPROC proc, DWORD style, int width, int height,
                 HWND parent = nullptr) {
  static std::set<std::wstring> registered;
  if (registered.insert(class_name).second) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassExW(&wc);
  }
  return CreateWindowExW(0, class_name, L"w", style, 0, 0, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace cef_test_window
