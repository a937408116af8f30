// Owner of the browser process's top-level windows.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Browser/BrowserDlg.h"
#include "Browser/TempWindow.h"
#include "include/cef_request_context.h"

namespace Browser {

class BrowserManager : public BrowserDlg::Delegate {
 public:
  explicit BrowserManager(bool quit_when_last_closed);
  ~BrowserManager() override;

  static BrowserManager* Get();

  // The main window, made and shown.
  scoped_refptr<BrowserDlg> CreateBrowserDlg();
  // The window of a pop-up browser that the engine is about to create; rewrites
  // window_info and client so that the browser is born under the hidden window.
  scoped_refptr<BrowserDlg> CreatePopupDlg(bool with_toolbar, const CefPopupFeatures& popup_features,
                                           CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                                           CefBrowserSettings& settings);
  void CloseAllBrowserDlgs(bool force);
  void OnBrowserDlgCreated(scoped_refptr<BrowserDlg> dlg);

  // BrowserDlg::Delegate
  CefRefPtr<CefRequestContext> GetRequestContext() override;
  void CloseAllBrowserDlgs(BrowserDlg* sender) override;
  void OnBrowserDlgDestroyed(BrowserDlg* dlg) override;

  std::wstring GetStartUrl() const { return start_url; }
  void SetStartUrl(const std::wstring& url);

  // Full path (UTF-8) for a download in the user's Documents folder; empty when
  // the folder cannot be had.
  std::string MakeDownloadPath(const std::string& name);

  size_t WindowCountForTesting() const { return dialogs.size(); }
  bool HasWindowForTesting(BrowserDlg* dlg) const;
  std::vector<BrowserDlg*> WindowsForTesting() const;

 private:
  struct ByAddress {
    bool operator()(const scoped_refptr<BrowserDlg>& a, const scoped_refptr<BrowserDlg>& b) const {
      return a.get() < b.get();
    }
  };

  bool quit_when_last_closed;
  bool request_context_per_browser;
  bool request_context_shared_cache;
  std::set<scoped_refptr<BrowserDlg>, ByAddress> dialogs;
  TempWindow temp_window;
  CefRefPtr<CefRequestContext> shared_request_context;
  std::wstring start_url;
};

}  // namespace Browser
