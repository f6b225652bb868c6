#pragma once
// basis::detail::WaitGraph: the record of who waits synchronously on whom.
//
// The rule of the runtime is that waits never form a cycle: the main thread may wait
// on a state queue only if nothing on that state queue ever waits on the main thread.
// Each synchronous wait (sync onto a queue, a work-item wait, a semaphore wait, a task
// bridge) adds edges "waiter -> waited-on" between the queues involved; a semaphore
// is a node of its own whose signallers it depends on. The edges are remembered for
// the life of the queues, not just while the wait lasts, so a design that could
// deadlock is caught the first time both halves run, even if they never overlap.
// An edge that would close a cycle aborts with the path in the message.
//
// Enabled in debug builds and whenever ZENTACT_TESTING is set (every test program);
// release programs pay nothing. Any thread.

#include <QString>
#include <cstdint>
#include <span>

namespace basis::detail::waits {

bool enabled();
// Unique node identifiers for queues and semaphores; labels appear in messages.
std::uint64_t newNode(const QString& label);
void forget(std::uint64_t node);

// Each of waiters waits on each of waitedOn. what names the kind of wait.
void recordWait(std::span<const std::uint64_t> waiters, std::span<const std::uint64_t> waitedOn,
                const char* what);

} // namespace basis::detail::waits
