// A request context: one browsing storage (cookies, cache, local data).
#pragma once

#include "include/cef_base.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context_handler.h"

class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  // Made by CefInitialize from the settings' cache_path.
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  // An empty cache_path keeps the data in memory only; contexts with the
  // same non-empty cache_path share one storage.
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);
  // A new context sharing other's storage.
  static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContext> other,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  virtual CefString GetCachePath() = 0;
  virtual CefRefPtr<CefCookieManager> GetCookieManager(
      CefRefPtr<CefCompletionCallback> callback) = 0;
};
