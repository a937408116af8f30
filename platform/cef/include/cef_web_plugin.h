/*
 * Read-only description of one plugin, given as four separate strings.
 */
#pragma once

#include "include/cef_base.h"

class CefWebPluginInfo : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetName() = 0;
  virtual CefString GetPath() = 0;
  virtual CefString GetVersion() = 0;
  virtual CefString GetDescription() = 0;
};
