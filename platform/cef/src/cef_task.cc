/*
 * Runs tasks on the UI thread, which is Qt's main thread, and refuses every other thread id. All
 * posting functions end in PostToUi, closures being wrapped in a ClosureTask first. Whether the
 * engine accepts tasks is checked when a task is posted and again when it is due, so work queued
 * before shutdown is dropped without running. Task runners hold only a thread id and pass their
 * calls on to the free functions.
 */
#include "include/cef_task.h"

#include <QTimer>

#include "include/wrapper/cef_closure_task.h"
#include "win_qt.h"
#include "src/cef_context.h"

namespace cefimpl {
namespace {

class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(const base::Closure& closure) : closure_(closure) {}
  void Execute() override {
    // A null closure makes a task that does nothing when run.
    if (!closure_.is_null()) closure_.Run();
  }

 private:
  base::Closure closure_;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

bool PostToUi(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task) return false;
  if (!Context::Get().accepting_tasks()) return false;
  // The task is released where the queued call goes, on the main thread
  // after running, or unrun when the engine has shut down meanwhile.
  auto run = [task]() mutable {
    if (Context::Get().accepting_tasks()) task->Execute();
    task = nullptr;
  };
  if (delay_ms <= 0) {
    winqt::PostToMainThread(std::move(run));
  } else {
    // QTimer::singleShot needs the event loop of the thread that calls it, so the timer is started
    // from the main thread. The delay thus counts from when this call is processed, not from the
    // post.
    winqt::PostToMainThread([run = std::move(run), delay_ms]() mutable {
      QTimer::singleShot(static_cast<int>(delay_ms), std::move(run));
    });
  }
  // True means queued, not run: shutdown may still discard the task.
  return true;
}

class TaskRunnerImpl : public CefTaskRunner {
 public:
  explicit TaskRunnerImpl(CefThreadId id) : id_(id) {}
  bool IsSame(CefRefPtr<CefTaskRunner> that) override {
    auto* o = static_cast<TaskRunnerImpl*>(that.get());
    // Compares ids rather than objects, because each request for a runner creates a new one.
    return o && o->id_ == id_;
  }
  bool BelongsToCurrentThread() override { return CefCurrentlyOn(id_); }
  bool BelongsToThread(CefThreadId threadId) override { return threadId == id_; }
  bool PostTask(CefRefPtr<CefTask> task) override { return CefPostTask(id_, task); }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return CefPostDelayedTask(id_, task, delay_ms);
  }

 private:
  CefThreadId id_;
  IMPLEMENT_REFCOUNTING(TaskRunnerImpl);
};

}  // namespace
}  // namespace cefimpl

bool CefCurrentlyOn(CefThreadId threadId) {
  return threadId == TID_UI && winqt::OnMainThread();
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms) {
  // Refused at once with false, and no reference to the task is kept.
  if (threadId != TID_UI) return false;
  return cefimpl::PostToUi(task, delay_ms);
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() {
  if (CefCurrentlyOn(TID_UI)) return new cefimpl::TaskRunnerImpl(TID_UI);
  return nullptr;
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId threadId) {
  if (threadId != TID_UI) return nullptr;
  return new cefimpl::TaskRunnerImpl(threadId);
}

CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure) {
  return new cefimpl::ClosureTask(closure);
}

bool CefPostTask(CefThreadId threadId, const base::Closure& closure) {
  return CefPostTask(threadId, CefCreateClosureTask(closure));
}

bool CefPostDelayedTask(CefThreadId threadId, const base::Closure& closure, int64 delay_ms) {
  return CefPostDelayedTask(threadId, CefCreateClosureTask(closure), delay_ms);
}
