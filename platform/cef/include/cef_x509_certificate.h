/*
 * Certificate interface whose serial number text is empty unless a subclass overrides it.
 */
#pragma once

#include "include/cef_base.h"

class CefX509Certificate : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetSerialNumberText() { return CefString(); }
};
