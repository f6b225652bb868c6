#include "PrivateChildContext.h"

#include "store/model/Model.h"

#include <QSet>

namespace zentact {

namespace {

QSet<QString> uris(const basis::Value::Dictionary& info, const char* key) {
  QSet<QString> set;
  const basis::Value value = info.value(QString::fromLatin1(key));
  if (const auto* array = value.arrayIf()) {
    for (const basis::Value& entry : *array)
      if (const QString* uri = entry.stringIf()) set.insert(*uri);
  }
  return set;
}

bool isIn(const store::ManagedObjectPtr& object, const QSet<QString>& set) {
  return object && set.contains(object->objectID().uriRepresentation());
}

} // namespace

std::shared_ptr<PrivateChildContext> PrivateChildContext::make(
    store::ManagedObjectContextPtr parent) {
  return std::shared_ptr<PrivateChildContext>(
      new PrivateChildContext(store::ManagedObjectContext::makeChild(
          store::ManagedObjectContext::ConcurrencyType::PrivateQueue, std::move(parent))));
}

PrivateChildContext::PrivateChildContext(store::ManagedObjectContextPtr context)
    : context_(std::move(context)) {}

void PrivateChildContext::setupChangeNotifications() {
  changeObserver_ = basis::ObservationToken();
  const void* sender = context_->parent().get();
  changeObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kObjectsDidChangeNotification), sender,
      basis::DispatchQueue::main(), [weak = weak_from_this()](const basis::Notification& n) {
        const auto self = weak.lock();
        if (!self) return;
        self->context_->perform([weak, userInfo = n.userInfo] {
          if (const auto self = weak.lock()) self->mergeChanges(userInfo);
        });
      });
}

void PrivateChildContext::refresh(const store::ManagedObjectPtr& object, bool mergeChanges) {
  context_->refresh(object, mergeChanges);
  if (!object->managedObjectContext()) context_->existingObject(object->objectID());
}

void PrivateChildContext::refreshRelatedObjects(const store::ManagedObjectPtr& object) {
  for (const store::RelationshipDescription& relationship : object->entity().relationships()) {
    if (relationship.optional) continue;
    if (relationship.toMany) {
      for (const store::ManagedObjectPtr& member : object->objects(relationship.name))
        if (member && !member->isFault()) refresh(member, true);
    } else if (const auto destination = object->object(relationship.name);
               destination && !destination->isFault()) {
      refresh(destination, true);
    }
  }
}

void PrivateChildContext::mergeChanges(const basis::Value& userInfo) {
  const auto* info = userInfo.dictionaryIf();
  if (!info) return;
  if (info->value(QString::fromLatin1(store::kInvalidatedAllObjectsKey)).toBool().value_or(false)) {
    context_->reset();
    return;
  }
  const QSet<QString> deleted = uris(*info, "deleted");
  const QSet<QString> updated = uris(*info, "updated");
  const QSet<QString> refreshed = uris(*info, "refreshed");
  const QSet<QString> invalidated = uris(*info, "invalidated");

  const QList<store::ManagedObjectPtr> registered = context_->registeredObjects();
  for (const store::ManagedObjectPtr& object : registered) {
    if (isIn(object, deleted)) {
      refresh(object, false);
    } else if (isIn(object, updated)) {
      if (object->isFault()) continue;
      refresh(object, true);
      refreshRelatedObjects(object);
    } else if (isIn(object, refreshed)) {
      refresh(object, true);
    } else if (isIn(object, invalidated)) {
      refresh(object, false);
    }
  }

  // Objects that point to an updated object read their relationships again.
  for (const store::ManagedObjectPtr& object : context_->registeredObjects()) {
    if (isIn(object, updated)) continue;
    for (const store::RelationshipDescription& relationship : object->entity().relationships()) {
      const bool pointsToUpdated =
          relationship.toMany
              ? [&] {
                  for (const auto& member : object->objects(relationship.name))
                    if (isIn(member, updated)) return true;
                  return false;
                }()
              : isIn(object->object(relationship.name), updated);
      if (pointsToUpdated) {
        refresh(object, true);
        break;
      }
    }
  }
}

} // namespace zentact
