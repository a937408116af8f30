// Custom scheme registration (no custom schemes are supported by the engine
// binding; the registrar accepts and ignores registrations).
#pragma once

#include "include/cef_base.h"

class CefSchemeRegistrar : public CefBaseScoped {
 public:
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};
