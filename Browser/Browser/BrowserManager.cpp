/*
 * Holds the top-level windows and supplies the request contexts and start URL they work with. A
 * window lives in dialogs by counted reference from OnBrowserDlgCreated until it reports its end
 * through OnBrowserDlgDestroyed, and an emptied set can stop the message loop. Registration and
 * closing repost themselves to the main thread when called from another one. The constructor reads
 * the command-line switches once, and those flags then decide whether browsers share one request
 * context or get one each.
 */
#include "Browser/BrowserManager.h"

#include <ctime>

#include "Browser/BuildConfig.h"
#include "Browser/Conversions.h"
#include "Browser/MessageLoop.h"
#include "Browser/StartUrlFile.h"
#include "include/base/cef_bind.h"
#include "include/cef_command_line.h"
#include "include/cef_request_context_handler.h"
#include "windows.h"

namespace Browser {

namespace {

// Set by the constructor and returned by Get(), which gives null before a manager exists and after
// the current one is destroyed.
BrowserManager* g_manager = nullptr;

constexpr char kRequestContextPerBrowser[] = "request-context-per-browser";
constexpr char kRequestContextSharedCache[] = "request-context-shared-cache";
constexpr char kCachePath[] = "cache-path";

// Lets the PDF viewer load in every context the program makes.
class ClientRequestContextHandler : public CefRequestContextHandler {
 public:
  ClientRequestContextHandler() = default;

  bool OnBeforePluginLoad(const CefString& mime_type, const CefString& plugin_url,
                          bool is_main_frame, const CefString& top_origin_url,
                          CefRefPtr<CefWebPluginInfo> plugin_info,
                          PluginPolicy* plugin_policy) override {
    // False tells the engine that the policy was left as it stood; true, below, that it was
    // changed here.
    if (*plugin_policy == PLUGIN_POLICY_ALLOW) return false;
    if (mime_type == "application/pdf") {
      *plugin_policy = PLUGIN_POLICY_ALLOW;
      return true;
    }
    return false;
  }

 private:
  IMPLEMENT_REFCOUNTING(ClientRequestContextHandler);
};

// Last path component of a suggested file name; "." and ".." name nothing.
std::string SafeFileName(const std::string& name) {
  // Both separators count, so "a/b\c.pdf" gives "c.pdf". A name that ends in a separator gives an
  // empty string.
  size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last == "." || last == "..") return std::string();
  return last;
}

}  // namespace

BrowserManager::BrowserManager(bool quit_when_last_closed)
    : quit_when_last_closed(quit_when_last_closed),
      request_context_per_browser(false),
      request_context_shared_cache(false) {
  g_manager = this;
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  // Without a global command line both flags keep the false set above, which means one shared
  // context.
  if (command_line) {
    request_context_per_browser = command_line->HasSwitch(kRequestContextPerBrowser);
    request_context_shared_cache = command_line->HasSwitch(kRequestContextSharedCache);
  }
  start_url = ReadStartUrlFile();
  // The default is used for this run only and is not written back to the file.
  if (start_url.empty()) start_url = kDefaultStartUrl;
}

BrowserManager::~BrowserManager() {
  // A later manager may have taken over the pointer, and destroying an older one must not clear
  // it.
  if (g_manager == this) g_manager = nullptr;
}

BrowserManager* BrowserManager::Get() { return g_manager; }

scoped_refptr<BrowserDlg> BrowserManager::CreateBrowserDlg() {
  scoped_refptr<BrowserDlg> dlg(new BrowserDlg());
  // The local reference keeps the window alive through its set-up, before dialogs holds one.
  dlg->Init(this);
  dlg->RequestNodeList();
  OnBrowserDlgCreated(dlg);
  return dlg;
}

scoped_refptr<BrowserDlg> BrowserManager::CreatePopupDlg(bool with_toolbar,
                                                         const CefPopupFeatures& popup_features,
                                                         CefWindowInfo& window_info,
                                                         CefRefPtr<CefClient>& client,
                                                         CefBrowserSettings& settings) {
  scoped_refptr<BrowserDlg> dlg(new BrowserDlg());
  dlg->InitAsPopup(this, with_toolbar, popup_features, window_info, client, settings);
  // Registered before the engine has made the browser, so the window has an owner while it waits
  // for it.
  OnBrowserDlgCreated(dlg);
  return dlg;
}

void BrowserManager::CloseAllBrowserDlgs(bool force) {
  MessageLoop* loop = MessageLoop::Get();
  if (loop && !loop->CurrentlyOnMainThread()) {
    // The cast picks the bool overload, since the name alone is ambiguous to Bind.
    loop->PostClosureTask(
        base::Bind(static_cast<void (BrowserManager::*)(bool)>(&BrowserManager::CloseAllBrowserDlgs),
                   this, force));
    return;
  }
  // The force flag reaches each window as the argument of Close, 1 or 0.
  for (const scoped_refptr<BrowserDlg>& dlg : dialogs) dlg->Close(force ? 1 : 0);
}

// The sender is not exempt: it is asked to close along with the rest.
void BrowserManager::CloseAllBrowserDlgs(BrowserDlg* sender) { CloseAllBrowserDlgs(false); }

void BrowserManager::OnBrowserDlgCreated(scoped_refptr<BrowserDlg> dlg) {
  MessageLoop* loop = MessageLoop::Get();
  if (loop && !loop->CurrentlyOnMainThread()) {
    // The closure carries its own reference, so the window survives until the main thread inserts
    // it.
    loop->PostClosureTask(base::Bind(&BrowserManager::OnBrowserDlgCreated, this, dlg));
    return;
  }
  dialogs.insert(dlg);
}

void BrowserManager::OnBrowserDlgDestroyed(BrowserDlg* dlg) {
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
    if (it->get() == dlg) {
      // This drops the manager's reference, possibly the last one, so dlg is not touched
      // afterwards.
      dialogs.erase(it);
      break;
    }
  }
  if (quit_when_last_closed && dialogs.empty()) {
    if (MessageLoop* loop = MessageLoop::Get()) loop->Quit();
  }
}

bool BrowserManager::HasWindowForTesting(BrowserDlg* dlg) const {
  for (const scoped_refptr<BrowserDlg>& entry : dialogs)
    if (entry.get() == dlg) return true;
  return false;
}

std::vector<BrowserDlg*> BrowserManager::WindowsForTesting() const {
  std::vector<BrowserDlg*> windows;
  for (const scoped_refptr<BrowserDlg>& entry : dialogs) windows.push_back(entry.get());
  return windows;
}

CefRefPtr<CefRequestContext> BrowserManager::GetRequestContext() {
  if (request_context_per_browser) {
    CefRequestContextSettings settings;
    CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
    if (command_line && command_line->HasSwitch(kCachePath)) {
      std::string cache_path = command_line->GetSwitchValue(kCachePath).ToString();
      // Unless the cache is shared, the time in seconds is appended to the path: "D:/cache" at
      // 1700000000 becomes "D:/cache1700000000".
      if (!request_context_shared_cache)
        cache_path += std::to_string(static_cast<long long>(std::time(nullptr)));
      CefString(&settings.cache_path) = cache_path;
    }
    return CefRequestContext::CreateContext(settings, new ClientRequestContextHandler());
  }
  if (!shared_request_context) {
    CefRefPtr<CefRequestContextHandler> handler = new ClientRequestContextHandler();
    // Made on first use and then reused. It shares its storage with the global context but has its
    // own handler, which is what lets PDF documents through.
    shared_request_context =
        CefRequestContext::CreateContext(CefRequestContext::GetGlobalContext(), handler);
  }
  return shared_request_context;
}

void BrowserManager::SetStartUrl(const std::wstring& url) {
  start_url = url;
  WriteStartUrlFile(url);
}

std::string BrowserManager::MakeDownloadPath(const std::string& name) {
  wchar_t folder[MAX_PATH] = {};
  // The create flag makes the folder if it does not exist yet.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr,
                              SHGFP_TYPE_CURRENT, folder)))
    return std::string();
  // The name is cut to its last component first, so "x/y.pdf" lands directly in the folder as
  // "y.pdf".
  return ToCodePage(CP_UTF8, folder) + "/" + SafeFileName(name);
}

}  // namespace Browser
