// The main thread's one FIFO queue of posted work, run by the Qt event loop.
// Each posted item gets one Qt event; each event runs the oldest item, so items
// run in the order they were queued, whichever thread queued them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

class QObject;

class MainThreadQueue {
 public:
  static MainThreadQueue& Get();

  // Any thread. Items queued before the application exists run once it does.
  void Post(std::function<void()> fn);
  // Any thread but the main one: runs fn on the main thread and waits for it.
  void RunAndWait(const std::function<void()>& fn);
  // Main thread, once the application exists.
  void Attach();
  void RunOne();
  // Orders what a poster wrote under the queue's lock (the event object
  // included) before the main thread reads it.
  void Sync() { std::lock_guard<std::mutex> lock(mutex_); }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> items_;
  QObject* receiver_ = nullptr;
};
