/*
 * Reports find-in-page results; one search can bring several calls, and finalUpdate marks the
 * last.
 */
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefFindHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnFindResult(CefRefPtr<CefBrowser> browser, int identifier, int count,
                            const CefRect& selectionRect, int activeMatchOrdinal,
                            bool finalUpdate) {}
};
