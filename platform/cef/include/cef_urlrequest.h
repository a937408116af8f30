// Requests made outside any page, with a client that hears their progress.
#pragma once

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"

class CefURLRequestClient;

class CefURLRequest : public virtual CefBaseRefCounted {
 public:
  typedef cef_urlrequest_status_t Status;
  typedef cef_errorcode_t ErrorCode;

  // Starts the request; the client is called on the main thread and kept
  // until OnRequestComplete, which comes exactly once. Null before
  // CefInitialize or without a URL.
  static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request,
                                         CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  // Null once the request has completed.
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  virtual Status GetRequestStatus() = 0;
  // ERR_NONE for every answer with an HTTP status, errors included.
  virtual ErrorCode GetRequestError() = 0;
  // Status, headers and final URL once the headers have arrived.
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  virtual bool ResponseWasCached() = 0;
  virtual void Cancel() = 0;
};

class CefURLRequestClient : public virtual CefBaseRefCounted {
 public:
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  // total is -1 while the size is not known.
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current,
                                  int64 total) = 0;
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data,
                              size_t data_length) = 0;
  // true: the callback is answered (before this returns on this platform).
  virtual bool GetAuthCredentials(bool isProxy, const CefString& host, int port,
                                  const CefString& realm, const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) = 0;
};
