// The node service of the main window on the fake engine: the node-list JSON,
// the failover rule and the node-check thread's timing.
#include <atomic>
#include <chrono>
#include <mutex>

#include "WindowFixture.h"

using namespace windowtest;
using Browser::BrowserDlg;
using DuiLib::CControlUI;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

// Nodes: A is the build's start page, B its fallback node, C another base on A's site.
const std::string kA = kStart;
const std::string kB = kOther;
// Begins with node A's address, so the two differ only in the path.
const std::string kC = kStart + "node-c/";

// The result and version go in as raw JSON, so a caller brings the quotes: "\"true\"" makes a
// string and "true" the literal.
std::string List(const std::string& data, const std::string& result = "\"true\"",
                 const std::string& version = "\"1.0.0\"") {
  return "{\"result\":" + result + ",\"appVersionWin\":" + version + ",\"data\":" + data + "}";
}
// Nothing is escaped, so a "\\t" written in a case reaches the parser as a JSON escape and not as
// a tab.
std::string Node(const std::string& cn, const std::string& en, const std::string& url) {
  return "{\"name_cn\":\"" + cn + "\",\"name_en\":\"" + en + "\",\"url\":\"" + url + "\"}";
}

// Reads the outcome of a node list from four places: the combo's texts, the window's addresses,
// the start URL and its file. Texts and addresses are kept apart because their counts can differ.
class NodeServiceTest : public WindowTest {
 protected:
  std::vector<std::string> ComboTexts() {
    auto* combo = static_cast<DuiLib::CComboUI*>(Find(L"comboNodes"));
    std::vector<std::string> texts;
    for (int i = 0; i < combo->GetCount(); ++i)
      texts.push_back(Narrow(std::wstring(combo->GetItemAt(i)->GetText())));
    return texts;
  }
  std::vector<std::string> NodeUrls() {
    std::vector<std::string> urls;
    for (const std::wstring& url : dlg->GetNodeUrls()) urls.push_back(Narrow(url));
    return urls;
  }
  // The start-up read leaves an empty file; a write gives it content.
  bool FileWritten() {
    return fs::exists(Browser::StartUrlFilePath()) && fs::file_size(Browser::StartUrlFilePath()) > 0;
  }
  std::string StartUrl() { return Narrow(manager->GetStartUrl()); }
};

// An accepted answer fills the combo and the address list and makes the first node the start URL;
// an ignored one leaves everything as it was. The page reloads and the file is written only when
// the start URL really changes.
TEST_F(NodeServiceTest, NodeListAnswersFillTheNodesOrAreIgnored) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> items;
    std::vector<std::string> urls;
    std::string start;  // afterwards; the page reloads and the file is written when it changed
  };
  // A node without a usable address still gets its combo text but adds nothing to the address
  // list. If it comes first, the start URL becomes the built-in fallback and not the next node's
  // address: with "无" lacking one and C second, the combo shows both, the list holds C alone and
  // the start is the fallback.
  std::vector<Case> cases = {
      {"first node is the start URL", List("[" + Node("一号节点", "Node A", kA) + "," + Node("二", "B", kB) + "]"),
       {"一号节点(Node A)", "二(B)"}, {kA, kB}, kA},
      {"first node differs", List("[" + Node("b", "B", kB) + "," + Node("a", "A", kA) + "]"),
       {"b(B)", "a(A)"}, {kB, kA}, kB},
      {"result the literal true", List("[" + Node("b", "B", kB) + "]", "true"), {}, {}, kA},
      {"result True", List("[" + Node("b", "B", kB) + "]", "\"True\""), {}, {}, kA},
      {"no version", "{\"result\":\"true\",\"data\":[" + Node("b", "B", kB) + "]}", {}, {}, kA},
      {"empty version", List("[" + Node("b", "B", kB) + "]", "\"true\"", "\"\""), {}, {}, kA},
      {"empty data", List("[]"), {}, {}, kA},
      {"trailing commas", "{\"result\":\"true\",\"appVersionWin\":\"1\",\"data\":[" + Node("b", "B", kB) + ",],}",
       {"b(B)"}, {kB}, kB},
      {"an HTML error page", "<html><body>502 Bad Gateway</body></html>", {}, {}, kA},
      {"a number before a node", List("[7," + Node("b", "B", kB) + "]"), {"b(B)"}, {kB}, kB},
      {"only non-objects", List("[1,\"x\",[],null]"), {}, {}, kA},
      {"a node without url", List("[{\"name_cn\":\"无\",\"name_en\":\"none\"}," + Node("c", "C", kC) + "]"),
       {"无(none)", "c(C)"}, {kC}, Narrow(Browser::kFallbackNodeUrl)},
      {"no names", List("[{\"url\":\"" + kB + "\"}]"), {"()"}, {kB}, kB},
      {"a NUL byte and more after the answer", List("[" + Node("b", "B", kB) + "]") + std::string("\0<html>", 7),
       {}, {}, kA},
      {"blanks around the url", List("[" + Node("b", "B", " \\t" + kB + "\\r\\n ") + "]"), {"b(B)"}, {kB}, kB},
      {"HTTPS in capitals", List("[" + Node("s", "S", "HTTPS://127.0.0.1:18083/") + "]"), {"s(S)"},
       {"HTTPS://127.0.0.1:18083/"}, "HTTPS://127.0.0.1:18083/"},
  };
  // An address of another scheme is a node without an address.
  for (const std::string& url : {std::string("javascript:alert(1)//"), std::string(" JavaScript:alert(1)"),
                                 std::string("file:///etc/passwd"), std::string("data:text/html,x"),
                                 std::string("ftp://127.0.0.1/"), std::string("127.0.0.1:18082/"),
                                 std::string("http:/127.0.0.1/"), std::string("  ")})
    cases.push_back({"other scheme", List("[" + Node("x", "X", url) + "," + Node("b", "B", kB) + "]"),
                     {"x(X)", "b(B)"}, {kB}, Narrow(Browser::kFallbackNodeUrl)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + std::string(": ") + c.body.substr(0, 120));
    OpenMain();
    int id = TabIds()[0];
    // Moves off the start page, so that a reload can show that the path pages/about.html is
    // carried over to the new base.
    ASSERT_TRUE(cef_testing::FakeNavigate(id, kA + "pages/about.html"));
    size_t loads = cef_testing::FakePageOf(id)->loads.size();
    // Must hold before the answer arrives, or the check for a written file below would prove
    // nothing.
    ASSERT_FALSE(FileWritten());

    dlg->OnNodeListReceived(c.body);

    EXPECT_EQ(ComboTexts(), c.items);
    EXPECT_EQ(NodeUrls(), c.urls);
    EXPECT_EQ(StartUrl(), c.start);
    bool changed = c.start != kA;
    EXPECT_EQ(FileWritten(), changed);
    EXPECT_EQ(cef_testing::FakePageOf(id)->loads.size(), loads + (changed ? 1 : 0));
    if (changed) {
      EXPECT_EQ(Narrow(Browser::ReadStartUrlFile()), c.start);
      EXPECT_EQ(LastLoad(id), c.start + "pages/about.html");
    }
    // Each case gets a fresh fixture, since the nodes and the start URL of one would otherwise
    // carry over to the next.
    TearDown();
    SetUp();
  }
}

// The window is created without OpenMain's further steps, so no page is there to reload. The start
// URL and the address box must follow the first node all the same.
TEST_F(NodeServiceTest, NodeListBeforeTheFirstSelectionChangesOnlyTheStartUrl) {
  dlg = manager->CreateBrowserDlg();
  dlg->OnNodeListReceived(List("[" + Node("b", "B", kB) + "]"));
  EXPECT_EQ(StartUrl(), kB);
  EXPECT_EQ(Narrow(std::wstring(Find(L"editUrl")->GetText())), kB);
}

// A check result: the node and whether it answered with the marker.
struct Check {
  // A reference is enough here: the cases name the namespace-level addresses, which outlive the
  // table.
  const std::string& url;
  const char* body;
};

// Failures count only for the watched node and add up over its successes: A failing, answering,
// failing, answering and failing makes three. From three on, the next other node that answers
// becomes the watched one and the count returns to 0. The watched node's own answer neither
// switches nor lowers the count, so four checks of A, the last one good, leave it at 3.
TEST_F(NodeServiceTest, FailoverNeedsThreeFailuresOfTheWatchedNodeInAll) {
  const char* up = "{\"REQUEST_TIME\":1}";
  const char* down = "";
  struct Case {
    const char* what;
    std::vector<Check> checks;
    std::string watched;  // afterwards
    int failures;
  } cases[] = {
      {"three failures, then another node answers", {{kA, down}, {kA, down}, {kA, down}, {kB, up}}, kB, 0},
      {"two failures are not enough", {{kA, down}, {kA, down}, {kB, up}}, kA, 2},
      {"a success does not reset the count",
       {{kA, down}, {kA, up}, {kA, down}, {kA, up}, {kA, down}, {kC, up}}, kC, 0},
      {"the first other node that answers", {{kA, down}, {kA, down}, {kA, down}, {kB, down}, {kC, up}, {kB, up}},
       kC, 0},
      {"failures of other nodes do not count", {{kB, down}, {kB, down}, {kB, down}, {kC, up}}, kA, 0},
      {"the watched node answering is no switch", {{kA, down}, {kA, down}, {kA, down}, {kA, up}}, kA, 3},
      {"after a switch three new failures are needed",
       {{kA, down}, {kA, down}, {kA, down}, {kB, up}, {kB, down}, {kB, down}, {kA, up}}, kB, 2},
      {"a body without the marker fails", {{kA, "request_time"}, {kA, "<html>"}, {kA, "REQUEST"}, {kB, up}}, kB, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMain();
    int id = TabIds()[0];
    ASSERT_TRUE(cef_testing::FakeNavigate(id, kA + "pages/deep/path.html"));
    // Stays empty when no check caused a load, which is what the cases that keep node A expect.
    std::string reloaded_to;
    for (const Check& check : c.checks) {
      size_t loads = cef_testing::FakePageOf(id)->loads.size();
      dlg->OnNodeChecked(CefString(check.url).ToWString(), check.body);
      // Comparing the number of loads around each check finds the one that switched, and keeps the
      // address it loaded.
      if (cef_testing::FakePageOf(id)->loads.size() > loads) reloaded_to = LastLoad(id);
    }
    EXPECT_EQ(Narrow(std::wstring(dlg->GetCurrentNodeUrl())), c.watched);
    EXPECT_EQ(dlg->GetNodeFailures(), c.failures);
    // The watched node and the start URL must move together, or the next window would open on the
    // node just left.
    EXPECT_EQ(StartUrl(), c.watched);
    if (c.watched != kA) {
      EXPECT_EQ(reloaded_to, c.watched + "pages/deep/path.html");
      // The file is read only after a switch, as nothing else in these cases writes an address to
      // it.
      EXPECT_EQ(Narrow(Browser::ReadStartUrlFile()), c.watched);
    } else {
      EXPECT_EQ(reloaded_to, "");
    }
    TearDown();
    SetUp();
  }
}

// An empty body stands for a failed transfer and prints nothing, although it counts as a failure
// too. The line is for a node that did answer, but without the marker; the marker is matched with
// its case, so "request_time" prints it.
TEST_F(NodeServiceTest, OnlyAnAnswerWithoutTheMarkerWritesNotGetData) {
  OpenMain();
  struct Case {
    const char* body;
    bool line;
  } cases[] = {{"request_time", true}, {"<html>down</html>", true}, {"", false}, {"REQUEST_TIME", false}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    dlg->OnNodeChecked(CefString(kA).ToWString(), c.body);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.line ? "not get data\n" : "") << c.body;
  }
}

TEST_F(NodeServiceTest, StartUrlOutsideTheListIsNeverCounted) {
  // Set before the window opens, so the watched address is one that none of the checks below
  // reports on.
  manager->SetStartUrl(CefString(kC + "x/").ToWString());
  OpenMain();
  // Five failures would be more than enough for a switch if node A were the watched one.
  for (int i = 0; i < 5; ++i) dlg->OnNodeChecked(CefString(kA).ToWString(), "");
  dlg->OnNodeChecked(CefString(kB).ToWString(), "REQUEST_TIME");
  EXPECT_EQ(dlg->GetNodeFailures(), 0);
  EXPECT_EQ(StartUrl(), kC + "x/");
}

// Records the checks the thread makes; node A never answers, B does.
struct CheckLog {
  // Guards the list, which the check thread extends and the test reads.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> checks;
};
// The check is a plain function with no room for a context, so it finds the log here. The pointer
// must be set before a window opens and stay valid until the window's thread has ended.
CheckLog* g_log = nullptr;

// Answers at once and so has no use for the stop event. The time is taken as the check begins,
// which is what the intervals in the test are measured by.
std::string FakeCheck(const std::wstring& url, HANDLE stop) {
  std::string narrow = CefString(url).ToString();
  {
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->checks.emplace_back(narrow, std::chrono::steady_clock::now());
  }
  return narrow == kB ? "REQUEST_TIME" : "";
}

// Returns only when the event is set, with the empty body of a failed check.
std::string HangingCheck(const std::wstring& url, HANDLE stop) {
  WaitForSingleObject(stop, INFINITE);  // as a check cut short by the stop event
  return std::string();
}

// Runs the real thread with short waits: 300 ms before the first check, 40 ms after each check and
// 120 ms more after a pass over the list. The switch must reach the page through the main loop,
// which the test turns itself.
TEST_F(NodeServiceTest, ThreadChecksEveryNodeInTurnAndFailsOverOnTheMainThread) {
  CheckLog log;
  g_log = &log;
  // Has to come before OpenMain, so that the window's thread starts with these values.
  BrowserDlg::SetNodeCheckForTesting({300, 40, 120}, &FakeCheck);
  // Taken before the window opens, so the measured first wait can only come out longer than the
  // real one.
  auto opened = std::chrono::steady_clock::now();
  OpenMain();
  int id = TabIds()[0];
  ASSERT_TRUE(cef_testing::FakeNavigate(id, kA + "pages/about.html"));
  dlg->OnNodeListReceived(List("[" + Node("a", "A", kA) + "," + Node("b", "B", kB) + "]"));

  // A fails three times (A, B, A, B, A), then B's next success switches.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return StartUrl() == kB; }, 20000));
  EXPECT_EQ(LastLoad(id), kB + "pages/about.html");
  dlg->Close(1);
  // Waits until the window is gone, because its thread writes to the log, which is a local of this
  // test.
  ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
  dlg = nullptr;
  // Back to the default timing and check for the tests that follow.
  BrowserDlg::SetNodeCheckForTesting({}, nullptr);

  std::lock_guard<std::mutex> lock(log.mutex);
  // Six is the least that can lead to the switch: A fails in checks 1, 3 and 5, and B's answer in
  // check 6 moves the start URL.
  ASSERT_GE(log.checks.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(log.checks[i].first, i % 2 == 0 ? kA : kB) << i;
  using std::chrono::milliseconds;
  EXPECT_GE(log.checks[0].second - opened, milliseconds(300));
  EXPECT_GE(log.checks[1].second - log.checks[0].second, milliseconds(40));   // after a check
  // With two nodes a pass ends after B, so both waits add up here: 40 + 120 = 160 ms.
  EXPECT_GE(log.checks[2].second - log.checks[1].second, milliseconds(160));  // after a pass
  g_log = nullptr;
}

// The first case closes the window during the ten-minute wait before any check, the second allows
// a check to start at once and hang. RunLoopUntil gives up after ten seconds by default, so the
// test passes only if the stop event cuts the wait short.
TEST_F(NodeServiceTest, ClosingTheWindowEndsAWaitingOrCheckingThreadAtOnce) {
  struct Case {
    Browser::NodeCheckTiming timing;
    BrowserDlg::NodeCheckFunction check;
  } cases[] = {{{600000, 600000, 600000}, &FakeCheck}, {{0, 600000, 600000}, &HangingCheck}};
  // Needed although no check is expected in the first case: FakeCheck would write through the
  // pointer if it were called.
  CheckLog log;
  g_log = &log;
  for (const Case& c : cases) {
    // Set anew before each window, since the thread of the window opened next has to use this
    // case's timing and function.
    BrowserDlg::SetNodeCheckForTesting(c.timing, c.check);
    OpenMain();
    dlg->OnNodeListReceived(List("[" + Node("a", "A", kA) + "]"));
    dlg->Close(1);
    // The window's end waits for its thread, which waits on the stop event only.
    ASSERT_TRUE(coretest::RunLoopUntil([&] { return manager->WindowCountForTesting() == 0; }));
    dlg = nullptr;
    TearDown();
    SetUp();
  }
  BrowserDlg::SetNodeCheckForTesting({}, nullptr);
  // Cleared only here, after both windows and their threads have ended.
  g_log = nullptr;
}

}  // namespace
