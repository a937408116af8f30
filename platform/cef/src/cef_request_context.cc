/*
 * Creates request contexts on top of shared storage and decides for each one whether the PDF
 * viewer is on. The global context takes its storage from the engine settings and has no handler;
 * the others look up storage by their own settings or take over that of an existing context. A
 * handler is asked about the viewer during construction and told of the initialization later, from
 * a posted UI task. StorageOf and PdfEnabledFor lead from the public interface back to these
 * fields and cast without a check, so they accept only contexts made here.
 */
#include "include/cef_request_context.h"

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "win_qt.h"
#include "src/cef_context.h"

namespace cefimpl {
namespace {

class PdfPluginInfo : public CefWebPluginInfo {
 public:
  CefString GetName() override { return "Chromium PDF Viewer"; }
  CefString GetPath() override { return "internal-pdf-viewer"; }
  CefString GetVersion() override { return CefString(); }
  CefString GetDescription() override { return "Portable Document Format"; }

 private:
  IMPLEMENT_REFCOUNTING(PdfPluginInfo);
};

// The PDF viewer loads only when the handler's answer is ALLOW. It is asked
// once per context with the engine's recommendation DETECT_IMPORTANT; a
// context without a handler keeps the viewer on.
bool AskPdfPolicy(CefRefPtr<CefRequestContextHandler> handler) {
  if (!handler) return true;
  cef_plugin_policy_t policy = PLUGIN_POLICY_DETECT_IMPORTANT;
  CefRefPtr<CefWebPluginInfo> info = new PdfPluginInfo();
  // The return value is not used, only the policy written through the pointer. A handler that
  // leaves it untouched therefore turns the viewer off, since DETECT_IMPORTANT is not ALLOW.
  handler->OnBeforePluginLoad("application/pdf", CefString(), true, CefString(), info, &policy);
  return policy == PLUGIN_POLICY_ALLOW;
}

class RequestContextImpl : public CefRequestContext {
 public:
  RequestContextImpl(std::shared_ptr<Storage> storage, CefRefPtr<CefRequestContextHandler> handler,
                     bool global)
      : storage_(std::move(storage)), handler_(handler), global_(global) {
    pdf_enabled_ = AskPdfPolicy(handler_);
    // Storage can be shared, so only a context with a handler writes its answer there, and the
    // latest such context decides for the profile. One without a handler leaves an earlier answer
    // in place, though its own pdf_enabled_ is true.
    if (storage_ && storage_->profile && handler_) {
      storage_->pdf_enabled = pdf_enabled_;
      storage_->profile->SetPdfViewerEnabled(pdf_enabled_);
    }
  }

  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }

  // Two contexts that both lack storage do not count as sharing. Other must be null or a
  // RequestContextImpl, as the cast does not verify it.
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override {
    auto* o = static_cast<RequestContextImpl*>(other.get());
    return o && o->storage_ && o->storage_ == storage_;
  }

  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override { return storage_ ? storage_->cache_path : std::string(); }

  CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) override {
    return CefCookieManager::GetGlobalManager(callback);
  }

  const std::shared_ptr<Storage>& storage() const { return storage_; }
  bool pdf_enabled() const { return pdf_enabled_; }

 private:
  // Shared ownership: the storage outlives the context that first asked for it as long as another
  // one still uses it.
  std::shared_ptr<Storage> storage_;
  CefRefPtr<CefRequestContextHandler> handler_;
  bool global_;
  bool pdf_enabled_ = true;

  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

void NotifyInitialized(CefRefPtr<CefRequestContextHandler> handler,
                       CefRefPtr<CefRequestContext> context) {
  handler->OnRequestContextInitialized(context);
}

// Posting keeps the handler from being called inside the creating call. The bound closure holds a
// reference to handler and context until the task is gone. The result of the post is ignored, so
// when tasks are no longer accepted the notice is dropped.
CefRefPtr<CefRequestContext> Finish(CefRefPtr<RequestContextImpl> context,
                                    CefRefPtr<CefRequestContextHandler> handler) {
  CefRefPtr<CefRequestContext> result = context.get();
  if (handler)
    CefPostTask(TID_UI, base::Bind(&NotifyInitialized, handler, result));
  return result;
}

// Leaves user_agent at its default, because only the engine-wide settings read by
// MakeGlobalContext carry one.
ProfileOptions OptionsOf(const CefRequestContextSettings& settings) {
  ProfileOptions options;
  options.cache_path = settings.cache_path.ToString();
  options.persist_session_cookies = settings.persist_session_cookies != 0;
  options.persist_user_preferences = settings.persist_user_preferences != 0;
  options.accept_language_list = settings.accept_language_list.ToString();
  return options;
}

}  // namespace

CefRefPtr<CefRequestContext> MakeGlobalContext(const CefSettings& settings) {
  ProfileOptions options;
  options.cache_path = settings.cache_path.ToString();
  options.persist_session_cookies = settings.persist_session_cookies != 0;
  options.persist_user_preferences = settings.persist_user_preferences != 0;
  options.accept_language_list = settings.accept_language_list.ToString();
  options.user_agent = settings.user_agent.ToString();
  return new RequestContextImpl(Context::Get().StorageFor(options), nullptr, true);
}

std::shared_ptr<Storage> StorageOf(CefRefPtr<CefRequestContext> context) {
  auto* impl = static_cast<RequestContextImpl*>(context.get());
  return impl ? impl->storage() : nullptr;
}

// A null context answers true, the same as a context without a handler.
bool PdfEnabledFor(CefRefPtr<CefRequestContext> context) {
  auto* impl = static_cast<RequestContextImpl*>(context.get());
  return impl ? impl->pdf_enabled() : true;
}

}  // namespace cefimpl

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  return cefimpl::Context::Get().global_context();
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    const CefRequestContextSettings& settings, CefRefPtr<CefRequestContextHandler> handler) {
  auto& context = cefimpl::Context::Get();
  // Checked before construction, so a handler is not asked about the viewer when no context can be
  // made.
  if (!context.initialized()) return nullptr;
  auto storage = context.StorageFor(cefimpl::OptionsOf(settings));
  return cefimpl::Finish(new cefimpl::RequestContextImpl(storage, handler, false), handler);
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    CefRefPtr<CefRequestContext> other, CefRefPtr<CefRequestContextHandler> handler) {
  // The new context uses the very same storage, so IsSharingWith holds between the two whenever
  // other has any. Its own handler is asked again and may change the viewer setting of that shared
  // profile.
  if (!other || !cefimpl::Context::Get().initialized()) return nullptr;
  return cefimpl::Finish(
      new cefimpl::RequestContextImpl(cefimpl::StorageOf(other), handler, false), handler);
}
