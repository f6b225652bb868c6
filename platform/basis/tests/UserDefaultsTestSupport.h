#pragma once
// Helpers of the preference tests.

#include "basis/defaults/UserDefaults.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace basis::testing {

// Collects the changes observers report. Changes that another process makes arrive
// on the file-watcher thread, so readers wait for them: a bounded wait on a
// condition variable that ends as soon as the change is there (the bound only
// keeps a broken build from hanging).
class ChangeLog {
public:
  ObservationToken observe(const UserDefaults& defaults, const QString& key) {
    return defaults.observe(key, [this](const KeyValueChange& change) {
      std::lock_guard lock(mutex_);
      changes_.push_back(change);
      arrived_.notify_all();
    });
  }

  // True once at least `count` changes arrived.
  bool waitForCount(size_t count, std::chrono::seconds bound = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, bound, [&] { return changes_.size() >= count; });
  }
  // True once a change of `key` to `value` arrived.
  bool waitFor(const QString& key, const Value& value,
               std::chrono::seconds bound = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, bound, [&] {
      for (const auto& c : changes_)
        if (c.key == key && c.newValue == value) return true;
      return false;
    });
  }

  std::vector<KeyValueChange> changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }
  // The last change of each key: {old, new}.
  std::map<QString, std::pair<Value, Value>> byKey() const {
    std::lock_guard lock(mutex_);
    std::map<QString, std::pair<Value, Value>> map;
    for (const auto& c : changes_) map[c.key] = {c.oldValue, c.newValue};
    return map;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    changes_.clear();
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<KeyValueChange> changes_;
};

} // namespace basis::testing
