#include "ZentactModel/Store/ContextExtras.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ObjectAssociation.h"
#include "store/StoreError.h"

#include <QHash>

#include <algorithm>

namespace zentact {

namespace {

const ObjectAssociation<long long>& atomicCounter() {
  static const ObjectAssociation<long long> association;
  return association;
}

} // namespace

basis::Value metaData(const ContextPtr& context) {
  return context->persistentStore()->metadata();
}

void setMetaData(const ContextPtr& context, const basis::Value& metadata) {
  performChanges(context,
                 [store = context->persistentStore(), metadata] { store->setMetadata(metadata); });
}

void setMetaData(const ContextPtr& context, const basis::Value& object, const QString& key) {
  performChanges(context, [store = context->persistentStore(), object, key] {
    basis::Value metadata = store->metadata();
    if (object.isNull())
      metadata.remove(key);
    else
      metadata.insert(key, object);
    store->setMetadata(metadata);
  });
}

bool isMakingChangesToBeSavedAtomically(const ContextPtr& context) {
  const auto counter = atomicCounter().get(context);
  return counter && *counter > 0;
}

void setIsMakingChangesToBeSavedAtomically(const ContextPtr& context, bool on) {
  auto counter = atomicCounter().get(context);
  if (!counter) {
    atomicCounter().set(context, std::make_shared<long long>(on ? 1 : 0));
    return;
  }
  *counter += on ? 1 : -1;
}

void performChanges(const ContextPtr& context, std::function<void()> block) {
  context->perform([context, block = std::move(block)] {
    block();
    saveOrRollback(context, false, false);
  });
}

bool saveOrRollback(const ContextPtr& context, bool rollback, bool ignoreIfSaveFails) {
  if (isMakingChangesToBeSavedAtomically(context)) return false;
  if (!context->hasChanges()) return true;
  basis::Error error;
  if (context->save(&error)) return true;
  if (error.domain() == QLatin1String(store::kCocoaErrorDomain) &&
      error.code() == store::errorCode(store::StoreErrorCondition::Busy))
    return false;
  if (ignoreIfSaveFails) {
    logWarn([&] {
      return QStringLiteral("Database save failed; leaving changes pending: ") +
             error.localizedDescription();
    });
    return false;
  }
  if (!rollback) throw DatabaseSaveError(error);
  context->rollback();
  return false;
}

void recursiveSave(const ContextPtr& context) {
  if (!context->hasChanges()) return;
  basis::Error error;
  if (!context->save(&error)) throw basis::ErrorException(error);
  if (context->parent()) recursiveSave(context->parent());
}

qsizetype changedObjectsCount(const ContextPtr& context) {
  return context->insertedObjects().size() + context->updatedObjects().size() +
         context->deletedObjects().size();
}

std::shared_ptr<store::FetchRequest> cacheOrReturnFetchRequest(
    const ContextPtr& context, const QString& key,
    const std::function<store::FetchRequest()>& storeFetch) {
  // The cache lives in the context's own user info, so it ends with the context.
  const auto it = context->userInfo().constFind(key);
  if (it != context->userInfo().cend()) {
    if (const auto* cached = std::any_cast<std::shared_ptr<store::FetchRequest>>(&*it))
      return *cached;
  }
  auto request = std::make_shared<store::FetchRequest>(storeFetch());
  context->userInfo().insert(key, request);
  return request;
}

store::FetchRequest cachedFetchRequestCopy(const ContextPtr& context, const QString& key,
                                           const std::function<store::FetchRequest()>& storeFetch) {
  return *cacheOrReturnFetchRequest(context, key, storeFetch);
}

QList<store::ManagedObjectPtr> getExistingObjects(const ContextPtr& context,
                                                  const QList<store::ObjectID>& ids) {
  QList<store::ManagedObjectPtr> out;
  context->performAndWait([&] {
    for (const auto& id : ids)
      if (auto object = context->existingObject(id)) out.append(object);
  });
  return out;
}

QList<store::ManagedObjectPtr> getExistingObjects(const ContextPtr& context,
                                                  const QList<store::ManagedObjectPtr>& objects) {
  QList<store::ManagedObjectPtr> out;
  context->performAndWait([&] {
    for (const auto& object : objects) {
      store::ManagedObjectPtr found;
      // An unsaved object of another context has no row to look up.
      if (!object->objectID().isTemporaryID()) found = context->existingObject(object->objectID());
      out.append(found ? found : object);
    }
  });
  return out;
}

QList<store::ObjectID> getManagedIDs(
    const ContextPtr& context,
    const std::function<std::optional<QList<store::ManagedObjectPtr>>()>& fetch) {
  QList<store::ObjectID> out;
  context->performAndWait([&] {
    if (const auto objects = fetch())
      for (const auto& object : *objects) out.append(object->objectID());
  });
  return out;
}

QList<store::ManagedObjectPtr> getObjs(
    const ContextPtr& context, const std::function<QList<store::ManagedObjectPtr>()>& fetch) {
  QList<store::ManagedObjectPtr> out;
  context->performAndWait([&] { out = fetch(); });
  return out;
}

std::optional<QList<DXCalendarDate>> calendarDateArrayValue(const store::ManagedObject& object,
                                                            const QString& key) {
  const basis::Value value = object.value(key);
  const QString* text = value.stringIf();
  if (!text || text->isEmpty()) return std::nullopt;
  QList<DXCalendarDate> dates;
  for (const QString& piece : text->split(QLatin1Char(',')))
    if (auto date = DXCalendarDate::initWithStringRepresentation(piece)) dates.append(*date);
  return dates;
}

void setCalendarDateArrayValue(store::ManagedObject& object,
                               const std::optional<QList<DXCalendarDate>>& dates,
                               const QString& key) {
  if (!dates || dates->isEmpty()) {
    object.setValue(key, basis::Value());
    return;
  }
  QList<DXCalendarDate> sorted = *dates;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DXCalendarDate& a, const DXCalendarDate& b) {
                     return a.timeIntervalSinceReferenceDate() < b.timeIntervalSinceReferenceDate();
                   });
  QStringList texts;
  for (const auto& date : sorted) texts.append(date.stringRepresentation());
  object.setValue(key, basis::Value(texts.join(QLatin1Char(','))));
}

bool retainedObjectHasBeenDeleted(const store::ManagedObject& object) {
  return object.managedObjectContext() == nullptr || object.isDeleted();
}

} // namespace zentact
