/*
 * Runs a window whose face, caption included, is built from a skin. HandleMessage offers a message
 * to the built-in handlers, then to HandleCustomMessage, then to the paint manager and finally to
 * the base window, and stops at the first that handles it. OnCreate has to come first, since it
 * loads the controls into m_pm that hit testing and the caption buttons look up later.
 * OnFinalMessage takes back the registrations made there.
 */
#include "WindowImplBase.h"

#include <cstdio>
#include <cstdlib>

#include "ControlUI.h"
#include "DialogBuilder.h"
#include "ShadowUI.h"

namespace DuiLib {

// Does not return, which OnCreate relies on when there is no root control. _Exit runs no
// destructors or atexit handlers and need not write out stdio buffers, hence the two flushes.
void FatalSkinError(const CDuiString& message) {
  ::MessageBoxW(nullptr, message, L"Skin error", MB_ICONERROR | MB_OK);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

// Accepts a control only if its class and the class of each ancestor up to the root are in the
// list. One unlisted ancestor is enough to refuse, so a label placed inside an unlisted control
// does not drag the window. Null gives false.
bool IsCaptionControl(CControlUI* pControl) {
  static const wchar_t* const kDraggable[] = {
      L"ControlUI",    L"LabelUI",       L"TextUI",          L"ContainerUI",        L"HorizontalLayoutUI",
      L"VerticalLayoutUI", L"TabLayoutUI", L"ChildLayoutUI", L"DialogLayoutUI", L"ProgressContainerUI"};
  if (!pControl) return false;
  for (CControlUI* c = pControl; c; c = c->GetParent()) {
    bool ok = false;
    for (const wchar_t* name : kDraggable)
      if (CompareNoCase(c->GetClass(), name) == 0) { ok = true; break; }
    if (!ok) return false;
  }
  return true;
}

void WindowImplBase::OnFinalMessage(HWND hWnd) {
  m_pm.RemovePreMessageFilter(this);
  m_pm.RemoveNotifier(this);
}

// A click reaches OnClick first and NotifyPump afterwards, so the pump sees button clicks too.
void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType.CompareNoCase(DUI_MSGTYPE_CLICK) == 0) OnClick(msg);
  NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  // Close posts its message instead of sending it, so the window still exists when Notify goes on
  // to NotifyPump.
  if (name == L"closebtn") Close(1);
  else if (name == L"minbtn") SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == L"maxbtn") SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == L"restorebtn") SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Borderless: the skin draws the caption.
  LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  // The cast widens the mask before it is inverted. Inverting the 32-bit constant first would
  // clear the upper half of a 64-bit style.
  style &= ~static_cast<LONG_PTR>(WS_CAPTION);
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

  m_pm.Init(m_hWnd);
  m_pm.AddPreMessageFilter(this);
  CDialogBuilder builder;
  CDuiString file = GetSkinFolder();
  // Adds the separator only where it is missing: "skin" becomes "skin/", while "skin/" and an
  // empty folder stay as they are.
  if (!file.IsEmpty() && file[file.GetLength() - 1] != L'/') file += L'/';
  file += GetSkinFile();
  CControlUI* pRoot = builder.Create(file, GetSkinType(), this, &m_pm);
  if (!pRoot) FatalSkinError(builder.GetLastErrorMessage());
  m_pm.AttachDialog(pRoot);
  m_pm.AddNotifier(this);
  // Comes last so that InitWindow finds the controls attached and the notifier registered.
  InitWindow();
  bHandled = TRUE;
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // The default window procedure destroys the window.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(m_hWnd, &pt);
  RECT rcClient{};
  ::GetClientRect(m_hWnd, &rcClient);
  CDPI* dpi = m_pm.GetDPIObj();

  // A maximized window skips the resize edges, so its outermost pixels count as caption or client.
  if (!::IsZoomed(m_hWnd)) {
    const RECT box = dpi->Scale(m_pm.GetSizeBox());
    const bool left = pt.x < rcClient.left + box.left;
    const bool right = pt.x >= rcClient.right - box.right;
    // Corners are tested before plain edges. With a box of 4 and a client width of 800, x from 0
    // to 3 is left and 796 to 799 is right.
    if (pt.y < rcClient.top + box.top) {
      if (left) return HTTOPLEFT;
      if (right) return HTTOPRIGHT;
      return HTTOP;
    }
    if (pt.y >= rcClient.bottom - box.bottom) {
      if (left) return HTBOTTOMLEFT;
      if (right) return HTBOTTOMRIGHT;
      return HTBOTTOM;
    }
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }

  const RECT cap = m_pm.GetCaptionRect();
  const RECT rcCaption = dpi->Scale(cap);
  // The caption's left and right are insets from the client edges, while top and bottom are
  // measured from the top. A bottom of -1 stretches the caption over the full height, and it is
  // tested on the unscaled value because scaling could change it.
  if (pt.x >= rcClient.left + rcCaption.left && pt.x < rcClient.right - rcCaption.right && pt.y >= rcCaption.top &&
      (cap.bottom == -1 || pt.y < rcCaption.bottom)) {
    if (IsCaptionControl(m_pm.FindControl(pt))) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) {
    // The maximized position is relative to the monitor, not the desktop. A monitor starting at x
    // 1920 whose work area also starts at 1920 gives 0.
    RECT work = mi.rcWork;
    ::OffsetRect(&work, -mi.rcMonitor.left, -mi.rcMonitor.top);
    mmi->ptMaxPosition.x = work.left;
    mmi->ptMaxPosition.y = work.top;
    mmi->ptMaxSize.x = work.right - work.left;
    mmi->ptMaxSize.y = work.bottom - work.top;
  }
  SIZE minInfo = m_pm.GetMinInfo();
  m_pm.GetDPIObj()->Scale(&minInfo);
  // A limit of zero or less leaves the value already in the structure.
  if (minInfo.cx > 0) mmi->ptMinTrackSize.x = minInfo.cx;
  if (minInfo.cy > 0) mmi->ptMinTrackSize.y = minInfo.cy;
  SIZE maxInfo = m_pm.GetMaxInfo();
  m_pm.GetDPIObj()->Scale(&maxInfo);
  if (maxInfo.cx > 0) mmi->ptMaxTrackSize.x = maxInfo.cx;
  if (maxInfo.cy > 0) mmi->ptMaxTrackSize.y = maxInfo.cy;
  bHandled = TRUE;
  return 0;
}

// Shows exactly one of the two buttons; a skin that lacks either is accepted.
void WindowImplBase::UpdateCaptionButtons() {
  const bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  if (CControlUI* maxbtn = m_pm.FindControl(L"maxbtn")) maxbtn->SetVisible(!zoomed);
  if (CControlUI* restorebtn = m_pm.FindControl(L"restorebtn")) restorebtn->SetVisible(zoomed);
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam != SIZE_MINIMIZED) UpdateCaptionButtons();
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  // The low four bits of the command are not part of its code: 0xF063 masks to 0xF060, which is
  // SC_CLOSE.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  const BOOL zoomed = ::IsZoomed(m_hWnd);
  LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  // The handle is checked again because the command may have destroyed the window, in which case
  // __WndProc has set it to null.
  if (m_hWnd && ::IsZoomed(m_hWnd) != zoomed) UpdateCaptionButtons();
  return lRes;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // Starts as TRUE, so a handler that should let the message travel on has to clear it.
  BOOL bHandled = TRUE;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
