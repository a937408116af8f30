// CefRefPtr: the counted reference used by every interface of the layer.
#pragma once

#include <memory>

#include "include/base/cef_scoped_refptr.h"

// Adds no data of its own: counting is left to scoped_refptr, and this class repeats the
// constructors and assignments so that results keep the CefRefPtr type.
template <class T>
class CefRefPtr : public scoped_refptr<T> {
 public:
  typedef scoped_refptr<T> parent;

  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  // Not explicit, so a raw pointer can be passed directly where a CefRefPtr parameter is expected.
  CefRefPtr(T* p) : parent(p) {}
  // Copy and move are spelled out because a constructor template never serves as the copy or move
  // constructor.
  CefRefPtr(const CefRefPtr& r) : parent(r) {}
  CefRefPtr(CefRefPtr&& r) noexcept : parent(std::move(r)) {}
  // Lets a reference to a derived class convert to one to its base, as long as U* converts to T*.
  template <typename U>
  CefRefPtr(const scoped_refptr<U>& r) : parent(r) {}
  template <typename U>
  CefRefPtr(scoped_refptr<U>&& r) noexcept : parent(std::move(r)) {}

  CefRefPtr& operator=(T* p) {
    parent::operator=(p);
    return *this;
  }
  CefRefPtr& operator=(std::nullptr_t) {
    parent::operator=(nullptr);
    return *this;
  }
  CefRefPtr& operator=(const CefRefPtr& r) {
    parent::operator=(r);
    return *this;
  }
  CefRefPtr& operator=(CefRefPtr&& r) noexcept {
    parent::operator=(std::move(r));
    return *this;
  }
  template <typename U>
  CefRefPtr& operator=(const scoped_refptr<U>& r) {
    parent::operator=(r);
    return *this;
  }
  template <typename U>
  CefRefPtr& operator=(scoped_refptr<U>&& r) {
    parent::operator=(std::move(r));
    return *this;
  }
};

// A plain pointer that the callee must not keep.
template <class T>
using CefRawPtr = T*;

// Sole ownership: can be moved but not copied, unlike CefRefPtr.
template <class T>
using CefOwnPtr = std::unique_ptr<T>;
