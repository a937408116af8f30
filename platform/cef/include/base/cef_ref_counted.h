// Reference-counted bases of the base library.
#pragma once

#include <atomic>

#include "include/base/cef_macros.h"
#include "include/base/cef_scoped_refptr.h"

namespace base {

template <class T>
class RefCounted {
 public:
  RefCounted() = default;
  void AddRef() const { ++ref_count_; }
  void Release() const {
    if (--ref_count_ == 0) delete static_cast<const T*>(this);
  }
  bool HasOneRef() const { return ref_count_ == 1; }
  bool HasAtLeastOneRef() const { return ref_count_ >= 1; }

 protected:
  ~RefCounted() = default;

 private:
  mutable int ref_count_ = 0;
  DISALLOW_COPY_AND_ASSIGN(RefCounted);
};

template <class T, typename Traits>
class RefCountedThreadSafe;

// Default traits: delete the object when its count reaches zero.
template <typename T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* x) {
    RefCountedThreadSafe<T, DefaultRefCountedThreadSafeTraits>::DeleteInternal(x);
  }
};

// An atomic count inside the object. The Release that brings it to zero calls
// Traits::Destruct with the object, on the thread of that Release.
template <class T, typename Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe {
 public:
  RefCountedThreadSafe() = default;

  void AddRef() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const {
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      Traits::Destruct(const_cast<T*>(static_cast<const T*>(this)));
  }
  bool HasOneRef() const { return ref_count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return ref_count_.load(std::memory_order_acquire) >= 1; }

 protected:
  ~RefCountedThreadSafe() = default;

 private:
  friend struct DefaultRefCountedThreadSafeTraits<T>;
  static void DeleteInternal(const T* x) { delete x; }

  mutable std::atomic<int> ref_count_{0};
  DISALLOW_COPY_AND_ASSIGN(RefCountedThreadSafe);
};

}  // namespace base

