/*
 * Wraps CEF's message loop and its UI thread's task queue, with g_current as the way for other
 * code to find the loop object.
 */
#include "Browser/MessageLoop.h"

#include "include/cef_app.h"
#include "include/wrapper/cef_closure_task.h"

namespace Browser {

namespace {
MessageLoop* g_current = nullptr;
}

// Meant for one object at a time: destroying any loop clears the pointer.
MessageLoop::MessageLoop() { g_current = this; }

MessageLoop::~MessageLoop() { g_current = nullptr; }

MessageLoop* MessageLoop::Get() { return g_current; }

int MessageLoop::Run() {
  CefRunMessageLoop();
  return 0;
}

void MessageLoop::Quit() { CefQuitMessageLoop(); }

void MessageLoop::PostTask(CefRefPtr<CefTask> task) { CefPostTask(TID_UI, task); }

bool MessageLoop::CurrentlyOnMainThread() { return CefCurrentlyOn(TID_UI); }

void MessageLoop::PostClosureTask(const base::Closure& closure) {
  PostTask(CefCreateClosureTask(closure));
}

}  // namespace Browser
