/*
 * Reserves a rectangle in the skin and keeps the current browser's native window fitted to it.
 * Layout arrives through SetPos and tab changes through SelectBrowser; both go through ShowIn to
 * the BrowserCtrl. Until SetBrowserCtrl has been called, selecting only records the id and the
 * other browser operations do nothing.
 */
#include "Browser/BrowserUI.h"

#include <algorithm>
#include <cwctype>

#include "Browser/BrowserCtrl.h"
#include "Browser/BrowserManager.h"

namespace Browser {

namespace {

bool SameNoCase(const wchar_t* a, const wchar_t* b) {
  return a && b && DuiLib::CompareNoCase(a, b) == 0;
}

constexpr wchar_t kClassName[] = L"BrowserUI";

}  // namespace

BrowserUI::BrowserUI(BrowserDlg* owner, HWND parent)
    : parent_window(parent), owner(owner), browser_ctrl(nullptr), current_browser_id(-1) {
  SetBkColor(0xFFFFFFFF);
}

BrowserUI::~BrowserUI() = default;

LPCTSTR BrowserUI::GetClass() const { return kClassName; }

LPVOID BrowserUI::GetInterface(LPCTSTR pstrName) {
  // Lets a lookup by class name get this type back; other names go to the base class.
  if (SameNoCase(pstrName, kClassName)) return this;
  return CControlUI::GetInterface(pstrName);
}

void BrowserUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // An all-zero rectangle is stored by the base class but not passed on to the browser.
  bool empty = rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
  // Passes rc itself, because GetPos still returns the old rectangle until the base call below.
  if (browser_ctrl && !empty) ShowIn(current_browser_id, rc);
  CControlUI::SetPos(rc, bNeedInvalidate);
}

// Shows the browser in rc, less the window's resize border while the window is not
// maximised: the browser windows would otherwise take the mouse from the border.
void BrowserUI::ShowIn(int browser_id, RECT rc) {
  if (m_pManager && parent_window && !IsZoomed(parent_window)) {
    RECT client{};
    GetClientRect(parent_window, &client);
    const RECT box = m_pManager->GetDPIObj()->Scale(m_pManager->GetSizeBox());
    if (box.left > 0) rc.left = std::max(rc.left, client.left + box.left);
    if (box.top > 0) rc.top = std::max(rc.top, client.top + box.top);
    // With a client width of 1000 and a border of 4, a right edge of 1000 becomes 996. The outer
    // max keeps right from falling below left, so the width cannot turn negative.
    if (box.right > 0) rc.right = std::max(rc.left, std::min(rc.right, client.right - box.right));
    if (box.bottom > 0) rc.bottom = std::max(rc.top, std::min(rc.bottom, client.bottom - box.bottom));
  }
  browser_ctrl->ShowBrowser(browser_id, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void BrowserUI::SetBrowserCtrl(BrowserCtrl* ctrl) { browser_ctrl = ctrl; }

void BrowserUI::SelectBrowser(int browser_id) {
  // Recorded even without a BrowserCtrl, so that a later SetPos shows the right browser.
  current_browser_id = browser_id;
  if (!browser_ctrl) return;
  ShowIn(browser_id, GetPos());
}

CefRefPtr<CefBrowser> BrowserUI::GetCurrentBrowser() {
  return browser_ctrl ? browser_ctrl->GetBrowserById(current_browser_id) : nullptr;
}

void BrowserUI::CloseBrowser(int browser_id) {
  if (!browser_ctrl) return;
  // An unforced close lets the page's unload prompt appear, so the browser may stay open.
  if (CefRefPtr<CefBrowser> browser = browser_ctrl->GetBrowserById(browser_id))
    browser->GetHost()->CloseBrowser(false);
}

void BrowserUI::CreateBrowser(const std::wstring& url, bool load_in_current) {
  if (!browser_ctrl) return;
  CefBrowserSettings settings;
  const RECT& pos = GetPos();
  CefRect rect(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top);
  if (load_in_current) {
    CefRefPtr<CefBrowser> browser = browser_ctrl->GetBrowserById(current_browser_id);
    // With no current browser the URL is dropped; no new browser is made in its place.
    if (!browser) return;
    if (CefRefPtr<CefFrame> frame = browser->GetMainFrame()) frame->LoadURL(CefString(url));
    return;
  }
  CefRefPtr<CefRequestContext> context = BrowserManager::Get()->GetRequestContext();
  // The new browser is a child of the window and starts at the control's present rectangle.
  browser_ctrl->CreateBrowser(parent_window, url, rect, settings, context);
}

}  // namespace Browser
