// Counted reference to any object with AddRef()/Release().
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class scoped_refptr {
 public:
  typedef T element_type;

  scoped_refptr() = default;
  scoped_refptr(std::nullptr_t) {}
  // Adds a reference of its own, so a new object with count 0 goes to 1. Null is allowed and
  // counts nothing.
  scoped_refptr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& r) : scoped_refptr(r.ptr_) {}
  // Takes over the reference without touching the count, and leaves the source null.
  scoped_refptr(scoped_refptr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <typename U>
  scoped_refptr(const scoped_refptr<U>& r) : scoped_refptr(r.get()) {}
  template <typename U>
  scoped_refptr(scoped_refptr<U>&& r) noexcept : ptr_(r.release_unsafe()) {}

  ~scoped_refptr() {
    if (ptr_) ptr_->Release();
  }

  T* get() const { return ptr_; }
  operator T*() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  scoped_refptr& operator=(T* p) {
    // The new object is counted before the old one is released, so assigning the same pointer at
    // count 1 goes to 2 and back, never to 0. The field is updated before Release, which may run a
    // destructor.
    if (p) p->AddRef();
    T* old = ptr_;
    ptr_ = p;
    if (old) old->Release();
    return *this;
  }
  scoped_refptr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
  scoped_refptr& operator=(const scoped_refptr& r) { return *this = r.ptr_; }
  template <typename U>
  scoped_refptr& operator=(const scoped_refptr<U>& r) {
    return *this = r.get();
  }
  scoped_refptr& operator=(scoped_refptr&& r) noexcept {
    scoped_refptr tmp(std::move(r));
    // After the swap tmp holds the old object and releases it on leaving the scope.
    swap(tmp);
    return *this;
  }
  template <typename U>
  scoped_refptr& operator=(scoped_refptr<U>&& r) noexcept {
    scoped_refptr tmp(std::move(r));
    swap(tmp);
    return *this;
  }

  void reset() { *this = nullptr; }
  void swap(scoped_refptr& r) noexcept { std::swap(ptr_, r.ptr_); }
  // Exchanges ownership with a plain pointer; no count changes, so the caller then owns the
  // reference left in *pp.
  void swap(T** pp) noexcept { std::swap(ptr_, *pp); }

  // Gives up the reference without releasing it (for moves between types).
  T* release_unsafe() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 protected:
  T* ptr_ = nullptr;
};

template <typename T>
scoped_refptr<T> make_scoped_refptr(T* t) {
  return scoped_refptr<T>(t);
}
