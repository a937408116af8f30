/*
 * Answers one request from the client's own data: ProcessRequest accepts it, GetResponseHeaders
 * describes the answer and ReadResponse delivers the body in pieces.
 */
#pragma once

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    return false;
  }
  /* Set response_length to -1 when the size is not known. */
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                  CefString& redirectUrl) = 0;
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                            CefRefPtr<CefCallback> callback) {
    return false;
  }
  virtual void Cancel() = 0;
};
