// A browser: its own child window holding the engine's page and view.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "src/cef_context.h"
#include "src/engine/Engine.h"

namespace cefimpl {

class FrameImpl;

// One reference-counted object is the client's browser, its host and the receiver of the page's
// events, so a reference to any of these keeps the others alive. Create is the way to make one. It
// ends once, through its window or through EndAll, and after that the object may live on as a
// shell that ignores commands.
class BrowserImpl : public CefBrowser, public CefBrowserHost, public PageEvents {
 public:
  // Makes the window and the page on the main thread; null on failure.
  static CefRefPtr<BrowserImpl> Create(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                       const std::string& url,
                                       CefRefPtr<CefRequestContext> context,
                                       BrowserImpl* opener = nullptr);
  // Ends every live browser without callbacks (engine shutdown).
  static void EndAll();

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    // The class has several bases whose addresses can differ, so the cast makes both sides
    // pointers to the same base.
    return that.get() == static_cast<CefBrowser*>(this);
  }
  bool IsPopup() override { return popup_; }
  // Stays true until the page ends, whether or not something has been loaded.
  bool HasDocument() override { return page_ != nullptr; }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  size_t GetFrameCount() override { return 1; }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return hwnd_; }
  // Copied from the opener at creation and not updated when the opener closes.
  CefWindowHandle GetOpenerWindowHandle() override { return opener_hwnd_; }
  bool HasView() override { return true; }
  // Null once the browser has closed.
  CefRefPtr<CefClient> GetClient() override { return client_; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return context_; }
  double GetZoomLevel() override { return 0.0; }
  void SetZoomLevel(double zoomLevel) override {}
  void StartDownload(const CefString& url) override {}
  void Print() override {}
  void WasResized() override {}
  void WasHidden(bool hidden) override {}
  void NotifyMoveOrResizeStarted() override {}

  // PageEvents
  void OnUrlChanged(const std::string& url) override;
  void OnTitleChanged(const std::string& title) override;
  void OnLoadStarted() override;
  void OnLoadFinished(bool ok, int code, const std::string& error_text,
                      const std::string& failed_url) override;
  void OnHistoryChanged() override;
  void OnFullscreenRequested(bool on) override;
  void OnConsoleMessage(int level, const std::string& message, const std::string& source,
                        int line) override;
  void OnCloseAllowed() override;
  void OnRenderProcessTerminated(int status) override;
  void OnNewWindowRequested(const NewWindowRequest& request) override;
  void OnContextMenu(const ContextMenuData& data) override;
  bool OnKeyEvent(const CefKeyEvent& event) override;
  bool OnDragEnter(unsigned mask, const DragInfo& drag) override;
  void OnQuotaRequested(const std::string& origin, int64 size,
                        std::function<void(bool)> answer) override;
  void OnDownloadRequested(std::shared_ptr<EngineDownload> download) override;

  // From the window procedure of the browser's own window.
  void OnWindowDestroyed();
  void OnWindowFocused();

  // The end of a frame: delivers the title and address updates held back.
  void OnDisplayFrame();

  // Lent to FrameImpl, not handed over. It is null after the page has ended, so check it before
  // each use and do not store it.
  EnginePage* page() { return page_.get(); }
  void LoadUrl(const std::string& url);
  std::string Url();

 private:
  // Private, together with the destructor: Create makes the object and the reference count deletes
  // it.
  BrowserImpl(int id, CefRefPtr<CefClient> client, CefRefPtr<CefRequestContext> context,
              std::shared_ptr<Storage> storage);
  ~BrowserImpl() override;

  bool Live() const;
  void BeginClose();
  void EndPage();
  void ReportLoadingState();
  void PaceDisplay();
  void FlushDisplay();
  void RunMenuCommand(int command_id, CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefContextMenuHandler> handler);

  const int id_;
  // Can become null during any callback that closes the browser, so it is tested again after each
  // one.
  CefRefPtr<CefClient> client_;
  CefRefPtr<CefRequestContext> context_;
  // Declared before page_, so it is destroyed after it: the page goes before the Storage that owns
  // its profile.
  std::shared_ptr<Storage> storage_;
  std::unique_ptr<EnginePage> page_;
  // Null after the window is gone; both ways of ending clear it before the page is dropped.
  HWND hwnd_ = nullptr;
  bool popup_ = false;
  HWND opener_hwnd_ = nullptr;
  // Made in the constructor and kept for the object's whole life, so it needs no null check.
  CefRefPtr<FrameImpl> frame_;
  // Set once and not cleared; from then on Live() is false.
  bool closed_ = false;
  bool close_started_ = false;
  // True from the start of a load until after its result has been reported, so a client asking in
  // OnLoadEnd gets IsLoading from the page, not from this flag.
  bool loading_ = false;
  // Needed because the first real state may equal the initial value of last_state_; without it
  // that first report would be lost.
  bool reported_ = false;
  std::tuple<bool, bool, bool> last_state_{false, false, false};
  // Title and address updates: the latest of each, held until the frame ends.
  std::optional<std::string> pending_url_;
  // Empty means nothing is held, which differs from a held title that is an empty string.
  std::optional<std::string> pending_title_;
  // The time of the last delivery, from which PaceDisplay counts the interval. The steady clock
  // keeps it free of changes to the system time.
  std::chrono::steady_clock::time_point last_display_{};
  // True while a DisplayFrameTask is due, so at most one is waiting per browser.
  bool display_timer_ = false;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cefimpl
