/*
 * Registers a bare window class and creates one 1x1 top-level window, which nothing here shows,
 * then serves its handle through a file-wide pointer that the constructor sets and the destructor
 * clears.
 */
#include "Browser/TempWindow.h"

#include "include/base/cef_logging.h"

namespace Browser {

namespace {

constexpr wchar_t kClassName[] = L"Client_TempWindow";
TempWindow* g_temp_window = nullptr;

}  // namespace

TempWindow::TempWindow() : m_hWnd(nullptr) {
  g_temp_window = this;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wcex = {};
  wcex.cbSize = sizeof(WNDCLASSEXW);
  wcex.lpfnWndProc = DefWindowProcW;
  wcex.hInstance = instance;
  wcex.lpszClassName = kClassName;
  RegisterClassExW(&wcex);

  m_hWnd = CreateWindowExW(0, kClassName, nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           1, 1, nullptr, nullptr, instance, nullptr);
  CHECK(m_hWnd);
}

TempWindow::~TempWindow() {
  // Cleared first, so GetHwnd already answers null while the window is being destroyed.
  g_temp_window = nullptr;
  if (m_hWnd) DestroyWindow(m_hWnd);
}

HWND TempWindow::GetHwnd() { return g_temp_window ? g_temp_window->m_hWnd : nullptr; }

}  // namespace Browser
