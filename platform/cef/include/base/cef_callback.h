// base::Callback and base::Closure: a bound call whose state is counted
// atomically and freed (releasing what it holds) when the last copy goes.
#pragma once

#include <atomic>
#include <utility>

#include "include/base/cef_scoped_refptr.h"

namespace base {
namespace internal {

// The count starts at 0 and the first scoped_refptr raises it to 1. The destructor is protected,
// so outside code ends the object through Release, and virtual, so the derived state's bound
// values are destroyed too.
class BindStateBase {
 public:
  void AddRef() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  bool HasOneRef() const { return ref_count_.load(std::memory_order_acquire) == 1; }

 protected:
  BindStateBase() = default;
  virtual ~BindStateBase() = default;

 private:
  mutable std::atomic<int> ref_count_{0};
};

template <typename R, typename... Args>
class InvokerState : public BindStateBase {
 public:
  virtual R Run(Args... args) const = 0;
};

}  // namespace internal

template <typename Sig>
class Callback;

template <typename R, typename... Args>
class Callback<R(Args...)> {
 public:
  typedef R RunType(Args...);

  Callback() = default;
  explicit Callback(internal::InvokerState<R, Args...>* state) : state_(state) {}

  // Needs a non-null callback, as the state is used unchecked.
  R Run(Args... args) const { return state_->Run(std::forward<Args>(args)...); }

  bool is_null() const { return state_.get() == nullptr; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { state_ = nullptr; }
  // Compares identity: copies of one callback are equal, two separate binds of the same function
  // are not.
  bool Equals(const Callback& other) const { return state_.get() == other.state_.get(); }

 private:
  scoped_refptr<internal::InvokerState<R, Args...>> state_;
};

typedef Callback<void()> Closure;

}  // namespace base
