/*
 * Emulates Win32 events, threads, registered waits and critical sections with the C++ standard
 * library. Creating calls put a shared object in one process-wide handle table; later calls look
 * the handle up, cast it to the type they need and work on the object under its own mutex. Waiting
 * sleeps on the object's condition variable until its signalled flag is set, by SetEvent or by a
 * thread's end. Registered waits hang on their event and run on the thread that sets it. Critical
 * sections bypass the table.
 */
#include "KernelObjects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <unordered_map>

struct HandleTable::Impl {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;
};

HandleTable& HandleTable::Get() {
  static HandleTable table;
  return table;
}

HandleTable::Impl& HandleTable::impl() {
  static Impl impl;
  return impl;
}

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> obj) {
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  // Raised before use, so the handles run 0x1004, 0x1008 and so on, and a closed handle's value is
  // not handed out again.
  d.next += 4;
  HANDLE h = reinterpret_cast<HANDLE>(d.next);
  d.objects[h] = std::move(obj);
  return h;
}

// The returned reference keeps the object alive even if another thread closes the handle
// meanwhile.
std::shared_ptr<KernelObject> HandleTable::Find(HANDLE h) {
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.objects.find(h);
  return it == d.objects.end() ? nullptr : it->second;
}

bool HandleTable::Close(HANDLE h) {
  // Declared before the lock so that it is destroyed after the unlock: if this was the last
  // reference, the object's destructor runs without the table's mutex held.
  std::shared_ptr<KernelObject> gone;
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.objects.find(h);
  if (it == d.objects.end()) return false;
  gone = std::move(it->second);
  d.objects.erase(it);
  return true;
}

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

void Signal(KernelObject& obj) {
  std::lock_guard<std::mutex> lock(obj.mutex);
  obj.signalled = true;
  // An auto-reset event lets one waiter through per set, so waking the others would be pointless;
  // any other object releases all of them.
  if (obj.autoReset) obj.cv.notify_one();
  else obj.cv.notify_all();
}

}  // namespace

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCWSTR name) {
  // An empty name counts as no name.
  if (name && *name) {
    // Named events are shared between processes on Windows; not here.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto ev = std::make_shared<EventObject>();
  ev->autoReset = !manualReset;
  ev->signalled = initialState != FALSE;
  // Callers may read the last error even after success, to tell a new event from an existing one.
  SetLastError(ERROR_SUCCESS);
  return HandleTable::Get().Add(std::move(ev));
}

namespace {

// Runs the event's registered waits; the caller holds event.waitsMutex.
void RunWaits(EventObject& event) {
  for (WaitObject* wait : event.waits) {
    // A one-time wait stays in the list after it has fired and is skipped here until it is
    // unregistered.
    if (wait->once && wait->fired) continue;
    wait->fired = true;
    wait->callback(wait->context, FALSE);
  }
}

}  // namespace

BOOL WINAPI SetEvent(HANDLE event) {
  auto obj = std::dynamic_pointer_cast<EventObject>(HandleTable::Get().Find(event));
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Signal has released the event's state mutex by the time callbacks run, so a callback can reset
  // the event or wait on it. waitsMutex is held and not recursive, so a callback must not set this
  // same event or register or unregister waits on it.
  Signal(*obj);
  std::lock_guard<std::mutex> lock(obj->waitsMutex);
  RunWaits(*obj);
  return TRUE;
}

BOOL WINAPI RegisterWaitForSingleObject(LPHANDLE newWaitObject, HANDLE object,
                                        WAITORTIMERCALLBACK callback, PVOID context,
                                        ULONG milliseconds, ULONG flags) {
  auto event = std::dynamic_pointer_cast<EventObject>(HandleTable::Get().Find(object));
  if (!newWaitObject || !callback || milliseconds != INFINITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto wait = std::make_shared<WaitObject>();
  wait->event = event;
  wait->callback = callback;
  wait->context = context;
  wait->once = (flags & WT_EXECUTEONLYONCE) != 0;
  WaitObject* raw = wait.get();
  *newWaitObject = HandleTable::Get().Add(std::move(wait));
  // SetEvent raises the flag before it takes this lock, so a set that races with the registration
  // is seen either by the check below or by RunWaits, and is not lost.
  std::lock_guard<std::mutex> lock(event->waitsMutex);
  event->waits.push_back(raw);
  bool signalled;
  {
    std::lock_guard<std::mutex> state(event->mutex);
    signalled = event->signalled;
  }
  if (signalled) {
    // Keeps a later RunWaits from calling a one-time wait again.
    raw->fired = true;
    callback(context, FALSE);
  }
  return TRUE;
}

BOOL WINAPI UnregisterWaitEx(HANDLE waitHandle, HANDLE completionEvent) {
  auto wait = std::dynamic_pointer_cast<WaitObject>(HandleTable::Get().Find(waitHandle));
  if (!wait) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // Callbacks run under this lock: none is running once it is taken.
    std::lock_guard<std::mutex> lock(wait->event->waitsMutex);
    auto& waits = wait->event->waits;
    // The event lists waits by plain pointer, so the entry must go before the wait object can be
    // freed.
    waits.erase(std::remove(waits.begin(), waits.end(), wait.get()), waits.end());
  }
  HandleTable::Get().Close(waitHandle);
  // INVALID_HANDLE_VALUE asks to block until callbacks finish, which taking the lock has already
  // done; it is not an event to set.
  if (completionEvent && completionEvent != INVALID_HANDLE_VALUE) SetEvent(completionEvent);
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE event) {
  auto obj = std::dynamic_pointer_cast<EventObject>(HandleTable::Get().Find(event));
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(obj->mutex);
  obj->signalled = false;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto obj = HandleTable::Get().Find(handle);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> lock(obj->mutex);
  // Checked before sleeping and after each wake-up, so a signalled object returns at once,
  // spurious wake-ups are ignored and a timeout of 0 merely polls.
  auto ready = [&] { return obj->signalled; };
  if (milliseconds == INFINITE) {
    obj->cv.wait(lock, ready);
  } else if (!obj->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
    return WAIT_TIMEOUT;
  }
  // Consumed under the same lock that saw it, so one set releases a single waiter. Threads and
  // manual-reset events stay signalled.
  if (obj->autoReset) obj->signalled = false;
  return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!HandleTable::Get().Close(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ThreadObject>();
  obj->id = g_nextThreadId++;
  obj->started = !(creationFlags & CREATE_SUSPENDED);
  try {
    std::thread([obj, start, parameter] {
      // Set before the start routine runs, so GetCurrentThreadId inside it matches the id given to
      // the creator.
      t_threadId = obj->id;
      {
        std::unique_lock<std::mutex> lock(obj->mutex);
        // A suspended thread does exist but parks here until ResumeThread sets started.
        obj->cv.wait(lock, [&] { return obj->started; });
      }
      const DWORD code = start(parameter);
      // The exit code and the signal change under one lock, so whoever sees the thread as ended
      // also reads its final code.
      std::lock_guard<std::mutex> lock(obj->mutex);
      obj->exitCode = code;
      obj->signalled = true;
      obj->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = obj->id;
  return HandleTable::Get().Add(obj);
}

DWORD WINAPI ResumeThread(HANDLE thread) {
  auto obj = std::dynamic_pointer_cast<ThreadObject>(HandleTable::Get().Find(thread));
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> lock(obj->mutex);
  // Suspension is a flag, not a count: the first resume of a suspended thread returns 1, later
  // ones 0.
  const DWORD previous = obj->started ? 0 : 1;
  obj->started = true;
  obj->cv.notify_all();
  return previous;
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto obj = std::dynamic_pointer_cast<ThreadObject>(HandleTable::Get().Find(thread));
  if (!obj || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(obj->mutex);
  *exitCode = obj->exitCode;
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG WINAPI GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits, so it wraps about every 49.7 days: 4294967301 ms gives 5.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD WINAPI GetCurrentThreadId() {
  // Threads not started by CreateThread, such as the main one, draw an id from the same counter on
  // first asking; 0 means none yet.
  if (!t_threadId) t_threadId = g_nextThreadId++;
  return t_threadId;
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  // Recursive because a thread may enter a section it already holds; each entry needs its own
  // leave.
  section->impl = new std::recursive_mutex;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->impl)->lock();
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  // No thread may hold or be waiting for the section at this point.
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}
