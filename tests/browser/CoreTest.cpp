// The application core on the fake engine: the application object, the main
// loop and its posted calls, window deletion, the browser manager with its
// window set, request contexts, start URL and download path.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Browser/BrowserManager.h"
#include "Browser/BuildConfig.h"
#include "Browser/MessageLoop.h"
#include "Browser/StartUrlFile.h"
#include "CoreTestEnvironment.h"
#include "include/base/cef_bind.h"
#include "include/cef_command_line.h"
#include "include/cef_test_engine.h"
#include "include/wrapper/cef_closure_task.h"

namespace fs = std::filesystem;
using Browser::BrowserDlg;
using Browser::BrowserManager;
using Browser::MessageLoop;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

// A window of the test's own that tells where it was deleted.
class ProbeDlg : public BrowserDlg {
 public:
  // The flag belongs to the test and has to outlive the window, since the destructor writes
  // through this pointer.
  explicit ProbeDlg(std::atomic<int>* deleted_on_main) : deleted_on_main(deleted_on_main) {}
  // Stores 1 on the UI thread and -1 on another, so that 0 keeps meaning "not deleted yet" and a
  // wrong thread can be told from no deletion.
  ~ProbeDlg() override { deleted_on_main->store(CefCurrentlyOn(TID_UI) ? 1 : -1); }
  std::atomic<int>* deleted_on_main;
};

// Each test starts without the start URL file's folder and with a command line that holds the
// program name only. Files and switches left by one test therefore do not decide the next one's
// result; a test that needs switches sets its own line before it creates the manager.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(fs::path(Browser::StartUrlFilePath()).parent_path());
    cef_testing::SetGlobalCommandLine({"tolvex"});
  }
  void TearDown() override { fs::remove_all(fs::path(Browser::StartUrlFilePath()).parent_path()); }
};

// Looks at what the fake engine has already recorded; the test starts nothing itself.
TEST_F(CoreTest, BrowserProcessGetsTheSevenSwitchesInOrderAndHttpCookiesOnly) {
  const std::vector<std::string> expected = {
      "--enable-system-flash",        "--process-per-site", "--enable-caret-browsing",
      "--auto-positioned-ime-window", "--disable-surfaces", "--disable-gpu",
      "--disable-gpu-compositing"};
  const std::vector<std::string>& switches = cef_testing::Recorded().switches;
  // Other switches may stand before the first expected one, but the seven must follow each other
  // without a gap.
  auto first = std::find(switches.begin(), switches.end(), expected[0]);
  ASSERT_NE(first, switches.end());
  // Guards the copy below, which would read past the end if fewer than seven entries were left.
  ASSERT_GE(switches.end() - first, 7);
  EXPECT_EQ(std::vector<std::string>(first, first + 7), expected);
  // rfind with position 0 matches only at the start, so this catches a switch that got its dashes
  // twice, such as "----disable-gpu".
  for (const std::string& s : switches) EXPECT_NE(s.rfind("---", 0), 0u) << s;

  ASSERT_FALSE(cef_testing::Recorded().profiles.empty());
  // The first profile recorded is taken as the global context's.
  const cef_testing::ProfileRecord& global = cef_testing::Recorded().profiles.front();
  EXPECT_TRUE(cef_testing::CookieAccepted(global, "http"));
  EXPECT_TRUE(cef_testing::CookieAccepted(global, "https"));
  EXPECT_FALSE(cef_testing::CookieAccepted(global, "ws"));
  EXPECT_FALSE(cef_testing::CookieAccepted(global, "file"));
}

// CEF passes an empty process type for the browser process, so "renderer" stands here for a
// sub-process, whose line must stay as it came.
TEST_F(CoreTest, SubProcessesGetNoSwitchesAndTheHandlersAreFixed) {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  const char* argv[] = {"tolvex"};
  line->InitFromArgv(1, argv);
  auto app = coretest::CoreEnvironment::App();
  app->OnBeforeCommandLineProcessing("renderer", line);
  EXPECT_FALSE(line->HasSwitches());

  // Asking twice must give the same object, and that object is the application itself rather than
  // a handler made for each call.
  EXPECT_EQ(app->GetBrowserProcessHandler().get(), app->GetBrowserProcessHandler().get());
  EXPECT_EQ(app->GetBrowserProcessHandler().get(),
            static_cast<CefBrowserProcessHandler*>(app.get()));
  EXPECT_EQ(app->GetResourceBundleHandler(), nullptr);
  EXPECT_EQ(app->GetRenderProcessHandler(), nullptr);
  EXPECT_EQ(app->GetPrintHandler(), nullptr);
}

// A static function taking plain pointers, which base::Bind can bind together with the value. The
// flag only goes from true to false, so a single call on a wrong thread stays visible after the 99
// others.
struct Recorder {
  static void Record(std::vector<int>* seen, std::atomic<bool>* on_main, int value) {
    if (!MessageLoop::Get()->CurrentlyOnMainThread()) on_main->store(false);
    seen->push_back(value);
  }
};

// The poster is joined before the loop first turns. All 100 calls are queued by then and none has
// run, which is why seen must still be empty; once the loop runs they must arrive as 0, 1, 2 up to
// 99.
TEST_F(CoreTest, CallsPostedFromOtherThreadsRunOnTheMainThreadInOrder) {
  MessageLoop loop;
  std::vector<int> seen;
  std::atomic<bool> all_on_main{true};
  std::atomic<bool> poster_on_main{true};
  std::thread poster([&] {
    poster_on_main = MessageLoop::Get()->CurrentlyOnMainThread();
    for (int i = 0; i < 100; ++i)
      MessageLoop::Get()->PostClosureTask(base::Bind(&Recorder::Record, &seen, &all_on_main, i));
  });
  poster.join();
  EXPECT_FALSE(poster_on_main);
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return seen.size() == 100; }));
  EXPECT_TRUE(all_on_main);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

// Neither the environment nor the fixture makes a loop, so the pointer is null on entry. It must
// be null again after the scope, or later code would reach a destroyed loop.
TEST_F(CoreTest, LoopPointerLivesWithTheLoop) {
  EXPECT_EQ(MessageLoop::Get(), nullptr);
  {
    MessageLoop loop;
    EXPECT_EQ(MessageLoop::Get(), &loop);
    EXPECT_TRUE(loop.CurrentlyOnMainThread());
  }
  EXPECT_EQ(MessageLoop::Get(), nullptr);
}

// Covers both ways a last reference can go. On the main thread the window is deleted within the
// release itself; on another thread the deletion has to wait for the main thread, so the flag is
// still 0 after the releasing thread has been joined.
TEST_F(CoreTest, WindowReleasedLastOnAnotherThreadIsDeletedOnTheMainThread) {
  BrowserManager manager(false);
  MessageLoop loop;
  std::atomic<int> deleted{0};

  { scoped_refptr<BrowserDlg> dlg(new ProbeDlg(&deleted)); }
  EXPECT_EQ(deleted.load(), 1);  // deleted before the release returned

  deleted = 0;
  scoped_refptr<BrowserDlg> dlg(new ProbeDlg(&deleted));
  // The lambda holds dlg by reference and clears the only owner, so the count reaches zero on this
  // thread. Joining it before the flag is read makes the 0 below a firm result and not a matter of
  // timing.
  std::thread releaser([&dlg] { dlg = nullptr; });
  releaser.join();
  EXPECT_EQ(deleted.load(), 0);  // intact until the main thread runs the deletion
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return deleted.load() != 0; }));
  EXPECT_EQ(deleted.load(), 1);
}

TEST_F(CoreTest, HiddenTemporaryWindowIsOnePixelAtTheOriginAndNeverShown) {
  BrowserManager manager(true);
  HWND temp = Browser::TempWindow::GetHwnd();
  ASSERT_NE(temp, nullptr);
  EXPECT_TRUE(IsWindow(temp));
  RECT rc;
  ASSERT_TRUE(GetWindowRect(temp, &rc));
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(rc.right - rc.left, 1);
  EXPECT_EQ(rc.bottom - rc.top, 1);
  MessageLoop loop;
  // The condition holds at once, so this turns the loop just long enough for the first poll. The
  // window must still be hidden after that.
  coretest::RunLoopUntil([] { return true; });
  EXPECT_FALSE(IsWindowVisible(temp));
}

// Lets the removal be posted as a closure, so that it happens while the loop is running.
struct Ender {
  static void End(BrowserManager* m, BrowserDlg* dlg) { m->OnBrowserDlgDestroyed(dlg); }
};

// The manager and the loop live on the heap so that the test can delete them itself, the loop
// first, and then see that the manager's pointer is null. The two windows are held by plain
// pointers: once they have joined, the set owns them, and neither may be used after its
// OnBrowserDlgDestroyed call.
TEST_F(CoreTest, WindowSetKeepsEveryWindowAndTheLoopEndsWithTheLast) {
  auto* manager = new BrowserManager(true);
  auto* loop = new MessageLoop();
  std::atomic<int> first_deleted{0}, second_deleted{0};
  BrowserDlg* first = new ProbeDlg(&first_deleted);
  BrowserDlg* second = new ProbeDlg(&second_deleted);
  manager->OnBrowserDlgCreated(first);
  // From another thread the window joins later, held by the posted call.
  std::thread([&] { manager->OnBrowserDlgCreated(second); }).join();
  // The other thread has ended, yet its window is not counted: its call was only queued and takes
  // effect when the loop turns.
  EXPECT_EQ(manager->WindowCountForTesting(), 1u);
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 2; }));
  EXPECT_EQ(second_deleted.load(), 0);

  // A window that is not in the set changes nothing and does not end the loop.
  std::atomic<int> stray_deleted{0};
  // The test keeps its own reference, so the window stays alive through the call that must ignore
  // it.
  scoped_refptr<BrowserDlg> stray(new ProbeDlg(&stray_deleted));
  manager->OnBrowserDlgDestroyed(stray.get());
  EXPECT_EQ(manager->WindowCountForTesting(), 2u);

  // The set held the last reference: gone when the call returns.
  manager->OnBrowserDlgDestroyed(first);
  EXPECT_EQ(first_deleted.load(), 1);
  EXPECT_EQ(manager->WindowCountForTesting(), 1u);

  // The last window ends the loop.
  CefPostTask(TID_UI, CefCreateClosureTask(base::Bind(&Ender::End, manager, second)));
  // The removal was posted beforehand, so it runs inside Run, which then returns 0. If the last
  // window did not end the loop, this call would not come back.
  EXPECT_EQ(loop->Run(), 0);
  EXPECT_EQ(second_deleted.load(), 1);
  EXPECT_EQ(manager->WindowCountForTesting(), 0u);
  delete loop;
  delete manager;
  EXPECT_EQ(BrowserManager::Get(), nullptr);
}

// Two requests must give the same context. It is not the global context itself but shares its
// storage, and it has a handler of its own.
TEST_F(CoreTest, SharedModeHandsOutOneContextMadeFromTheGlobalOne) {
  cef_testing::SetGlobalCommandLine(
      {"tolvex", "--request-context-shared-cache", "--cache-path=/tmp/tolvex-unused"});
  BrowserManager manager(true);
  CefRefPtr<CefRequestContext> a = manager.GetRequestContext();
  CefRefPtr<CefRequestContext> b = manager.GetRequestContext();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->IsSame(b));
  EXPECT_FALSE(a->IsGlobal());
  EXPECT_TRUE(a->IsSharingWith(CefRequestContext::GetGlobalContext()));
  EXPECT_TRUE(a->GetHandler());
}

// In this mode the time in seconds is appended straight to a given cache path: /tmp/tolvex-c at
// second 1700000000 becomes /tmp/tolvex-c1700000000. A switch with an empty value still counts as
// given and leaves the digits alone, while no switch leaves the path empty. With the shared-cache
// switch as well, the path is used unchanged.
TEST_F(CoreTest, PerBrowserModeFollowsTheCachePathRules) {
  struct Case {
    std::vector<std::string> argv;
    std::string prefix;  // of the cache path
    bool time_appended;  // followed directly by the time in seconds
  } cases[] = {
      {{"tolvex", "--request-context-per-browser"}, "", false},
      {{"tolvex", "--request-context-per-browser", "--cache-path=/tmp/tolvex-c"}, "/tmp/tolvex-c", true},
      {{"tolvex", "--request-context-per-browser", "--cache-path="}, "", true},
      {{"tolvex", "--request-context-per-browser", "--request-context-shared-cache",
        "--cache-path=/tmp/tolvex-s"},
       "/tmp/tolvex-s", false},
  };
  for (const Case& c : cases) {
    cef_testing::SetGlobalCommandLine(c.argv);
    BrowserManager manager(true);
    // The clock is read before and after both requests, so the appended second has to lie between
    // the two readings even when it changes in the middle.
    std::time_t before = std::time(nullptr);
    CefRefPtr<CefRequestContext> a = manager.GetRequestContext();
    CefRefPtr<CefRequestContext> b = manager.GetRequestContext();
    std::time_t after = std::time(nullptr);
    ASSERT_TRUE(a && b);
    // Holds even when both have the same path: the contexts are separate objects and only their
    // storage may be common.
    EXPECT_FALSE(a->IsSame(b)) << c.argv.back();
    std::string path = a->GetCachePath().ToString();
    ASSERT_EQ(path.rfind(c.prefix, 0), 0u) << path;
    std::string rest = path.substr(c.prefix.size());
    if (c.time_appended) {
      ASSERT_FALSE(rest.empty()) << path;
      EXPECT_EQ(rest.find_first_not_of("0123456789"), std::string::npos) << path;
      long long seconds = std::atoll(rest.c_str());
      EXPECT_GE(seconds, before);
      EXPECT_LE(seconds, after);
    } else {
      EXPECT_EQ(rest, "") << path;
    }
    // Equal non-empty paths share one storage; empty ones stay in memory, apart.
    if (!path.empty() && path == b->GetCachePath().ToString()) {
      // Two requests within one second get the same appended time and so the same path. If the
      // second changes between them the paths differ, and the condition above skips the check.
      EXPECT_EQ(cef_testing::ProfileIndexOf(a), cef_testing::ProfileIndexOf(b));
    }
    if (path.empty()) {
      EXPECT_NE(cef_testing::ProfileIndexOf(a), cef_testing::ProfileIndexOf(b));
    }
  }
}

// The handler answers true only when it has changed the policy. A PDF that is already allowed
// gives false, and so does each other type, with its policy left alone. The type is compared with
// its case, so "APPLICATION/PDF" stays blocked.
TEST_F(CoreTest, EveryContextLetsOnlyThePdfViewerLoad) {
  cef_testing::SetGlobalCommandLine({"tolvex", "--request-context-per-browser"});
  BrowserManager manager(true);
  CefRefPtr<CefRequestContext> context = manager.GetRequestContext();
  ASSERT_TRUE(context && context->GetHandler());
  int index = cef_testing::ProfileIndexOf(context);
  ASSERT_GE(index, 0);
  EXPECT_TRUE(cef_testing::Recorded().profiles[index].pdf_viewer_enabled);

  CefRefPtr<CefRequestContextHandler> handler = context->GetHandler();
  struct Case {
    const char* mime;
    cef_plugin_policy_t policy;
    bool changed;
    cef_plugin_policy_t after;
  } cases[] = {
      {"application/pdf", PLUGIN_POLICY_DETECT_IMPORTANT, true, PLUGIN_POLICY_ALLOW},
      {"application/pdf", PLUGIN_POLICY_BLOCK, true, PLUGIN_POLICY_ALLOW},
      {"application/pdf", PLUGIN_POLICY_DISABLE, true, PLUGIN_POLICY_ALLOW},
      {"application/pdf", PLUGIN_POLICY_ALLOW, false, PLUGIN_POLICY_ALLOW},
      {"APPLICATION/PDF", PLUGIN_POLICY_BLOCK, false, PLUGIN_POLICY_BLOCK},
      {"application/x-shockwave-flash", PLUGIN_POLICY_BLOCK, false, PLUGIN_POLICY_BLOCK},
      {"", PLUGIN_POLICY_DISABLE, false, PLUGIN_POLICY_DISABLE},
  };
  for (const Case& c : cases) {
    // A copy, because the handler writes its decision through the pointer.
    cef_plugin_policy_t policy = c.policy;
    EXPECT_EQ(handler->OnBeforePluginLoad(c.mime, "", true, "", nullptr, &policy), c.changed)
        << c.mime;
    EXPECT_EQ(policy, c.after) << c.mime;
  }
}

// The first manager finds no file and falls back on the default. It is gone before the file is
// written, so the second one does its own reading.
TEST_F(CoreTest, StartUrlComesFromTheFileOrTheBuiltInDefault) {
  {
    BrowserManager manager(true);
    EXPECT_EQ(manager.GetStartUrl(), Browser::kDefaultStartUrl);
  }
  fs::path folder = fs::path(Browser::StartUrlFilePath()).parent_path();
  fs::create_directories(folder);
  // The build's two node addresses: the fallback node in the file, then the default start page.
  const std::wstring node = Browser::kFallbackNodeUrl, start = Browser::kDefaultStartUrl;
  // With equal addresses the checks below could not tell the file's value from the default.
  ASSERT_NE(node, start);
  // The line end belongs to the file and not to the address: the manager must return the node
  // without it.
  std::ofstream(folder / "data.txt") << CefString(node).ToString() << "\r\n";
  BrowserManager manager(true);
  EXPECT_EQ(manager.GetStartUrl(), node);

  manager.SetStartUrl(start);
  EXPECT_EQ(manager.GetStartUrl(), start);
  // Reads the file itself, so the change is shown to be on disk as well as in the manager.
  EXPECT_EQ(Browser::ReadStartUrlFile(), start);

  // Without the folder the change holds for this run only.
  fs::remove_all(folder);
  manager.SetStartUrl(node);
  EXPECT_EQ(manager.GetStartUrl(), node);
  // Setting the URL must not bring the folder back.
  EXPECT_FALSE(fs::exists(folder));
}

// Only the last component of a suggested name is kept, so "../../etc/passwd" becomes passwd in the
// documents folder. ".." leaves no name at all and ends like the empty one, as the folder with a
// slash.
TEST_F(CoreTest, DownloadPathStaysInTheDocumentsFolder) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path home = fs::temp_directory_path() / ("tolvex-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  // Cleared, together with the next one, so that settings of the machine running the test do not
  // decide where the documents folder is.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  BrowserManager manager(true);
  const std::string docs = (home / "Documents").string();
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"report.pdf", docs + "/report.pdf"},
      {"中文 文件.zip", docs + "/中文 文件.zip"},
      {"", docs + "/"},
      {"../../etc/passwd", docs + "/passwd"},
      {"/etc/shadow", docs + "/shadow"},
      {"sub/dir/name.txt", docs + "/name.txt"},
      {"..", docs + "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(manager.MakeDownloadPath(c.name), c.path) << c.name;
  // The test made only the home folder, so the documents folder exists through the program's own
  // work.
  EXPECT_TRUE(fs::is_directory(docs));
  fs::remove_all(home);
}

}  // namespace
