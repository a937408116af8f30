/*
 * Raises real signals in the test process and checks that they arrive as console control events,
 * on the main thread and through the event loop. The handlers take no context argument, so they
 * record what they saw in globals that the test clears before it raises the next signal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <vector>

#include "win_qt.h"
#include "windows.h"

namespace {

struct Seen {
  DWORD event;
  bool onMainThread;
};
std::vector<Seen> g_first, g_second;
// While this is FALSE, First declines what it is asked; the test turns it to TRUE before First is
// left as the sole handler.
BOOL g_firstAnswer = FALSE;

BOOL WINAPI First(DWORD event) {
  g_first.push_back({event, winqt::OnMainThread()});
  return g_firstAnswer;
}

BOOL WINAPI Second(DWORD event) {
  g_second.push_back({event, winqt::OnMainThread()});
  return TRUE;
}

// Runs the event loop until the condition holds or five seconds pass; the last check decides, so a
// result from the final round still counts.
bool PumpUntil(const std::function<bool()>& pred) {
  QElapsedTimer timer;
  timer.start();
  while (!pred() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return pred();
}

TEST(ConsoleControl, EndSignalsReachTheHandlersOnTheMainThreadLastAddedFirst) {
  ASSERT_TRUE(SetConsoleCtrlHandler(&First, TRUE));
  ASSERT_TRUE(SetConsoleCtrlHandler(&Second, TRUE));
  const std::pair<int, DWORD> cases[] = {
      {SIGINT, CTRL_C_EVENT}, {SIGHUP, CTRL_CLOSE_EVENT}, {SIGTERM, CTRL_SHUTDOWN_EVENT}};
  for (const auto& [sig, event] : cases) {
    SCOPED_TRACE(sig);
    g_first.clear();
    g_second.clear();
    raise(sig);  // the default action would end the test program here
    ASSERT_TRUE(PumpUntil([] { return !g_second.empty(); }));
    EXPECT_EQ(g_second.front().event, event);
    EXPECT_TRUE(g_second.front().onMainThread);
    EXPECT_TRUE(g_first.empty()) << "the later handler said it was handled";
  }
  // Once the later handler is gone the earlier one is asked.
  EXPECT_TRUE(SetConsoleCtrlHandler(&Second, FALSE));
  // A handler that is no longer registered can't be removed again.
  EXPECT_FALSE(SetConsoleCtrlHandler(&Second, FALSE));
  g_first.clear();
  g_firstAnswer = TRUE;
  raise(SIGTERM);
  ASSERT_TRUE(PumpUntil([] { return !g_first.empty(); }));
  EXPECT_EQ(g_first.front().event, static_cast<DWORD>(CTRL_SHUTDOWN_EVENT));
  EXPECT_TRUE(SetConsoleCtrlHandler(&First, FALSE));
  struct sigaction now {};
  // With a null new action this just reads the current one.
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "without handlers the signal acts at once again";
}

}  // namespace
