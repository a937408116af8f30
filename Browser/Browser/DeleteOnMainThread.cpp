/*
 * Posts the deletion to the main loop when called on another thread; without a loop it deletes at
 * once.
 */
#include "Browser/DeleteOnMainThread.h"

#include "Browser/BrowserDlg.h"
#include "Browser/MessageLoop.h"
#include "include/base/cef_bind.h"

namespace Browser {

void DeleteOnMainThread::Destruct(const BrowserDlg* dlg) {
  MessageLoop* loop = MessageLoop::Get();
  if (loop && !loop->CurrentlyOnMainThread()) {
    loop->PostClosureTask(base::Bind(&DeleteOnMainThread::Destruct, dlg));
    return;
  }
  delete dlg;
}

}  // namespace Browser
