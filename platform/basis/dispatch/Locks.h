#pragma once
// Locks, one-time initialisation and the synchronized helper.
//
// Lock is a plain mutex (not re-entrant: locking it twice on one thread is a
// deadlock); RecursiveLock may be taken again by the thread that holds it, for the
// designs that call back into themselves under their lock. Both satisfy the
// standard Lockable requirements (std::lock_guard, std::unique_lock, std::scoped_lock).
// Lock waits are not recorded as wait edges: hold a lock only around short work
// that never waits on a queue.

#include <mutex>
#include <utility>

namespace basis {

using Lock = std::mutex;
using RecursiveLock = std::recursive_mutex;

// Runs body with lock held and returns its result.
template <class Mutex, class Body>
decltype(auto) synchronized(Mutex& lock, Body&& body) {
  std::lock_guard guard(lock);
  return std::forward<Body>(body)();
}

// Runs body once per flag, even when several threads arrive at once; the others wait
// until it has finished. A body that throws leaves the flag unset for a retry.
using OnceFlag = std::once_flag;
template <class Body>
void callOnce(OnceFlag& flag, Body&& body) {
  std::call_once(flag, std::forward<Body>(body));
}

} // namespace basis
