/*
 * Describes what a drag carries: a link, a fragment of text or HTML, or files. The Is methods tell
 * which getters apply.
 */
#pragma once

#include <vector>

#include "include/cef_base.h"

class CefDragData : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefDragData> Create();

  virtual CefRefPtr<CefDragData> Clone() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual CefString GetLinkURL() = 0;
  virtual CefString GetLinkTitle() = 0;
  virtual CefString GetFragmentText() = 0;
  virtual CefString GetFragmentHtml() = 0;
  virtual CefString GetFileName() = 0;
  /* For files dragged into the browser; GetFileName is for one dragged out. */
  virtual bool GetFileNames(std::vector<CefString>& names) = 0;
};
