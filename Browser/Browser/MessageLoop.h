// The browser process's main loop and its road to the main thread.
#pragma once

#include "include/base/cef_callback.h"
#include "include/cef_task.h"

namespace Browser {

class MessageLoop {
 public:
  MessageLoop();
  virtual ~MessageLoop();

  // The current loop; null before it is made and after it is gone.
  static MessageLoop* Get();

  // Runs the main thread's loop until Quit; returns 0.
  virtual int Run();
  virtual void Quit();
  // Hands the task to the main thread; it runs later there, in posting order.
  virtual void PostTask(CefRefPtr<CefTask> task);
  virtual bool CurrentlyOnMainThread();

  void PostClosureTask(const base::Closure& closure);

  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;
};

}  // namespace Browser
