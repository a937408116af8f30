/*
 * Gathers the callbacks that belong to a browsing storage rather than to a single browser: the
 * context becoming ready, the policy for plug-ins and the choice of a handler for a resource load.
 * The defaults change nothing, so a subclass overrides just what it needs.
 */
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_web_plugin.h"

// Declared only, because cef_request_context.h includes this header.
class CefRequestContext;

class CefRequestContextHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_plugin_policy_t PluginPolicy;

  virtual void OnRequestContextInitialized(CefRefPtr<CefRequestContext> request_context) {}
  // Asked before a plug-in loads; returns true when it changed *plugin_policy.
  virtual bool OnBeforePluginLoad(const CefString& mime_type, const CefString& plugin_url,
                                  bool is_main_frame, const CefString& top_origin_url,
                                  CefRefPtr<CefWebPluginInfo> plugin_info,
                                  PluginPolicy* plugin_policy) {
    return false;
  }
  // browser and frame can be null for requests that come from no browser, so test them before use.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      bool is_navigation, bool is_download, const CefString& request_initiator,
      bool& disable_default_handling) {
    return nullptr;
  }
};
