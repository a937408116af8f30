/*
 * Sends a GET request and appends each piece of the answer to one string. On completion the string
 * goes to the callback, which forwards a non-empty body to the dialog, if still attached, and
 * deletes itself.
 */
#include "Browser/UrlRequestClient.h"

#include "Browser/BrowserDlg.h"

namespace Browser {

void PrintUrlReqCallback::OnComplete(BrowserDlg* dialog, CefURLRequest::ErrorCode error,
                                     const std::string& body) {
  if (dialog && !body.empty()) dialog->OnNodeListReceived(body);
  delete this;
}

UrlRequestClient::UrlRequestClient(BrowserDlg* dialog, UrlRequestCompletionCallback* callback)
    : dialog(dialog), callback(callback) {}

// Frees the callback of a request that never completed; otherwise the pointer is null here.
UrlRequestClient::~UrlRequestClient() { delete callback; }

void UrlRequestClient::Start(const std::string& url, const CefRequest::HeaderMap& headers) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(CefString(url));
  request->SetMethod("GET");
  request->SetHeaderMap(headers);
  CefURLRequest::Create(request, this, nullptr);
}

void UrlRequestClient::OnRequestComplete(CefRefPtr<CefURLRequest> request) {
  if (!callback) return;
  UrlRequestCompletionCallback* done = callback;
  // Cleared before the call because OnComplete deletes the callback, which the destructor would
  // otherwise delete again.
  callback = nullptr;
  done->OnComplete(dialog, request->GetRequestError(), body);
}

void UrlRequestClient::OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data,
                                      size_t data_length) {
  body.append(static_cast<const char*>(data), data_length);
}

}  // namespace Browser
