#include "Fundex/Global/Synchronized.h"

#include <map>
#include <memory>
#include <mutex>

namespace zentact {
namespace {

struct ObjectLock {
  std::recursive_mutex mutex;
  int users = 0;
};

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<const void*, std::shared_ptr<ObjectLock>>& table() {
  static std::map<const void*, std::shared_ptr<ObjectLock>> locks;
  return locks;
}

} // namespace

void synchronized(const void* object, const std::function<void()>& block) {
  std::shared_ptr<ObjectLock> lock;
  {
    std::lock_guard guard(tableMutex());
    auto& slot = table()[object];
    if (!slot) slot = std::make_shared<ObjectLock>();
    lock = slot;
    ++lock->users;
  }
  // The entry is dropped when the last user leaves, so the table holds only live locks.
  struct Release {
    const void* object;
    std::shared_ptr<ObjectLock> lock;
    ~Release() {
      std::lock_guard guard(tableMutex());
      if (--lock->users == 0) table().erase(object);
    }
  } release{object, lock};
  std::lock_guard held(lock->mutex);
  block();
}

} // namespace zentact
