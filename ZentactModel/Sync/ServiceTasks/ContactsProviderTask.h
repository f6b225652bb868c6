#pragma once
// ContactsProviderTask: keeps, while the companion calendar application runs, a table of
// the contacts that carry dates, and hands it out as a list of dictionaries, in full or as
// the changes since the last hand-out. It follows the companion's launch and quit notices
// and tells it that dates changed.
//
// What it stands on is installed by the application (ContactsProviderServices): the data
// source of the windows (a live query), the messaging with the companion, and the
// snapshot of a contact as the companion reads it.
//
// Threads: the run's work happens on the task context's queue; the data source reports on
// the main thread, where the maps are kept; the hand-out is called on the main thread.

#include "ZentactModel/Sync/ServiceTasks/ServiceTask.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/values/Value.h"
#include "predicate/Predicate.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class ContactMO;

// One row of the data source: its uid and its contact (none once the row has none).
struct ProviderDataSourceItem {
  QString uid;
  std::shared_ptr<ContactMO> contact;
};

// The live query of contacts the provider reads.
class ProviderDataSource {
public:
  using Listener = std::function<void(const QList<ProviderDataSourceItem>& added,
                                      const QList<ProviderDataSourceItem>& deleted, bool delta)>;
  virtual ~ProviderDataSource() = default;
  virtual void setIncludeUncheckedContainers(bool on) = 0;
  virtual void setSearchDBPredicate(const predicate::PredicatePtr& predicate) = 0;
  virtual void setCombineIdenticalItems(bool on) = 0;
  // Adds (or, with none, removes) the listener.
  virtual void setListener(Listener listener) = 0;
  virtual void performRefresh() = 0;
  // Unregisters and tears the data source down.
  virtual void destroy() = 0;
};

// The companion calendar application's notices.
class CompanionMessaging {
public:
  virtual ~CompanionMessaging() = default;
  virtual bool companionAppIsLaunched() = 0;
  // Whether a quit notice comes from the companion installation this system uses.
  virtual bool shouldHandleCompanionAppQuitNotification(const basis::Notification& notice) = 0;
  [[nodiscard]] virtual basis::ObservationToken observe(
      const QString& name, std::function<void(const basis::Notification&)> handler) = 0;
  virtual void post(const QString& name) = 0;
};

struct ContactsProviderServices {
  std::function<std::shared_ptr<ProviderDataSource>(const QString& name,
                                                    const store::ManagedObjectContextPtr& context)>
      makeDataSource;
  std::shared_ptr<CompanionMessaging> companion;
  // The contact as the companion reads it (merged over linked cards); none for a contact
  // without a global uid.
  std::function<std::optional<basis::Value::Dictionary>(ContactMO&)> contactSnapshot;
};

inline const QString kCompanionLaunchedNotification = QStringLiteral("Dayvex Launched");
inline const QString kCompanionTerminatedNotification = QStringLiteral("Dayvex Terminated");
inline const QString kDatesInCalendarChangedNotification = QStringLiteral("Zentact Dates Changed");

class ContactsProviderTask : public ServiceTask {
public:
  static QString contactsProviderTaskName() { return QStringLiteral("ContactsProviderTask"); }
  // The registered provider, or none.
  static std::shared_ptr<ContactsProviderTask> registeredTask();
  // A new provider, or none (with a warning) when one is registered already.
  static std::shared_ptr<ContactsProviderTask> make(ContactsProviderServices services);

  QString name() const override { return contactsProviderTaskName(); }
  void setName(const QString&) override {}
  QString uid() const override { return contactsProviderTaskName(); }
  void setUid(const QString&) override {}
  bool isTaskAffectedByUserEditsSaving() const override { return false; }
  bool shouldSaveDBAfterUnblocking() const override { return false; }

  void run() override;
  void terminate() override;
  QList<basis::Value::Dictionary> contactDataDictArrayForDatesDeltaSync(bool delta);
  void dayvexLaunched();
  void dayvexQuit(const basis::Notification& notice);
  void informDayvexOfChanges();
  static predicate::PredicatePtr searchDBPredicate();
  void processDataSourceObjects(const QList<ProviderDataSourceItem>& added,
                                const QList<ProviderDataSourceItem>& deleted, bool delta,
                                const store::ManagedObjectContextPtr& context);
  bool isServing() const { return static_cast<bool>(dataSource_); }

  explicit ContactsProviderTask(ContactsProviderServices services);

private:
  void dropDataSource();

  ContactsProviderServices services_;
  std::shared_ptr<ProviderDataSource> dataSource_;
  QHash<QString, basis::Value::Dictionary> contactsDict_;
  QHash<QString, basis::Value::Dictionary> deltaContactsDict_;
  std::vector<basis::ObservationToken> companionObservations_;
};

} // namespace zentact
