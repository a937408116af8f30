/*
 * Implements a browser as a native window that holds one engine page, and passes calls and events
 * between the client and that page. Create makes window, page and view, puts the browser on the
 * live list and then tells the client. Commands go down to the page if the browser is still live;
 * page events come back up and are turned into calls on the client's handlers. Since a handler may
 * close the browser, methods hold a reference to themselves and check again after a callback.
 * Closing ends in the window's destruction, which drops the page, the list entry and the client.
 */
#include "src/cef_browser_impl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QWidget>

#include "include/base/cef_bind.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/cef_download.h"
#include "src/cef_drag_data.h"
#include "src/cef_menu_model.h"
#include "win_qt.h"

namespace cefimpl {

// The single frame of a browser. The browser owns it through a reference, while it points back
// with a plain pointer, so that the two do not keep each other alive. A client may hold the frame
// longer than the browser exists; the browser's destructor calls Forget, after which the methods
// here do nothing or return empty values.
class FrameImpl : public CefFrame {
 public:
  explicit FrameImpl(BrowserImpl* browser) : browser_(browser) {}
  void Forget() { browser_ = nullptr; }

  // False as soon as the page has ended, even while the browser object is still referenced.
  bool IsValid() override { return browser_ && browser_->page(); }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void LoadRequest(CefRefPtr<CefRequest> request) override {
    if (request) LoadURL(request->GetURL());
  }
  void LoadURL(const CefString& url) override {
    if (browser_) browser_->LoadUrl(url.ToString());
  }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override {
    if (browser_ && browser_->page()) browser_->page()->RunJavaScript(code.ToString());
  }
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return browser_ ? browser_->GetIdentifier() : 0; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return browser_ ? browser_->Url() : std::string(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override {}

 private:
  BrowserImpl* browser_;
  IMPLEMENT_REFCOUNTING(FrameImpl);
};

namespace {

constexpr wchar_t kWindowClass[] = L"TolvexCefBrowserWindow";

// Starts at 1, which leaves 0 for a frame that has lost its browser.
int g_next_id = 1;

// The list owns a reference to each browser in it, so a browser stays alive while its window
// exists even if the client keeps no reference.
std::vector<CefRefPtr<BrowserImpl>>& LiveBrowsers() {
  static std::vector<CefRefPtr<BrowserImpl>> browsers;
  return browsers;
}

LRESULT CALLBACK BrowserWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until Create stores the pointer, so messages sent while the window is being created get
  // the default handling.
  auto* browser = reinterpret_cast<BrowserImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_DESTROY:
      if (browser) {
        // Cleared before the call, because OnWindowDestroyed may release the last reference and
        // later messages to this window would find a dead pointer.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        browser->OnWindowDestroyed();
      }
      break;
    case WM_SETFOCUS:
      if (browser) browser->OnWindowFocused();
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterWindowClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BrowserWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  // Stays false after a failed registration, so the next Create tries again.
  registered = RegisterClassExW(&wc) != 0;
}

// Climbs until a window has no parent: for a child inside a panel inside a frame window it gives
// the frame. A window without a parent is its own answer.
HWND TopLevelOf(HWND hwnd) {
  HWND top = hwnd;
  for (HWND p = GetParent(top); p; p = GetParent(top)) top = p;
  return top;
}

// Takes its arguments by value, since it runs from a posted task after the caller's own variables
// are gone. The returned browser can be dropped because the live list holds it.
void CreateLater(CefWindowInfo info, CefRefPtr<CefClient> client, std::string url,
                 CefRefPtr<CefRequestContext> context) {
  BrowserImpl::Create(info, client, url, context);
}

}  // namespace

BrowserImpl::BrowserImpl(int id, CefRefPtr<CefClient> client,
                         CefRefPtr<CefRequestContext> context, std::shared_ptr<Storage> storage)
    : id_(id), client_(client), context_(context), storage_(std::move(storage)) {
  frame_ = new FrameImpl(this);
}

// Reached when the last reference goes. The frame is cut off first, as it may outlive this object;
// EndPage does nothing if the page ended earlier.
BrowserImpl::~BrowserImpl() {
  frame_->Forget();
  EndPage();
}

CefRefPtr<BrowserImpl> BrowserImpl::Create(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                           const std::string& url,
                                           CefRefPtr<CefRequestContext> context,
                                           BrowserImpl* opener) {
  auto& ctx = Context::Get();
  if (!ctx.initialized()) return nullptr;
  if (info.parent_window && !IsWindow(info.parent_window)) return nullptr;
  if (!context) context = ctx.global_context();
  // The shared Storage is kept by the browser, which keeps the profile's owner alive for as long
  // as the page needs it.
  std::shared_ptr<Storage> storage = StorageOf(context);
  if (!storage || !storage->profile) return nullptr;

  RegisterWindowClass();
  const std::wstring name = info.window_name.ToWString();
  // A visible window is shown once the load has started, with its view already in it: showing
  // a child asks the display for the pointer (once for the window, once more for a view put into
  // it when shown), and the answer waits while the display is still drawing the frame window's
  // first paint.
  const bool visible = (info.style & WS_VISIBLE) != 0;
  // The visible flag is held back here and made up for by ShowWindow further down.
  HWND hwnd = CreateWindowExW(info.ex_style, kWindowClass, name.c_str(), info.style & ~WS_VISIBLE,
                              info.x, info.y, info.width, info.height, info.parent_window,
                              info.menu, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;

  CefRefPtr<BrowserImpl> browser = new BrowserImpl(g_next_id++, client, context, storage);
  browser->hwnd_ = hwnd;
  if (opener) {
    browser->popup_ = true;
    browser->opener_hwnd_ = opener->hwnd_;
  }
  // A plain pointer without a reference: it is valid because the live list holds the browser until
  // the window is destroyed, and both ways of ending clear it.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(browser.get()));
  browser->page_ = CurrentEngine().CreatePage(browser->id_, storage->profile.get(), browser.get());
  if (!browser->page_) {
    // Unlinked before the window is destroyed, so that WM_DESTROY does not reach the browser and
    // the client gets no OnBeforeClose for a browser it was never told about.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    browser->hwnd_ = nullptr;
    browser->closed_ = true;
    return nullptr;
  }
  browser->page_->SetPdfViewerEnabled(PdfEnabledFor(context));
  // The navigation starts before the view is placed and shown, so that the engine's request and
  // renderer start run alongside that work; the engine reports the load in later tasks, after
  // OnAfterCreated.
  if (!url.empty()) browser->page_->Load(url);
  if (QWidget* view = browser->page_->View()) winqt::SetContentWidget(hwnd, view);
  if (visible) ShowWindow(hwnd, SW_SHOW);
  // Listed before the client hears of it, so that a shutdown or close from within OnAfterCreated
  // finds the browser.
  LiveBrowsers().push_back(browser);

  if (client) {
    if (auto handler = client->GetLifeSpanHandler()) handler->OnAfterCreated(browser.get());
  }
  return browser;
}

// The list is moved out first, so that nothing done during the loop can change what is being
// walked; the clear makes the moved-from vector certainly empty. Each browser is marked closed and
// unlinked from its window before the window is destroyed, so OnWindowDestroyed does not run and
// the client gets no OnBeforeClose.
void BrowserImpl::EndAll() {
  auto browsers = std::move(LiveBrowsers());
  LiveBrowsers().clear();
  for (auto& b : browsers) {
    b->closed_ = true;
    HWND hwnd = b->hwnd_;
    b->hwnd_ = nullptr;
    if (hwnd && IsWindow(hwnd)) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      // The view is taken out of the window while the page that supplied it still exists.
      winqt::SetContentWidget(hwnd, nullptr);
    }
    b->EndPage();
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    b->client_ = nullptr;
  }
}

// True while the browser may act and call its client: not closed, page present, engine not
// shutting down. The answer can change during any client callback, so it has to be asked again
// afterwards.
bool BrowserImpl::Live() const {
  return !closed_ && page_ && Context::Get().accepting_tasks();
}

// May be called more than once; the second call finds no page. Detach needs the page object and
// therefore comes before the reset.
void BrowserImpl::EndPage() {
  if (!page_) return;
  page_->Detach();
  page_.reset();
}

// The queries need just a page, while the commands need Live(), so the client can still ask for
// the state when commands are already ignored.
bool BrowserImpl::CanGoBack() { return page_ && page_->CanGoBack(); }
void BrowserImpl::GoBack() {
  if (Live()) page_->GoBack();
}
bool BrowserImpl::CanGoForward() { return page_ && page_->CanGoForward(); }
void BrowserImpl::GoForward() {
  if (Live()) page_->GoForward();
}
bool BrowserImpl::IsLoading() { return page_ && page_->IsLoading(); }
void BrowserImpl::Reload() {
  if (Live()) page_->Reload(false);
}
void BrowserImpl::ReloadIgnoreCache() {
  if (Live()) page_->Reload(true);
}
void BrowserImpl::StopLoad() {
  if (Live()) page_->Stop();
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() { return frame_.get(); }

void BrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  // Must match FrameImpl::GetIdentifier: browser 3 reports the one frame identifier 3.
  identifiers.assign(1, id_);
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names) { names.assign(1, CefString()); }

void BrowserImpl::LoadUrl(const std::string& url) {
  if (Live()) page_->Load(url);
}

std::string BrowserImpl::Url() { return page_ ? page_->Url() : std::string(); }

// A forced close goes straight to BeginClose. Otherwise the page is asked first, and the close
// goes on only when the engine answers with OnCloseAllowed.
void BrowserImpl::CloseBrowser(bool force_close) {
  if (!Live()) return;
  if (force_close) {
    BeginClose();
  } else {
    page_->RequestClose();
  }
}

bool BrowserImpl::TryCloseBrowser() {
  CloseBrowser(false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  if (Live()) page_->SetFocus(focus);
}

void BrowserImpl::OnWindowFocused() {
  if (Live()) page_->SetFocus(true);
}

// The page may close: the client decides through DoClose; without its own
// handling the top-level window is asked to close, and the browser ends
// when its own window is destroyed.
void BrowserImpl::BeginClose() {
  // The flag is set once and not taken back, so DoClose is asked at most once per browser, even if
  // a forced close follows a polite one.
  if (close_started_ || !Live()) return;
  close_started_ = true;
  CefRefPtr<BrowserImpl> self(this);
  bool handled = false;
  if (client_) {
    if (auto handler = client_->GetLifeSpanHandler()) handled = handler->DoClose(this);
  }
  // Posted, not sent: the top-level window handles WM_CLOSE after this call has returned, outside
  // the client's and the engine's call stack.
  if (!handled && hwnd_ && IsWindow(hwnd_)) PostMessageW(TopLevelOf(hwnd_), WM_CLOSE, 0, 0);
}

void BrowserImpl::OnWindowDestroyed() {
  if (closed_) return;
  // The live list may hold the last other reference, so this one keeps the object alive through
  // the erase and the callback.
  CefRefPtr<BrowserImpl> self(this);
  closed_ = true;
  // The order matters: the view leaves the window, then the page ends, then the list lets go. When
  // OnBeforeClose runs, the browser has neither window nor page, and commands on it do nothing.
  if (hwnd_) winqt::SetContentWidget(hwnd_, nullptr);
  hwnd_ = nullptr;
  EndPage();
  auto& live = LiveBrowsers();
  live.erase(std::remove(live.begin(), live.end(), self), live.end());
  if (client_ && Context::Get().accepting_tasks()) {
    if (auto handler = client_->GetLifeSpanHandler()) handler->OnBeforeClose(this);
  }
  // A closed browser lets its client go (which may hold the browser).
  client_ = nullptr;
}

// Tells the client of loading, back and forward only when one of them changed. With the last
// report (true, false, false), a history event that gives the same three values is silent, while
// the end of the load gives (false, false, false) and is reported.
void BrowserImpl::ReportLoadingState() {
  if (!Live()) return;
  const std::tuple<bool, bool, bool> state{loading_, page_->CanGoBack(), page_->CanGoForward()};
  if (reported_ && state == last_state_) return;
  reported_ = true;
  // Stored before the callback, so that a call made from inside it compares with the state now
  // being reported.
  last_state_ = state;
  if (!client_) return;
  if (auto handler = client_->GetLoadHandler())
    handler->OnLoadingStateChange(this, std::get<0>(state), std::get<1>(state),
                                  std::get<2>(state));
}

namespace {

// Holds a reference, so the browser outlives the delay; if it was closed meanwhile, FlushDisplay
// drops the held values.
class DisplayFrameTask : public CefTask {
 public:
  explicit DisplayFrameTask(CefRefPtr<BrowserImpl> browser) : browser_(browser) {}
  void Execute() override { browser_->OnDisplayFrame(); }

 private:
  CefRefPtr<BrowserImpl> browser_;
  IMPLEMENT_REFCOUNTING(DisplayFrameTask);
};

}  // namespace

// A page may change its title or address thousands of times a second: the
// client gets the latest at most once per frame of the engine, so that the
// window keeps up. An update after a quiet frame goes at once; other events
// flush the held ones first, so that their order stays.
void BrowserImpl::PaceDisplay() {
  // A flush is already due, and it will take whatever value is the latest by then.
  if (display_timer_) return;
  const auto interval = std::chrono::milliseconds(CurrentEngine().DisplayUpdateInterval());
  const auto next = last_display_ + interval;
  const auto now = std::chrono::steady_clock::now();
  // An interval of zero or less turns the pacing off.
  if (interval.count() <= 0 || now >= next) return FlushDisplay();
  display_timer_ = true;
  // Rounded up so that the task does not run before the frame ends. With an interval of 16 ms and
  // the last delivery 5.3 ms ago, 10.7 ms remain and the wait is 11.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  // If the task cannot be posted the flag is taken back; otherwise no later update would set a
  // timer and the values would stay held.
  if (!CefPostDelayedTask(TID_UI, new DisplayFrameTask(this), wait)) display_timer_ = false;
}

void BrowserImpl::OnDisplayFrame() {
  display_timer_ = false;
  FlushDisplay();
}

// Delivers the held address and title, the address first. Load, history and timer events all come
// through here. A browser that is no longer live loses the values without a call.
void BrowserImpl::FlushDisplay() {
  if (!pending_url_ && !pending_title_) return;
  last_display_ = std::chrono::steady_clock::now();
  // Taken out before any callback, so that an update arriving during one is held as a new value.
  // The resets are needed because a moved-from optional still counts as filled.
  std::optional<std::string> url = std::move(pending_url_), title = std::move(pending_title_);
  pending_url_.reset();
  pending_title_.reset();
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  if (url) {
    if (auto handler = client_->GetDisplayHandler()) handler->OnAddressChange(this, frame_.get(), *url);
    // A new address can change whether back and forward are possible, so the client gets that
    // state before the title.
    ReportLoadingState();
  }
  // The address callback may have closed the browser or dropped the client.
  if (title && Live() && client_) {
    if (auto handler = client_->GetDisplayHandler()) handler->OnTitleChange(this, *title);
  }
}

void BrowserImpl::OnUrlChanged(const std::string& url) {
  if (!Live() || !client_) return;
  pending_url_ = url;
  PaceDisplay();
}

void BrowserImpl::OnTitleChanged(const std::string& title) {
  if (!Live() || !client_) return;
  pending_title_ = title;
  PaceDisplay();
}

// The client sees the held address and title first, then the loading state, then OnLoadStart. Each
// step can close the browser, hence the checks between them.
void BrowserImpl::OnLoadStarted() {
  if (!Live()) return;
  CefRefPtr<BrowserImpl> self(this);
  FlushDisplay();
  if (!Live()) return;
  loading_ = true;
  ReportLoadingState();
  if (!Live() || !client_) return;
  if (auto handler = client_->GetLoadHandler()) handler->OnLoadStart(this, frame_.get(), TT_EXPLICIT);
}

// The result is reported while loading_ is still true; the change to not loading follows. On
// success a code of 0 or less is passed on as 200, and 404 stays 404. On failure the same number
// is passed as an error code.
void BrowserImpl::OnLoadFinished(bool ok, int code, const std::string& error_text,
                                 const std::string& failed_url) {
  if (!Live()) return;
  CefRefPtr<BrowserImpl> self(this);
  FlushDisplay();
  if (!Live()) return;
  if (client_) {
    if (auto handler = client_->GetLoadHandler()) {
      if (ok)
        handler->OnLoadEnd(this, frame_.get(), code > 0 ? code : 200);
      else
        handler->OnLoadError(this, frame_.get(), static_cast<cef_errorcode_t>(code), error_text,
                             failed_url);
    }
  }
  loading_ = false;
  ReportLoadingState();
}

// Needs no check of its own: both calls test Live() themselves.
void BrowserImpl::OnHistoryChanged() {
  CefRefPtr<BrowserImpl> self(this);
  FlushDisplay();
  ReportLoadingState();
}

void BrowserImpl::OnFullscreenRequested(bool on) {
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  if (auto handler = client_->GetDisplayHandler()) handler->OnFullscreenModeChange(this, on);
}

void BrowserImpl::OnConsoleMessage(int level, const std::string& message,
                                   const std::string& source, int line) {
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  if (auto handler = client_->GetDisplayHandler())
    handler->OnConsoleMessage(this, static_cast<cef_log_severity_t>(level), message, source, line);
}

void BrowserImpl::OnCloseAllowed() { BeginClose(); }

void BrowserImpl::OnRenderProcessTerminated(int status) {
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  // A status outside the enumeration is an abnormal end.
  if (status < TS_ABNORMAL_TERMINATION || status > TS_PROCESS_OOM) status = TS_ABNORMAL_TERMINATION;
  if (auto handler = client_->GetRequestHandler())
    handler->OnRenderProcessTerminated(this, static_cast<cef_termination_status_t>(status));
}

namespace {

// Answers once. The function is moved out before it is called, so a second Continue or Cancel,
// even from inside the answer, does nothing. OnQuotaRequested relies on this.
class RequestCallbackImpl : public CefRequestCallback {
 public:
  explicit RequestCallbackImpl(std::function<void(bool)> answer) : answer_(std::move(answer)) {}
  void Continue(bool allow) override {
    if (!answer_) return;
    auto answer = std::move(answer_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
    // test above.
    answer_ = nullptr;
    answer(allow);
  }
  void Cancel() override { Continue(false); }

 private:
  std::function<void(bool)> answer_;
  IMPLEMENT_REFCOUNTING(RequestCallbackImpl);
};

// Passes the client's choice on once, like the callback above. Cancel passes -1, which
// RunMenuCommand takes as closed without a choice.
class RunContextMenuCallbackImpl : public CefRunContextMenuCallback {
 public:
  explicit RunContextMenuCallbackImpl(std::function<void(int)> chosen)
      : chosen_(std::move(chosen)) {}
  void Continue(int command_id, cef_event_flags_t event_flags) override { Run(command_id); }
  void Cancel() override { Run(-1); }

 private:
  void Run(int id) {
    if (!chosen_) return;
    auto chosen = std::move(chosen_);
    chosen_ = nullptr;
    chosen(id);
  }
  std::function<void(int)> chosen_;
  IMPLEMENT_REFCOUNTING(RunContextMenuCallbackImpl);
};

// TOLVEX_CONTEXTMENU_LOG=<file>: every context menu shown is appended as one
// line, its entries "id:label" separated by tabs, separators as "-".
void LogMenu(const std::vector<MenuEntry>& entries) {
  const char* path = std::getenv("TOLVEX_CONTEXTMENU_LOG");
  if (!path || !*path) return;
  std::string line;
  for (const MenuEntry& e : entries) {
    if (!line.empty()) line += '\t';
    // An entry with id 0 is a separator. Ids 5 "Copy", 0 and 7 "Paste" give "5:Copy", "-" and
    // "7:Paste" on one line.
    line += e.command_id ? std::to_string(e.command_id) + ":" + e.label : "-";
  }
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

bool IsTabLike(int disposition) {
  return disposition == WOD_NEW_FOREGROUND_TAB || disposition == WOD_NEW_BACKGROUND_TAB ||
         disposition == WOD_NEW_WINDOW;
}

}  // namespace

// A link opened in a special way (modifier key, middle button) asks
// OnOpenURLFromTab; every other request asks OnBeforePopup, and a pop-up the
// client lets go on adopts the engine's request, keeping window.opener.
void BrowserImpl::OnNewWindowRequested(const NewWindowRequest& request) {
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  const auto disposition = static_cast<WindowOpenDisposition>(request.disposition);
  // A page cannot ask for a background tab by itself: that is always a link
  // opened with Ctrl or the middle button.
  const bool special = disposition == WOD_NEW_BACKGROUND_TAB ||
                       (request.user_gesture && request.modified_input && IsTabLike(disposition));
  // A foreground tab asked for by a click with a modifier key is special; the same disposition
  // without the modifier goes on to the pop-up path.
  if (special) {
    bool cancel = false;
    if (auto handler = client_->GetRequestHandler())
      cancel = handler->OnOpenURLFromTab(this, frame_.get(), request.url, disposition, true);
    // If the client does not cancel, the address opens in this same page and no second browser is
    // made.
    if (!cancel && Live()) page_->Load(request.url);
    return;
  }
  CefPopupFeatures features;
  // Position 0 and sizes of 0 or less count as not given; the window info then keeps what
  // SetAsPopup put there.
  features.x = request.x, features.xSet = request.x != 0;
  features.y = request.y, features.ySet = request.y != 0;
  features.width = request.width, features.widthSet = request.width > 0;
  features.height = request.height, features.heightSet = request.height > 0;
  CefWindowInfo info;
  info.SetAsPopup(nullptr, CefString());
  if (features.xSet) info.x = features.x;
  if (features.ySet) info.y = features.y;
  if (features.widthSet) info.width = features.width;
  if (features.heightSet) info.height = features.height;
  // A copy, because the handler may put another client in its place for the pop-up; this browser
  // keeps its own.
  CefRefPtr<CefClient> client = client_;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra_info;
  bool no_javascript_access = false;
  bool cancel = false;
  if (auto handler = client_->GetLifeSpanHandler())
    cancel = handler->OnBeforePopup(this, frame_.get(), request.url, CefString(), disposition,
                                    request.user_gesture, features, info, client, settings,
                                    extra_info, &no_javascript_access);
  // A browser here always has a window, so a request for windowless rendering is refused after the
  // client has had its say.
  if (cancel || !Live() || info.windowless_rendering_enabled) return;
  // Created with an empty address so that no navigation of its own starts; Adopt then gives the
  // new page the engine's request. OnAfterCreated has already run by that time.
  CefRefPtr<BrowserImpl> popup = Create(info, client, std::string(), context_, this);
  if (popup && popup->page_) popup->page_->Adopt(request.native);
}

void BrowserImpl::OnContextMenu(const ContextMenuData& data) {
  if (!Live() || !client_) return;
  CefRefPtr<BrowserImpl> self(this);
  CefRefPtr<CefMenuModel> model = StandardMenu(data, CanGoBack(), CanGoForward());
  CefRefPtr<CefContextMenuParams> params = MakeContextMenuParams(data);
  CefRefPtr<CefContextMenuHandler> handler = client_->GetContextMenuHandler();
  if (handler) handler->OnBeforeContextMenu(this, frame_.get(), params, model);
  // The client can suppress the menu by emptying the model.
  if (!Live() || model->GetCount() == 0) return;
  // Holds references to the browser, the parameters and the handler, since the choice may come
  // long after this method has returned.
  auto chosen = [self, params, handler](int id) { self->RunMenuCommand(id, params, handler); };
  // True means that the client shows the menu itself and reports the choice through the callback.
  if (handler && handler->RunContextMenu(this, frame_.get(), params, model,
                                         new RunContextMenuCallbackImpl(chosen)))
    return;
  // The model may still have entries with none of them visible.
  const std::vector<MenuEntry> entries = VisibleEntries(model);
  if (entries.empty()) return;
  LogMenu(entries);
  page_->ShowContextMenu(entries, data.x, data.y, chosen);
}

// Both kinds of menu, the client's and the page's, end here. A command goes to the client first
// and to the page only if the client did not handle it. A negative id skips that step, and the
// dismissal is reported either way if the browser is still live.
void BrowserImpl::RunMenuCommand(int command_id, CefRefPtr<CefContextMenuParams> params,
                                 CefRefPtr<CefContextMenuHandler> handler) {
  if (!Live()) return;
  CefRefPtr<BrowserImpl> self(this);
  if (command_id >= 0) {
    const bool handled = handler && handler->OnContextMenuCommand(this, frame_.get(), params,
                                                                  command_id, EVENTFLAG_NONE);
    if (!handled && Live()) page_->RunMenuCommand(command_id);
  }
  if (handler && Live()) handler->OnContextMenuDismissed(this, frame_.get());
}

bool BrowserImpl::OnKeyEvent(const CefKeyEvent& event) {
  if (!Live() || !client_) return false;
  CefRefPtr<BrowserImpl> self(this);
  auto handler = client_->GetKeyboardHandler();
  bool is_keyboard_shortcut = false;
  return handler && handler->OnPreKeyEvent(this, event, nullptr, &is_keyboard_shortcut);
}

bool BrowserImpl::OnDragEnter(unsigned mask, const DragInfo& drag) {
  if (!Live() || !client_) return false;
  CefRefPtr<BrowserImpl> self(this);
  auto handler = client_->GetDragHandler();
  return handler && handler->OnDragEnter(this, MakeDragData(drag),
                                         static_cast<cef_drag_operations_mask_t>(mask));
}

// The engine's question gets an answer on each path: with no live browser, no handler or a handler
// that returns false, it is refused. When the handler returns true, the client holds the callback
// and answers later. If it answered and still returned false, the refusal has no effect.
void BrowserImpl::OnQuotaRequested(const std::string& origin, int64 size,
                                   std::function<void(bool)> answer) {
  CefRefPtr<CefRequestCallback> callback = new RequestCallbackImpl(std::move(answer));
  CefRefPtr<BrowserImpl> self(this);
  auto handler = Live() && client_ ? client_->GetRequestHandler() : nullptr;
  if (!handler || !handler->OnQuotaRequest(this, origin, size, callback)) callback->Continue(false);
}

void BrowserImpl::OnDownloadRequested(std::shared_ptr<EngineDownload> download) {
  // A download that no client can take is cancelled, not left waiting.
  if (!Live() || !client_) return download->Cancel();
  CefRefPtr<BrowserImpl> self(this);
  QWidget* parent = hwnd_ ? winqt::WidgetFromHwnd(hwnd_) : nullptr;
  BeginDownload(this, client_, download, parent);
}

}  // namespace cefimpl

// Checks at once what can be checked, so that the caller gets false directly. True only means that
// the task was posted; Create repeats the checks when it runs, as windows and profiles can go in
// between, and the client learns of the browser through OnAfterCreated.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefDictionaryValue> extra_info,
                                   CefRefPtr<CefRequestContext> request_context) {
  auto& ctx = cefimpl::Context::Get();
  if (!ctx.initialized() || windowInfo.windowless_rendering_enabled) return false;
  if (windowInfo.parent_window && !IsWindow(windowInfo.parent_window)) return false;
  // Chosen now, so the task holds its own reference to the context.
  CefRefPtr<CefRequestContext> context = request_context ? request_context : ctx.global_context();
  auto storage = cefimpl::StorageOf(context);
  if (!storage || !storage->profile) return false;
  return CefPostTask(TID_UI, base::Bind(&cefimpl::CreateLater, windowInfo, client, url.ToString(),
                                        context));
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(
    const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
    const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context) {
  // The browser is made within the call, so it has to come from the UI thread; elsewhere the
  // result is null.
  if (!CefCurrentlyOn(TID_UI) || windowInfo.windowless_rendering_enabled) return nullptr;
  return cefimpl::BrowserImpl::Create(windowInfo, client, url.ToString(), request_context).get();
}
