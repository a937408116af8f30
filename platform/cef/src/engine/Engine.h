// The seam between the layer and the engine that runs the pages. The real
// binding sits on Qt WebEngine (QtEngine); tests install a recording fake.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "include/internal/cef_types_wrappers.h"

class QWidget;

namespace cefimpl {

// What the engine is started with, built by CefInitialize.
struct EngineStartup {
  std::string helper_path;              // executable of the helper processes
  std::vector<std::string> switches;    // "--name" or "--name=value", in order
  std::string locale;                   // e.g. "zh-CN"; empty: the system's
  bool no_sandbox = false;
  bool logging_disabled = false;
  bool ignore_certificate_errors = false;
};

struct ProfileOptions {
  std::string cache_path;  // empty: memory only
  bool persist_session_cookies = false;
  bool persist_user_preferences = false;
  std::string accept_language_list;
  std::string user_agent;
};

// One browsing storage.
class EngineProfile {
 public:
  virtual ~EngineProfile() = default;
  // Cookies are accepted only for origins with one of these schemes
  // (lower case). An empty optional state (never called) accepts all.
  virtual void SetCookieSchemes(const std::vector<std::string>& schemes) = 0;
  virtual void SetPdfViewerEnabled(bool enabled) = 0;
  // The engine's object behind the profile (QWebEngineProfile*), if any.
  virtual void* NativeProfile() = 0;
};

// A page's request for a new window; valid while the event runs.
struct NewWindowRequest {
  std::string url;
  int disposition = WOD_NEW_FOREGROUND_TAB;  // cef_window_open_disposition_t
  bool user_gesture = false;
  // The user's last input on the page was a middle click or held Ctrl,
  // Shift or Meta: a link opened in a special way.
  bool modified_input = false;
  int x = 0, y = 0, width = 0, height = 0;  // 0: not given
  void* native = nullptr;                   // for EnginePage::Adopt
};

// What was under the mouse when the context menu was asked for.
struct ContextMenuData {
  int x = 0, y = 0;
  uint32 type_flags = 0;  // cef_context_menu_type_flags_t
  uint32 edit_flags = 0;  // cef_context_menu_edit_state_flags_t
  bool editable = false;
  bool has_image = false;
  std::string link_url, source_url, page_url, frame_url, selection, title;
};

struct MenuEntry {
  int command_id = 0;  // 0: separator
  std::string label;
  bool enabled = true;
};

struct DragInfo {
  bool is_link = false, is_fragment = false, is_file = false;
  std::string link_url, link_title, text, html;
  std::vector<std::string> files;
};

// A download the engine started; states are cef-independent.
class EngineDownload {
 public:
  enum State { kRequested, kInProgress, kCompleted, kCancelled, kInterrupted };
  struct Snapshot {
    State state = kRequested;
    int64 received = 0;
    int64 total = -1;  // -1: not known
    std::string path;  // full path once accepted
    std::string url;
    std::string suggested_name;
    std::string mime_type;
    uint32 id = 0;
  };
  virtual ~EngineDownload() = default;
  virtual Snapshot Get() = 0;
  // Accepts into path (a full file path); Cancel before accepting refuses it.
  virtual void Accept(const std::string& path) = 0;
  virtual void Cancel() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Called on every change after Accept.
  virtual void SetObserver(std::function<void()> observer) = 0;
};

// Events of one page, raised by the backend on the main thread.
class PageEvents {
 public:
  virtual ~PageEvents() = default;
  virtual void OnUrlChanged(const std::string& url) = 0;
  virtual void OnTitleChanged(const std::string& title) = 0;
  virtual void OnLoadStarted() = 0;
  // ok false: the load failed with error_code (a net error, negative).
  virtual void OnLoadFinished(bool ok, int error_code, const std::string& error_text,
                              const std::string& failed_url) = 0;
  virtual void OnHistoryChanged() = 0;
  virtual void OnFullscreenRequested(bool on) = 0;
  // level: a cef_log_severity_t value.
  virtual void OnConsoleMessage(int level, const std::string& message, const std::string& source,
                                int line) = 0;
  // The page agreed to close (unload handlers ran and allowed it).
  virtual void OnCloseAllowed() = 0;
  // status: a cef_termination_status_t value.
  virtual void OnRenderProcessTerminated(int status) = 0;
  // Not adopted while this runs: the engine opens nothing.
  virtual void OnNewWindowRequested(const NewWindowRequest& request) = 0;
  virtual void OnContextMenu(const ContextMenuData& data) = 0;
  // Before the page sees the key; true: the page never gets it.
  virtual bool OnKeyEvent(const CefKeyEvent& event) = 0;
  // mask: cef_drag_operations_mask_t bits; true refuses the drag.
  virtual bool OnDragEnter(unsigned mask, const DragInfo& drag) = 0;
  // answer may be called later, once.
  virtual void OnQuotaRequested(const std::string& origin, int64 size,
                                std::function<void(bool)> answer) = 0;
  // Not accepted while this runs: the download is cancelled.
  virtual void OnDownloadRequested(std::shared_ptr<EngineDownload> download) = 0;
};

// One page with its view.
class EnginePage {
 public:
  virtual ~EnginePage() = default;
  virtual void Load(const std::string& url) = 0;
  virtual std::string Url() = 0;
  virtual bool IsLoading() = 0;
  virtual bool CanGoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Reload(bool ignore_cache) = 0;
  virtual void Stop() = 0;
  // Runs the unload handlers; OnCloseAllowed follows when the page agrees.
  virtual void RequestClose() = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual void RunJavaScript(const std::string& code) = 0;
  virtual void SetPdfViewerEnabled(bool enabled) = 0;
  // Opens a new-window request of another page in this one (keeps its opener).
  virtual bool Adopt(void* native_request) = 0;
  // Shows a menu at (x, y) of the view; chosen gets the command id, or -1
  // when the menu closes without one.
  virtual void ShowContextMenu(const std::vector<MenuEntry>& entries, int x, int y,
                               std::function<void(int)> chosen) = 0;
  // Carries out a context menu command (a cef_menu_id_t value).
  virtual void RunMenuCommand(int command_id) = 0;
  // The view widget to put into the browser's window (null without one).
  virtual QWidget* View() = 0;
  // Stops all events; the page and its view are deleted after this call.
  virtual void Detach() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual int ProcessMain(int argc, const char** argv) = 0;
  // Sets the engine up before any profile or page exists and makes sure the
  // application object exists. false: the engine cannot start.
  virtual bool Start(const EngineStartup& startup) = 0;
  virtual std::unique_ptr<EngineProfile> CreateProfile(const ProfileOptions& options) = 0;
  // A page on profile inside host (the browser's own child window widget).
  virtual std::unique_ptr<EnginePage> CreatePage(int browser_id, EngineProfile* profile,
                                                 PageEvents* events) = 0;
  // After every page and profile has been deleted.
  virtual void Shutdown() = 0;
  // Deletes what was handed to deferred deletion (pages, profiles).
  virtual void FlushDeletions() = 0;
  // Title and address updates reach the client at most once per this many
  // milliseconds (a frame); 0 passes each one on at once. Each one repaints
  // the window: a page's flood of them must leave it time to answer.
  virtual int DisplayUpdateInterval() { return 16; }
};

// The engine in use: the one installed, else the Qt WebEngine binding (made
// on first use).
Engine& CurrentEngine();
// Replaces the engine in use for the rest of the process (tests install
// their recording fake this way, before the layer starts the engine).
void InstallEngine(std::unique_ptr<Engine> engine);
// The engine in use, or null before one was installed or made.
Engine* InstalledEngine();
std::unique_ptr<Engine> MakeQtEngine();

}  // namespace cefimpl
