#include "TaskManager.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "os/NetworkReachability.h"
#include "os/SystemSleepWatch.h"

namespace zentact {

namespace {

class SystemReachabilityMonitor : public ReachabilityMonitor,
                                  public std::enable_shared_from_this<SystemReachabilityMonitor> {
public:
  Status currentStatus() const override {
    return os::NetworkReachability::status() == os::NetworkReachability::Status::reachable
               ? Status::reachableViaWiFi
               : Status::notReachable;
  }
  // A wide-area connection is a route like any other here.
  void setReachableOnWWAN(bool) override {}
  void startNotifier() override {
    std::weak_ptr<SystemReachabilityMonitor> weak = weak_from_this();
    // The watch reports on its own thread; the handlers run on the main queue.
    const bool started = watch_.start([weak](os::NetworkReachability::Status status) {
      basis::DispatchQueue::main().async([weak, status] {
        auto monitor = weak.lock();
        if (!monitor) return;
        const auto& handler = status == os::NetworkReachability::Status::reachable
                                  ? monitor->reachableHandler
                                  : monitor->unreachableHandler;
        if (handler) handler();
      });
    });
    // Without a watch the network keeps counting as it did last.
    if (!started)
      logWarn([] { return QStringLiteral("[REACHABILITY] the route watch could not start"); });
  }
  void stopNotifier() override { watch_.stop(); }

private:
  os::NetworkReachability watch_;
};

} // namespace

std::shared_ptr<ReachabilityMonitor> makeSystemReachabilityMonitor(const QString&) {
  return std::make_shared<SystemReachabilityMonitor>();
}

std::shared_ptr<os::SystemSleepWatch> watchSystemSleep(const std::shared_ptr<TaskManager>& manager,
                                                       QStringList command) {
  auto watch = command.isEmpty() ? std::make_shared<os::SystemSleepWatch>()
                                 : std::make_shared<os::SystemSleepWatch>(std::move(command));
  std::weak_ptr<TaskManager> weak = manager;
  // The manager hands both notices to the main thread itself.
  const bool started = watch->start([weak](bool willSleep) {
    auto owner = weak.lock();
    if (!owner) return;
    if (willSleep)
      owner->systemWillSleep();
    else
      owner->awakeFromSystemSleep();
  });
  if (!started)
    logWarn([] { return QStringLiteral("TaskManager: the sleep watch could not start"); });
  return watch;
}

} // namespace zentact
