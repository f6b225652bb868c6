#pragma once
// basis::AsyncStream<T>: a sequence of values that a producer pushes and one
// consumer task awaits.
//
//   auto [stream, producer] = AsyncStream<int>::make();
//   producer.yield(1); producer.finish();
//   while (auto v = co_await stream.next()) use(*v);
//
// The buffer has no limit: values yielded before the consumer asks wait for it. The
// stream ends when the producer finishes (after the buffered values; finishing with
// an exception makes next() throw it after them), when the consumer's task is
// cancelled while it waits or asks, or when the consumer drops the stream. The
// producer's onTermination handler runs once, on the thread that ended the stream,
// saying whether it finished or was cancelled; yields after the end are dropped.
//
// Thread-safety: the producer may be copied and used from any thread; the stream
// belongs to one consumer task, whose executor resumes it.

#include "basis/tasks/Task.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace basis {

enum class StreamTermination { Finished, Cancelled };

namespace detail {

template <class T>
struct StreamState {
  std::mutex mutex;
  std::deque<T> buffer;
  bool ended = false; // no more values will be buffered
  StreamTermination termination = StreamTermination::Finished;
  std::exception_ptr error;
  std::function<void(StreamTermination)> onTermination;
  bool cancelledWhileWaiting = false;
  // The consumer parked in next(), with the number of its wait.
  std::coroutine_handle<> waiter;
  std::optional<DispatchQueue> waiterExecutor;
  unsigned long waitNumber = 0;
  std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;

  // Ends the stream (under the lock) and returns what has to run outside it.
  std::function<void()> endLocked(StreamTermination how, std::exception_ptr failure = nullptr) {
    if (ended) return nullptr;
    ended = true;
    termination = how;
    error = failure;
    auto handler = std::exchange(onTermination, nullptr);
    std::coroutine_handle<> h = std::exchange(waiter, {});
    auto executor = waiterExecutor;
    return [handler = std::move(handler), how, h, executor] {
      if (handler) handler(how);
      if (h) executor->async([h] { h.resume(); });
    };
  }
  void end(StreamTermination how, std::exception_ptr failure = nullptr) {
    std::function<void()> after;
    {
      std::lock_guard lock(mutex);
      after = endLocked(how, failure);
    }
    if (after) after();
  }
};

} // namespace detail

template <class T>
class AsyncStream {
public:
  // The producer's side.
  class Continuation {
  public:
    // Buffers value for the consumer; false (and dropped) once the stream has ended.
    bool yield(T value) const {
      std::coroutine_handle<> h;
      std::optional<DispatchQueue> executor;
      {
        std::lock_guard lock(state_->mutex);
        if (state_->ended) return false;
        state_->buffer.push_back(std::move(value));
        h = std::exchange(state_->waiter, {});
        executor = state_->waiterExecutor;
      }
      if (h) executor->async([h] { h.resume(); });
      return true;
    }
    void finish() const { state_->end(StreamTermination::Finished); }
    // next() throws error once the buffered values have been taken.
    void finish(std::exception_ptr error) const {
      state_->end(StreamTermination::Finished, std::move(error));
    }
    // Runs once when the stream ends (at once, if it already has).
    void onTermination(std::function<void(StreamTermination)> handler) const {
      {
        std::lock_guard lock(state_->mutex);
        if (!state_->ended) {
          state_->onTermination = std::move(handler);
          return;
        }
      }
      handler(state_->termination);
    }

    explicit Continuation(std::shared_ptr<detail::StreamState<T>> state)
        : state_(std::move(state)) {}

  private:
    std::shared_ptr<detail::StreamState<T>> state_;
  };

  static std::pair<AsyncStream, Continuation> make() {
    auto state = std::make_shared<detail::StreamState<T>>();
    return {AsyncStream(state), Continuation(state)};
  }

  AsyncStream(AsyncStream&&) noexcept = default;
  AsyncStream& operator=(AsyncStream&&) noexcept = default;
  ~AsyncStream() {
    if (state_) state_->end(StreamTermination::Cancelled);
  }

  struct NextAwaiter {
    std::shared_ptr<detail::StreamState<T>> state;

    bool await_ready() noexcept { return false; }
    template <detail::TaskPromise P>
    bool await_suspend(std::coroutine_handle<P> h) {
      return park(h, h.promise().context);
    }
    std::optional<T> await_resume() {
      std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;
      std::optional<T> result;
      std::exception_ptr error;
      {
        std::lock_guard lock(state->mutex);
        onStop = std::move(state->onStop);
        if (!state->buffer.empty() && !state->cancelledWhileWaiting) {
          result.emplace(std::move(state->buffer.front()));
          state->buffer.pop_front();
        } else if (state->ended) {
          error = std::exchange(state->error, nullptr);
        }
      }
      onStop.reset(); // outside the lock: it waits for a stop callback running elsewhere
      if (error) std::rethrow_exception(error);
      return result;
    }

  private:
    bool park(std::coroutine_handle<> h, const detail::TaskContext& context) {
      // Once the waiter is published the task may resume elsewhere and free *this:
      // from then on only these locals are used.
      const auto token = context.stopToken;
      auto st = state;
      std::function<void()> after;
      unsigned long number = 0;
      {
        std::lock_guard lock(st->mutex);
        if (token.stop_requested() && !st->ended) {
          st->cancelledWhileWaiting = true;
          after = st->endLocked(StreamTermination::Cancelled);
        } else if (!st->buffer.empty() || st->ended) {
          return false;
        } else {
          st->waiter = h;
          st->waiterExecutor = context.executor;
          number = ++st->waitNumber;
        }
      }
      if (after) {
        after();
        return false;
      }
      if (!token.stop_possible()) return true;
      auto weak = std::weak_ptr<detail::StreamState<T>>(st);
      auto onStop = std::make_unique<std::stop_callback<std::function<void()>>>(
          token, std::function<void()>([weak, number] {
            auto s = weak.lock();
            if (!s) return;
            std::function<void()> after;
            {
              std::lock_guard lock(s->mutex);
              if (s->waitNumber != number || !s->waiter) return;
              s->cancelledWhileWaiting = true;
              after = s->endLocked(StreamTermination::Cancelled);
            }
            if (after) after();
          }));
      std::lock_guard lock(st->mutex);
      // When the task was already resumed the callback is not needed: it is then
      // destroyed after the lock is released (onStop is declared before the lock).
      if (st->waitNumber == number && st->waiter) st->onStop = std::move(onStop);
      return true;
    }
  };
  // co_await stream.next(): the next value, or nullopt once the stream has ended.
  NextAwaiter next() { return NextAwaiter{state_}; }

private:
  explicit AsyncStream(std::shared_ptr<detail::StreamState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::StreamState<T>> state_;
};

} // namespace basis
