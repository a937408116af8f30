/*
 * Receives the engine's callbacks for a window's browsers and turns them into delegate calls,
 * router calls and window messages. Each Notify method reposts itself when called off the main
 * thread, so the delegate is read and called on that thread. The message router lives from the
 * first browser's creation to the last one's close, and its handlers are deleted with it. Download
 * events go to the main window as posted messages, with finished paths waiting in a queue until
 * TakeReportedDownloadPath collects them.
 */
#include "Browser/ClientHandler.h"

#include "Browser/BrowserManager.h"
#include "Browser/MessageLoop.h"
#include "include/base/cef_bind.h"

namespace Browser {

namespace {

bool OnMainThread() {
  MessageLoop* loop = MessageLoop::Get();
  // Without a message loop the current thread counts as the main one, so notifications run
  // directly instead of being lost in Post.
  return !loop || loop->CurrentlyOnMainThread();
}

void Post(const base::Closure& closure) {
  // The closure is dropped when there is no loop.
  if (MessageLoop* loop = MessageLoop::Get()) loop->PostClosureTask(closure);
}

std::wstring Wide(const CefString& text) { return text.ToWString(); }

}  // namespace

ClientHandler::ClientHandler(Delegate* delegate) : delegate(delegate) {}

ClientHandler::~ClientHandler() = default;

// Notification channel.

void ClientHandler::NotifyBrowserCreated(CefRefPtr<CefBrowser> browser) {
  // The closure holds a reference to this handler, so it outlives the wait. When it runs, the same
  // method is entered again on the main thread and takes the direct path. The other Notify methods
  // work the same way.
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyBrowserCreated, CefRefPtr<ClientHandler>(this),
                           browser));
  if (delegate) delegate->OnBrowserCreated(browser);
}

// Comes from DoClose, while the browser still exists; NotifyBrowserClosed follows once it is going
// away for good.
void ClientHandler::NotifyBrowserClosing(CefRefPtr<CefBrowser> browser) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyBrowserClosing, CefRefPtr<ClientHandler>(this),
                           browser));
  if (delegate) delegate->OnBrowserClosing(browser);
}

void ClientHandler::NotifyBrowserClosed(CefRefPtr<CefBrowser> browser) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyBrowserClosed, CefRefPtr<ClientHandler>(this),
                           browser));
  if (delegate) delegate->OnBrowserClosed(browser);
}

void ClientHandler::NotifyAddressChanged(CefRefPtr<CefBrowser> browser, const CefString& url) {
  // The URL is copied because the caller's string may be gone when the closure runs.
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyAddressChanged, CefRefPtr<ClientHandler>(this),
                           browser, CefString(url)));
  if (delegate) delegate->OnBrowserAddressChanged(browser, Wide(url));
}

void ClientHandler::NotifyTitleChanged(CefRefPtr<CefBrowser> browser, const CefString& title) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyTitleChanged, CefRefPtr<ClientHandler>(this),
                           browser, CefString(title)));
  if (delegate) delegate->OnBrowserTitleChanged(browser, Wide(title));
}

void ClientHandler::NotifyFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyFullscreenChanged, CefRefPtr<ClientHandler>(this),
                           browser, fullscreen));
  if (delegate) delegate->OnBrowserFullscreenChanged(browser, fullscreen);
}

void ClientHandler::NotifyLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                              bool can_go_back, bool can_go_forward) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyLoadingStateChanged,
                           CefRefPtr<ClientHandler>(this), browser, is_loading, can_go_back,
                           can_go_forward));
  if (delegate) delegate->OnBrowserLoadingStateChanged(browser, is_loading, can_go_back, can_go_forward);
}

void ClientHandler::NotifyDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                                  const std::vector<CefDraggableRegion>& regions) {
  // The regions are copied into the closure, as the engine's vector lasts only for the callback.
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyDraggableRegionsChanged,
                           CefRefPtr<ClientHandler>(this), browser,
                           std::vector<CefDraggableRegion>(regions)));
  if (delegate) delegate->OnBrowserDraggableRegionsChanged(browser, regions);
}

void ClientHandler::NotifyOpenNewTab(CefRefPtr<CefBrowser> browser, const CefString& url) {
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::NotifyOpenNewTab, CefRefPtr<ClientHandler>(this),
                           browser, CefString(url)));
  // Only the URL is passed on; the delegate does not learn which browser asked.
  if (delegate) delegate->OnOpenNewTab(Wide(url));
}

void ClientHandler::ClearDelegate() {
  // Called off the main thread, this takes effect only when the closure runs, so the delegate must
  // stay valid until then. Notifications that run later find null and do nothing.
  if (!OnMainThread())
    return Post(base::Bind(&ClientHandler::ClearDelegate, CefRefPtr<ClientHandler>(this)));
  delegate = nullptr;
}

// Browser list, message router and closing.

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  // Built with the first browser and shared by the later ones. Handlers are added in list order,
  // which is the order in which the router offers them a query.
  if (!message_router) {
    CefMessageRouterConfig config;
    message_router = CefMessageRouterBrowserSide::Create(config);
    for (CefMessageRouterBrowserSide::Handler* handler : router_handlers)
      message_router->AddHandler(handler, false);
  }
  // Listed before the delegate hears of it, so the list already includes the browser during that
  // call.
  browsers.push_back(browser);
  NotifyBrowserCreated(browser);
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  NotifyBrowserClosing(browser);
  HWND window = browser->GetHost()->GetWindowHandle();
  // Posted rather than sent, so this callback returns before the window handles the message.
  // Returning false leaves the engine's own close handling in force.
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  // Keeps this handler alive while the delegate lets go of it below.
  CefRefPtr<ClientHandler> self(this);
  // The router goes first, so that it can cancel the browser's pending queries while its handlers
  // still exist.
  if (message_router) message_router->OnBeforeClose(browser);
  for (auto it = browsers.begin(); it != browsers.end(); ++it) {
    // Compared with IsSame because two different pointers can stand for the same browser.
    if ((*it)->IsSame(browser)) {
      browsers.erase(it);
      break;
    }
  }
  NotifyBrowserClosed(browser);
  if (browsers.empty()) {
    for (CefMessageRouterBrowserSide::Handler* handler : router_handlers) {
      // The router keeps plain pointers, so each handler is taken out of it before being deleted.
      // This handler owns them, and clearing the list prevents a second delete.
      if (message_router) message_router->RemoveHandler(handler);
      delete handler;
    }
    router_handlers.clear();
    message_router = nullptr;
  }
}

bool ClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, bool user_gesture,
                                   bool is_redirect) {
  // Lets the router cancel queries that the navigation makes obsolete; false then allows the
  // navigation.
  if (message_router) message_router->OnBeforeBrowse(browser, frame);
  return false;
}

bool ClientHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame,
                                             CefProcessId source_process,
                                             CefRefPtr<CefProcessMessage> message) {
  // There is no router before the first browser or after the last, and the message is then
  // reported as unhandled.
  if (!message_router) return false;
  return message_router->OnProcessMessageReceived(browser, frame, source_process, message);
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                              TerminationStatus status) {
  // Cancels the queries of the lost render process, which can no longer take an answer.
  if (message_router) message_router->OnRenderProcessTerminated(browser);
}

// Pop-ups, new tabs and page rules.

bool ClientHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  const CefString& target_url, const CefString& target_frame_name,
                                  WindowOpenDisposition target_disposition, bool user_gesture,
                                  const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                                  CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                                  CefRefPtr<CefDictionaryValue>& extra_info,
                                  bool* no_javascript_access) {
  // A real pop-up gets its own window without a toolbar: the call rewrites windowInfo and client,
  // and false lets the engine go on with them. Anything else is cancelled with true and its URL
  // offered to the delegate as a new tab.
  if (target_disposition == WOD_NEW_POPUP) {
    BrowserManager::Get()->CreatePopupDlg(false, popupFeatures, windowInfo, client, settings);
    return false;
  }
  NotifyOpenNewTab(browser, target_url);
  return true;
}

bool ClientHandler::OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     const CefString& target_url,
                                     WindowOpenDisposition target_disposition, bool user_gesture) {
  // True cancels the navigation, so requests for a foreground or background tab stop here while
  // other dispositions proceed.
  return target_disposition == WOD_NEW_FOREGROUND_TAB ||
         target_disposition == WOD_NEW_BACKGROUND_TAB;
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
  for (int id : {MENU_ID_PRINT, MENU_ID_VIEW_SOURCE})
    if (model->IsVisible(id)) model->Remove(id);
}

bool ClientHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                                  CefEventHandle os_event, bool* is_keyboard_shortcut) {
  // True marks the key as handled before the page sees it, so Space does not scroll or reach page
  // scripts unless an editable field has the focus.
  return !event.focus_on_editable_field && event.windows_key_code == VK_SPACE;
}

bool ClientHandler::OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                                DragOperationsMask mask) {
  // True cancels the drag. A mask of copy and link (1 + 2 = 3) is refused because it contains
  // link; copy alone (1) passes.
  return (mask & DRAG_OPERATION_LINK) != 0;
}

bool ClientHandler::OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url,
                                   int64_t new_size, CefRefPtr<CefRequestCallback> callback) {
  // The limit is inclusive: a request for exactly kMaxQuotaBytes is granted. The callback is
  // answered at once, and true tells the engine so.
  callback->Continue(new_size <= kMaxQuotaBytes);
  return true;
}

// Display and load events.

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    const CefString& url) {
  // Address changes of sub-frames are ignored, so the delegate gets only the page's own URL.
  if (frame->IsMain()) NotifyAddressChanged(browser, url);
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  NotifyTitleChanged(browser, title);
}

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) {
  NotifyFullscreenChanged(browser, fullscreen);
}

void ClientHandler::OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> frame,
                                              const std::vector<CefDraggableRegion>& regions) {
  NotifyDraggableRegionsChanged(browser, regions);
}

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading,
                                         bool canGoBack, bool canGoForward) {
  NotifyLoadingStateChanged(browser, isLoading, canGoBack, canGoForward);
}

// Downloads.

void ClientHandler::OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefDownloadItem> download_item,
                                     const CefString& suggested_name,
                                     CefRefPtr<CefBeforeDownloadCallback> callback) {
  std::string path = BrowserManager::Get()->MakeDownloadPath(suggested_name.ToString());
  // True opens a save dialog with this path as its proposal, so the final path may differ;
  // OnDownloadUpdated reads it from the item.
  callback->Continue(CefString(path), true);
}

void ClientHandler::OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefDownloadItem> download_item,
                                      CefRefPtr<CefDownloadItemCallback> callback) {
  if (download_item->IsInProgress()) {
    download_percent = download_item->GetPercentComplete();
    // The engine gives -1 for an unknown size, so -1, 0 and 100 post nothing and 1 to 99 do. The
    // message carries no figure; download_percent holds it.
    if (main_window && download_percent > 0 && download_percent < 100)
      PostMessageW(main_window, WM_COMMAND, ID_DOWNLOAD_PROGRESS, 0);
  }
  if (download_item->IsComplete()) {
    last_download_path = download_item->GetFullPath().ToString();
    if (main_window) {
      // Queued before the message is posted, so the path is there when the message is handled. One
      // entry per message keeps the two in step.
      reported_download_paths.push_back(last_download_path);
      PostMessageW(main_window, WM_COMMAND, ID_DOWNLOAD_COMPLETE, 0);
    }
  }
  // Ended short of complete (the connection dropped, the disk is full).
  if (download_item->IsInterrupted() && main_window) {
    // Failures share the queue with completions, but last_download_path keeps the last completed
    // file.
    reported_download_paths.push_back(download_item->GetFullPath().ToString());
    PostMessageW(main_window, WM_COMMAND, ID_DOWNLOAD_FAILED, 0);
  }
}

std::string ClientHandler::TakeReportedDownloadPath() {
  // Paths come out oldest first, matching the order of the posted messages. If A completes and
  // then B fails, the calls give A, then B, then A again, since an empty queue falls back to the
  // last completed path.
  if (reported_download_paths.empty()) return last_download_path;
  std::string path = std::move(reported_download_paths.front());
  reported_download_paths.pop_front();
  return path;
}

}  // namespace Browser
