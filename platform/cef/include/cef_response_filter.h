/*
 * Defines the contract for a streaming byte filter: Filter gets an input and an output buffer and
 * reports through its two reference arguments how much of each it used.
 */
#pragma once

#include "include/cef_base.h"

class CefResponseFilter : public virtual CefBaseRefCounted {
 public:
  typedef enum {
    RESPONSE_FILTER_NEED_MORE_DATA,
    RESPONSE_FILTER_DONE,
    RESPONSE_FILTER_ERROR
  } FilterStatus;

  virtual bool InitFilter() = 0;
  virtual FilterStatus Filter(void* data_in, size_t data_in_size, size_t& data_in_read,
                              void* data_out, size_t data_out_size, size_t& data_out_written) = 0;
};
