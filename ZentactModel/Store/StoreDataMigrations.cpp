#include "StoreDataMigrations.h"

#include "ContextExtras.h"
#include "Migration.h"
#include "MigrationProgress.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"
#include "store/StoreError.h"

namespace zentact {

namespace {

constexpr long long kBatch = 500;
const QString kMigration = QStringLiteral("DBController [migration]: ");

bool flagSet(const QString& key) {
  return basis::UserDefaults::standard()->boolForKey(key);
}
void setFlag(const QString& key) {
  basis::UserDefaults::standard()->set(key, true);
}

// Unset flag, or a store recorded as older than the limit.
bool needed(const QString& flag, const QString& fromVersion, DBVersion limit) {
  if (!flagSet(flag)) return true;
  const auto version = versionMatchingSuffix(fromVersion);
  return version && versionIndex(*version) < versionIndex(limit);
}

QString migrationTitle() {
  return QStringLiteral("Updating the database");
}

store::FetchRequest request(const QString& entity, const QString& predicate = {}) {
  store::FetchRequest fetch(entity);
  if (!predicate.isEmpty()) fetch.predicate = predicate::Predicate::withFormat(predicate, {});
  fetch.fetchBatchSize = kBatch;
  return fetch;
}

std::optional<QList<store::ManagedObjectPtr>> fetchOrLog(const store::ManagedObjectContextPtr& c,
                                                         const store::FetchRequest& fetch,
                                                         const QString& what) {
  try {
    return c->fetch(fetch);
  } catch (const basis::ErrorException& e) {
    logError([&] {
      return kMigration + QStringLiteral("Failed during ") + what + QStringLiteral(" migration: ") +
             e.error().localizedDescription() + QStringLiteral(". Will retry on next launch.");
    });
    return std::nullopt;
  }
}

// Saves, logging a failure and keeping the changes pending; false when it failed.
bool saveLoggingFailure(const store::ManagedObjectContextPtr& context) {
  context->processPendingChanges();
  return saveOrRollback(context, false, true);
}

std::optional<basis::Error> errorFromValue(const basis::Value& value) {
  if (!value.isDictionary()) return std::nullopt;
  const QString* domain = value["domain"].stringIf();
  const auto code = value["code"].toInt64();
  if (!domain || !code) return std::nullopt;
  return basis::Error(*domain, *code, value["userInfo"]);
}

std::optional<long long> sqliteCode(const basis::Error& error) {
  if (error.domain() == QLatin1String(store::kSQLiteErrorKey)) return error.code();
  if (const auto code = error.userInfo()[store::kSQLiteErrorKey].toInt64()) return *code;
  return std::nullopt;
}

} // namespace

SearchRebuildErrorClass classifySearchRebuildError(const basis::Error& error) {
  using C = SearchRebuildErrorClass;
  const bool cocoa = error.domain() == QLatin1String(store::kCocoaErrorDomain);
  if (cocoa && error.code() == 259) return C::corruption;
  const auto sqlite = sqliteCode(error);
  if (sqlite && ((*sqlite & 0xFF) == 11 || (*sqlite & 0xFF) == 26)) return C::corruption;
  QList<basis::Error> children;
  if (const auto* detailed = error.userInfo()[basis::kDetailedErrorsKey].arrayIf())
    for (const auto& child : *detailed)
      if (auto e = errorFromValue(child)) children.append(*e);
  if (auto underlying = errorFromValue(error.userInfo()[basis::kUnderlyingErrorKey]))
    children.append(*underlying);
  bool storage = false;
  for (const auto& child : children) {
    const C kind = classifySearchRebuildError(child);
    if (kind == C::corruption) return C::corruption;
    storage = storage || kind == C::storageFailure;
  }
  if (storage) return C::storageFailure;
  if (sqlite)
    return ((*sqlite & 0xFF) == 5 || (*sqlite & 0xFF) == 6) ? C::ordinary : C::storageFailure;
  if (error.domain() == QLatin1String("NSPOSIXErrorDomain")) return C::storageFailure;
  if (cocoa) {
    if (error.code() >= 0 && error.code() <= 1023) return C::storageFailure;
    if (!children.isEmpty()) return C::ordinary;
    return (error.code() == 134030 || error.code() == 134070) ? C::storageFailure : C::ordinary;
  }
  return C::ordinary;
}

bool StoreDataMigrations::hasCompletedLocalSearchTextMigration() {
  return flagSet(DataMigrationFlags::localSearchText());
}

bool StoreDataMigrations::needsSmartGroupMigration(const QString& fromVersion) {
  return needed(DataMigrationFlags::smartGroups(), fromVersion, DBVersion::version16);
}

bool StoreDataMigrations::needsTitleSearchMigration(const QString& fromVersion) {
  return needed(DataMigrationFlags::titleSearchText(), fromVersion, DBVersion::version19);
}

bool StoreDataMigrations::needsPublishedToBonjourMigration(const QString& fromVersion) {
  return needed(DataMigrationFlags::publishedToBonjour(), fromVersion, DBVersion::version18);
}

bool StoreDataMigrations::needsSyncsToRelationshipMigration(const QString& fromVersion) {
  return needed(DataMigrationFlags::syncsTo(), fromVersion, DBVersion::version18);
}

bool StoreDataMigrations::needsFileAttachmentMigration(const QString& fromVersion) {
  return needed(DataMigrationFlags::fileAttachments(), fromVersion, DBVersion::version18);
}

int StoreDataMigrations::pendingSteps(DBController&, const QString& preOpenVersion) {
  return int(needsSmartGroupMigration(preOpenVersion)) +
         int(needsSyncsToRelationshipMigration(preOpenVersion)) +
         int(needsPublishedToBonjourMigration(preOpenVersion)) +
         int(needsFileAttachmentMigration(preOpenVersion)) +
         int(!hasCompletedLocalSearchTextMigration()) +
         int(needsTitleSearchMigration(preOpenVersion));
}

basis::Task<bool> StoreDataMigrations::run(std::shared_ptr<DBController> controller,
                                           QString preOpenVersion,
                                           std::shared_ptr<MigrationProgress> progress) {
  const auto context = controller->mainQueueObjectContext();
  bool saved = true;
  const auto step = [&](bool due) {
    if (due && progress) progress->startStep(migrationTitle());
    return due;
  };
  if (step(needsSmartGroupMigration(preOpenVersion)))
    saved = co_await migrateSmartGroups(context, preOpenVersion, progress) && saved;
  if (step(needsSyncsToRelationshipMigration(preOpenVersion)))
    saved = co_await migrateSyncsToRelationship(context, preOpenVersion, progress) && saved;
  if (step(needsPublishedToBonjourMigration(preOpenVersion)))
    saved = co_await migratePublishedToBonjour(context, preOpenVersion, progress) && saved;
  if (step(needsFileAttachmentMigration(preOpenVersion)))
    saved = co_await migrateFileAttachments(context, preOpenVersion, progress) && saved;
  if (step(!hasCompletedLocalSearchTextMigration())) {
    // Its own context straight on the store, so its saves go to the file.
    auto rebuild = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, controller->persistentStore());
    rebuild->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump);
    controller->configurePersistentHistoryAuthor(rebuild);
    controller->registerContext(rebuild);
    saved = co_await rebuildLocalSearchText(rebuild, progress) && saved;
  }
  if (step(needsTitleSearchMigration(preOpenVersion)))
    saved = co_await migrateTitleSearchText(context, preOpenVersion, progress) && saved;
  co_return saved;
}

basis::Task<bool> StoreDataMigrations::migrateSmartGroups(
    store::ManagedObjectContextPtr context, QString fromVersion,
    std::shared_ptr<MigrationProgress> progress) {
  if (!needsSmartGroupMigration(fromVersion)) co_return true;
  const auto groups = Queries::allSmartGroups(true, context);
  if (groups.isEmpty()) {
    logDetailed([] { return kMigration + QStringLiteral("no smart groups to migrate"); });
  } else {
    long long remembering = 0;
    for (const auto& group : groups) {
      if (group->rememberContainerSets()) continue;
      const auto set = group->containerSetInfoUnarchived();
      const auto legacy = group->containerLegacyUIDsUnarchived();
      if ((set && !set->isEmpty()) || (legacy && !legacy->isEmpty())) {
        group->setRememberContainerSets(true);
        ++remembering;
      }
    }
    if (remembering > 0)
      logDetailed([&] {
        return kMigration + QStringLiteral("total smart groups updated to remember sets: ") +
               QString::number(remembering);
      });
    QList<std::shared_ptr<BookSmartGroupMO>> candidates;
    for (const auto& group : groups) {
      const auto set = group->containerSetInfoUnarchived();
      if (!group->isMarkedDeleted() && (!set || set->isEmpty()) && group->hasContainerUIDs())
        candidates.append(group);
    }
    logDetailed([&] {
      return kMigration + QStringLiteral("total smart groups to check for migration: ") +
             QString::number(groups.size()) + QStringLiteral(", can migrate: ") +
             QString::number(candidates.size());
    });
    // Books by the lower-cased uid of their mirror; the first fetched wins a shared key.
    QHash<QString, std::shared_ptr<BookMO>> books;
    for (const auto& book : Queries::allContainers(context, false, false)) {
      const auto mirror = book->realSyncableInfo();
      const QString key = mirror ? mirror->uid().toLower() : QString();
      if (!books.contains(key)) books.insert(key, book);
    }
    long long migrated = 0;
    const long long total = candidates.size();
    for (long long i = 0; i < total; ++i) {
      reportItemProgress(progress, i, total);
      const auto& group = candidates[i];
      const auto set = group->containerSetInfoUnarchived();
      if ((set && !set->isEmpty()) || !group->hasContainerUIDs()) continue;
      const QString title = group->title().value_or(QString());
      logDetailed([&] {
        return kMigration + QStringLiteral("checking smart group: ") + title +
               QStringLiteral(" (") + group->uid().value_or(QString()) + QStringLiteral(")");
      });
      const QStringList uids = group->containerLegacyUIDsUnarchived().value_or(QStringList());
      QList<ContainerIdentityInfo> found;
      for (const QString& uid : uids) {
        if (const auto book = books.value(uid.toLower())) {
          found.append(ContainerIdentityInfo::fromContainer(*book));
        } else {
          logDetailed([&] {
            return kMigration + QStringLiteral("... calendar not found during migration: ") + uid;
          });
        }
      }
      group->setContainerSetInfoUnarchived(found);
      group->setRememberContainerSets(!found.isEmpty());
      logDetailed([&] {
        return kMigration + QStringLiteral("... total calendars found ") +
               QString::number(found.size()) + QStringLiteral(" against UIDs: ") +
               QString::number(uids.size()) + QStringLiteral(", for: ") + title +
               QStringLiteral(", will remember? ") +
               (group->rememberContainerSets() ? QStringLiteral("true") : QStringLiteral("false"));
      });
      ++migrated;
      context->processPendingChanges();
    }
    logDetailed([&] {
      return kMigration + QStringLiteral("migrated ") + QString::number(migrated) +
             QStringLiteral(" smart groups");
    });
  }
  const bool saved = saveLoggingFailure(context);
  if (saved) setFlag(DataMigrationFlags::smartGroups());
  co_return saved;
}

basis::Task<bool> StoreDataMigrations::rebuildLocalSearchText(
    store::ManagedObjectContextPtr context, std::shared_ptr<MigrationProgress> progress) {
  if (hasCompletedLocalSearchTextMigration()) co_return true;
  logInfo([] { return kMigration + QStringLiteral("Starting localSearchText rebuild"); });
  std::optional<basis::Error> failure;
  long long rebuilt = 0;
  long long damaged = 0;
  try {
    const auto contacts = context->fetch(request(QStringLiteral("Contact")));
    if (contacts.isEmpty()) {
      logInfo([] {
        return kMigration + QStringLiteral("No contacts found for localSearchText rebuild");
      });
      setFlag(DataMigrationFlags::localSearchText());
      co_return true;
    }
    const long long total = contacts.size();
    logInfo([&] {
      return kMigration + QStringLiteral("Found ") + QString::number(total) +
             QStringLiteral(" contacts to rebuild localSearchText");
    });
    for (long long p = 0; p < total && !failure; ++p) {
      reportItemProgress(progress, p, total);
      if (const auto card = as<ContactMO>(contacts[p])) {
        card->setValue(CommonChildAttribute::localSearchText(), basis::Value());
        try {
          rebuilt += card->calcSearchText() ? 1 : 0;
        } catch (const basis::Exception& e) {
          // A damaged card keeps no search text; the rebuild runs again next launch.
          ++damaged;
          logError([&] {
            return kMigration + QStringLiteral("Could not rebuild localSearchText of ") +
                   card->objectID().uriRepresentation() + QStringLiteral(": ") + e.message();
          });
        }
      }
      if (p > 0 && p % kBatch == 0) {
        context->processPendingChanges();
        basis::Error error;
        if (!context->save(&error))
          failure = error;
        else
          co_await yieldMainQueue();
      }
    }
    if (!failure) {
      basis::Error error;
      if (!context->save(&error)) failure = error;
    }
  } catch (const basis::ErrorException& e) {
    failure = e.error();
  }
  if (!failure) {
    logInfo([&] {
      return kMigration + QStringLiteral("Rebuilt localSearchText for ") +
             QString::number(rebuilt) + QStringLiteral(" contacts");
    });
    if (damaged == 0) setFlag(DataMigrationFlags::localSearchText());
    co_return true;
  }
  switch (classifySearchRebuildError(*failure)) {
    case SearchRebuildErrorClass::ordinary:
      logError([&] {
        return kMigration +
               QStringLiteral(
                   "Could not rebuild localSearchText; startup will continue and the "
                   "rebuild will retry on a later launch: ") +
               failure->localizedDescription();
      });
      co_return false;
    case SearchRebuildErrorClass::storageFailure:
      logError([&] {
        return kMigration +
               QStringLiteral(
                   "Stopping database startup because storage failed during the search "
                   "rebuild: ") +
               failure->localizedDescription();
      });
      throw basis::ErrorException(*failure);
    case SearchRebuildErrorClass::corruption: {
      logError([&] {
        return kMigration +
               QStringLiteral(
                   "Stopping database startup because the search rebuild found database "
                   "corruption: ") +
               failure->localizedDescription();
      });
      basis::Value::Dictionary info{
          {QString::fromLatin1(basis::kUnderlyingErrorKey), store::errorValue(*failure)}};
      const basis::Value path = failure->userInfo()[basis::kFilePathErrorKey];
      if (!path.isNull()) info.insert(QString::fromLatin1(basis::kFilePathErrorKey), path);
      throw basis::ErrorException(
          basis::Error(QString::fromLatin1(store::kCocoaErrorDomain), 259, basis::Value(info)));
    }
  }
  co_return false;
}

basis::Task<bool> StoreDataMigrations::migrateTitleSearchText(
    store::ManagedObjectContextPtr context, QString fromVersion,
    std::shared_ptr<MigrationProgress> progress) {
  if (!needsTitleSearchMigration(fromVersion)) co_return true;
  logInfo([] { return kMigration + QStringLiteral("Starting title search migration"); });
  const auto contacts =
      fetchOrLog(context,
                 request(QStringLiteral("Contact"),
                         QStringLiteral("localTitleSearchText == NIL AND title != NIL")),
                 QStringLiteral("title search"));
  if (!contacts) co_return true;
  if (contacts->isEmpty()) {
    logInfo(
        [] { return kMigration + QStringLiteral("No items to migrate for localTitleSearchText"); });
    setFlag(DataMigrationFlags::titleSearchText());
    co_return true;
  }
  const long long total = contacts->size();
  logInfo([&] {
    return kMigration + QStringLiteral("Found ") + QString::number(total) +
           QStringLiteral(" items to migrate for title search");
  });
  long long migrated = 0;
  bool saved = true;
  for (long long p = 0; p < total; ++p) {
    reportItemProgress(progress, p, total);
    if (const auto card = as<ContactMO>(contacts->at(p))) {
      const auto title = card->titleStr();
      if (title && !title->isEmpty()) {
        card->setValue(CommonChildAttribute::localTitleSearchText(), *title);
        ++migrated;
      }
    }
    if (migrated % kBatch == 0) {
      saved = saveLoggingFailure(context) && saved;
      co_await yieldMainQueue();
    }
  }
  saved = saveLoggingFailure(context) && saved;
  logInfo([&] {
    return kMigration + QStringLiteral("Successfully migrated ") + QString::number(migrated) +
           QStringLiteral(" items for title search");
  });
  if (saved) setFlag(DataMigrationFlags::titleSearchText());
  co_return saved;
}

basis::Task<bool> StoreDataMigrations::migratePublishedToBonjour(
    store::ManagedObjectContextPtr context, QString fromVersion,
    std::shared_ptr<MigrationProgress> progress) {
  if (!needsPublishedToBonjourMigration(fromVersion)) co_return true;
  logInfo([] {
    return kMigration + QStringLiteral("Starting publishedTo to publishedToBonjour migration");
  });
  const auto containers = fetchOrLog(
      context,
      request(QStringLiteral("SyncableContainer"), QStringLiteral("publishedTo.@count > 0")),
      QStringLiteral("publishedTo"));
  if (!containers) co_return true;
  if (containers->isEmpty()) {
    logInfo([] { return kMigration + QStringLiteral("No SyncableContainers to migrate"); });
    setFlag(DataMigrationFlags::publishedToBonjour());
    co_return true;
  }
  const long long total = containers->size();
  logInfo([&] {
    return kMigration + QStringLiteral("Found ") + QString::number(total) +
           QStringLiteral(" SyncableContainers to migrate");
  });
  long long published = 0;
  bool saved = true;
  for (long long p = 0; p < total; ++p) {
    reportItemProgress(progress, p, total);
    const auto& container = containers->at(p);
    for (const auto& service : container->objects(QStringLiteral("publishedTo"))) {
      if (!as<BonjourPublisherMO>(service)) continue;
      container->setObject(QStringLiteral("publishedToBonjour"), service);
      logInfo([&] {
        const auto uid = stringValue(*container, QStringLiteral("uid"));
        return kMigration + QStringLiteral("Container '") + uid.value_or(QStringLiteral("N/A")) +
               QStringLiteral("' is published to Bonjour");
      });
      ++published;
      break;
    }
    container->setObjects(QStringLiteral("publishedTo"), {});
    if ((p + 1) % kBatch == 0) saved = saveLoggingFailure(context) && saved;
  }
  saved = saveLoggingFailure(context) && saved;
  logInfo([&] {
    return kMigration + QStringLiteral("Successfully migrated ") + QString::number(total) +
           QStringLiteral(" containers (") + QString::number(published) +
           QStringLiteral(" published to Bonjour)");
  });
  if (saved) setFlag(DataMigrationFlags::publishedToBonjour());
  co_return saved;
}

basis::Task<bool> StoreDataMigrations::migrateSyncsToRelationship(
    store::ManagedObjectContextPtr context, QString fromVersion,
    std::shared_ptr<MigrationProgress> progress) {
  if (!needsSyncsToRelationshipMigration(fromVersion)) co_return true;
  logInfo([] { return kMigration + QStringLiteral("Starting syncsTo -> remoteObject migration"); });
  const auto objects =
      fetchOrLog(context,
                 request(QStringLiteral("SyncableObject"),
                         QStringLiteral("remoteObject == NIL AND syncsTo.@count > 0")),
                 QStringLiteral("syncsTo"));
  if (!objects) co_return true;
  if (objects->isEmpty()) {
    logInfo([] { return kMigration + QStringLiteral("No SyncableObjects to migrate"); });
    setFlag(DataMigrationFlags::syncsTo());
    co_return true;
  }
  const long long total = objects->size();
  logInfo([&] {
    return kMigration + QStringLiteral("Found ") + QString::number(total) +
           QStringLiteral(" SyncableObjects to migrate");
  });
  long long migrated = 0;
  long long multiple = 0;
  for (long long p = 0; p < total; ++p) {
    reportItemProgress(progress, p, total);
    const auto& object = objects->at(p);
    const auto remotes = object->objects(QStringLiteral("syncsTo"));
    if (!remotes.isEmpty()) {
      object->setObject(QStringLiteral("remoteObject"), remotes.first());
      const auto count = object->objects(QStringLiteral("syncsTo")).size();
      if (count > 1) {
        logWarn([&] {
          return kMigration + QStringLiteral("SyncableObject ") +
                 stringValue(*object, QStringLiteral("uid")).value_or(QStringLiteral("N/A")) +
                 QStringLiteral(" had ") + QString::number(count) +
                 QStringLiteral(" RemoteObjects. Migrating first one only.");
        });
        ++multiple;
      }
    }
    ++migrated;
    if (migrated % kBatch == 0) {
      context->processPendingChanges();
      co_await yieldMainQueue();
    }
  }
  const bool saved = saveLoggingFailure(context);
  logInfo([&] {
    return kMigration + QStringLiteral("Successfully migrated ") + QString::number(migrated) +
           QStringLiteral(" objects (") + QString::number(multiple) +
           QStringLiteral(" had multiple RemoteObjects)");
  });
  if (saved) setFlag(DataMigrationFlags::syncsTo());
  co_return saved;
}

basis::Task<bool> StoreDataMigrations::migrateFileAttachments(
    store::ManagedObjectContextPtr context, QString fromVersion,
    std::shared_ptr<MigrationProgress> progress) {
  if (!needsFileAttachmentMigration(fromVersion)) co_return true;
  logInfo([] { return kMigration + QStringLiteral("Starting FileAttachment migration"); });
  if (!context->persistentStore() ||
      !context->persistentStore()->model()->entity(QStringLiteral("ContactAttachmentExtra")))
    co_return true;
  const MoveResult result = co_await migrateAttachmentRecords(
      context, QStringLiteral("ContactAttachment"), QStringLiteral("ContactAttachmentExtra"),
      QStringLiteral("ContactAttachment"), progress);
  if (result.complete) setFlag(DataMigrationFlags::fileAttachments());
  co_return result.complete;
}

basis::Task<StoreDataMigrations::MoveResult> StoreDataMigrations::migrateAttachmentRecords(
    store::ManagedObjectContextPtr context, QString fromEntity, QString toEntity, QString unit,
    std::shared_ptr<MigrationProgress> progress) {
  const auto records = fetchOrLog(context, request(fromEntity), unit);
  if (!records) co_return MoveResult{};
  if (records->isEmpty()) {
    logInfo(
        [&] { return kMigration + QStringLiteral("No ") + unit + QStringLiteral("s to migrate"); });
    co_return MoveResult{0, 0, true};
  }
  const long long n = records->size();
  logInfo([&] {
    return kMigration + QStringLiteral("Found ") + QString::number(n) + u' ' + unit +
           QStringLiteral("s to migrate");
  });
  static const QStringList kAttributes = {QStringLiteral("uid"),
                                          QStringLiteral("fileModTime"),
                                          QStringLiteral("fileName"),
                                          QStringLiteral("fileURL"),
                                          QStringLiteral("localFileModTime"),
                                          QStringLiteral("localFilePath"),
                                          QStringLiteral("localOwnerModTime"),
                                          QStringLiteral("note"),
                                          QStringLiteral("title"),
                                          QStringLiteral("url"),
                                          QStringLiteral("attachmentType")};
  long long saved = 0, batch = 0, kept = 0;
  // A batch counts as saved only when the save answered true and left nothing unsaved.
  const auto verifiedSave = [&] {
    context->processPendingChanges();
    return saveOrRollback(context, false, true) && !context->hasChanges();
  };
  const auto failVerification = [&](long long size) {
    logError([&] {
      return kMigration + QStringLiteral("Failed to verify save of ") + QString::number(size) +
             u' ' + unit + QStringLiteral("s; keeping the unit for retry");
    });
    return MoveResult{saved, n - saved, false};
  };
  const auto report = [&](long long migrated, long long keptCount) {
    const QString line = kMigration + QStringLiteral("Migrated ") + QString::number(migrated) +
                         u' ' + unit + QStringLiteral("s; kept ") + QString::number(keptCount) +
                         QStringLiteral(" for retry");
    if (keptCount == 0)
      logInfo([&] { return line; });
    else
      logError([&] { return line; });
  };
  for (long long i = 0; i < n; ++i) {
    reportItemProgress(progress, i, n);
    const auto& old = records->at(i);
    const auto uid = stringValue(*old, QStringLiteral("uid"));
    const auto owner = old->object(QStringLiteral("parentObject"));
    if (!uid || !owner) {
      QStringList missing;
      if (!uid) missing.append(QStringLiteral("uid"));
      if (!owner) missing.append(QStringLiteral("parentObject"));
      logError([&] {
        return kMigration + QStringLiteral("Keeping ") + unit + u' ' +
               uid.value_or(old->objectID().uriRepresentation()) +
               QStringLiteral(" for retry; missing ") + missing.join(QStringLiteral(" and "));
      });
      ++kept;
      continue;
    }
    const auto created = context->insertNewObject(toEntity);
    if (!as<ContactAttachmentExtraMO>(created)) {
      context->deleteObject(created);
      logError([&] {
        return kMigration + QStringLiteral("Keeping ") + unit + u' ' + *uid +
               QStringLiteral(" for retry; failed to create ") + toEntity;
      });
      ++kept;
      continue;
    }
    for (const QString& key : kAttributes) created->setValue(key, old->value(key));
    created->setObject(QStringLiteral("needsToBeFetched"),
                       old->object(QStringLiteral("needsToBeFetched")));
    created->setObjects(QStringLiteral("needsToBeStored"),
                        old->objects(QStringLiteral("needsToBeStored")));
    created->setObject(QStringLiteral("parentObject"), owner);
    context->deleteObject(old);
    if (++batch == kBatch) {
      if (!verifiedSave()) {
        const MoveResult failed = failVerification(batch);
        report(failed.migrated, failed.kept);
        co_return failed;
      }
      saved += batch;
      batch = 0;
      co_await yieldMainQueue();
    }
  }
  if (batch > 0) {
    if (!verifiedSave()) {
      const MoveResult failed = failVerification(batch);
      report(failed.migrated, failed.kept);
      co_return failed;
    }
    saved += batch;
  }
  report(saved, kept);
  co_return MoveResult{saved, kept, kept == 0};
}

} // namespace zentact
