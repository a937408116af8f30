// Thread assertions and main-thread deletion helpers.
#pragma once

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

#define CEF_REQUIRE_UI_THREAD() DCHECK(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() DCHECK(CefCurrentlyOn(TID_IO))

// Traits for base::RefCountedThreadSafe: deletes the object on the UI thread.
struct CefDeleteOnUIThread {
  template <typename T>
  static void Destruct(const T* x) {
    if (CefCurrentlyOn(TID_UI)) {
      delete x;
    } else {
      CefPostTask(TID_UI, base::Bind(&CefDeleteOnUIThread::DeleteNow<T>, x));
    }
  }

 private:
  template <typename T>
  static void DeleteNow(const T* x) {
    delete x;
  }
};
