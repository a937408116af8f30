/*
 * Carries work from any thread to the main thread through a locked deque and the Qt event loop.
 * Post queues a function and sends the receiver an event, whose handler has RunOne take the oldest
 * function and run it. Until Attach makes the receiver, functions just collect.
 */
#include "MainThreadQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <condition_variable>

namespace {

const QEvent::Type kRunEvent = static_cast<QEvent::Type>(QEvent::User + 0x3A1);

class QueueReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    MainThreadQueue::Get().Sync();
    if (e->type() == kRunEvent) {
      MainThreadQueue::Get().RunOne();
      return true;
    }
    return QObject::event(e);
  }
};

}  // namespace

MainThreadQueue& MainThreadQueue::Get() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(std::function<void()> fn) {
  QObject* receiver = nullptr;
  QEvent* ev = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(fn));
    receiver = receiver_;
    // Made under the lock, so the main thread's later lock orders its free.
    if (receiver) ev = new QEvent(kRunEvent);
  }
  if (receiver) QCoreApplication::postEvent(receiver, ev);
}

void MainThreadQueue::RunAndWait(const std::function<void()>& fn) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  Post([&] {
    fn();
    // Setting and notifying under the lock keeps the waiter's stack frame, cv included, alive
    // until this is finished.
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
}

void MainThreadQueue::Attach() {
  std::size_t pending = 0;
  QObject* receiver = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (receiver_) return;
    receiver_ = new QueueReceiver;
    receiver = receiver_;
    // Counted under the lock that publishes the receiver: earlier items get their event below,
    // later ones from Post.
    pending = items_.size();
  }
  for (std::size_t i = 0; i < pending; ++i)
    QCoreApplication::postEvent(receiver, new QEvent(kRunEvent));
}

void MainThreadQueue::RunOne() {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return;
    fn = std::move(items_.front());
    items_.pop_front();
  }
  // Called unlocked, so fn may itself Post.
  fn();
}
