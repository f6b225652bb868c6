#pragma once
// stream(): the values a basis::Signal publishes, as an asynchronous stream.
//
// Making the stream subscribes at once (values sent before iteration starts wait in
// the stream's unbounded buffer); each call subscribes anew. A signal never completes,
// so the stream ends only from the consumer's side (its task cancelled, or the stream
// dropped), and that ends the subscription.
//
// Threads: the signal may send from any thread; the stream belongs to one consumer task.

#include "basis/notify/Signal.h"
#include "basis/tasks/AsyncStream.h"

#include <memory>

namespace zentact {

template <class T>
basis::AsyncStream<T> stream(basis::Signal<T>& signal) {
  auto [values, producer] = basis::AsyncStream<T>::make();
  auto subscription = std::make_shared<basis::ObservationToken>(
      signal.subscribe([producer](const T& value) { producer.yield(value); }));
  // The handler holds the subscription until the stream ends, then lets it go.
  producer.onTermination([subscription](basis::StreamTermination) { subscription->cancel(); });
  return std::move(values);
}

} // namespace zentact
