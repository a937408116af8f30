// Requests and their upload data, as plain records.
#include "include/cef_request.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "src/cef_header_map.h"

namespace cefimpl {
namespace {

// Shared by all requests and atomic, so that requests created on different threads get different
// identifiers. Counting starts at 1.
std::atomic<uint64> g_next_identifier{1};

// Stores what the setters are given without checking URL or method; the URL request code does that
// when it starts. Post data is held by reference, so later changes to the same object show here
// too.
class RequestImpl : public CefRequest {
 public:
  bool IsReadOnly() override { return false; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override { url_ = url; }
  CefString GetMethod() override { return method_; }
  void SetMethod(const CefString& method) override { method_ = method; }
  void SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) override {
    referrer_ = referrer_url;
    policy_ = policy;
  }
  CefString GetReferrerURL() override { return referrer_; }
  ReferrerPolicy GetReferrerPolicy() override { return policy_; }
  CefRefPtr<CefPostData> GetPostData() override { return post_data_; }
  // Only a method of GET is changed: PUT with data stays PUT. Passing null drops the stored data
  // and leaves the method alone.
  void SetPostData(CefRefPtr<CefPostData> postData) override {
    post_data_ = postData;
    // Upload data turns a GET into a POST.
    if (post_data_ && method_ == CefString("GET")) method_ = "POST";
  }
  // The caller gets a copy of the map; edits to it count only after SetHeaderMap.
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override { headers_ = headerMap; }
  CefString GetHeaderByName(const CefString& name) override { return FindHeader(headers_, name); }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    SetHeader(headers_, name, value, overwrite);
  }
  // Replaces these four fields and keeps referrer, flags and first party. Unlike SetPostData it
  // takes the method as given, so GET with data stays GET.
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override {
    url_ = url;
    method_ = method;
    post_data_ = postData;
    headers_ = headerMap;
  }
  int GetFlags() override { return flags_; }
  void SetFlags(int flags) override { flags_ = flags; }
  CefString GetFirstPartyForCookies() override { return first_party_; }
  void SetFirstPartyForCookies(const CefString& url) override { first_party_ = url; }
  ResourceType GetResourceType() override { return RT_SUB_RESOURCE; }
  TransitionType GetTransitionType() override { return TT_EXPLICIT; }
  uint64 GetIdentifier() override { return identifier_; }

 private:
  CefString url_;
  CefString method_ = "GET";
  CefString referrer_;
  ReferrerPolicy policy_ = REFERRER_POLICY_DEFAULT;
  CefRefPtr<CefPostData> post_data_;
  HeaderMap headers_;
  int flags_ = UR_FLAG_NONE;
  CefString first_party_;
  const uint64 identifier_ = g_next_identifier.fetch_add(1);
  IMPLEMENT_REFCOUNTING(RequestImpl);
};

class PostDataElementImpl : public CefPostDataElement {
 public:
  bool IsReadOnly() override { return false; }
  // Both other setters start from this reset, so an element never holds bytes and a file name at
  // once.
  void SetToEmpty() override {
    type_ = PDE_TYPE_EMPTY;
    bytes_.clear();
    file_.clear();
  }
  void SetToFile(const CefString& fileName) override {
    SetToEmpty();
    type_ = PDE_TYPE_FILE;
    file_ = fileName;
  }
  // Copies the bytes, so the caller may free its buffer afterwards. A null pointer or zero size
  // gives an element of type bytes with no content.
  void SetToBytes(size_t size, const void* bytes) override {
    SetToEmpty();
    type_ = PDE_TYPE_BYTES;
    if (bytes && size) bytes_.assign(static_cast<const char*>(bytes), size);
  }
  Type GetType() override { return type_; }
  CefString GetFile() override { return file_; }
  size_t GetBytesCount() override { return bytes_.size(); }
  // Copies no more than the buffer takes: with 10 bytes stored and a size of 4, the first 4 are
  // copied and 4 is returned. A null buffer gets nothing, but the count is still returned.
  size_t GetBytes(size_t size, void* bytes) override {
    const size_t n = std::min(size, bytes_.size());
    if (bytes && n) std::memcpy(bytes, bytes_.data(), n);
    return n;
  }

 private:
  Type type_ = PDE_TYPE_EMPTY;
  std::string bytes_;
  CefString file_;
  IMPLEMENT_REFCOUNTING(PostDataElementImpl);
};

class PostDataImpl : public CefPostData {
 public:
  bool IsReadOnly() override { return false; }
  bool HasExcludedElements() override { return false; }
  size_t GetElementCount() override { return elements_.size(); }
  void GetElements(ElementVector& elements) override { elements = elements_; }
  // Compares by object identity, not content, and removes the first match only. AddElement accepts
  // the same element twice, so a second entry would remain.
  bool RemoveElement(CefRefPtr<CefPostDataElement> element) override {
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
      if (it->get() == element.get()) {
        elements_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool AddElement(CefRefPtr<CefPostDataElement> element) override {
    // Refusing null lets readers of the list, such as the upload body builder, call each element
    // without a check.
    if (!element) return false;
    elements_.push_back(element);
    return true;
  }
  void RemoveElements() override { elements_.clear(); }

 private:
  ElementVector elements_;
  IMPLEMENT_REFCOUNTING(PostDataImpl);
};

}  // namespace
}  // namespace cefimpl

CefRefPtr<CefRequest> CefRequest::Create() { return new cefimpl::RequestImpl(); }
CefRefPtr<CefPostData> CefPostData::Create() { return new cefimpl::PostDataImpl(); }
CefRefPtr<CefPostDataElement> CefPostDataElement::Create() {
  return new cefimpl::PostDataElementImpl();
}
