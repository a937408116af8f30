// Deletion traits of a window's thread-safe reference count: the window is
// deleted on the main thread, whichever thread lets go of it last.
#pragma once

namespace Browser {

class BrowserDlg;

struct DeleteOnMainThread {
  static void Destruct(const BrowserDlg* dlg);
};

}  // namespace Browser
