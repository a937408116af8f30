// Process roles, start-up, tasks, request contexts and cookies on the
// recording engine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "include/base/cef_bind.h"
#include "include/cef_app.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "include/cef_test_engine.h"
#include "include/wrapper/cef_closure_task.h"
#include "windows.h"

namespace {

using cef_testing::Recorded;

// Drives start-up, task, request context and cookie calls against a fake engine, then compares
// what that engine was asked to do, read back through Recorded(), with expected values. The
// Runtime fixture resets the engine's record before each test, Start() initializes with a fresh
// RecordingApp, and TearDown() shuts down. RecordingApp appends an entry to its list as a hook
// runs, so a test can check both which hooks ran and in what order. The record, the start-fails
// switch and the global command line are shared by the whole process, so a test that changes them
// relies on SetUp() to put them back for the next one.
class RecordingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override {
    calls.push_back("cmdline:" + process_type.ToString());
    // CefInitialize passes an empty type, so the switches below are added there; a helper such as
    // "renderer" gets none from here.
    if (process_type.empty()) {
      // One name has its dashes and two do not: both forms must reach the engine with exactly one
      // leading "--".
      for (const char* s : {"--enable-system-flash", "process-per-site", "disable-gpu"})
        command_line->AppendSwitch(s);
    }
  }
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    calls.push_back("schemes");
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override {
    // Looked up during the callback itself, so the entry shows whether the global context already
    // existed when the hook ran.
    calls.push_back(CefRequestContext::GetGlobalContext() ? "context:global" : "context:none");
    on_main_thread = CefCurrentlyOn(TID_UI);
  }

  std::vector<std::string> calls;
  bool on_main_thread = false;

 private:
  IMPLEMENT_REFCOUNTING(RecordingApp);
};

// Default settings of Start(). The sandbox, locale and log fields each come back as engine
// switches: "--no-sandbox", "--lang=zh-CN", and the pair "--disable-logging" and "--log-level=3".
CefSettings ProgramSettings() {
  CefSettings settings;
  settings.no_sandbox = 1;
  settings.command_line_args_disabled = 1;
  CefString(&settings.cache_path) = "/tmp/tolvex-cef-test/Browser";
  CefString(&settings.locale) = "zh-CN";
  settings.log_severity = LOGSEVERITY_DISABLE;
  return settings;
}

class Runtime : public testing::Test {
 protected:
  // The one extra switch on the global command line lets tests tell whether the process's own
  // arguments were passed on to the engine.
  void SetUp() override {
    cef_testing::InstallFakeEngine();
    cef_testing::ResetRecorded();
    cef_testing::SetStartFails(false);
    cef_testing::SetGlobalCommandLine({"/opt/tolvex/tolvex", "--request-context-per-browser"});
  }
  // Also runs after tests that never started the engine or have already stopped it, so
  // CefShutdown() has to cope with both.
  void TearDown() override { CefShutdown(); }

  // The ASSERT inside leaves only this helper when it fails; the calling test goes on. The app is
  // kept in app_ so that its recorded calls can be read afterwards.
  void Start(CefSettings settings = ProgramSettings()) {
    app_ = new RecordingApp();
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app_.get(), nullptr));
  }

  CefRefPtr<RecordingApp> app_;
};

// --- Process roles and start-up --------------------------------------------

TEST_F(Runtime, HelperProcessRunsEngineMainWithItsArguments) {
  // A value other than 0 and -1, so the check below shows that the engine's own result is handed
  // back.
  cef_testing::SetProcessMainResult(3);
  CefRefPtr<RecordingApp> app = new RecordingApp();
  const char* argv[] = {"/opt/tolvex/tolvex", "--type=renderer", "--lang=zh-CN"};
  CefMainArgs args(3, const_cast<char**>(argv));
  EXPECT_EQ(CefExecuteProcess(args, app.get(), nullptr), 3);
  ASSERT_EQ(Recorded().process_main_calls.size(), 1u);
  EXPECT_EQ(Recorded().process_main_calls[0],
            (std::vector<std::string>{"/opt/tolvex/tolvex", "--type=renderer", "--lang=zh-CN"}));
  EXPECT_EQ(app->calls, (std::vector<std::string>{"cmdline:renderer", "schemes"}));
  // A helper runs the engine's process main only; the browser-side start must not happen in it.
  EXPECT_EQ(Recorded().start_calls, 0);
}

TEST_F(Runtime, BrowserProcessGetsMinusOneWithoutCallbacks) {
  CefRefPtr<RecordingApp> app = new RecordingApp();
  // Neither argument names a process type: "--type" has no value and "--typo" is a different
  // switch. A loose prefix match would take this process for a helper.
  const char* argv[] = {"/opt/tolvex/tolvex", "--type", "--typo=renderer"};
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(3, const_cast<char**>(argv)), app.get(), nullptr), -1);
  EXPECT_TRUE(app->calls.empty());
  EXPECT_TRUE(Recorded().process_main_calls.empty());
}

TEST_F(Runtime, InitializeBuildsEngineCommandLineAndCallsHooksInOrder) {
  Start();
  // The command line is settled first, then schemes are registered, and the context hook comes
  // last, when the global context can already be fetched.
  EXPECT_EQ(app_->calls,
            (std::vector<std::string>{"cmdline:", "schemes", "context:global"}));
  EXPECT_TRUE(app_->on_main_thread);
  const auto& r = Recorded();
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.switches,
            (std::vector<std::string>{"--enable-system-flash", "--process-per-site",
                                      "--disable-gpu", "--no-sandbox", "--lang=zh-CN",
                                      "--disable-logging", "--log-level=3"}))
      << "the process's own switches stay out while command_line_args_disabled";
  EXPECT_TRUE(r.no_sandbox);
  EXPECT_EQ(r.locale, "zh-CN");
  EXPECT_TRUE(r.logging_disabled);
  EXPECT_FALSE(r.ignore_certificate_errors);
  char exe[4096] = {};
  // readlink() writes no terminating zero; the zeroed buffer and the size less one guarantee it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  // ProgramSettings() names no helper program, so the engine is given the running executable
  // itself.
  EXPECT_EQ(r.helper_path, exe);
  // The global context's profile is the only one after start-up.
  ASSERT_EQ(r.profiles.size(), 1u);
  EXPECT_EQ(r.profiles[0].cache_path, "/tmp/tolvex-cef-test/Browser");
  // The global command line keeps the process's switch and the new ones.
  auto cl = CefCommandLine::GetGlobalCommandLine();
  EXPECT_TRUE(cl->HasSwitch("request-context-per-browser"));
  EXPECT_TRUE(cl->HasSwitch("enable-system-flash"));
}

TEST_F(Runtime, ProcessSwitchesReachEngineWhenArgumentsAreEnabled) {
  CefSettings settings;
  settings.ignore_certificate_errors = 1;
  Start(settings);
  // The order is the process's own switches, then those the application's hook added, then those
  // derived from the settings. With default settings no locale or log switch appears.
  EXPECT_EQ(Recorded().switches,
            (std::vector<std::string>{"--request-context-per-browser", "--enable-system-flash",
                                      "--process-per-site", "--disable-gpu",
                                      "--ignore-certificate-errors"}));
  EXPECT_FALSE(Recorded().no_sandbox);
  ASSERT_EQ(Recorded().profiles.size(), 1u);
  EXPECT_EQ(Recorded().profiles[0].cache_path, "") << "no cache path: memory only";
}

TEST_F(Runtime, SwitchThatTheUserAndTheApplicationBothGiveReachesEngineOnce) {
  // Starts the engine twice in one test, so each pass needs its own reset at the top and its own
  // shutdown at the end: a second CefInitialize() while the engine runs is refused.
  for (bool args_disabled : {true, false}) {
    SCOPED_TRACE(args_disabled ? "arguments disabled" : "arguments enabled");
    cef_testing::ResetRecorded();
    // Must be set before Start(). "--process-per-site" equals a switch the application adds, while
    // "--disable-gpu=1" has the same name but carries a value, so it also tests matching by name.
    cef_testing::SetGlobalCommandLine({"/opt/tolvex/tolvex", "--process-per-site", "--disable-gpu=1"});
    CefSettings settings = ProgramSettings();
    settings.command_line_args_disabled = args_disabled;
    Start(settings);
    const auto& s = Recorded().switches;
    EXPECT_EQ(std::count(s.begin(), s.end(), "--process-per-site"), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), "--enable-system-flash"), 1);
    // Counts by prefix, since either "--disable-gpu" or "--disable-gpu=1" may be the one that is
    // kept; the sum of both forms must be 1.
    EXPECT_EQ(std::count_if(s.begin(), s.end(),
                            [](const std::string& x) { return x.rfind("--disable-gpu", 0) == 0; }),
              1);
    // Without the process's arguments the user's value stays on the global command line.
    if (args_disabled)
      EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("disable-gpu").ToString(), "1");
    CefShutdown();
  }
}

TEST_F(Runtime, FailedStartReportsFalseAndCanBeRetried) {
  cef_testing::SetStartFails(true);
  CefRefPtr<RecordingApp> app = new RecordingApp();
  EXPECT_FALSE(CefInitialize(CefMainArgs(), ProgramSettings(), app.get(), nullptr));
  // Only the context hook is ruled out; the hooks that run before the engine starts may have been
  // called.
  EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "context:global"), 0);
  // A failed start leaves nothing half open: there is no global context and tasks are refused, so
  // the later Start() begins afresh.
  EXPECT_FALSE(CefRequestContext::GetGlobalContext());
  EXPECT_FALSE(CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop)));
  cef_testing::SetStartFails(false);
  Start();
  EXPECT_TRUE(CefRequestContext::GetGlobalContext());
}

// A start that fails says why in one line on standard error, each time.
TEST_F(Runtime, FailedStartSaysSoOnceOnStandardError) {
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  // The message begins with the bare program name, the part after the last slash: "/a/b/prog"
  // gives "prog".
  const std::string name = std::string(exe).substr(std::string(exe).rfind('/') + 1);
  // Returns what one refused CefInitialize() printed. Only that call is captured, and the failure
  // switch is cleared afterwards so that a following Start() can succeed.
  const auto failed_start = [&](bool engine_fails) {
    cef_testing::SetStartFails(engine_fails);
    CefRefPtr<RecordingApp> app = new RecordingApp();
    testing::internal::CaptureStderr();
    const bool started = CefInitialize(CefMainArgs(), ProgramSettings(), app.get(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    cef_testing::SetStartFails(false);
    EXPECT_FALSE(started);
    return err;
  };
  // The braces evaluate the two calls from left to right; the second shows that the message is
  // printed again and not just the first time.
  for (const std::string& err : {failed_start(true), failed_start(true)}) {
    EXPECT_EQ(err, name + ": cannot start the engine: the engine did not come up\n");
  }
  // With the engine up, failed_start(false) is refused for the other reason, without the engine
  // itself failing.
  Start();
  EXPECT_EQ(failed_start(false), name + ": cannot start the engine: it is already running\n");
}

// --- Tasks and window messages share one queue -------------------------------

std::vector<int>* g_seen = nullptr;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The null check covers a WM_USER that arrives while no test has a list in place; other messages
  // get default handling.
  if (msg == WM_USER && g_seen) {
    g_seen->push_back(static_cast<int>(wp));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Unlike RecordProc() this does not check g_seen, so the list must stay set until the loop has
// ended. The flag is and-ed, so a single call off the main thread leaves it false for good.
void Record(int v, bool* on_ui) {
  g_seen->push_back(v);
  *on_ui = *on_ui && CefCurrentlyOn(TID_UI);
}

TEST_F(Runtime, TasksAndPostedMessagesRunInPostingOrderOnMainThread) {
  Start();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CefOrderTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"CefOrderTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(hwnd);
  std::vector<int> seen;
  g_seen = &seen;
  bool on_ui = true;
  bool worker_on_ui = true;
  // The worker alternates the two kinds of post: 0 as a window message, 1 as a task, 2 as a
  // message, and so on up to 9. Two separate queues could deliver all the even numbers before the
  // odd ones, which the final comparison would catch.
  std::thread worker([&] {
    worker_on_ui = CefCurrentlyOn(TID_UI);
    for (int i = 0; i < 10; i += 2) {
      PostMessageW(hwnd, WM_USER, i, 0);
      EXPECT_TRUE(CefPostTask(TID_UI, base::Bind(&Record, i + 1, &on_ui)));
    }
    // Posted last, so the ten entries before it have run when the loop quits.
    CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop));
  });
  CefRunMessageLoop();
  // Joined before worker_on_ui is read and before the window the worker posts to is destroyed.
  worker.join();
  // The list is local to this test, so the global pointer must not outlive it.
  g_seen = nullptr;
  DestroyWindow(hwnd);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(on_ui);
  EXPECT_FALSE(worker_on_ui);
}

// Reports its own destruction through a bool that must outlive it. Bound into a task, it shows
// when the task's arguments are released.
class Flag : public CefBaseRefCounted {
 public:
  explicit Flag(bool* deleted) : deleted_(deleted) {}
  ~Flag() override { *deleted_ = true; }

 private:
  bool* deleted_;
  IMPLEMENT_REFCOUNTING(Flag);
};

void Touch(CefRefPtr<Flag> flag, bool* ran) { *ran = true; }

TEST_F(Runtime, TasksPendingAtShutdownAreReleasedUnrun) {
  Start();
  bool ran = false, deleted = false;
  // The closure holds the only reference to the Flag, and no loop runs before the shutdown, so the
  // task is still queued when the engine stops.
  EXPECT_TRUE(CefPostTask(TID_UI, base::Bind(&Touch, CefRefPtr<Flag>(new Flag(&deleted)), &ran)));
  CefShutdown();
  bool late_deleted = false;
  EXPECT_FALSE(CefPostTask(TID_UI, base::Bind(&Touch, CefRefPtr<Flag>(new Flag(&late_deleted)), &ran)));
  // A refused post must release its closure at once; otherwise the arguments would leak.
  EXPECT_TRUE(late_deleted);
  CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop));
  // Gives a wrongly kept task the chance to run, so that the check on ran means something.
  CefDoMessageLoopWork();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(CefPostTask(TID_FILE, base::Bind(&Touch, CefRefPtr<Flag>(), &ran)));
}

// --- Request contexts --------------------------------------------------------

CefRefPtr<CefRequestContext> Make(const std::string& cache_path,
                                  CefRefPtr<CefRequestContextHandler> handler = nullptr) {
  CefRequestContextSettings settings;
  CefString(&settings.cache_path) = cache_path;
  // The result is null when the engine is not running, which the shutdown test checks.
  return CefRequestContext::CreateContext(settings, handler);
}

TEST_F(Runtime, ContextsWithOneCachePathShareOneStorage) {
  Start();
  auto a = Make("/tmp/tolvex-cef-test/ctx1700000000");
  auto b = Make("/tmp/tolvex-cef-test/ctx1700000000");
  auto c = Make("/tmp/tolvex-cef-test/ctx1700000001");
  ASSERT_TRUE(a && b && c);
  // Two contexts on one path are distinct objects over one storage: IsSame() compares the
  // contexts, IsSharingWith() the storage.
  EXPECT_FALSE(a->IsSame(b));
  EXPECT_TRUE(a->IsSharingWith(b));
  EXPECT_FALSE(a->IsSharingWith(c));
  EXPECT_EQ(cef_testing::ProfileIndexOf(a), cef_testing::ProfileIndexOf(b));
  EXPECT_NE(cef_testing::ProfileIndexOf(a), cef_testing::ProfileIndexOf(c));
  EXPECT_EQ(Recorded().profiles.size(), 3u) << "global, ctx...0, ctx...1";
  // Once every user of a storage has gone, the path opens a fresh one.
  const int old_index = cef_testing::ProfileIndexOf(a);
  // Both references must go: either one left would keep the storage alive.
  a = b = nullptr;
  // An ended profile keeps its place in the record with alive cleared, so the old index stays
  // valid and the reopened path gets a new one.
  EXPECT_FALSE(Recorded().profiles[old_index].alive);
  auto d = Make("/tmp/tolvex-cef-test/ctx1700000000");
  EXPECT_NE(cef_testing::ProfileIndexOf(d), old_index);
  EXPECT_TRUE(Recorded().profiles[cef_testing::ProfileIndexOf(d)].alive);
}

TEST_F(Runtime, EmptyCachePathKeepsEachContextInMemory) {
  Start();
  auto a = Make("");
  auto b = Make("");
  // An empty path is not a key to share by: two contexts with the same empty string still get
  // separate profiles.
  EXPECT_FALSE(a->IsSharingWith(b));
  EXPECT_EQ(Recorded().profiles[cef_testing::ProfileIndexOf(a)].cache_path, "");
  EXPECT_NE(cef_testing::ProfileIndexOf(a), cef_testing::ProfileIndexOf(b));
}

TEST_F(Runtime, ContextMadeFromAnotherSharesItsStorage) {
  Start();
  auto global = CefRequestContext::GetGlobalContext();
  ASSERT_TRUE(global);
  EXPECT_TRUE(global->IsGlobal());
  EXPECT_TRUE(global->IsSame(CefRequestContext::GetGlobalContext()));
  auto shared = CefRequestContext::CreateContext(global, nullptr);
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->IsSame(global));
  EXPECT_FALSE(shared->IsGlobal());
  EXPECT_TRUE(shared->IsSharingWith(global));
  EXPECT_EQ(shared->GetCachePath().ToString(), "/tmp/tolvex-cef-test/Browser");
  // The new context takes over the global one's storage, so no second profile is recorded.
  EXPECT_EQ(Recorded().profiles.size(), 1u);
}

TEST_F(Runtime, ShutdownEndsProfilesThatContextsStillReference) {
  Start();
  // Still referenced during the shutdown, which must end its profile all the same.
  auto kept = Make("/tmp/tolvex-cef-test/kept");
  CefShutdown();
  for (const auto& p : Recorded().profiles) EXPECT_FALSE(p.alive) << p.cache_path;
  EXPECT_TRUE(Recorded().shut_down);
  // The context object outlives the engine and must still answer from its own data.
  EXPECT_EQ(kept->GetCachePath().ToString(), "/tmp/tolvex-cef-test/kept");
  EXPECT_FALSE(CefRequestContext::GetGlobalContext());
  EXPECT_FALSE(Make("/tmp/x")) << "no contexts without the engine";
  // Drops the test's reference explicitly, so that the release runs with the engine already down.
  kept = nullptr;
}

// --- PDF plug-in policy ------------------------------------------------------

class PolicyHandler : public CefRequestContextHandler {
 public:
  explicit PolicyHandler(cef_plugin_policy_t answer) : answer_(answer) {}
  bool OnBeforePluginLoad(const CefString& mime_type, const CefString& plugin_url,
                          bool is_main_frame, const CefString& top_origin_url,
                          CefRefPtr<CefWebPluginInfo> plugin_info,
                          PluginPolicy* plugin_policy) override {
    asked_mime = mime_type.ToString();
    // Saved before the answer overwrites it, as the parameter carries the offer in and the
    // decision out.
    offered = *plugin_policy;
    had_info = plugin_info != nullptr;
    // Returning false means the offered policy stands, true that it was changed. This takes the
    // false path whenever the offer already equals the answer.
    if (*plugin_policy == answer_) return false;
    *plugin_policy = answer_;
    return true;
  }
  std::string asked_mime;
  // Starts as ALLOW so that the test's check for a different offer also fails if the handler was
  // never asked.
  cef_plugin_policy_t offered = PLUGIN_POLICY_ALLOW;
  bool had_info = false;

 private:
  cef_plugin_policy_t answer_;
  IMPLEMENT_REFCOUNTING(PolicyHandler);
};

TEST_F(Runtime, PdfViewerLoadsOnlyWhenPolicyComesBackAllow) {
  Start();
  const struct {
    cef_plugin_policy_t answer;
    bool enabled;
  } cases[] = {{PLUGIN_POLICY_ALLOW, true},
               {PLUGIN_POLICY_DETECT_IMPORTANT, false},
               {PLUGIN_POLICY_BLOCK, false},
               {PLUGIN_POLICY_DISABLE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CefRefPtr<PolicyHandler> handler = new PolicyHandler(c.answer);
    // The empty path gives each case a profile of its own. The handler is asked while the context
    // is being created, so its fields can be checked right after.
    auto ctx = Make("", handler.get());
    EXPECT_EQ(handler->asked_mime, "application/pdf");
    EXPECT_NE(handler->offered, PLUGIN_POLICY_ALLOW) << "the handler's rule must matter";
    EXPECT_TRUE(handler->had_info);
    EXPECT_EQ(Recorded().profiles[cef_testing::ProfileIndexOf(ctx)].pdf_viewer_enabled, c.enabled);
    EXPECT_TRUE(ctx->GetHandler().get() == handler.get());
  }
}

// --- Cookies -----------------------------------------------------------------

class Completion : public CefCompletionCallback {
 public:
  void OnComplete() override { ++completed; }
  int completed = 0;

 private:
  IMPLEMENT_REFCOUNTING(Completion);
};

TEST_F(Runtime, SupportedSchemesBecomeEveryProfilesCookieFilter) {
  EXPECT_FALSE(CefCookieManager::GetGlobalManager(nullptr)) << "before start-up";
  Start();
  // One context is made before the filter is set and one after it; both must end up with the same
  // schemes.
  auto before = Make("");
  CefRefPtr<Completion> done = new Completion();
  auto manager = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(manager);
  // The capital letters are deliberate: the scheme is stored in lower case. With false the
  // defaults stay out, so "ws" is refused below.
  manager->SetSupportedSchemes({"http", "HTTPS"}, false, done.get());
  EXPECT_EQ(done->completed, 0) << "completion comes later, on the main thread";
  auto after = Make("/tmp/tolvex-cef-test/after");

  for (auto ctx : {CefRequestContext::GetGlobalContext(), before, after}) {
    const auto& p = Recorded().profiles[cef_testing::ProfileIndexOf(ctx)];
    EXPECT_TRUE(p.has_cookie_filter);
    EXPECT_EQ(p.cookie_schemes, (std::vector<std::string>{"http", "https"}));
    EXPECT_TRUE(cef_testing::CookieAccepted(p, "https"));
    EXPECT_FALSE(cef_testing::CookieAccepted(p, "ws"));
    EXPECT_FALSE(cef_testing::CookieAccepted(p, "file"));
  }
  // Replaces the earlier list, and true adds the defaults: "custom" joins http, https, ws and wss.
  // The profile that already exists is updated in place.
  manager->SetSupportedSchemes({"custom"}, true, nullptr);
  EXPECT_EQ(Recorded().profiles[cef_testing::ProfileIndexOf(after)].cookie_schemes,
            (std::vector<std::string>{"custom", "http", "https", "ws", "wss"}));

  // Queued behind the completion task, so the loop runs that one before it quits.
  CefPostTask(TID_UI, base::Bind(&CefQuitMessageLoop));
  CefRunMessageLoop();
  EXPECT_EQ(done->completed, 1);
}

}  // namespace
