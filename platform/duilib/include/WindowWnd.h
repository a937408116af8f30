// CWindowWnd: a native window of the Windows-shaped layer whose window
// procedure is a virtual HandleMessage; CNotifyPump: the base of notify sinks.
#pragma once

#include "UIDefine.h"

namespace DuiLib {

class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  bool RegisterWindowClass();
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc, HMENU hMenu = nullptr);
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Posts WM_CLOSE with nRet as wParam while the window exists.
  void Close(UINT nRet = IDOK);
  // Centres on the owner window, or on the work area of the window's screen.
  void CenterWindow();
  // Large and small icon from the module's icon resource nRes.
  void SetIcon(UINT nRes);
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  void ResizeClient(int cx = -1, int cy = -1);

  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Called after the window's last message (WM_NCDESTROY).
  virtual void OnFinalMessage(HWND hWnd) {}

 protected:
  static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
};

class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
  // Hook for sinks that route notifications further; the base routes none.
  bool NotifyPump(TNotifyUI& msg) { return false; }
};

}  // namespace DuiLib
