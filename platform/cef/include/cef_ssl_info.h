/*
 * Read-only view that pairs a 32-bit certificate status with an X.509 certificate.
 */
#pragma once

#include "include/cef_base.h"
#include "include/cef_x509_certificate.h"

class CefSSLInfo : public virtual CefBaseRefCounted {
 public:
  virtual uint32 GetCertStatus() = 0;
  virtual CefRefPtr<CefX509Certificate> GetX509Certificate() = 0;
};
