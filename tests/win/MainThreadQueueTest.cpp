/*
 * Checks the order and the thread in which posted window messages and posted tasks run. Both kinds
 * write the same (source, number) pair to one list, so a test can compare them as a single
 * sequence. The list has no lock and relies on what is being tested: entries are added on the main
 * thread while the test pumps its events.
 */
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "WinTestSupport.h"

namespace {

constexpr UINT kPosted = WM_USER + 1;

class MainThreadQueue : public WinTest {
 protected:
  // What ran, in the order it ran: (source, sequence number).
  std::vector<std::pair<int, int>> ran;
  bool allOnMain = true;

  void SetUp() override {
    WinTest::SetUp();
    handler = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      // An empty answer leaves other messages, such as those from creating the window, out of the
      // list.
      if (m != kPosted) return std::nullopt;
      ran.emplace_back(static_cast<int>(w), static_cast<int>(l));
      allOnMain = allOnMain && winqt::OnMainThread();
      return 0;
    };
  }

  void PostTask(int source, int seq) {
    winqt::PostToMainThread([this, source, seq] {
      ran.emplace_back(source, seq);
      allOnMain = allOnMain && winqt::OnMainThread();
    });
  }
};

TEST_F(MainThreadQueue, MessagesAndTasksFromOneThreadRunInPostingOrder) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  std::vector<std::pair<int, int>> posted;
  for (int i = 0; i < 50; ++i) {
    // Every third item is a task and the rest are messages: 0 task, 1 and 2 messages, 3 task. Two
    // separate queues would show up as a changed order.
    if (i % 3 == 0) {
      PostTask(1, i);
    } else {
      ASSERT_TRUE(PostMessageW(hwnd, kPosted, 1, i));
    }
    posted.emplace_back(1, i);
  }
  EXPECT_TRUE(ran.empty()) << "a post ran inside the posting call";
  ASSERT_TRUE(PumpUntil([&] { return ran.size() == posted.size(); }));
  EXPECT_EQ(ran, posted);
  EXPECT_TRUE(allOnMain);
}

TEST_F(MainThreadQueue, PostsFromOtherThreadsRunOnTheMainThreadInTheirOrder) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  std::atomic<int> failedPosts{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        if (i % 2) PostTask(t, i);
        else if (!PostMessageW(hwnd, kPosted, t, i)) ++failedPosts;
      }
    });
  }
  // Joining first puts all 800 items in the queue before the first one runs and makes the failure
  // count final.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(PumpUntil([&] { return ran.size() == kThreads * kEach; }));
  EXPECT_EQ(failedPosts, 0);
  EXPECT_TRUE(allOnMain);
  // Threads may interleave freely, so order is checked per source: the first number has to be 0
  // and each later one the previous plus 1.
  std::map<int, int> last;
  for (const auto& [source, seq] : ran) {
    auto it = last.find(source);
    EXPECT_TRUE(it == last.end() ? seq == 0 : seq == it->second + 1)
        << "thread " << source << " ran " << seq << " out of order";
    last[source] = seq;
  }
}

TEST_F(MainThreadQueue, MessagePostedToADestroyedWindowIsDropped) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  HWND other = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  ASSERT_TRUE(PostMessageW(hwnd, kPosted, 7, 1));
  ASSERT_TRUE(PostMessageW(other, kPosted, 8, 1));
  // Joined at once, so this post is made before the window is destroyed.
  std::thread([&] { EXPECT_TRUE(PostMessageW(hwnd, kPosted, 7, 2)); }).join();
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, kPosted, 7, 3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  ASSERT_TRUE(PumpUntil([&] { return !ran.empty(); }));
  // The other window's message has run by now; the flush gives a leftover message for the
  // destroyed window its chance to appear in the list.
  Flush();
  EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{8, 1}}));
}

TEST_F(MainThreadQueue, SendFromAnotherThreadWaitsForTheMainThread) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  // Replaces the fixture's handler, as this test needs an answer: 4 * 10 + 2 gives 42.
  handler = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_USER + 2) return std::nullopt;
    allOnMain = allOnMain && winqt::OnMainThread();
    return static_cast<LRESULT>(w * 10 + l);
  };
  std::atomic<bool> done{false};
  LRESULT result = 0;
  bool senderOnMain = true;
  std::thread th([&] {
    senderOnMain = winqt::OnMainThread();
    result = SendMessageW(hwnd, WM_USER + 2, 4, 2);
    done = true;
  });
  // The sender is blocked until the main thread handles its message, so pumping has to come before
  // the join; the other way round both would wait forever.
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  th.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(allOnMain);
  EXPECT_FALSE(senderOnMain);
}

}  // namespace
