// The program's top-level window: the main window or a pop-up window.
#pragma once

#include "Browser/DeleteOnMainThread.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"

namespace Browser {

class BrowserDlg : public base::RefCountedThreadSafe<BrowserDlg, DeleteOnMainThread> {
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
  virtual ~BrowserDlg();

  void Init(Delegate* delegate);
  void InitAsPopup(Delegate* delegate, bool with_toolbar, const CefPopupFeatures& features,
                   CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings);
  void RequestNodeList();
  void Close(unsigned code);

 protected:
  Delegate* delegate = nullptr;
};

}  // namespace Browser
