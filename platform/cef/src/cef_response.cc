// A response as a plain record.
#include "include/cef_response.h"

namespace cefimpl {
namespace {

bool SameName(const std::u16string& x, const std::u16string& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    char16_t p = x[i], q = y[i];
    if (p >= 'A' && p <= 'Z') p += 32;
    if (q >= 'A' && q <= 'Z') q += 32;
    if (p != q) return false;
  }
  return true;
}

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
  CefString GetHeaderByName(const CefString& name) override {
    for (auto& [key, value] : headers_)
      if (SameName(key.data(), name.data())) return value;
    return CefString();
  }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    for (auto it = headers_.begin(); it != headers_.end();) {
      if (!SameName(it->first.data(), name.data())) {
        ++it;
        continue;
      }
      if (!overwrite) return;
      it = headers_.erase(it);
    }
    headers_.emplace(name, value);
  }
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override { headers_ = headerMap; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override { url_ = url; }

 private:
  cef_errorcode_t error_ = ERR_NONE;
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

CefRefPtr<CefResponse> CefResponse::Create() { return new cefimpl::ResponseImpl(); }
