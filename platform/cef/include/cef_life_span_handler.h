#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_values.h"

class CefClient;

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:

  // True cancels the new browser.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             const CefString& target_url, const CefString& target_frame_name,
                             WindowOpenDisposition target_disposition, bool user_gesture,
                             const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info,
                             bool* no_javascript_access) {
    return false;
  }
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}
  // After the page has agreed to close. false: the top-level window gets
  // WM_CLOSE and the browser closes when its own window is destroyed.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }
  // Last callback of a browser.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};
