#pragma once
// What the contacts provider stands on in the application: the windows' data source, a
// live query on a private context of its own, and the companion's notices on the session
// bus.
//
// Threads: the data source is made, set up and torn down on the main thread and reports
// there. The messaging may be called from any thread; its observers are called on the
// main thread.

#include "ZentactModel/Sync/ServiceTasks/ContactsProviderTask.h"

#include <memory>
#include <mutex>
#include <optional>

namespace os {
class SessionBus;
}

namespace zentact {

// A ProviderDataSource over a registered DataSource of that name on the context.
std::shared_ptr<ProviderDataSource> makeProviderDataSource(
    const QString& name, const store::ManagedObjectContextPtr& context);

// The companion's notices as session-bus notices. The companion counts as running from
// its launch notice until a quit notice this system handles, and at the start when it
// owns its bus name.
class SessionBusCompanionMessaging final : public CompanionMessaging {
public:
  struct Settings {
    QString busName = QStringLiteral("com.ostrel.Dayvex");
    // The installation of the companion this system uses; none: any.
    std::optional<QString> selectedAppPath;
  };
  // The key of a notice's information that names the sending installation.
  static QString appPathKey() { return QStringLiteral("ZentactComAppPath"); }

  SessionBusCompanionMessaging(std::shared_ptr<os::SessionBus> bus, Settings settings);
  bool companionAppIsLaunched() override;
  // A quit notice from another installation, or one without a sender while the selected
  // installation still owns the bus name, is not ours.
  bool shouldHandleCompanionAppQuitNotification(const basis::Notification& notice) override;
  basis::ObservationToken observe(const QString& name,
                                  std::function<void(const basis::Notification&)> handler) override;
  void post(const QString& name) override;

private:
  std::shared_ptr<os::SessionBus> bus_;
  Settings settings_;
  std::mutex mutex_;
  bool running_ = false;
  std::vector<basis::ObservationToken> own_;
};

} // namespace zentact
