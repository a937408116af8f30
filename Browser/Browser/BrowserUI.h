// The browser area of a window's skin: keeps the current browser fitted to its
// rectangle and creates, selects, finds and closes the window's browsers.
#pragma once

#include <string>

#include "UIlib.h"
#include "include/cef_browser.h"

namespace Browser {

class BrowserCtrl;
class BrowserDlg;

class BrowserUI : public DuiLib::CControlUI {
 public:
  BrowserUI(BrowserDlg* owner, HWND parent);
  ~BrowserUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;

  void SetBrowserCtrl(BrowserCtrl* ctrl);
  void SelectBrowser(int browser_id);
  CefRefPtr<CefBrowser> GetCurrentBrowser();
  void CloseBrowser(int browser_id);
  void CreateBrowser(const std::wstring& url, bool load_in_current);

  int GetCurrentBrowserId() const { return current_browser_id; }

 private:
  void ShowIn(int browser_id, RECT rc);
  HWND parent_window;
  BrowserDlg* owner;
  BrowserCtrl* browser_ctrl;
  int current_browser_id;
};

}  // namespace Browser
