#pragma once
// Handing work to the main queue without deadlocking, and telling whether the caller
// already runs there.
//
// Every function may be called from any thread. The inline variants treat both the main
// queue and the main thread as "already there" and then run the block in the caller's
// frame; runOnMainQueueWithoutDeadlocking otherwise blocks until the block has run, so
// it must not be called while the main thread waits for the caller.

#include <functional>

namespace zentact {

void runOnMainQueueWithoutDeadlocking(const std::function<void()>& block);
void runAsyncOnMainQueueWithoutDeadlocking(std::function<void()> block);
// Always later, even from the main thread.
void runAsyncOnMainQueue(std::function<void()> block);
// After `delay` seconds on the system clock.
void runAsyncOnMainQueueWithDelay(float delay, std::function<void()> block);
// runAsyncOnMainQueueWithDelay with 0.01 seconds.
void runAsyncOnMainQueueWithArtificialDelay(std::function<void()> block);

// Whether the calling code runs on the main queue (or a queue that targets it).
bool isMainQueue();

// Waits about a millisecond: on the main thread by running the main loop that long (so
// events and main-queue blocks keep flowing), on any other thread by sleeping on the
// installed clock (basis::sleepBlocking).
void sleepOrLoopBriefly();

// Markers for thread-sensitive entry points; they check nothing (Fundex's
// assertMainThread and assertIsNotMainThread check in debug builds).
inline void assertIsMainThread() {}
inline void assertIsNotMainThread() {}

} // namespace zentact
