#pragma once
// A list of entries that blocks on any thread may add to (dispatch, task and
// operation tests).

#include <mutex>
#include <string>
#include <vector>

struct DispatchTestLog {
  std::mutex mutex;
  std::vector<std::string> entries;
  void add(std::string entry) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex);
    return entries;
  }
};
