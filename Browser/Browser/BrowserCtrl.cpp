/*
 * Passes browser events from the shared ClientHandler up to the window's delegate, and carries out
 * the window's requests on the browsers that the handler lists. Creation is asynchronous:
 * CreateBrowser only starts it, and the new browser arrives later through OnBrowserCreated.
 * Browsers are found by identifier in the handler's list, so the control keeps no list of its own.
 * When the last one closes, the handler is detached and dropped, and from then on the calls that
 * need it do nothing or return null.
 */
#include "Browser/BrowserCtrl.h"

namespace Browser {

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;

// Makes the engine create its window as a visible child of parent; as with other child windows, x
// and y count from the parent's client area.
void SetAsChild(CefWindowInfo& info, HWND parent, int x, int y, int width, int height) {
  info.style = kChildStyle;
  info.x = x;
  info.y = y;
  info.width = width;
  info.height = height;
  info.parent_window = parent;
}

}  // namespace

BrowserCtrl::BrowserCtrl(Delegate* delegate) : delegate(delegate), handler(new ClientHandler(this)) {}

BrowserCtrl::~BrowserCtrl() = default;

void BrowserCtrl::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  delegate->OnBrowserCreated(browser);
}

void BrowserCtrl::OnBrowserClosing(CefRefPtr<CefBrowser> browser) {}

void BrowserCtrl::OnBrowserClosed(CefRefPtr<CefBrowser> browser) {
  delegate->OnBrowserClosed(browser);
  // This relies on the handler having taken the closed browser off its list before it calls here;
  // otherwise the list would never be empty for the last one.
  if (handler && handler->Browsers().empty()) {
    // The handler is reference counted and can outlive this control, so its way back here is cut
    // before the control may be deleted.
    handler->ClearDelegate();
    handler = nullptr;
    // The window may delete this control here.
    delegate->OnAllBrowsersClosed(browser);
  }
}

void BrowserCtrl::OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) {
  delegate->OnBrowserAddressChanged(browser, url);
}

void BrowserCtrl::OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) {
  delegate->OnBrowserTitleChanged(browser, title);
}

void BrowserCtrl::OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) {
  delegate->OnBrowserFullscreenChanged(browser, fullscreen);
}

void BrowserCtrl::OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                               bool can_go_back, bool can_go_forward) {
  delegate->OnBrowserLoadingStateChanged(browser, is_loading, can_go_back, can_go_forward);
}

void BrowserCtrl::OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                                   const std::vector<CefDraggableRegion>& regions) {
  delegate->OnBrowserDraggableRegionsChanged(browser, regions);
}

void BrowserCtrl::OnOpenNewTab(const std::wstring& url) { delegate->OnOpenNewTab(url); }

void BrowserCtrl::CreateBrowser(HWND parent, const std::wstring& url, const CefRect& rect,
                                const CefBrowserSettings& settings,
                                CefRefPtr<CefRequestContext> request_context) {
  if (!handler) return;
  CefWindowInfo info;
  SetAsChild(info, parent, rect.x, rect.y, rect.width, rect.height);
  // Set before creation starts, so the handler already knows the window when the first callbacks
  // arrive.
  handler->SetMainWindow(parent);
  CefBrowserHost::CreateBrowser(info, handler.get(), CefString(url), settings, nullptr,
                                request_context);
}

void BrowserCtrl::PreparePopup(HWND temp_window, CefWindowInfo& window_info,
                               CefRefPtr<CefClient>& client, CefBrowserSettings& settings) {
  // The pop-up starts with no size under the temporary window, because its real window is made
  // only once the browser exists. AttachPopup moves it there.
  SetAsChild(window_info, temp_window, 0, 0, 0, 0);
  // Sharing the handler is what brings the pop-up's events to this control.
  client = handler.get();
}

void BrowserCtrl::AttachPopup(CefRefPtr<CefBrowser> browser, HWND parent, int x, int y, int width,
                              int height) {
  if (handler) handler->SetMainWindow(parent);
  HWND window = browser->GetHost()->GetWindowHandle();
  // Without a native window there is nothing to move, though the handler has already been told its
  // new main window.
  if (!window) return;
  SetParent(window, parent);
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
  ShowWindow(window, SW_SHOW);
}

void BrowserCtrl::ShowBrowser(int browser_id, int x, int y, int width, int height) {
  if (!handler) return;
  // A copy: showing or focusing may run nested engine callbacks.
  std::vector<CefRefPtr<CefBrowser>> browsers = handler->Browsers();
  for (const CefRefPtr<CefBrowser>& browser : browsers) {
    if (!browser) continue;
    HWND window = browser->GetHost()->GetWindowHandle();
    if (browser->GetIdentifier() == browser_id) {
      if (window) {
        SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
        ShowWindow(window, SW_SHOW);
        browser->GetHost()->SetFocus(true);
      }
    } else if (window) {
      // The others stay visible windows of size 0 by 0 instead of being hidden. With browsers 1
      // and 2, showing 2 shrinks 1 in place, and SWP_NOACTIVATE keeps that from activating it.
      SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    }
  }
}

void BrowserCtrl::FocusBrowser(int browser_id, bool focus) {
  if (CefRefPtr<CefBrowser> browser = GetBrowserById(browser_id)) browser->GetHost()->SetFocus(focus);
}

HWND BrowserCtrl::GetBrowserWindow(int browser_id) {
  CefRefPtr<CefBrowser> browser = GetBrowserById(browser_id);
  return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

CefRefPtr<CefBrowser> BrowserCtrl::GetBrowserById(int browser_id) {
  // After the last browser has closed there is no handler, so every identifier is unknown.
  if (!handler) return nullptr;
  for (const CefRefPtr<CefBrowser>& browser : handler->Browsers())
    if (browser && browser->GetIdentifier() == browser_id) return browser;
  return nullptr;
}

}  // namespace Browser
