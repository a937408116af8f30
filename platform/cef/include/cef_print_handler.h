/*
 * Gives an application a hook for the start of printing, empty by default.
 */
#pragma once

#include "include/cef_base.h"

class CefPrintHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnPrintStart() {}
};
