// Waitable kernel objects behind HANDLE values: events and threads. A handle
// keeps its object alive; a running thread keeps its own object alive too, so
// a thread handle may be closed before or after the thread ends.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "windows.h"

struct KernelObject {
  virtual ~KernelObject() = default;
  std::mutex mutex;
  std::condition_variable cv;
  bool signalled = false;
  bool autoReset = false;  // events only
};

struct WaitObject;

struct EventObject : KernelObject {
  // RegisterWaitForSingleObject's waits on this event; the lock is held while
  // their callbacks run, so that UnregisterWaitEx can wait for them.
  std::mutex waitsMutex;
  std::vector<WaitObject*> waits;
};

// A registered wait: its callback runs when the event is set.
struct WaitObject : KernelObject {
  std::shared_ptr<EventObject> event;
  WAITORTIMERCALLBACK callback = nullptr;
  PVOID context = nullptr;
  bool once = false;
  bool fired = false;
};

struct ThreadObject : KernelObject {
  DWORD exitCode = STILL_ACTIVE;
  DWORD id = 0;
  bool started = false;  // false while CREATE_SUSPENDED holds it
};

class HandleTable {
 public:
  static HandleTable& Get();
  HANDLE Add(std::shared_ptr<KernelObject> obj);
  std::shared_ptr<KernelObject> Find(HANDLE h);
  bool Close(HANDLE h);

 private:
  struct Impl;
  Impl& impl();
};
