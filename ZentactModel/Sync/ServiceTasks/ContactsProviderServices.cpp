#include "ContactsProviderServices.h"

#include "ZentactModel/DataSource/DataSource.h"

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

} // namespace zentact
