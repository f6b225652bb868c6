#pragma once
// Scheduling and thread helpers shared by the libraries. Queue identity
// (isMainQueue, isCurrent) and delayed execution (asyncAfter) are members of
// basis::DispatchQueue itself; what the library adds is below.

#include "basis/dispatch/DispatchQueue.h"

#include <QString>

#include <functional>

namespace zentact {

// A rate limiter for `action` on `queue`: the returned function F runs the action at
// most once per `delay` seconds. Each call of F schedules a check at the last run time
// plus the delay; the first check at or past that moment runs the action and opens a
// new window; the others find it open and do nothing. The first window starts now, so
// a call sooner than `delay` after creation runs the action only when that window
// ends. Call F on `queue`, which is to be serial.
std::function<void()> debounce(const basis::DispatchQueue& queue, double delay,
                               std::function<void()> action);

// The calling thread's call stack, one frame per element, written as
// ["frame", "frame", ...].
QString getCallStack();

// In debug builds these stop the program with the caller's file and line when the
// calling thread is not (is) the main thread; other builds test nothing.
void assertMainThread(const char* file, unsigned line);
void assertIsNotMainThread(const char* file, unsigned line);

} // namespace zentact
