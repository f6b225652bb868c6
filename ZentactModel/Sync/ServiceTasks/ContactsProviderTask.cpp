#include "ContactsProviderTask.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

// The card field type of dates.
constexpr long long kDateFieldType = 3;

const QString kDeletedSuffix = QStringLiteral("-deleted");

} // namespace

std::shared_ptr<ContactsProviderTask> ContactsProviderTask::registeredTask() {
  auto manager = TaskManager::existingSharedManager();
  if (!manager) return nullptr;
  return std::dynamic_pointer_cast<ContactsProviderTask>(
      manager->taskWithUid(contactsProviderTaskName()));
}

std::shared_ptr<ContactsProviderTask> ContactsProviderTask::make(
    ContactsProviderServices services) {
  if (registeredTask()) {
    logWarn([] {
      return QStringLiteral(
          "ContactProvider: duplicate startup ignored because a "
          "ContactsProviderTask is already registered.");
    });
    return nullptr;
  }
  auto task = std::make_shared<ContactsProviderTask>(std::move(services));
  std::weak_ptr<ContactsProviderTask> weak = task;
  if (auto companion = task->services_.companion) {
    task->companionObservations_.push_back(
        companion->observe(kCompanionLaunchedNotification, [weak](const basis::Notification&) {
          if (auto t = weak.lock()) t->dayvexLaunched();
        }));
    task->companionObservations_.push_back(
        companion->observe(kCompanionTerminatedNotification, [weak](const basis::Notification& n) {
          if (auto t = weak.lock()) t->dayvexQuit(n);
        }));
  }
  task->setIdlePriority(0.25);
  const bool running =
      task->services_.companion && task->services_.companion->companionAppIsLaunched();
  task->setNextWakeup(running ? basis::Date::distantPast()
                              : basis::Date::now().addingTimeInterval(60));
  return task;
}

ContactsProviderTask::ContactsProviderTask(ContactsProviderServices services)
    : services_(std::move(services)) {}

predicate::PredicatePtr ContactsProviderTask::searchDBPredicate() {
  auto hasDates = predicate::Predicate::withFormat(
      QStringLiteral("SUBQUERY(%K, $x, $x.%K == %d).@count != 0"),
      {ContactAttribute::fields(), FieldAttribute::fieldType(), kDateFieldType});
  auto shown = predicate::Predicate::withFormat(
      QStringLiteral("(%K <= %d) && (%K == YES)"),
      {ContactAttribute::contactType(), 1ll, ContactAttribute::localShowDatesInCal()});
  return predicate::Predicate::andPredicate({hasDates, shown});
}

void ContactsProviderTask::run() {
  ServiceTask::run();
  performOnTaskContext([this] { setNextWakeup(basis::Date::distantFuture()); });
  auto self = std::static_pointer_cast<ContactsProviderTask>(shared_from_this());
  if (dataSource_) {
    informDayvexOfChanges();
  } else if (services_.makeDataSource) {
    auto controller = dbController();
    if (controller && controller->isDBOpen()) {
      auto context = controller->createPrivateChildManagedObjectContext(true);
      dataSource_ = services_.makeDataSource(name(), context);
    }
    if (dataSource_) {
      dataSource_->setIncludeUncheckedContainers(true);
      dataSource_->setSearchDBPredicate(searchDBPredicate());
      dataSource_->setCombineIdenticalItems(true);
      std::weak_ptr<ContactsProviderTask> weak = self;
      dataSource_->setListener([weak](const QList<ProviderDataSourceItem>& added,
                                      const QList<ProviderDataSourceItem>& deleted, bool delta) {
        auto task = weak.lock();
        if (!task) return;
        logDetailed([&] {
          return QStringLiteral("ContactProvider: processing %1 adds, %2 deletes")
              .arg(added.size())
              .arg(deleted.size());
        });
        task->processDataSourceObjects(added, deleted, delta, task->mainContext());
        task->tickle();
      });
      dataSource_->performRefresh();
    }
  }
  // Done with this run: the task manager takes it back.
  TaskManager::performBlockAsync([self] { self->unblock(); });
}

void ContactsProviderTask::processDataSourceObjects(const QList<ProviderDataSourceItem>& added,
                                                    const QList<ProviderDataSourceItem>& deleted,
                                                    bool delta,
                                                    const store::ManagedObjectContextPtr& context) {
  if (!delta) {
    contactsDict_.clear();
    deltaContactsDict_.clear();
  }
  for (const auto& item : deleted) {
    if (delta) {
      bool exists = static_cast<bool>(item.contact);
      if (!exists && context) {
        const auto found = Queries::syncableChildenForUID(item.uid, nullptr, true, context);
        exists = found && !found->isEmpty() && found->first()->objectData();
      }
      basis::Value::Dictionary entry;
      entry.insert(QStringLiteral("buid"), basis::Value(item.uid));
      entry.insert(QStringLiteral("del"),
                   basis::Value(exists ? QStringLiteral("modified") : QStringLiteral("deleted")));
      deltaContactsDict_.insert(item.uid + kDeletedSuffix, entry);
      deltaContactsDict_.remove(item.uid);
    }
    contactsDict_.remove(item.uid);
  }
  for (const auto& item : added) {
    if (!item.contact || retainedObjectHasBeenDeleted(*item.contact) || !services_.contactSnapshot)
      continue;
    auto snapshot = services_.contactSnapshot(*item.contact);
    if (!snapshot) continue;
    snapshot->insert(QStringLiteral("buid"), basis::Value(item.uid));
    contactsDict_.insert(item.uid, *snapshot);
    if (delta) deltaContactsDict_.insert(item.uid, *snapshot);
  }
}

QList<basis::Value::Dictionary> ContactsProviderTask::contactDataDictArrayForDatesDeltaSync(
    bool delta) {
  QList<basis::Value::Dictionary> result;
  const bool isDelta = delta && !deltaContactsDict_.isEmpty();
  if (isDelta) {
    result = deltaContactsDict_.values();
  } else {
    if (delta)
      logDetailed(
          [] { return QStringLiteral("ContactProvider: switch to full sync.. no delta changes"); });
    result.append(basis::Value::Dictionary{{QStringLiteral("fullSync"), basis::Value(QString())}});
    result.append(contactsDict_.values());
  }
  deltaContactsDict_.clear();
  logDetailed([&] {
    return QStringLiteral("ContactProvider: update = %1 contacts, delta = %2")
        .arg(result.size())
        .arg(isDelta ? QStringLiteral("YES") : QStringLiteral("NO"));
  });
  return result;
}

void ContactsProviderTask::dayvexLaunched() {
  tickle();
}

void ContactsProviderTask::dayvexQuit(const basis::Notification& notice) {
  if (!services_.companion ||
      !services_.companion->shouldHandleCompanionAppQuitNotification(notice))
    return;
  dropDataSource();
  contactsDict_.clear();
  deltaContactsDict_.clear();
}

void ContactsProviderTask::informDayvexOfChanges() {
  auto companion = services_.companion;
  if (!companion) return;
  basis::DispatchQueue::main().async(
      [companion] { companion->post(kDatesInCalendarChangedNotification); });
}

void ContactsProviderTask::dropDataSource() {
  if (!dataSource_) return;
  dataSource_->setListener({});
  dataSource_->destroy();
  dataSource_.reset();
}

void ContactsProviderTask::terminate() {
  companionObservations_.clear();
  dropDataSource();
  ServiceTask::terminate();
}

} // namespace zentact
