// The program's top-level window: the main window or a pop-up window, built
// from the skin "BrowserDlg.xml", one tab per browser of its BrowserCtrl.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Browser/BrowserCtrl.h"
#include "Browser/DeleteOnMainThread.h"
#include "UIlib.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_request_context.h"

namespace Browser {

class BrowserUI;
class UrlRequestClient;

// Pauses of a window's node-check thread, in milliseconds.
struct NodeCheckTiming {
  DWORD first_wait = 5000;   // before the first pass
  DWORD after_check = 2000;  // after each check
  DWORD after_pass = 3000;   // after a pass, and while there is no node
};

class BrowserDlg : public DuiLib::WindowImplBase,
                   public BrowserCtrl::Delegate,
                   public base::RefCountedThreadSafe<BrowserDlg, DeleteOnMainThread> {
 public:
  // How a window talks to its owner.
  class Delegate {
   public:
    // Request context for a new browser of the calling window.
    virtual CefRefPtr<CefRequestContext> GetRequestContext() = 0;
    // Asks every window to close, without force.
    virtual void CloseAllBrowserDlgs(BrowserDlg* sender) = 0;
    // The window has lost both its native window and all its browsers.
    virtual void OnBrowserDlgDestroyed(BrowserDlg* dlg) = 0;
    virtual ~Delegate() = default;
  };

  BrowserDlg();

  // Sets the object up as the main window and creates the window.
  void Init(Delegate* delegate);
  // Sets the object up as a pop-up window and rewrites what the engine creates
  // the pop-up browser with; the window itself comes with that browser.
  void InitAsPopup(Delegate* delegate, bool with_toolbar, const CefPopupFeatures& features,
                   CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings);
  void CreatePopupWindow(CefRefPtr<CefBrowser> browser);

  // DuiLib::WindowImplBase
  LPCTSTR GetWindowClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  ~BrowserDlg() override;
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFile() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;

  // BrowserCtrl::Delegate
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override;
  void OnAllBrowsersClosed(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) override;
  void OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) override;
  void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                    bool can_go_back, bool can_go_forward) override;
  void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                        const std::vector<CefDraggableRegion>& regions) override;
  void OnOpenNewTab(const std::wstring& url) override;

  // Node service.
  void RequestNodeList();
  void OnNodeListReceived(const std::string& body);
  void OnNodeChecked(const std::wstring& url, const std::string& body);
  // Loads base into the current browser with the current page's path kept.
  void LoadUrl(const CefString& base);

  // Pauses and check of the node-check threads started from now on (tests).
  using NodeCheckFunction = std::string (*)(const std::wstring& url, HANDLE stop_event);
  static void SetNodeCheckForTesting(const NodeCheckTiming& timing, NodeCheckFunction check);

  // Read by tests.
  BrowserUI* GetBrowserUI() const { return browser_ui; }
  BrowserCtrl* GetBrowserCtrl() const { return browser_ctrl.get(); }
  int GetCurrentBrowserId() const { return current_browser_id; }
  bool IsPopup() const { return is_popup; }
  int GetNodeFailures() const { return node_failures; }
  const DuiLib::CDuiString& GetCurrentNodeUrl() const { return current_node_url; }
  std::vector<std::wstring> GetNodeUrls();
  DuiLib::CPaintManagerUI& PaintManager() { return m_pm; }

 private:
  friend struct DeleteOnMainThread;
  static DWORD WINAPI NodeCheckThreadProc(LPVOID param);

  void AddTab(CefRefPtr<CefBrowser> browser);
  void OnTabSelected(DuiLib::CControlUI* tab);
  void OnTabClose(DuiLib::CControlUI* sender);
  void RemoveTab(int id);
  void ShowHistoryState();
  bool PopupLabelMessage(UINT uMsg, LPARAM lParam, LRESULT& result);
  void OnNodeSelected();
  void FinishIfDone();

  DuiLib::CHorizontalLayoutUI* ui_tabs = nullptr;
  DuiLib::CButtonUI* tab_new = nullptr;
  DuiLib::CHorizontalLayoutUI* ui_toolbar = nullptr;
  DuiLib::CButtonUI* btn_backward = nullptr;
  DuiLib::CButtonUI* btn_forward = nullptr;
  DuiLib::CEditUI* edit_url = nullptr;
  DuiLib::CEditUI* edit_name = nullptr;
  DuiLib::CComboUI* combo_nodes = nullptr;
  DuiLib::CEditUI* edit_download_status = nullptr;
  DuiLib::CHorizontalLayoutUI* ui_download = nullptr;
  bool with_toolbar = false;
  RECT popup_rect{0, 0, 0, 0};
  bool is_popup = false;
  bool window_destroyed = false;
  bool browsers_closed = false;
  int current_browser_id = -1;
  std::set<int> closing_tabs;  // tabs whose browsers were asked to close by their close buttons
  int pressed_label = -1;      // tag of the pop-up label that the left button went down on
  BrowserUI* browser_ui = nullptr;
  Delegate* delegate = nullptr;
  std::unique_ptr<BrowserCtrl> browser_ctrl;
  HANDLE node_check_thread = nullptr;
  HANDLE node_check_stop = nullptr;
  CRITICAL_SECTION node_lock;
  std::vector<std::wstring> node_urls;
  CefRefPtr<UrlRequestClient> node_list_client;
  int node_failures = 0;
  DuiLib::CDuiString current_node_url;
};

}  // namespace Browser
