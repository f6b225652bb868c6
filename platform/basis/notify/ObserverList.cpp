#include "basis/notify/ObserverList.h"

#include <algorithm>

namespace basis::detail {

bool ObserverSlot::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  callers_.push_back(std::this_thread::get_id());
  return true;
}

void ObserverSlot::leave() {
  std::lock_guard lock(mutex_);
  const auto it = std::find(callers_.begin(), callers_.end(), std::this_thread::get_id());
  if (it != callers_.end()) callers_.erase(it);
  idle_.notify_all();
}

void ObserverSlot::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  const auto self = std::this_thread::get_id();
  idle_.wait(lock, [&] {
    return std::all_of(callers_.begin(), callers_.end(),
                       [&](std::thread::id id) { return id == self; });
  });
}

} // namespace basis::detail
