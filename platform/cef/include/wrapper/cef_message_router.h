// Browser side of the query router. There is no renderer side on this
// engine binding, so no query ever arrives; the router keeps its handlers
// and answers the browser's life-cycle calls.
#pragma once

#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/wrapper/cef_helpers.h"

struct CefMessageRouterConfig {
  // Gives both script function names a default, so a caller sets only the ones it wants to change.
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  CefString js_query_function;
  CefString js_cancel_function;
};

// Counted from any thread but destroyed on the UI thread: the traits delete at once when the last
// reference goes there, and otherwise post the deletion.
class CefMessageRouterBrowserSide
    : public base::RefCountedThreadSafe<CefMessageRouterBrowserSide, CefDeleteOnUIThread> {
 public:
  // Derives from CefBaseRefCounted without virtual, unlike the interfaces around it, so a class
  // that also implements one of those would get two separate bases.
  class Callback : public CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  // Not reference counted and passed to the router as a plain pointer, so its owner must keep it
  // alive until it has been removed.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;

    // The default turns the query down by returning false; an override that takes it returns true
    // and answers through the callback.
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id,
                         const CefString& request, bool persistent,
                         CefRefPtr<Callback> callback) {
      return false;
    }
    // Does nothing by default, so a handler that keeps no state per query need not override it.
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 int64 query_id) {}
    virtual ~Handler() {}
  };

  static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  // false when the handler is already registered.
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  virtual bool RemoveHandler(Handler* handler) = 0;
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;

  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  // The destructor is protected, so that outside code cannot delete a router that is still
  // referenced; the deleting traits need this friendship to reach it.
  friend struct CefDeleteOnUIThread;
  // Virtual, because the traits delete the concrete router through a pointer to this class.
  virtual ~CefMessageRouterBrowserSide() {}
};
