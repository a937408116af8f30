/*
 * Starts and ends the engine for the process and runs the Qt event loop behind the message loop
 * calls. CefExecuteProcess hands a process with a type switch to the engine, while the main
 * process gets -1 and goes on to CefInitialize. That turns the settings and the application's
 * switches into one startup record, starts the engine and only then makes the global context. The
 * Context singleton holds the shared state: the started flag, the application, the open profiles
 * and the cookie schemes. CefShutdown ends the browsers before the profiles, and the profiles
 * before the engine.
 */
#include "include/cef_app.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "win_qt.h"
#include "src/cef_browser_impl.h"
#include "src/cef_context.h"
#include "src/cef_download.h"

namespace cefimpl {
namespace {

std::atomic<int> g_min_log_severity{LOGSEVERITY_INFO};

class SchemeRegistrarImpl : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override { return false; }
};

// Gives the text after "--type=", so "--type=gpu" yields "gpu"; an empty result means the main
// process. The scan begins at 1 because argv[0] is the program itself.
std::string ProcessType(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strncmp(argv[i], "--type=", 7) == 0) return argv[i] + 7;
  }
  return std::string();
}

std::string RunningExecutable() {
  char buf[PATH_MAX];
  // readlink does not terminate what it writes, so one byte of the buffer is kept for the zero
  // added below.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::string();
  buf[n] = '\0';
  return buf;
}

// One line on standard error, under the executable's name.
void ReportStartFailure(const char* reason) {
  const std::string exe = RunningExecutable();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  const std::string name = exe.empty() ? "tolvex" : exe.substr(exe.rfind('/') + 1);
  std::fprintf(stderr, "%s: cannot start the engine: %s\n", name.c_str(), reason);
}

// Compares whole strings: the same switch with two different values is two entries, kept in the
// order they came.
void AddUnique(std::vector<std::string>& switches, const std::string& s) {
  for (const auto& x : switches) {
    if (x == s) return;
  }
  switches.push_back(s);
}

}  // namespace

int MinLogSeverity() { return g_min_log_severity.load(); }
void SetMinLogSeverity(int severity) { g_min_log_severity.store(severity); }

void ProcessArgs(const CefMainArgs& args, int* argc, char*** argv) {
  if (args.argc > 0 && args.argv) {
    *argc = args.argc;
    *argv = args.argv;
  } else {
    *argc = winqt::Argc();
    *argv = winqt::Argv();
  }
}

Context& Context::Get() {
  // Allocated once and not deleted, so no destructor runs at process exit, when the objects it
  // refers to may be gone already.
  static Context* context = new Context();
  return *context;
}

bool Context::Initialize(const CefMainArgs& args, const CefSettings& settings,
                         CefRefPtr<CefApp> app) {
  if (initialized_) {
    ReportStartFailure("it is already running");
    return false;
  }

  // Without the process's arguments the application object fills a command
  // line of its own: all it adds reaches the engine, a switch that the user
  // gave as well included; the global one then gains what it lacks.
  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  CefRefPtr<CefCommandLine> command_line = global;
  if (settings.command_line_args_disabled) {
    command_line = CefCommandLine::CreateCommandLine();
    command_line->SetProgram(global->GetProgram());
  }
  if (app) {
    app->OnBeforeCommandLineProcessing(CefString(), command_line);
    SchemeRegistrarImpl registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
  if (command_line.get() != global.get()) AddMissingSwitches(command_line, global);

  EngineStartup startup;
  // With no helper path set, child processes use this same executable; CefExecuteProcess then
  // tells them apart by their type switch.
  startup.helper_path = settings.browser_subprocess_path.empty()
                            ? RunningExecutable()
                            : settings.browser_subprocess_path.ToString();
  // The application's switches go in first; those derived from the settings follow, and AddUnique
  // drops one that is already there word for word.
  for (const auto& s : SwitchesOf(command_line)) AddUnique(startup.switches, s);
  startup.no_sandbox = settings.no_sandbox != 0;
  if (startup.no_sandbox) AddUnique(startup.switches, "--no-sandbox");
  startup.locale = settings.locale.ToString();
  if (!startup.locale.empty()) AddUnique(startup.switches, "--lang=" + startup.locale);
  startup.logging_disabled = settings.log_severity == LOGSEVERITY_DISABLE;
  if (startup.logging_disabled) {
    AddUnique(startup.switches, "--disable-logging");
    AddUnique(startup.switches, "--log-level=3");
  }
  startup.ignore_certificate_errors = settings.ignore_certificate_errors != 0;
  if (startup.ignore_certificate_errors) AddUnique(startup.switches, "--ignore-certificate-errors");
  if (settings.remote_debugging_port > 0)
    AddUnique(startup.switches,
              "--remote-debugging-port=" + std::to_string(settings.remote_debugging_port));

  // The default severity is stored as INFO, so that readers of the threshold get a concrete level.
  SetMinLogSeverity(settings.log_severity == LOGSEVERITY_DEFAULT ? LOGSEVERITY_INFO
                                                                 : settings.log_severity);

  // A failed start leaves initialized_ false and app_ unset, so Shutdown has nothing to undo.
  if (!CurrentEngine().Start(startup)) {
    ReportStartFailure("the engine did not come up");
    return false;
  }

  app_ = app;
  initialized_ = true;
  // Must be set before the client is called: BrowserImpl::Live() is false without it, and a
  // browser made in OnContextInitialized would ignore its commands.
  accepting_tasks_.store(true);
  global_context_ = MakeGlobalContext(settings);

  if (app) {
    CefRefPtr<CefBrowserProcessHandler> handler = app->GetBrowserProcessHandler();
    if (handler) handler->OnContextInitialized();
  }
  return true;
}

void Context::Shutdown() {
  if (!initialized_) return;
  // Switched off first, so that events which arrive during the teardown no longer reach the
  // client.
  accepting_tasks_.store(false);
  // Pages and views first, then the profiles they use.
  BrowserImpl::EndAll();
  EndUrlRequests();
  EndDownloads();
  CurrentEngine().FlushDeletions();
  global_context_ = nullptr;
  // Others may still hold a Storage, so the profile is taken out of it rather than waiting for the
  // last holder; whoever looks later finds a null profile.
  for (auto& weak : storages_) {
    if (auto storage = weak.lock()) storage->profile.reset();
  }
  storages_.clear();
  cookie_schemes_.reset();
  CurrentEngine().FlushDeletions();
  CurrentEngine().Shutdown();
  app_ = nullptr;
  initialized_ = false;
}

// Profiles with the same cache path share one Storage, while an empty path gives a new one at each
// call. The list holds weak pointers, so a Storage lives as long as its users do. The profile
// inside is null when the engine could not make one, which callers have to check.
std::shared_ptr<Storage> Context::StorageFor(const ProfileOptions& options) {
  std::erase_if(storages_, [](const std::weak_ptr<Storage>& w) { return w.expired(); });
  if (!options.cache_path.empty()) {
    for (auto& weak : storages_) {
      auto storage = weak.lock();
      if (storage && storage->cache_path == options.cache_path && storage->profile) return storage;
    }
  }
  auto storage = std::make_shared<Storage>();
  storage->cache_path = options.cache_path;
  storage->profile = CurrentEngine().CreateProfile(options);
  if (storage->profile && cookie_schemes_) storage->profile->SetCookieSchemes(*cookie_schemes_);
  storages_.push_back(storage);
  return storage;
}

void Context::SetCookieSchemes(const std::vector<std::string>& schemes) {
  // Kept as well as applied, because StorageFor hands the schemes to profiles made later.
  cookie_schemes_ = schemes;
  for (auto& weak : storages_) {
    auto storage = weak.lock();
    if (storage && storage->profile) storage->profile->SetCookieSchemes(schemes);
  }
}

}  // namespace cefimpl

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info) {
  int argc = 0;
  char** argv = nullptr;
  cefimpl::ProcessArgs(args, &argc, &argv);
  const std::string type = cefimpl::ProcessType(argc, argv);
  // -1 tells the caller that this is the main process and that it should carry on with its own
  // start.
  if (type.empty()) return -1;
  if (application) {
    application->OnBeforeCommandLineProcessing(type, CefCommandLine::GetGlobalCommandLine());
    cefimpl::SchemeRegistrarImpl registrar;
    application->OnRegisterCustomSchemes(&registrar);
  }
  return cefimpl::CurrentEngine().ProcessMain(argc, const_cast<const char**>(argv));
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info) {
  return cefimpl::Context::Get().Initialize(args, settings, application);
}

void CefShutdown() { cefimpl::Context::Get().Shutdown(); }

void CefDoMessageLoopWork() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void CefRunMessageLoop() {
  QApplication* app = winqt::EnsureApplication();
  if (!app) return;
  // Only CefQuitMessageLoop ends the loop, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::exec();
}

void CefQuitMessageLoop() {
  if (!QCoreApplication::instance()) return;
  if (winqt::OnMainThread()) {
    QCoreApplication::exit(0);
  } else {
    // The loop belongs to the main thread, so a call from another thread is posted there.
    winqt::PostToMainThread([] { QCoreApplication::exit(0); });
  }
}

void CefSetOSModalLoop(bool osModalLoop) {}

void CefEnableHighDPISupport() {}
