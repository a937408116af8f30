/*
 * Lets an application supply its own strings and binary resources; false, the default, falls back
 * to the bundled ones.
 */
#pragma once

#include "include/cef_base.h"

class CefResourceBundleHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool GetLocalizedString(int string_id, CefString& string) { return false; }
  /* The bytes behind data are not copied and must stay in memory. */
  virtual bool GetDataResource(int resource_id, void*& data, size_t& data_size) { return false; }
  virtual bool GetDataResourceForScale(int resource_id, int scale_factor, void*& data,
                                       size_t& data_size) {
    return false;
  }
};
