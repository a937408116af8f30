// base::Bind: binds a function or method to its receiver and arguments.
//
// Bound values are kept by value. CefRefPtr/scoped_refptr arguments are
// counted references that the bound state releases when it is freed; plain
// pointers stay plain. A method's receiver given as a plain pointer to a
// reference-counted object is held as a counted reference for the life of the
// bound state; wrap it in base::Unretained() to keep it uncounted.
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "include/base/cef_callback.h"

namespace base {

template <typename T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* p) : ptr_(p) {}
  T* get() const { return ptr_; }

 private:
  T* ptr_;
};

template <typename T>
UnretainedWrapper<T> Unretained(T* p) {
  return UnretainedWrapper<T>(p);
}

namespace internal {

template <typename... T>
struct TypeList {};

template <size_t N, typename List>
struct DropTypes;
template <typename List>
struct DropTypes<0, List> {
  using type = List;
};
template <size_t N, typename Head, typename... Tail>
  requires(N > 0)
struct DropTypes<N, TypeList<Head, Tail...>> {
  using type = typename DropTypes<N - 1, TypeList<Tail...>>::type;
};

template <typename F>
struct FunctorTraits;
template <typename R, typename... P>
struct FunctorTraits<R (*)(P...)> {
  using Return = R;
  using Params = TypeList<P...>;
  static constexpr bool is_method = false;
};
template <typename R, typename C, typename... P>
struct FunctorTraits<R (C::*)(P...)> {
  using Return = R;
  using Params = TypeList<C*, P...>;
  static constexpr bool is_method = true;
};
template <typename R, typename C, typename... P>
struct FunctorTraits<R (C::*)(P...) const> {
  using Return = R;
  using Params = TypeList<const C*, P...>;
  static constexpr bool is_method = true;
};

template <typename R, typename List>
struct MakeInvoker;
template <typename R, typename... A>
struct MakeInvoker<R, TypeList<A...>> {
  using Base = InvokerState<R, A...>;
  using CallbackType = Callback<R(A...)>;
};

template <typename T>
concept RefCountedObject = requires(T* t) {
  t->AddRef();
  t->Release();
};

// How a receiver is kept: a plain pointer to a counted object gets counted.
template <typename T>
struct ReceiverStorage {
  using type = std::decay_t<T>;
};
template <typename T>
  requires RefCountedObject<T>
struct ReceiverStorage<T*> {
  using type = scoped_refptr<T>;
};

template <typename T>
const T& Unwrap(const T& v) {
  return v;
}
template <typename T>
T* Unwrap(const UnretainedWrapper<T>& w) {
  return w.get();
}
template <typename Functor, typename Bound, typename R, typename... A>
class BindState : public InvokerState<R, A...> {
 public:
  BindState(Functor f, Bound bound) : functor_(f), bound_(std::move(bound)) {}

  R Run(A... args) const override {
    return RunImpl(std::make_index_sequence<std::tuple_size_v<Bound>>(),
                   std::forward<A>(args)...);
  }

 private:
  template <size_t... I>
  R RunImpl(std::index_sequence<I...>, A... args) const {
    return std::invoke(functor_, Unwrap(std::get<I>(bound_))..., std::forward<A>(args)...);
  }

  Functor functor_;
  Bound bound_;
};

template <bool is_method>
auto MakeBoundTuple() {
  return std::tuple<>();
}

template <bool is_method, typename First, typename... Rest>
auto MakeBoundTuple(First&& first, Rest&&... rest) {
  if constexpr (is_method) {
    using R0 = typename ReceiverStorage<std::decay_t<First>>::type;
    return std::tuple<R0, std::decay_t<Rest>...>(R0(std::forward<First>(first)),
                                                 std::forward<Rest>(rest)...);
  } else {
    return std::tuple<std::decay_t<First>, std::decay_t<Rest>...>(std::forward<First>(first),
                                                                 std::forward<Rest>(rest)...);
  }
}

}  // namespace internal

template <typename Functor, typename... Bound>
auto Bind(Functor f, Bound&&... bound) {
  using Traits = internal::FunctorTraits<Functor>;
  using Unbound = typename internal::DropTypes<sizeof...(Bound), typename Traits::Params>::type;
  using Maker = internal::MakeInvoker<typename Traits::Return, Unbound>;
  using CallbackType = typename Maker::CallbackType;
  auto tuple = internal::MakeBoundTuple<Traits::is_method>(std::forward<Bound>(bound)...);
  return [&]<typename R, typename... A>(internal::InvokerState<R, A...>*) {
    using State = internal::BindState<Functor, decltype(tuple), R, A...>;
    return CallbackType(new State(f, std::move(tuple)));
  }(static_cast<typename Maker::Base*>(nullptr));
}

}  // namespace base
