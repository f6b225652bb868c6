#include "store/ManagedObjectContext.h"

#include "store/detail/StoreInternals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace store {

using Internals = detail::StoreInternals;

namespace {

[[noreturn]] void failWith(StoreErrorCondition condition, const QString& message) {
  throw StoreException(makeError(condition, message));
}

basis::Value uriList(const QList<ObjectID>& ids) {
  basis::Value::Array out;
  out.reserve(ids.size());
  for (const ObjectID& id : ids) {
    out.append(id.uriRepresentation());
  }
  return basis::Value(std::move(out));
}

} // namespace

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type, PersistentStorePtr store,
                                           ManagedObjectContextPtr parent)
    : type_(type),
      queue_(type == ConcurrencyType::MainQueue
                 ? basis::DispatchQueue::main()
                 : basis::DispatchQueue(QStringLiteral("store.context"))),
      store_(std::move(store)),
      parent_(std::move(parent)) {}

ManagedObjectContextPtr ManagedObjectContext::make(ConcurrencyType type, PersistentStorePtr store) {
  if (!store) {
    failWith(StoreErrorCondition::OperationFailed, QStringLiteral("a context needs a store"));
  }
  return ManagedObjectContextPtr(new ManagedObjectContext(type, std::move(store), nullptr));
}

ManagedObjectContextPtr ManagedObjectContext::makeChild(ConcurrencyType type,
                                                        ManagedObjectContextPtr parent) {
  if (!parent) {
    failWith(StoreErrorCondition::OperationFailed,
             QStringLiteral("a child context needs a parent"));
  }
  PersistentStorePtr store = parent->store_;
  return ManagedObjectContextPtr(
      new ManagedObjectContext(type, std::move(store), std::move(parent)));
}

void ManagedObjectContext::checkQueue() const {
  if constexpr (kChecksQueues) {
    const bool here = queue_.isCurrent() ||
                      (type_ == ConcurrencyType::MainQueue && basis::DispatchQueue::isMainThread());
    if (!here) {
      std::fprintf(stderr,
                   "store: context \"%s\" used off its queue (\"%s\"): contexts and their "
                   "objects are used inside perform()/performAndWait()\n",
                   name_.toUtf8().constData(), queue_.label().toUtf8().constData());
      std::abort();
    }
  }
}

ManagedObjectContext::~ManagedObjectContext() {
  releaseRegistered();
}

void ManagedObjectContext::releaseRegistered() {
  // Objects may outlive the context; the links between them would keep each other alive.
  // They are let go in address order, close to the order they were made in: a large
  // context is freed walking memory forward, not jumping about it in hash order.
  std::vector<ManagedObjectPtr> objects;
  objects.reserve(std::size_t(registered_.size()));
  for (ManagedObjectPtr& o : registered_) {
    objects.push_back(std::move(o));
  }
  registered_.clear();
  std::sort(objects.begin(), objects.end(),
            [](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
              return std::less<const ManagedObject*>()(a.get(), b.get());
            });
  for (ManagedObjectPtr& o : objects) {
    o->breakLinks();
    o->context_ = nullptr;
    o.reset();
  }
}

void ManagedObjectContext::perform(std::function<void()> block) {
  queue_.async([self = shared_from_this(), block = std::move(block)] { block(); });
}

void ManagedObjectContext::performAndWait(const std::function<void()>& block) {
  const bool here = type_ == ConcurrencyType::MainQueue
                        ? basis::DispatchQueue::isMainThread() || queue_.isCurrent()
                        : queue_.isCurrent();
  if (here) {
    block();
  } else {
    queue_.sync(block);
  }
}

void ManagedObjectContext::setAutomaticallyMergesChangesFromParent(bool on) {
  checkQueue();
  autoMerge_ = on;
  if (!on) {
    mergeObservation_ = basis::ObservationToken();
    return;
  }
  std::weak_ptr<ManagedObjectContext> weak = weak_from_this();
  const void* parent = parent_.get();
  const QString storeId = store_->identifier();
  mergeObservation_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(kDidSaveNotification), nullptr, queue_,
      [weak, parent, storeId](const basis::Notification& n) {
        ManagedObjectContextPtr self = weak.lock();
        if (!self || n.object == self.get()) {
          return;
        }
        const bool fromParent = parent && n.object == parent;
        const bool fromSibling = !parent &&
                                 n.userInfo[QStringLiteral("root")].toBool().value_or(false) &&
                                 n.userInfo[QStringLiteral("store")].toString() == storeId;
        if (fromParent || fromSibling) {
          self->mergeChangesFromDidSave(n);
        }
      });
}

const EntityDescription* ManagedObjectContext::entityNamed(const QString& name) const {
  const EntityDescription* e = model()->entity(name);
  if (!e) {
    failWith(StoreErrorCondition::OperationFailed,
             QStringLiteral("the model has no entity \"%1\"").arg(name));
  }
  return e;
}

// --- Objects -----------------------------------------------------------------------

ManagedObjectPtr ManagedObjectContext::insertNewObject(const QString& entityName) {
  checkQueue();
  ManagedObjectPtr object = ManagedObject::create(entityNamed(entityName));
  insert(object);
  return object;
}

void ManagedObjectContext::insert(const ManagedObjectPtr& object) {
  checkQueue();
  if (!object || object->context_ == this) {
    return;
  }
  if (object->context_) {
    failWith(StoreErrorCondition::OperationFailed,
             QStringLiteral("the object belongs to another context"));
  }
  if (&object->entity() != model()->entity(object->entity().name())) {
    failWith(StoreErrorCondition::OperationFailed,
             QStringLiteral("the object's entity is of another model"));
  }
  object->context_ = this;
  object->inserted_ = true;
  object->deleted_ = false;
  registered_.insert(object->id_, object);
  inserted_.append(object);
  pendingInserted_.append(object->id_);
  object->awakeFromInsert();
  // Objects linked before the insert join the context with it.
  for (auto& slot : object->relationships_) {
    if (slot.one && !slot.one->context_) {
      insert(slot.one);
    }
    for (const ManagedObjectPtr& o : QList<ManagedObjectPtr>(slot.many)) {
      if (!o->context_) {
        insert(o);
      }
    }
  }
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
  checkQueue();
  if (!object || object->deleted_) {
    return;
  }
  if (object->context_ != this) {
    failWith(StoreErrorCondition::OperationFailed,
             QStringLiteral("the object is not in this context"));
  }
  object->fireFault();
  object->deleted_ = true;
  deleted_.append(object);
  pendingDeleted_.append(object->id_);
  unprocessedDeletes_.append(object);
}

QList<ManagedObjectPtr> ManagedObjectContext::insertedObjects() const {
  checkQueue();
  QList<ManagedObjectPtr> out;
  out.reserve(inserted_.size());
  for (const ManagedObjectPtr& o : inserted_) {
    if (!o->deleted_) {
      out.append(o);
    }
  }
  return out;
}

QList<ManagedObjectPtr> ManagedObjectContext::updatedObjects() const {
  checkQueue();
  QList<ManagedObjectPtr> out;
  out.reserve(updated_.size());
  for (const ManagedObjectPtr& o : updated_) {
    if (o->isUpdated()) {
      out.append(o);
    }
  }
  return out;
}

QList<ManagedObjectPtr> ManagedObjectContext::deletedObjects() const {
  checkQueue();
  QList<ManagedObjectPtr> out;
  out.reserve(deleted_.size());
  for (const ManagedObjectPtr& o : deleted_) {
    if (!o->inserted_) {
      out.append(o);
    }
  }
  return out;
}

QList<ManagedObjectPtr> ManagedObjectContext::registeredObjects() const {
  checkQueue();
  return registered_.values();
}

bool ManagedObjectContext::hasChanges() const {
  checkQueue();
  return std::any_of(inserted_.begin(), inserted_.end(),
                     [](const ManagedObjectPtr& o) { return !o->deleted_; }) ||
         std::any_of(deleted_.begin(), deleted_.end(),
                     [](const ManagedObjectPtr& o) { return !o->inserted_; }) ||
         std::any_of(updated_.begin(), updated_.end(),
                     [](const ManagedObjectPtr& o) { return o->isUpdated(); });
}

void ManagedObjectContext::objectDidChange(ManagedObject* object) {
  if (object->inserted_ || object->deleted_ || updatedSet_.contains(object)) {
    return;
  }
  updatedSet_.insert(object);
  updated_.append(object->shared_from_this());
  pendingUpdated_.append(object->id_);
}

void ManagedObjectContext::registerObject(const ManagedObjectPtr& object) {
  object->context_ = this;
  registered_.insert(object->id_, object);
}

void ManagedObjectContext::rekey(ManagedObject* object, const ObjectID& id) {
  ManagedObjectPtr keep = registered_.take(object->id_);
  if (!keep) {
    keep = object->shared_from_this();
  }
  object->id_ = id;
  registered_.insert(id, std::move(keep));
}

void ManagedObjectContext::rekeyAll(const QList<ManagedObjectPtr>& objects,
                                    const QList<ObjectID>& ids) {
  qsizetype count = 0;
  for (const ObjectID& id : ids) {
    count += id.isNull() ? 0 : 1;
  }
  if (count * 2 < registered_.size()) {
    for (qsizetype i = 0; i < objects.size(); ++i) {
      if (!ids[i].isNull()) {
        rekey(objects[i].get(), ids[i]);
      }
    }
    return;
  }
  // Most of the registry changes keys (a save of a large insert): filling a fresh table
  // once costs less than taking each object out and putting it back.
  for (qsizetype i = 0; i < objects.size(); ++i) {
    if (!ids[i].isNull()) {
      objects[i]->id_ = ids[i];
    }
  }
  QHash<ObjectID, ManagedObjectPtr> fresh;
  fresh.reserve(registered_.size());
  for (auto it = registered_.begin(); it != registered_.end(); ++it) {
    const ObjectID& id = it.value()->id_;
    fresh.insert(id, std::move(it.value()));
  }
  registered_ = std::move(fresh);
}

// Takes the object out of the context; links to it from registered objects go, without
// counting as changes (the store already reflects them).
void ManagedObjectContext::forget(ManagedObject* object, bool invalidated) {
  ManagedObjectPtr keep = object->shared_from_this();
  for (const RelationshipDescription& r : object->entity_->relationships()) {
    if (!r.inverse) {
      continue;
    }
    const ManagedObject::RelationshipSlot& slot = object->relationships_[r.index];
    QList<ManagedObjectPtr> others = slot.many;
    if (slot.one) {
      others.append(slot.one);
    }
    for (const ManagedObjectPtr& other : others) {
      const RelationshipDescription* inv = other->entity_->relationship(r.inverse->name);
      ManagedObject::RelationshipSlot& back = other->relationships_[inv->index];
      if (back.one.get() == object) {
        back.one = nullptr;
      }
      back.many.removeIf([&](const ManagedObjectPtr& p) { return p.get() == object; });
    }
  }
  registered_.remove(object->id_);
  updatedSet_.remove(object);
  inserted_.removeIf([&](const ManagedObjectPtr& p) { return p.get() == object; });
  updated_.removeIf([&](const ManagedObjectPtr& p) { return p.get() == object; });
  deleted_.removeIf([&](const ManagedObjectPtr& p) { return p.get() == object; });
  unprocessedDeletes_.removeIf([&](const ManagedObjectPtr& p) { return p.get() == object; });
  if (invalidated) {
    pendingInvalidated_.append(object->id_);
  }
  object->breakLinks();
  object->context_ = nullptr;
}

std::optional<ObjectSnapshot> ManagedObjectContext::snapshotFor(const ObjectID& id) {
  if (ManagedObjectPtr o = registered_.value(id)) {
    if (o->deleted_) {
      return std::nullopt;
    }
    if (!o->fault_) {
      return o->snapshot();
    }
  }
  if (!parent_) {
    return id.isTemporaryID() ? std::nullopt : Internals::loadRow(*store_, id);
  }
  std::optional<ObjectSnapshot> out;
  parent_->performAndWait([&] { out = parent_->snapshotFor(id); });
  return out;
}

QList<ObjectID> ManagedObjectContext::toManyFor(const ObjectID& id,
                                                const RelationshipDescription& r) {
  QList<ObjectID> out;
  ManagedObjectPtr o = registered_.value(id);
  if (!o && !parent_) {
    return id.isTemporaryID() ? out : Internals::loadToMany(*store_, id, r);
  }
  if (!o) {
    o = objectWithID(id);
  }
  for (const ManagedObjectPtr& d : o->objects(r.name)) {
    out.append(d->objectID());
  }
  return out;
}

void ManagedObjectContext::fulfillFault(ManagedObject* object) {
  std::optional<ObjectSnapshot> s;
  if (!parent_) {
    s = object->id_.isTemporaryID() ? std::nullopt : Internals::loadRow(*store_, object->id_);
  } else {
    parent_->performAndWait([&] { s = parent_->snapshotFor(object->id_); });
  }
  if ((!s || s->id.entity() != object->entity_) && deleteInaccessibleFaults_) {
    markInaccessible(object);
    return;
  }
  if (!s || s->id.entity() != object->entity_) {
    basis::Error error = makeError(
        StoreErrorCondition::ObjectVanished,
        QStringLiteral("the object %1 no longer exists").arg(object->id_.uriRepresentation()));
    error.userInfo().insert(QString::fromLatin1(kAffectedObjectKey),
                            object->id_.uriRepresentation());
    throw StoreException(error);
  }
  object->applySnapshot(*s, false);
  object->awakeFromFetch();
}

void ManagedObjectContext::markInaccessible(ManagedObject* object) {
  object->fault_ = false;
  object->committed_.clear();
  object->inaccessible_ = true;
  object->deleted_ = true;
  std::fill(object->values_.begin(), object->values_.end(), basis::Value());
  for (ManagedObject::RelationshipSlot& slot : object->relationships_) {
    slot = ManagedObject::RelationshipSlot();
    slot.loaded = true;
  }
  object->clearChanges();
}

QList<ObjectID> ManagedObjectContext::toManyIDs(const ManagedObject* object,
                                                const RelationshipDescription& r) {
  if (object->id_.isTemporaryID() && !parent_) {
    return {};
  }
  if (!parent_) {
    return Internals::loadToMany(*store_, object->id_, r);
  }
  QList<ObjectID> out;
  parent_->performAndWait([&] { out = parent_->toManyFor(object->id_, r); });
  return out;
}

ManagedObjectPtr ManagedObjectContext::objectWithID(const ObjectID& id) {
  checkQueue();
  if (ManagedObjectPtr o = registered_.value(id)) {
    return o;
  }
  if (id.isNull()) {
    failWith(StoreErrorCondition::OperationFailed, QStringLiteral("a null object ID"));
  }
  // A key from a relationship names the destination's root; the row says which
  // sub-entity the object is, so such IDs load at once.
  if (!id.entity()->subentities().isEmpty()) {
    std::optional<ObjectSnapshot> s;
    if (parent_) {
      parent_->performAndWait([&] { s = parent_->snapshotFor(id); });
    } else if (!id.isTemporaryID()) {
      s = Internals::loadRow(*store_, id);
    }
    if (s) {
      if (ManagedObjectPtr o = registered_.value(s->id)) {
        return o;
      }
      ManagedObjectPtr o = ManagedObject::instantiate(s->id.entity());
      o->id_ = s->id;
      registerObject(o);
      o->applySnapshot(*s, false);
      o->awakeFromFetch();
      return o;
    }
  }
  ManagedObjectPtr o = ManagedObject::instantiate(id.entity());
  o->id_ = id;
  o->fault_ = true;
  registerObject(o);
  return o;
}

ManagedObjectPtr ManagedObjectContext::existingObject(const ObjectID& id, basis::Error* error) {
  checkQueue();
  try {
    ManagedObjectPtr o = objectWithID(id);
    if (o->deleted_ && !o->inserted_) {
      throw StoreException(
          makeError(StoreErrorCondition::ObjectVanished, QStringLiteral("the object is deleted")));
    }
    o->fireFault();
    if (o->inaccessible_) {
      basis::Error error =
          makeError(StoreErrorCondition::ObjectVanished,
                    QStringLiteral("the object %1 no longer exists").arg(id.uriRepresentation()));
      error.userInfo().insert(QString::fromLatin1(kAffectedObjectKey), id.uriRepresentation());
      throw StoreException(error);
    }
    return o;
  } catch (const StoreException& e) {
    if (ManagedObjectPtr o = registered_.value(id); o && (o->fault_ || o->inaccessible_)) {
      forget(o.get(), false);
    }
    if (error) {
      *error = e.error();
    }
    return nullptr;
  }
}

bool ManagedObjectContext::obtainPermanentIDs(const QList<ManagedObjectPtr>& objects,
                                              basis::Error* error) {
  checkQueue();
  QHash<const EntityDescription*, QList<ManagedObject*>> byRoot;
  for (const ManagedObjectPtr& o : objects) {
    if (o && o->context_ == this && o->id_.isTemporaryID()) {
      byRoot[o->entity_->rootEntity()].append(o.get());
    }
  }
  try {
    for (auto it = byRoot.begin(); it != byRoot.end(); ++it) {
      const QList<long long> keys = Internals::allocateKeys(*store_, it.key(), int(it->size()));
      for (qsizetype i = 0; i < it->size(); ++i) {
        ManagedObject* o = (*it)[i];
        rekey(o, ObjectID::permanent(o->entity_, store_->identifier(), keys[i]));
      }
    }
    return true;
  } catch (const StoreException& e) {
    if (error) {
      *error = e.error();
    }
    return false;
  }
}

void ManagedObjectContext::clearChangeLists() {
  inserted_.clear();
  updated_.clear();
  updatedSet_.clear();
  deleted_.clear();
  unprocessedDeletes_.clear();
}

// --- Pending changes -----------------------------------------------------------------

void ManagedObjectContext::processPendingChanges() {
  checkQueue();
  while (!unprocessedDeletes_.isEmpty()) {
    ManagedObjectPtr object = unprocessedDeletes_.takeFirst();
    for (const RelationshipDescription& r : object->entity_->relationships()) {
      if (r.deleteRule == DeleteRule::Deny || r.deleteRule == DeleteRule::None) {
        continue;
      }
      object->ensureLoaded(r);
      const ManagedObject::RelationshipSlot& slot = object->relationships_[r.index];
      QList<ManagedObjectPtr> targets = slot.many;
      if (slot.one) {
        targets.append(slot.one);
      }
      for (const ManagedObjectPtr& t : targets) {
        if (r.deleteRule == DeleteRule::Cascade) {
          deleteObject(t);
        } else if (!t->deleted_) {
          object->unlinkInverse(r, t.get());
        }
      }
    }
  }
  if (pendingInserted_.isEmpty() && pendingUpdated_.isEmpty() && pendingDeleted_.isEmpty() &&
      pendingRefreshed_.isEmpty() && pendingInvalidated_.isEmpty()) {
    return;
  }
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("inserted"), uriList(pendingInserted_));
  info.insert(QStringLiteral("updated"), uriList(pendingUpdated_));
  info.insert(QStringLiteral("deleted"), uriList(pendingDeleted_));
  info.insert(QStringLiteral("refreshed"), uriList(pendingRefreshed_));
  info.insert(QStringLiteral("invalidated"), uriList(pendingInvalidated_));
  pendingInserted_.clear();
  pendingUpdated_.clear();
  pendingDeleted_.clear();
  pendingRefreshed_.clear();
  pendingInvalidated_.clear();
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(kObjectsDidChangeNotification), this, basis::Value(std::move(info)));
}

void ManagedObjectContext::validate(QList<basis::Error>& errors) {
  for (const ManagedObjectPtr& o : insertedObjects()) {
    o->validateForInsert(errors);
  }
  for (const ManagedObjectPtr& o : updatedObjects()) {
    o->validateForUpdate(errors);
  }
  for (const ManagedObjectPtr& o : deleted_) {
    o->validateForDelete(errors);
  }
}

bool ManagedObjectContext::save(basis::Error* error) {
  checkQueue();
  auto fail = [&](const basis::Error& e) {
    if (error) {
      *error = e;
    }
    return false;
  };
  if (saving_) {
    return fail(makeError(StoreErrorCondition::SaveFailed,
                          QStringLiteral("a save is already running in this context")));
  }
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{saving_ = true};
  try {
    processPendingChanges();
    if (!hasChanges()) {
      return true;
    }
    basis::NotificationCenter::defaultCenter().post(QString::fromLatin1(kWillSaveNotification),
                                                    this);
    for (const ManagedObjectPtr& o : insertedObjects() + updatedObjects()) {
      o->willSave();
    }
    processPendingChanges();
    QList<basis::Error> errors;
    validate(errors);
    if (errors.size() == 1) {
      return fail(errors.front());
    }
    if (errors.size() > 1) {
      basis::Error multiple = makeError(StoreErrorCondition::ValidationMultiple,
                                        QStringLiteral("%1 validation errors").arg(errors.size()));
      basis::Value::Array detailed;
      for (const basis::Error& e : errors) {
        detailed.append(errorValue(e));
      }
      multiple.userInfo().insert(QString::fromLatin1(basis::kDetailedErrorsKey), detailed);
      return fail(multiple);
    }
    if (parent_) {
      saveToParent();
      return true;
    }
    return saveToStore(error);
  } catch (const StoreException& e) {
    return fail(e.error());
  }
}

bool ManagedObjectContext::saveToStore(basis::Error* error) {
  Internals::SaveRequest request;
  request.inserted = insertedObjects();
  request.updated = updatedObjects();
  request.deleted = deletedObjects();
  request.policy = mergePolicy_;
  request.author = transactionAuthor_;
  request.contextName = name_;
  Internals::SaveResult result;
  try {
    result = Internals::save(*store_, request);
  } catch (const StoreException& e) {
    if (error) {
      *error = e.error();
    }
    return false;
  }
  QList<ObjectID> inserted, updated, deleted;
  inserted.reserve(request.inserted.size());
  updated.reserve(request.updated.size());
  rekeyAll(request.inserted, result.permanentIDs);
  QSet<const ManagedObject*> vanished(result.vanished.begin(), result.vanished.end());
  for (const QList<ManagedObjectPtr>* saved : {&request.inserted, &request.updated}) {
    for (const ManagedObjectPtr& o : *saved) {
      if (vanished.contains(o.get())) {
        continue;
      }
      const bool wasInserted = o->inserted_;
      (wasInserted ? inserted : updated).append(o->id_);
      o->inserted_ = false;
      o->commit(wasInserted ? 1 : result.versions.value(o.get(), o->version_));
    }
  }
  const QList<ManagedObjectPtr> gone = deleted_;
  clearChangeLists();
  for (const ObjectSnapshot& merged : result.merged) {
    if (ManagedObjectPtr o = registered_.value(merged.id)) {
      o->applySnapshot(merged, false);
      pendingRefreshed_.append(o->id_);
    }
  }
  for (const ManagedObject* o : result.vanished) {
    forget(const_cast<ManagedObject*>(o), true);
  }
  for (const ManagedObjectPtr& o : gone) {
    if (!o->inserted_) {
      deleted.append(o->id_);
    }
    forget(o.get(), false);
    o->didTurnIntoFault();
  }
  for (const QList<ManagedObjectPtr>* saved : {&request.inserted, &request.updated}) {
    for (const ManagedObjectPtr& o : *saved) {
      if (o->context_ == this) {
        o->didSave();
      }
    }
  }
  postDidSave(inserted, updated, deleted, result.transaction);
  processPendingChanges();
  return true;
}

void ManagedObjectContext::saveToParent() {
  QList<ChildChange> changes;
  QList<ObjectID> deleted;
  const QList<ManagedObjectPtr> ins = insertedObjects(), upd = updatedObjects(),
                                del = deletedObjects();
  changes.reserve(ins.size() + upd.size());
  // Only what this context changed goes up: the parent may hold newer values of the
  // other keys (merged from the store meanwhile), and they stay.
  for (const ManagedObjectPtr& o : ins + upd) {
    ChildChange c;
    c.snapshot = o->snapshot();
    c.inserted = o->inserted_;
    for (const AttributeDescription& a : o->entity_->attributes()) {
      if (c.inserted || o->changedAttributes_[a.index]) {
        c.attributes.append(a.index);
      }
    }
    for (const RelationshipDescription& r : o->entity_->relationships()) {
      if (!c.inserted && !o->changedRelationships_[r.index]) {
        continue;
      }
      if (!r.toMany) {
        c.toOne.append(r.index);
        continue;
      }
      // To-many sides stored as the other side's key travel with that side.
      if (!r.isManyToMany()) {
        continue;
      }
      const ManagedObject::RelationshipSlot& slot = o->relationships_[std::size_t(r.index)];
      QPair<QList<ObjectID>, QList<ObjectID>>& delta = c.toMany[r.index];
      for (const ManagedObjectPtr& d : slot.added) {
        delta.first.append(d->id_);
      }
      for (const ManagedObjectPtr& d : slot.removed) {
        delta.second.append(d->id_);
      }
    }
    changes.append(std::move(c));
  }
  for (const ManagedObjectPtr& o : del) {
    deleted.append(o->id_);
  }
  parent_->performAndWait([&] { parent_->acceptChildChanges(changes, deleted); });
  QList<ObjectID> insertedIDs, updatedIDs;
  for (const ManagedObjectPtr& o : ins) {
    o->inserted_ = false;
    o->commit(o->version_);
    insertedIDs.append(o->id_);
  }
  for (const ManagedObjectPtr& o : upd) {
    o->commit(o->version_);
    updatedIDs.append(o->id_);
  }
  const QList<ManagedObjectPtr> gone = deleted_;
  for (const ManagedObjectPtr& o : gone) {
    forget(o.get(), false);
    o->didTurnIntoFault();
  }
  clearChangeLists();
  for (const ManagedObjectPtr& o : ins + upd) {
    o->didSave();
  }
  postDidSave(insertedIDs, updatedIDs, deleted, 0);
}

void ManagedObjectContext::acceptChildChanges(const QList<ChildChange>& changes,
                                              const QList<ObjectID>& deleted) {
  for (const ChildChange& c : changes) {
    if (c.inserted && !registered_.contains(c.snapshot.id)) {
      ManagedObjectPtr o = ManagedObject::create(c.snapshot.id.entity());
      o->id_ = c.snapshot.id;
      insert(o);
    }
  }
  for (const ChildChange& c : changes) {
    const ObjectSnapshot& s = c.snapshot;
    ManagedObjectPtr o = objectWithID(s.id);
    const std::vector<AttributeDescription>& attributes = o->entity_->attributes();
    const std::vector<RelationshipDescription>& relationships = o->entity_->relationships();
    for (int i : c.attributes) {
      const AttributeDescription& a = attributes[std::size_t(i)];
      if (o->value(a.name) != s.attributes[std::size_t(i)]) {
        o->setValue(a.name, s.attributes[std::size_t(i)]);
      }
    }
    for (int i : c.toOne) {
      const RelationshipDescription& r = relationships[std::size_t(i)];
      const std::optional<ObjectID>& to = s.toOne[std::size_t(i)];
      ManagedObjectPtr target = to ? objectWithID(*to) : nullptr;
      if (o->object(r.name) != target) {
        o->setObject(r.name, target);
      }
    }
    for (auto it = c.toMany.cbegin(); it != c.toMany.cend(); ++it) {
      const QString& key = relationships[std::size_t(it.key())].name;
      for (const ObjectID& id : it->second) {
        o->removeObject(key, objectWithID(id));
      }
      for (const ObjectID& id : it->first) {
        o->addObject(key, objectWithID(id));
      }
    }
  }
  for (const ObjectID& id : deleted) {
    deleteObject(objectWithID(id));
  }
  processPendingChanges();
}

void ManagedObjectContext::postDidSave(const QList<ObjectID>& inserted,
                                       const QList<ObjectID>& updated,
                                       const QList<ObjectID>& deleted, long long transaction) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("inserted"), uriList(inserted));
  info.insert(QStringLiteral("updated"), uriList(updated));
  info.insert(QStringLiteral("deleted"), uriList(deleted));
  info.insert(QStringLiteral("store"), store_->identifier());
  info.insert(QStringLiteral("root"), !parent_);
  if (!parent_) {
    info.insert(QStringLiteral("historyToken"),
                HistoryToken(store_->identifier(), transaction).data());
  }
  basis::NotificationCenter::defaultCenter().post(QString::fromLatin1(kDidSaveNotification), this,
                                                  basis::Value(std::move(info)));
}

void ManagedObjectContext::rollback() {
  checkQueue();
  const QList<ManagedObjectPtr> added = inserted_;
  const QList<ManagedObjectPtr> changed = updated_ + deleted_;
  inserted_.clear();
  for (const ManagedObjectPtr& o : added) {
    forget(o.get(), false);
  }
  for (const ManagedObjectPtr& o : changed) {
    if (!o->context_) {
      continue;
    }
    o->deleted_ = false;
    if (!o->committed_.empty()) {
      o->values_ = o->committed_;
      o->committed_.clear();
    }
    for (const RelationshipDescription& r : o->entity_->relationships()) {
      ManagedObject::RelationshipSlot& slot = o->relationships_[r.index];
      if (r.toMany) {
        slot = ManagedObject::RelationshipSlot();
      } else {
        slot.one =
            o->committedToOne_[r.index] ? objectWithID(*o->committedToOne_[r.index]) : nullptr;
        slot.loaded = true;
      }
    }
    o->clearChanges();
    pendingRefreshed_.append(o->id_);
  }
  // Loaded to-many lists may still hold objects that were linked or unlinked since the
  // last save: they load again on their next read.
  for (const ManagedObjectPtr& o : std::as_const(registered_)) {
    for (const RelationshipDescription& r : o->entity_->relationships()) {
      if (r.toMany && !o->inserted_) {
        o->relationships_[r.index] = ManagedObject::RelationshipSlot();
      }
    }
  }
  clearChangeLists();
  pendingInserted_.clear();
  pendingUpdated_.clear();
  pendingDeleted_.clear();
  processPendingChanges();
}

void ManagedObjectContext::reset() {
  checkQueue();
  const QList<ManagedObjectPtr> objects = registered_.values();
  releaseRegistered();
  clearChangeLists();
  pendingInserted_.clear();
  pendingUpdated_.clear();
  pendingDeleted_.clear();
  pendingRefreshed_.clear();
  pendingInvalidated_.clear();
  for (const ManagedObjectPtr& o : objects) {
    o->fault_ = true;
    o->clearChanges();
    o->didTurnIntoFault();
  }
  basis::Value::Dictionary info;
  info.insert(QString::fromLatin1(kInvalidatedAllObjectsKey), true);
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(kObjectsDidChangeNotification), this, basis::Value(std::move(info)));
}

void ManagedObjectContext::refresh(const ManagedObjectPtr& object, bool mergeChanges) {
  checkQueue();
  if (!object || object->context_ != this || object->inserted_) {
    return;
  }
  if (!mergeChanges || object->fault_) {
    updatedSet_.remove(object.get());
    updated_.removeIf([&](const ManagedObjectPtr& p) { return p == object; });
    object->turnIntoFault();
    pendingRefreshed_.append(object->id_);
    return;
  }
  std::optional<ObjectSnapshot> s;
  if (!parent_) {
    s = Internals::loadRow(*store_, object->id_);
  } else {
    parent_->performAndWait([&] { s = parent_->snapshotFor(object->id_); });
  }
  if (!s) {
    forget(object.get(), true);
    object->didTurnIntoFault();
    return;
  }
  object->applySnapshot(*s, true);
  pendingRefreshed_.append(object->id_);
}

void ManagedObjectContext::refreshAllObjects() {
  checkQueue();
  for (const ManagedObjectPtr& o : registered_.values()) {
    if (o->context_ == this && !o->inserted_) {
      refresh(o, o->hasChanges());
    }
  }
  processPendingChanges();
}

bool ManagedObjectContext::setQueryGenerationFromCurrent(basis::Error*) {
  return true;
}

void ManagedObjectContext::mergeChangesFromDidSave(const basis::Notification& notification) {
  checkQueue();
  const basis::Value& info = notification.userInfo;
  if (info[QStringLiteral("store")].toString() != store_->identifier()) {
    return;
  }
  auto ids = [&](const char* key) {
    QList<ObjectID> out;
    for (const basis::Value& v : info[key].toArray().value_or(basis::Value::Array())) {
      if (std::optional<ObjectID> id = store_->objectIDForURI(v.toString().value_or(QString()))) {
        out.append(*id);
      }
    }
    return out;
  };
  mergeChanges(ids("inserted"), ids("updated"), ids("deleted"));
}

void ManagedObjectContext::mergeChangesFromHistory(const HistoryTransaction& transaction) {
  checkQueue();
  QList<ObjectID> lists[3];
  for (const HistoryChange& c : transaction.changes) {
    if (std::optional<ObjectID> id = store_->objectIDForURI(c.objectURI)) {
      lists[int(c.type)].append(*id);
    }
  }
  mergeChanges(lists[int(HistoryChange::Type::Insert)], lists[int(HistoryChange::Type::Update)],
               lists[int(HistoryChange::Type::Delete)]);
}

void ManagedObjectContext::mergeChangesFromRemoteContextSave(
    const basis::Value& changes, const QList<ManagedObjectContextPtr>& contexts) {
  for (const ManagedObjectContextPtr& c : contexts) {
    basis::Notification n;
    n.name = QString::fromLatin1(kDidSaveNotification);
    n.userInfo = changes;
    n.userInfo.insert(QStringLiteral("store"), c->store_->identifier());
    c->performAndWait([&] { c->mergeChangesFromDidSave(n); });
  }
}

void ManagedObjectContext::mergeChanges(const QList<ObjectID>& inserted,
                                        const QList<ObjectID>& updated,
                                        const QList<ObjectID>& deleted) {
  for (const ObjectID& id : updated) {
    if (ManagedObjectPtr o = registered_.value(id); o && !o->fault_ && !o->inaccessible_) {
      refresh(o, true);
    }
  }
  for (const ObjectID& id : deleted) {
    if (ManagedObjectPtr o = registered_.value(id)) {
      forget(o.get(), false);
      o->didTurnIntoFault();
      pendingDeleted_.append(id);
    }
  }
  pendingInserted_ += inserted;
  processPendingChanges();
}

basis::Value HistoryTransaction::changeDictionary() const {
  basis::Value::Array lists[3];
  for (const HistoryChange& c : changes) {
    lists[int(c.type)].append(c.objectURI);
  }
  basis::Value::Dictionary d;
  d.insert(QStringLiteral("inserted"), basis::Value(lists[int(HistoryChange::Type::Insert)]));
  d.insert(QStringLiteral("updated"), basis::Value(lists[int(HistoryChange::Type::Update)]));
  d.insert(QStringLiteral("deleted"), basis::Value(lists[int(HistoryChange::Type::Delete)]));
  return basis::Value(std::move(d));
}

} // namespace store
