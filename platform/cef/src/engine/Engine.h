// The seam between the layer and the engine that runs the pages. The real
// binding sits on Qt WebEngine (QtEngine); tests install a recording fake.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
};

// The engine in use: the fake when tests installed it, else the real one.
Engine& CurrentEngine();
std::unique_ptr<Engine> MakeQtEngine();

}  // namespace cefimpl
