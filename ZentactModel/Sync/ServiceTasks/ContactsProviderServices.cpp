#include "ContactsProviderServices.h"

#include "ZentactModel/DataSource/DataSource.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "os/SessionBus.h"

#include <atomic>

namespace zentact {

namespace {

QList<ProviderDataSourceItem> itemsOf(const std::optional<DataSourceObjects>& rows) {
  QList<ProviderDataSourceItem> items;
  if (!rows) return items;
  items.reserve(rows->size());
  for (const auto& row : *rows)
    if (row) items.append({row->uid(), row->contact()});
  return items;
}

// Hands the data source's reports to the provider's listener function.
class ListenerBridge final : public DataSourceListener {
public:
  explicit ListenerBridge(ProviderDataSource::Listener listener) : listener_(std::move(listener)) {}
  void objectsAdded(DataSource&, const std::optional<DataSourceObjects>& added,
                    const std::optional<DataSourceObjects>& deleted, bool isDeltaUpdate,
                    DataSourceChangeReason, const DataSourcePublicationPtr&) override {
    listener_(itemsOf(added), itemsOf(deleted), isDeltaUpdate);
  }

private:
  ProviderDataSource::Listener listener_;
};

class DataSourceBinding final : public ProviderDataSource {
public:
  explicit DataSourceBinding(std::shared_ptr<DataSource> dataSource)
      : dataSource_(std::move(dataSource)) {}
  ~DataSourceBinding() override { destroy(); }

  void setIncludeUncheckedContainers(bool on) override {
    if (dataSource_) dataSource_->setIncludeUncheckedContainers(on);
  }
  void setSearchDBPredicate(const predicate::PredicatePtr& predicate) override {
    if (dataSource_) dataSource_->setSearchDBPredicate(predicate);
  }
  void setCombineIdenticalItems(bool on) override {
    if (dataSource_) dataSource_->setCombineIdenticalItems(on);
  }
  void setListener(Listener listener) override {
    if (!dataSource_) return;
    if (bridge_) dataSource_->removeListener(bridge_);
    bridge_.reset();
    if (!listener) return;
    bridge_ = std::make_shared<ListenerBridge>(std::move(listener));
    dataSource_->addListener(bridge_);
  }
  void performRefresh() override {
    if (dataSource_) dataSource_->performRefresh();
  }
  void destroy() override {
    if (!dataSource_) return;
    if (bridge_) dataSource_->removeListener(bridge_);
    bridge_.reset();
    DataSource::destroyDataSource(std::exchange(dataSource_, nullptr));
  }

private:
  std::shared_ptr<DataSource> dataSource_;
  std::shared_ptr<ListenerBridge> bridge_;
};

} // namespace

std::shared_ptr<ProviderDataSource> makeProviderDataSource(
    const QString& name, const store::ManagedObjectContextPtr& context) {
  return std::make_shared<DataSourceBinding>(DataSource::createDataSource(name, context));
}

namespace {

basis::Notification noticeOf(const QString& name, const os::SessionBus::Info& info) {
  basis::Value::Dictionary userInfo;
  for (auto it = info.begin(); it != info.end(); ++it)
    userInfo.insert(it.key(), basis::Value(it.value()));
  return basis::Notification{name, nullptr, basis::Value(std::move(userInfo))};
}

} // namespace

SessionBusCompanionMessaging::SessionBusCompanionMessaging(std::shared_ptr<os::SessionBus> bus,
                                                           Settings settings)
    : bus_(std::move(bus)), settings_(std::move(settings)) {
  running_ = bus_->nameHasOwner(settings_.busName);
  own_.push_back(bus_->observe(kCompanionLaunchedNotification, [this](const QString&, const auto&) {
    std::lock_guard lock(mutex_);
    running_ = true;
  }));
  own_.push_back(
      bus_->observe(kCompanionTerminatedNotification, [this](const QString& n, const auto& info) {
        if (!shouldHandleCompanionAppQuitNotification(noticeOf(n, info))) return;
        std::lock_guard lock(mutex_);
        running_ = false;
      }));
}

bool SessionBusCompanionMessaging::companionAppIsLaunched() {
  std::lock_guard lock(mutex_);
  return running_;
}

bool SessionBusCompanionMessaging::shouldHandleCompanionAppQuitNotification(
    const basis::Notification& notice) {
  std::optional<QString> sender;
  if (const auto* info = notice.userInfo.dictionaryIf())
    if (auto path = info->value(appPathKey()).toString(); path && !path->isEmpty()) sender = path;
  const auto& selected = settings_.selectedAppPath;
  const bool handle = (selected && sender) ? *selected == *sender
                                           : (!selected || !bus_->nameHasOwner(settings_.busName));
  if (!handle)
    logDetailed([&] {
      return QStringLiteral(
                 "ZentactCom: ignoring companion quit notification from %1, selected companion "
                 "remains %2")
          .arg(sender.value_or(QString()), selected.value_or(QString()));
    });
  return handle;
}

basis::ObservationToken SessionBusCompanionMessaging::observe(
    const QString& name, std::function<void(const basis::Notification&)> handler) {
  // Delivered on the main thread; a delivery queued before the observation ended is
  // dropped there.
  auto active = std::make_shared<std::atomic<bool>>(true);
  auto token = std::make_shared<basis::ObservationToken>(bus_->observe(
      name, [active, handler = std::move(handler)](const QString& n, const auto& info) {
        basis::DispatchQueue::main().async([active, handler, notice = noticeOf(n, info)] {
          if (*active) handler(notice);
        });
      }));
  return basis::ObservationToken([active, token] {
    *active = false;
    token->cancel();
  });
}

void SessionBusCompanionMessaging::post(const QString& name) {
  if (!bus_->post(name))
    logWarn([&] { return QStringLiteral("ZentactCom: could not post %1").arg(name); });
}

} // namespace zentact
