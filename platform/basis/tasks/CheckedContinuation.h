#pragma once
// basis::CheckedContinuation: bridges a callback-style API into a task.
//
//   int status = co_await withCheckedContinuation<int>([](CheckedContinuation<int> c) {
//     askSomething([c](int result) { c.resume(result); });
//   });
//
// The awaiting task suspends; start() receives the continuation and hands it to the
// callback. Exactly one resume (value or exception) must follow: the task then goes
// on, on its own executor. A second resume is a programming error and aborts with a
// message; a continuation whose every copy is dropped without a resume is reported
// on standard error, since its task can never go on.
//
// Lifetimes: start() is moved out of the awaiter and runs to its end even when the
// task resumes on another thread meanwhile; its captures die with it when it returns,
// so what the callback needs later it captures itself (by value, like c above).
//
// GCC 12: a lambda with non-trivial captures (std::shared_ptr, QString, ...) written
// inside a co_await expression is destroyed twice by the compiler; a captured
// shared_ptr then drops one reference too many and frees its object early. Name the
// closure first and pass it in:
//
//   auto start = [device](CheckedContinuation<int> c) { device->ask([c](int r) { c.resume(r); }); };
//   int status = co_await withCheckedContinuation<int>(std::move(start));
//
// Lambdas capturing only references or plain values are not affected. (The same
// compiler also rejects QStringLiteral inside a coroutine body: name the text
// outside the coroutine or use QString::fromUtf8.)
//
// Thread-safety: a continuation may be copied and resumed from any thread.

#include "basis/tasks/Task.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>

namespace basis {

namespace detail {

[[noreturn]] void continuationResumedTwice();
void continuationLeaked();

template <class T>
struct ContinuationState {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::mutex mutex;
  bool resumed = false;
  std::optional<Stored> value;
  std::exception_ptr error;
  std::coroutine_handle<> handle;
  std::optional<DispatchQueue> executor;

  void complete(std::optional<Stored> result, std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex);
      if (resumed) continuationResumedTwice();
      resumed = true;
      value = std::move(result);
      error = failure;
    }
    executor->async([h = handle] { h.resume(); });
  }
};

// Shared by the copies of one continuation: reports a leak when the last goes.
template <class T>
struct ContinuationOwner {
  std::shared_ptr<ContinuationState<T>> state;
  ~ContinuationOwner() {
    std::lock_guard lock(state->mutex);
    if (!state->resumed) continuationLeaked();
  }
};

} // namespace detail

template <class T>
class CheckedContinuation {
public:
  using Stored = typename detail::ContinuationState<T>::Stored;

  template <class U = T>
  requires(!std::is_void_v<U>) void resume(U value) const {
    owner_->state->complete(Stored(std::move(value)), nullptr);
  }
  template <class U = T>
  requires std::is_void_v<U>
  void resume() const { owner_->state->complete(Stored{}, nullptr); }
  // The awaiting task receives this exception.
  void resumeThrowing(std::exception_ptr error) const {
    owner_->state->complete(std::nullopt, std::move(error));
  }

  explicit CheckedContinuation(std::shared_ptr<detail::ContinuationOwner<T>> owner)
      : owner_(std::move(owner)) {}

private:
  std::shared_ptr<detail::ContinuationOwner<T>> owner_;
};

namespace detail {
template <class T, class Start>
struct ContinuationAwaiter {
  Start start;
  std::shared_ptr<ContinuationState<T>> state = std::make_shared<ContinuationState<T>>();

  bool await_ready() noexcept { return false; }
  template <TaskPromise P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto keep = state; // the task may resume (and free *this) inside start()
    keep->handle = h;
    keep->executor = h.promise().context.executor;
    auto owner = std::make_shared<ContinuationOwner<T>>();
    owner->state = keep;
    Start run = std::move(start);
    run(CheckedContinuation<T>(std::move(owner)));
  }
  T await_resume() {
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
  }
};
} // namespace detail

// co_await withCheckedContinuation<T>(start): see the top of this file.
template <class T, class Start>
detail::ContinuationAwaiter<T, std::decay_t<Start>> withCheckedContinuation(Start&& start) {
  return {std::forward<Start>(start)};
}

} // namespace basis
