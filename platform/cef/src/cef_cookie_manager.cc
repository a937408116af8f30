/*
 * Normalizes the list of cookie schemes and hands it to Context, and reports completion through
 * callbacks posted to TID_UI. A manager holds no state of its own, so each GetGlobalManager call
 * can create a new one; it returns null until Context is initialized.
 */
#include "include/cef_cookie.h"

#include <algorithm>
#include <cctype>

#include "include/wrapper/cef_closure_task.h"
#include "src/cef_context.h"

namespace cefimpl {
namespace {

void Complete(CefRefPtr<CefCompletionCallback> callback) { callback->OnComplete(); }

// Posting means OnComplete does not run inside the call that received the callback. A null
// callback is skipped.
void CompleteLater(CefRefPtr<CefCompletionCallback> callback) {
  if (callback) CefPostTask(TID_UI, base::Bind(&Complete, callback));
}

class CookieManagerImpl : public CefCookieManager {
 public:
  void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                           CefRefPtr<CefCompletionCallback> callback) override {
    std::vector<std::string> list;
    // Lowercases the scheme and drops empty or repeated ones, so "HTTP" followed by the defaults
    // leaves a single "http", in first place.
    auto add = [&list](std::string s) {
      // Taking unsigned char matters because std::tolower is undefined for negative values other
      // than EOF.
      std::transform(s.begin(), s.end(), s.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (!s.empty() && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    };
    for (const auto& s : schemes) add(s.ToString());
    if (include_defaults) {
      for (const char* s : {"http", "https", "ws", "wss"}) add(s);
    }
    if (Context::Get().initialized()) Context::Get().SetCookieSchemes(list);
    CompleteLater(callback);
  }

  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override {
    CompleteLater(callback);
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};

}  // namespace
}  // namespace cefimpl

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
  if (!cefimpl::Context::Get().initialized()) return nullptr;
  cefimpl::CompleteLater(callback);
  return new cefimpl::CookieManagerImpl();
}
