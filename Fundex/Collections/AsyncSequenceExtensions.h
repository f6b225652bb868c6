#pragma once
// Asynchronous walks over a sequence: each element's work is awaited before the next
// one starts, in order; the first exception ends the walk and passes on. They run in
// the awaiting task.

#include "basis/tasks/Task.h"

#include <ranges>
#include <type_traits>
#include <vector>

namespace zentact {

namespace async_detail {
template <class T>
struct TaskResult;
template <class T>
struct TaskResult<basis::Task<T>> {
  using type = T;
};
} // namespace async_detail

// The results of transform(element) for every element, in order. The sequence and the
// transform are copied into the task.
template <std::ranges::input_range R, class Transform>
auto asyncMap(R sequence, Transform transform)
    -> basis::Task<std::vector<typename async_detail::TaskResult<
        std::invoke_result_t<Transform&, std::ranges::range_reference_t<R>>>::type>> {
  std::vector<typename async_detail::TaskResult<
      std::invoke_result_t<Transform&, std::ranges::range_reference_t<R>>>::type>
      results;
  for (auto&& element : sequence) results.push_back(co_await transform(element));
  co_return results;
}

// Awaits body(element) for every element, in order.
template <std::ranges::input_range R, class Body>
basis::Task<void> asyncForEach(R sequence, Body body) {
  for (auto&& element : sequence) co_await body(element);
}

// An asynchronous sequence over an array that is its own iterator: next() hands out
// the elements in order, then none on every later call. It never waits. A copy is an
// independent iterator starting at the copy's position. One task at a time.
template <class T>
class AsyncArraySequence {
public:
  explicit AsyncArraySequence(std::vector<T> elements) : elements_(std::move(elements)) {}

  AsyncArraySequence makeAsyncIterator() const { return *this; }

  // co_await sequence.next(): the next element, or none at the end.
  auto next() {
    struct Ready {
      std::optional<T> element;
      bool await_ready() const noexcept { return true; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      std::optional<T> await_resume() { return std::move(element); }
    };
    if (currentIndex_ >= elements_.size()) return Ready{std::nullopt};
    return Ready{elements_[currentIndex_++]};
  }

private:
  size_t currentIndex_ = 0;
  std::vector<T> elements_;
};

} // namespace zentact
