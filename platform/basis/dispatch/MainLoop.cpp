#include "basis/dispatch/MainLoop.h"

#include "basis/dispatch/ThreadPool.h"

#include <mutex>
#include <vector>

namespace basis {

namespace {
struct Registry {
  std::mutex mutex;
  std::shared_ptr<MainLoop> loop;
  std::vector<std::function<void()>> waiting;  // posts made while no loop was installed
};

Registry& registry() {
  static Registry* r = new Registry;  // posts may arrive during static destruction
  return *r;
}
} // namespace

void MainLoop::install(std::shared_ptr<MainLoop> loop) {
  Registry& r = registry();
  std::vector<std::function<void()>> waiting;
  std::shared_ptr<MainLoop> previous;
  {
    std::lock_guard lock(r.mutex);
    previous = std::exchange(r.loop, loop);
    if (loop) waiting.swap(r.waiting);
  }
  for (auto& fn : waiting) loop->post(std::move(fn));
  previous.reset();  // a loop's destructor may post back what it did not run
}

std::shared_ptr<MainLoop> MainLoop::installed() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.loop;
}

void MainLoop::postToInstalled(std::function<void()> fn) {
  Registry& r = registry();
  std::shared_ptr<MainLoop> loop;
  {
    std::lock_guard lock(r.mutex);
    loop = r.loop;
    if (!loop) {
      r.waiting.push_back(std::move(fn));
      return;
    }
  }
  loop->post(std::move(fn));
  detail::activity::bump();
}

} // namespace basis
