// Client of the node-list request: gathers the body and hands it to its
// completion callback once the request has ended.
#pragma once

#include <string>

#include "include/cef_urlrequest.h"

namespace Browser {

class BrowserDlg;

class UrlRequestCompletionCallback {
 public:
  virtual ~UrlRequestCompletionCallback() = default;
  // The request has ended; the callback deletes itself before it returns.
  virtual void OnComplete(BrowserDlg* dialog, CefURLRequest::ErrorCode error,
                          const std::string& body) = 0;
};

// Passes a non-empty answer on to the window's node list.
class PrintUrlReqCallback : public UrlRequestCompletionCallback {
 public:
  void OnComplete(BrowserDlg* dialog, CefURLRequest::ErrorCode error,
                  const std::string& body) override;
};

class UrlRequestClient : public CefURLRequestClient {
 public:
  UrlRequestClient(BrowserDlg* dialog, UrlRequestCompletionCallback* callback);
  ~UrlRequestClient() override;

  void Start(const std::string& url, const CefRequest::HeaderMap& headers);
  void DetachDialog() { dialog = nullptr; }

  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override;
  void OnUploadProgress(CefRefPtr<CefURLRequest> request, int64_t current, int64_t total) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64_t current,
                          int64_t total) override {}
  void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data,
                      size_t data_length) override;
  bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                          const CefString& scheme, CefRefPtr<CefAuthCallback> callback) override {
    return false;
  }

 private:
  BrowserDlg* dialog;
  UrlRequestCompletionCallback* callback;
  std::string body;

  IMPLEMENT_REFCOUNTING(UrlRequestClient);
};

}  // namespace Browser
