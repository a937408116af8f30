// The engine's client of the browsers of one window: decides the fixed page
// rules in place and passes the browser notifications on to its delegate on
// the main thread.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"
#include "windows.h"

namespace Browser {

// Download messages, posted as WM_COMMAND with the identifier in wParam.
constexpr int ID_DOWNLOAD_COMPLETE = 32001;
// The numeric values reach the window in wParam, so sender and receiver both have to use these
// constants, and a window's own command identifiers must stay clear of them.
constexpr int ID_DOWNLOAD_FAILED = 32002;
constexpr int ID_DOWNLOAD_PROGRESS = 32003;

// Largest persistent storage a page may claim.
constexpr int64_t kMaxQuotaBytes = 20 * 1024 * 1024;

// One object is both the client and its handlers: the getters below return this object for an area
// it handles and null for one left to the engine's defaults. To react to a further area, derive
// from its handler, return this object from its getter and mark the methods override, so that a
// signature the engine does not know fails to compile.
class ClientHandler : public CefClient,
                      public CefContextMenuHandler,
                      public CefDisplayHandler,
                      public CefDownloadHandler,
                      public CefDragHandler,
                      public CefJSDialogHandler,
                      public CefKeyboardHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRequestHandler,
                      public CefResourceRequestHandler {
 public:
  // Receives the browser notifications, on the main thread only.
  class Delegate {
   public:
    // The notifications are pure virtual, so a delegate has to implement them all, and adding one
    // here breaks the build of each delegate until it handles the new one.
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserClosing(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) = 0;
    virtual void OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) = 0;
    virtual void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) = 0;
    // Both history flags come along with the loading flag, so a delegate can update its buttons
    // without asking the browser again.
    virtual void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                              bool can_go_back, bool can_go_forward) = 0;
    // The regions are the page's whole current set, not a change to the set reported before.
    virtual void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                                  const std::vector<CefDraggableRegion>& regions) = 0;
    // Carries no browser: the one handed to NotifyOpenNewTab stops there, so a delegate cannot
    // tell from this call which page asked for the tab.
    virtual void OnOpenNewTab(const std::wstring& url) = 0;
    virtual ~Delegate() = default;
  };

  // Explicit, so that a bare Delegate pointer never turns into a handler by silent conversion.
  explicit ClientHandler(Delegate* delegate);
  ~ClientHandler() override;

  // CefClient
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  // With no handler, file dialogs are the engine's own.
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return nullptr; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefFindHandler> GetFindHandler() override { return nullptr; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return nullptr; }
  // No method of this handler is overridden in the class, so the base versions answer and script
  // dialogs keep the engine's default behaviour.
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  // Windowed browsers draw themselves; only off-screen rendering would need a handler here.
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return nullptr; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  // Messages from the render process enter here, and a message router gets its queries only from
  // this call. True tells the engine that the message was handled.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefContextMenuHandler
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            EventFlags event_flags) override {
    // False leaves the chosen command to the engine, so its built-in entries keep working. An
    // entry with a command identifier of its own needs handling here, or choosing it has no
    // effect.
    return false;
  }

  // CefDisplayHandler
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level,
                        const CefString& message, const CefString& source, int line) override {
    // False lets the message go on to the engine's normal console output; true would swallow it.
    return false;
  }

  // CefDownloadHandler
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  // The engine calls this repeatedly for one download, possibly before OnBeforeDownload, so code
  // here cannot take for granted that a target path is already set.
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefDragHandler
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                   DragOperationsMask mask) override;
  // The frame is not part of the delegate's notification, which names the browser alone.
  void OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 const std::vector<CefDraggableRegion>& regions) override;

  // CefKeyboardHandler
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                     CefEventHandle os_event, bool* is_keyboard_shortcut) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  // False lets the engine go on with the close; true tells it that the program takes care of
  // closing the window.
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  // The engine's last call for a browser. References to it must be let go here, since CefShutdown
  // expects that no browser is left.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override;
  // This and the next two calls do nothing, and the delegate has no notification for them: a
  // failed load can show there only as a change of the loading state.
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override {}
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override {}
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override {}

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
  // Asked before a click such as Ctrl+click or a middle click navigates; true cancels the engine's
  // own navigation.
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        const CefString& target_url, WindowOpenDisposition target_disposition,
                        bool user_gesture) override;
  // new_size is in bytes, like kMaxQuotaBytes (20 * 1024 * 1024 = 20971520). After returning true
  // the request stays open until the callback is answered.
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64_t new_size,
                      CefRefPtr<CefRequestCallback> callback) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) override;

  // Notifications to the delegate, delivered on the main thread.
  void NotifyBrowserCreated(CefRefPtr<CefBrowser> browser);
  void NotifyBrowserClosing(CefRefPtr<CefBrowser> browser);
  void NotifyBrowserClosed(CefRefPtr<CefBrowser> browser);
  void NotifyAddressChanged(CefRefPtr<CefBrowser> browser, const CefString& url);
  void NotifyTitleChanged(CefRefPtr<CefBrowser> browser, const CefString& title);
  void NotifyFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen);
  void NotifyLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                                 bool can_go_forward);
  void NotifyDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                     const std::vector<CefDraggableRegion>& regions);
  void NotifyOpenNewTab(CefRefPtr<CefBrowser> browser, const CefString& url);
  // Ends delivery, also of notifications already posted.
  void ClearDelegate();

  void SetMainWindow(HWND window) { main_window = window; }
  // The engine calls the download handler on its UI thread, so the download fields need no lock as
  // long as they are read on that thread too.
  int GetDownloadPercent() const { return download_percent; }
  std::string GetLastDownloadPath() const { return last_download_path; }
  // The path of the download that the oldest unread complete or failed
  // message tells of (each message names its own download, also when several
  // end close together); the last completed path when none is waiting.
  std::string TakeReportedDownloadPath();

  // A reference to the live list: a browser that opens or closes may change it, so copy it before
  // a loop that closes browsers.
  const std::vector<CefRefPtr<CefBrowser>>& Browsers() const { return browsers; }
  CefRefPtr<CefMessageRouterBrowserSide> RouterForTesting() const { return message_router; }

 private:
  HWND main_window = nullptr;
  // Not owned and without an initial value here, so the constructor has to set it. It must be
  // cleared before the delegate is destroyed.
  Delegate* delegate;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  CefRefPtr<CefMessageRouterBrowserSide> message_router;
  // The router does not own its handlers: each must stay alive until it is removed from the router
  // or the router is gone.
  std::set<CefMessageRouterBrowserSide::Handler*> router_handlers;
  std::string last_download_path;
  // A queue and not a single path, because messages wait in the window's queue while further
  // downloads end. If A completes and then B fails before either message is read, the first take
  // gives A and the second B.
  std::deque<std::string> reported_download_paths;
  // One value for all downloads: with several running it tells of the one that wrote it last.
  int download_percent = 0;

  // Supplies the reference count that deletes the object at zero, so create it with new and hold
  // it in a CefRefPtr, never on the stack.
  IMPLEMENT_REFCOUNTING(ClientHandler);
};

}  // namespace Browser
