// A response as a plain record.
#include "include/cef_response.h"

#include "src/cef_header_map.h"

namespace cefimpl {
namespace {

// The fields are independent of each other: setting a Content-Type header does not change MIME
// type or charset, so whoever fills a response must set them all, as the URL request code does.
class ResponseImpl : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  cef_errorcode_t GetError() override { return error_; }
  void SetError(cef_errorcode_t error) override { error_ = error; }
  int GetStatus() override { return status_; }
  void SetStatus(int status) override { status_ = status; }
  CefString GetStatusText() override { return status_text_; }
  void SetStatusText(const CefString& statusText) override { status_text_ = statusText; }
  CefString GetMimeType() override { return mime_type_; }
  void SetMimeType(const CefString& mimeType) override { mime_type_ = mimeType; }
  CefString GetCharset() override { return charset_; }
  void SetCharset(const CefString& charset) override { charset_ = charset; }
  // Lookup and update use the same helpers as the request record, so both treat header names
  // alike.
  CefString GetHeaderByName(const CefString& name) override { return FindHeader(headers_, name); }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    SetHeader(headers_, name, value, overwrite);
  }
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override { headers_ = headerMap; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override { url_ = url; }

 private:
  cef_errorcode_t error_ = ERR_NONE;
  // Stays 0 until a status is set, which tells a response without any HTTP status from one that
  // has been answered.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  CefString charset_;
  HeaderMap headers_;
  CefString url_;
  IMPLEMENT_REFCOUNTING(ResponseImpl);
};

}  // namespace
}  // namespace cefimpl

// Starts with ERR_NONE and empty fields; each call gives a separate object.
CefRefPtr<CefResponse> CefResponse::Create() { return new cefimpl::ResponseImpl(); }
