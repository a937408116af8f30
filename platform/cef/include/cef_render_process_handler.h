// Renderer-process callbacks. Pages run in the engine's own renderer, so the
// layer never calls these.
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefRenderProcessHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {}
  virtual void OnWebKitInitialized() {}
};
