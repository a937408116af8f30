// Per-request callbacks of resource loads.
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"
#include "include/cef_response_filter.h"

// Resumes a load that OnBeforeResourceLoad has put on hold.
class CefRequestCallback : public virtual CefBaseRefCounted {
 public:
  // allow false cancels the request, as Cancel does.
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};

// The int members are flags, zero for no. has_expires says only that there is an expiry; the time
// itself is not carried.
struct CefCookie {
  CefString name;
  CefString value;
  CefString domain;
  CefString path;
  int secure = 0;
  int httponly = 0;
  int has_expires = 0;
};

// Decides cookie by cookie what one request may send or store. Both defaults allow the cookie, and
// false leaves out just that one.
class CefCookieAccessFilter : public virtual CefBaseRefCounted {
 public:
  virtual bool CanSendCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefRequest> request, const CefCookie& cookie) {
    return true;
  }
  virtual bool CanSaveCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                             const CefCookie& cookie) {
    return true;
  }
};

// Follows one request through its life: it can be changed, held or cancelled before loading,
// answered by the client, redirected, filtered, and is finally reported complete. The defaults let
// the load run unchanged.
class CefResourceRequestHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_return_value_t ReturnValue;
  typedef cef_urlrequest_status_t URLRequestStatus;

  // Null means no filtering, so cookies are neither asked about nor held back here.
  virtual CefRefPtr<CefCookieAccessFilter> GetCookieAccessFilter(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 CefRefPtr<CefRequest> request) {
    return nullptr;
  }
  // The request may still be changed here. RV_CONTINUE goes on at once and RV_CANCEL stops it;
  // RV_CONTINUE_ASYNC holds the load until callback is used, so keep a reference to it.
  virtual ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser,
                                           CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefRequest> request,
                                           CefRefPtr<CefRequestCallback> callback) {
    return RV_CONTINUE;
  }
  // Comes after OnBeforeResourceLoad has let the request pass. Null loads the resource the usual
  // way; a handler answers in its place.
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                           CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) {
    return nullptr;
  }
  // new_url holds the redirect target and can be changed to send the load elsewhere.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                  CefString& new_url) {}
  // To retry or redirect, change request and return true; false accepts the response as it came.
  virtual bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request,
                                  CefRefPtr<CefResponse> response) {
    return false;
  }
  // A filter sees the body on its way to the page and can rewrite it; null passes it through
  // untouched.
  virtual CefRefPtr<CefResponseFilter> GetResourceResponseFilter(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      CefRefPtr<CefResponse> response) {
    return nullptr;
  }
  // Failed and cancelled loads arrive here too, so look at status before relying on response or
  // the length.
  virtual void OnResourceLoadComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefRequest> request,
                                      CefRefPtr<CefResponse> response, URLRequestStatus status,
                                      int64 received_content_length) {}
  // Asked for a URL whose scheme the engine does not handle; set allow_os_execution to true to
  // pass it to the operating system.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, bool& allow_os_execution) {}
};
