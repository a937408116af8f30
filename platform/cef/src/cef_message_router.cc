/*
 * Keeps an ordered list of message handlers for the browser side and answers everything else with
 * a fixed result. Create returns the one implementation, whose AddHandler and RemoveHandler edit
 * the list. The query, navigation and close methods do nothing, so registering a handler here
 * never leads to a call on it.
 */
#include "include/wrapper/cef_message_router.h"

#include <algorithm>

namespace {

class MessageRouterImpl : public CefMessageRouterBrowserSide {
 public:
  explicit MessageRouterImpl(const CefMessageRouterConfig& config) : config_(config) {}

  bool AddHandler(Handler* handler, bool first) override {
    // Null and handlers already in the list are refused, so a pointer occurs at most once and
    // RemoveHandler needs to erase only one entry.
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end())
      return false;
    if (first)
      handlers_.insert(handlers_.begin(), handler);
    else
      handlers_.push_back(handler);
    return true;
  }

  bool RemoveHandler(Handler* handler) override {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }

  // No query can be pending: nothing delivers queries to this side.
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override {}
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override { return 0; }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {}
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override {}
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {}
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    return false;
  }

 private:
  CefMessageRouterConfig config_;
  // Raw pointers that are not owned: removing one from the list does not delete the handler.
  std::vector<Handler*> handlers_;
};

}  // namespace

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(
    const CefMessageRouterConfig& config) {
  return new MessageRouterImpl(config);
}
