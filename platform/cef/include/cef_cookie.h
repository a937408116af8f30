// Cookie manager of the global context.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"

class CefCookieManager : public virtual CefBaseRefCounted {
 public:
  // Null before the engine has started or after it has shut down.
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

  // Cookies are accepted only for origins whose scheme is in the list
  // (plus http, https, ws and wss when include_defaults is true).
  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                                   CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
};
