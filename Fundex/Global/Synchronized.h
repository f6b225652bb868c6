#pragma once
// Running a block under an object's own lock: a recursive lock per object identity, so
// blocks that synchronize on the same object exclude each other, and a block may
// synchronize on the same object again. Locks live while some thread holds them. Any
// thread.

#include <functional>

namespace zentact {

void synchronized(const void* object, const std::function<void()>& block);

} // namespace zentact
