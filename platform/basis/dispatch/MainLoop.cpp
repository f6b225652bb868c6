#include "basis/dispatch/MainLoop.h"

#include "basis/dispatch/ThreadPool.h"

#include <mutex>
#include <vector>

namespace basis {

namespace {
struct Registry {
  std::mutex mutex;
  std::shared_ptr<MainLoop> loop;
  std::vector<std::function<void()>> waiting; // posts made while no loop was installed
};

Registry& registry() {
  static Registry* r = new Registry; // posts may arrive during static destruction
  return *r;
}
} // namespace

void MainLoop::install(std::shared_ptr<MainLoop> loop) {
  Registry& r = registry();
  std::shared_ptr<MainLoop> previous;
  {
    // The waiting posts go to the new loop before any post another thread makes
    // through it (they come first), and under the lock postToInstalled holds while it
    // posts: once this returns, the previous loop receives nothing more.
    std::lock_guard lock(r.mutex);
    previous = std::exchange(r.loop, loop);
    if (loop) {
      for (auto& fn : r.waiting) loop->post(std::move(fn));
      r.waiting.clear();
    }
  }
  previous.reset(); // a loop's destructor may post back what it did not run
}

std::shared_ptr<MainLoop> MainLoop::installed() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.loop;
}

void MainLoop::postToInstalled(std::function<void()> fn) {
  Registry& r = registry();
  {
    // Posting under the lock: a loop that install() has replaced (and whose owner may
    // already have discarded or dropped what it held) never receives a post that
    // would then never run, leaving the main queue waiting for a drain for ever.
    // A loop's post() only queues; it never comes back here.
    std::lock_guard lock(r.mutex);
    if (!r.loop) {
      r.waiting.push_back(std::move(fn));
      return;
    }
    r.loop->post(std::move(fn));
  }
  detail::activity::bump();
}

} // namespace basis
