/*
 * Exercises events, threads, critical sections, registered waits and the tick count through the
 * Windows calls. Most tests start a worker with a pointer to a struct on the test's own stack,
 * steer it with events and read its result once a wait has returned. That wait is what keeps the
 * struct alive long enough and makes its plain fields readable without a lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "windows.h"

namespace {

struct EventCase {
  const char* name;
  BOOL manualReset;
  BOOL initial;
  bool setBeforeWaits;
  std::vector<DWORD> waits;  // results of consecutive zero-timeout waits
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventStates : public ::testing::TestWithParam<EventCase> {};

// A wait that succeeds on an auto-reset event uses up the signal, so "auto_set" gives
// WAIT_OBJECT_0 and then WAIT_TIMEOUT. A manual-reset event stays set, and both waits succeed.
TEST_P(EventStates, WaitsSeeTheSignalAsTheResetModeSays) {
  const EventCase& c = GetParam();
  HANDLE ev = CreateEventW(nullptr, c.manualReset, c.initial, nullptr);
  ASSERT_NE(ev, nullptr);
  if (c.setBeforeWaits) {
    ASSERT_TRUE(SetEvent(ev));
  }
  for (size_t i = 0; i < c.waits.size(); ++i) EXPECT_EQ(WaitForSingleObject(ev, 0), c.waits[i]) << "wait " << i;
  // The manual-reset cases may still be signalled here; after the reset even a wait with some time
  // in it has to run out.
  ASSERT_TRUE(ResetEvent(ev));
  EXPECT_EQ(WaitForSingleObject(ev, 20), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(ev));
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventStates,
    ::testing::Values(EventCase{"manual_set", TRUE, FALSE, true, {WAIT_OBJECT_0, WAIT_OBJECT_0}},
                      EventCase{"manual_initial", TRUE, TRUE, false, {WAIT_OBJECT_0, WAIT_OBJECT_0}},
                      EventCase{"manual_unset", TRUE, FALSE, false, {WAIT_TIMEOUT}},
                      EventCase{"auto_set", FALSE, FALSE, true, {WAIT_OBJECT_0, WAIT_TIMEOUT}},
                      EventCase{"auto_initial", FALSE, TRUE, false, {WAIT_OBJECT_0, WAIT_TIMEOUT}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, UnknownOrClosedHandlesFail) {
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(ev));
  // No handle is created after the first close, so the old value can't have been given to a new
  // object.
  EXPECT_FALSE(CloseHandle(ev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(ev));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

struct StopLoop {
  HANDLE stop;
  // Atomic because the test polls it while the worker counts.
  std::atomic<int> rounds{0};
};

// The node-check shape: wait on a stop event with time-outs until it is set.
DWORD WINAPI WaitLoop(LPVOID p) {
  auto* s = static_cast<StopLoop*>(p);
  while (WaitForSingleObject(s->stop, 30) == WAIT_TIMEOUT) ++s->rounds;
  return 42;
}

TEST(Threads, StopEventEndsATimedWaitLoopAndTheExitCodeIsKept) {
  StopLoop s;
  s.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &WaitLoop, &s, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // A zero time-out asks whether the thread is still running without blocking.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  while (s.rounds < 2) Sleep(5);  // it is really waiting in time-outs
  ASSERT_TRUE(SetEvent(s.stop));
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  // The thread has ended, but its exit code can be read as long as the handle is open.
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(s.stop));
}

struct Handshake {
  HANDLE go;
  HANDLE done;
  // Written before done is set and read after the wait on done, so it needs no lock.
  DWORD seenId = 0;
};

DWORD WINAPI WaitThenSignal(LPVOID p) {
  auto* h = static_cast<Handshake*>(p);
  WaitForSingleObject(h->go, INFINITE);
  h->seenId = GetCurrentThreadId();
  SetEvent(h->done);
  return 0;
}

TEST(Threads, HandleClosedBeforeTheThreadEndsLetsItFinish) {
  Handshake h;
  h.go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  h.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &WaitThenSignal, &h, 0, &id);
  // The worker is still blocked on go, so the handle is surely closed before the thread ends.
  // Closing it doesn't stop the thread, but the test can't wait on it any more and uses done
  // instead.
  ASSERT_TRUE(CloseHandle(thread));
  ASSERT_TRUE(SetEvent(h.go));  // an INFINITE wait on another thread wakes
  EXPECT_EQ(WaitForSingleObject(h.done, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(h.seenId, id);
  CloseHandle(h.go);
  CloseHandle(h.done);
}

struct Counter {
  CRITICAL_SECTION lock;
  // A plain long: without the lock, increments from the three threads could be lost.
  long value = 0;
};

DWORD WINAPI CountNested(LPVOID p) {
  auto* c = static_cast<Counter*>(p);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&c->lock);
    EnterCriticalSection(&c->lock);  // recursive, as on Windows
    ++c->value;
    // One leave for each enter; the lock is free for others after the second.
    LeaveCriticalSection(&c->lock);
    LeaveCriticalSection(&c->lock);
  }
  return 0;
}

// The exit code carries the answer: 1 when the lock was busy, 0 when it was taken and given back.
DWORD WINAPI TryOnce(LPVOID p) {
  auto* c = static_cast<Counter*>(p);
  if (!TryEnterCriticalSection(&c->lock)) return 1;
  LeaveCriticalSection(&c->lock);
  return 0;
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  Counter c;
  InitializeCriticalSection(&c.lock);
  HANDLE threads[3];
  for (auto& t : threads) t = CreateThread(nullptr, 0, &CountNested, &c, 0, nullptr);
  for (auto& t : threads) {
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
  }
  // Three threads with 20000 rounds each.
  EXPECT_EQ(c.value, 60000);

  EnterCriticalSection(&c.lock);
  // The try has to come from another thread, since the lock is recursive and would let its owner
  // in again.
  HANDLE t = CreateThread(nullptr, 0, &TryOnce, &c, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u) << "another thread got a held lock";
  CloseHandle(t);
  LeaveCriticalSection(&c.lock);
  DeleteCriticalSection(&c.lock);
}

DWORD WINAPI ReturnSeven(LPVOID) { return 7; }

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  HANDLE t = CreateThread(nullptr, 0, &ReturnSeven, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
  // The return value is the suspend count before the call, so 1 means that this call set the
  // thread running.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(t);
}

void CALLBACK CountCall(PVOID context, BOOLEAN timedOut) {
  // The waits are registered with INFINITE, so a call can't come from a time-out.
  EXPECT_FALSE(timedOut);
  ++*static_cast<std::atomic<int>*>(context);
}

// The counter runs on through a pass, so the expected values are totals: 1, 2, 2, 3 when the
// callback repeats and 1, 1, 1, 2 when it runs once.
TEST(RegisteredWaits, CallbackRunsWhenTheEventIsSetUntilUnregistered) {
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "once" : "every time");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> calls{0};
    HANDLE wait = nullptr;
    ASSERT_TRUE(RegisterWaitForSingleObject(&wait, event, &CountCall, &calls, INFINITE,
                                            once ? WT_EXECUTEONLYONCE : WT_EXECUTEDEFAULT));
    EXPECT_EQ(calls, 0);
    std::thread setter([event] { SetEvent(event); });
    setter.join();
    EXPECT_EQ(calls, 1) << "runs on the setting thread before SetEvent returns";
    // The event is manual-reset and still set, yet setting it again calls a repeating callback
    // once more.
    SetEvent(event);
    EXPECT_EQ(calls, once ? 1 : 2);
    // INVALID_HANDLE_VALUE makes the call wait for callbacks in progress, so the counter can't
    // change behind the checks that follow.
    ASSERT_TRUE(UnregisterWaitEx(wait, INVALID_HANDLE_VALUE));
    SetEvent(event);
    EXPECT_EQ(calls, once ? 1 : 2);
    EXPECT_FALSE(UnregisterWaitEx(wait, INVALID_HANDLE_VALUE));

    // An event that is already set calls back at once.
    ASSERT_TRUE(RegisterWaitForSingleObject(&wait, event, &CountCall, &calls, INFINITE, 0));
    EXPECT_EQ(calls, once ? 2 : 3);
    UnregisterWaitEx(wait, nullptr);
    CloseHandle(event);
  }
  HANDLE wait = nullptr;
  std::atomic<int> calls{0};
  // A value that no create call returned is refused at registration.
  EXPECT_FALSE(RegisterWaitForSingleObject(&wait, reinterpret_cast<HANDLE>(0x7), &CountCall,
                                           &calls, INFINITE, 0));
}

TEST(Time, TickCountsMoveForward) {
  const ULONGLONG a = GetTickCount64();
  Sleep(20);
  const ULONGLONG b = GetTickCount64();
  // Counts in whole milliseconds keep the full distance: a sleep from 5.9 to 25.9 reads as 5 and
  // 25.
  EXPECT_GE(b - a, 20u);
}

}  // namespace
