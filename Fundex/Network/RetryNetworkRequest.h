#pragma once
// retryNetworkRequest: runs an asynchronous request again when it fails with an HTTP
// status that the caller's predicate accepts, waiting (k - 1) x delay seconds after
// the k-th failed attempt: with 5 attempts and 1 s the waits are 0, 1, 2 and 3 s.
//
// Runs in the awaiting task; attempts, predicate calls and waits happen one after
// another. It keeps no state between calls and takes no lock.

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"

#include <cmath>
#include <functional>

namespace zentact {

// Implemented by request errors that carry the HTTP status of the failed response
// (derive the thrown exception from it as well as from basis::Exception).
class HTTPStatusCodeError {
public:
  virtual ~HTTPStatusCodeError() = default;
  virtual int httpStatusCode() const = 0;
};

// The value of the first attempt that succeeds. An error that is no
// HTTPStatusCodeError, or one that `retryOn` rejects, passes on at once; after the
// last attempt its own error passes on. Cancelling the awaiting task during a wait
// ends with basis::CancellationError. `times` below 1 and a delay that is negative or
// not finite throw basis::Exception before any attempt.
template <class T>
basis::Task<T> retryNetworkRequest(int times, double delay,
                                   std::function<bool(const HTTPStatusCodeError&)> retryOn,
                                   std::function<basis::Task<T>()> operation) {
  if (times < 1)
    throw basis::Exception(QStringLiteral("retryNetworkRequest needs at least one attempt"));
  if (!std::isfinite(delay) || delay < 0)
    throw basis::Exception(QStringLiteral("retryNetworkRequest needs a finite delay of 0 or more"));
  for (int attempt = 1;; ++attempt) {
    try {
      co_return co_await operation();
    } catch (const HTTPStatusCodeError& error) {
      // The predicate hears of every status failure, the last attempt's too.
      if (!retryOn(error) || attempt == times) throw;
    }
    // Whole nanoseconds, as every wait of the system is counted.
    const double wait = std::trunc((attempt - 1) * delay * 1e9) / 1e9;
    co_await basis::sleepFor(wait);
  }
}

} // namespace zentact
