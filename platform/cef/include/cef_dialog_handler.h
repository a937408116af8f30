/*
 * Lets a client replace the engine's file chooser: OnFileDialog receives the request, and the
 * callback takes back the chosen paths, at once or later.
 */
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefFileDialogCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int selected_accept_filter, const std::vector<CefString>& file_paths) = 0;
  virtual void Cancel() = 0;
};

class CefDialogHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_file_dialog_mode_t FileDialogMode;

  /* True takes over the dialog, so callback must then be continued or cancelled; the default false
     shows the engine's own. */
  virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser, FileDialogMode mode,
                            const CefString& title, const CefString& default_file_path,
                            const std::vector<CefString>& accept_filters,
                            int selected_accept_filter,
                            CefRefPtr<CefFileDialogCallback> callback) {
    return false;
  }
};
