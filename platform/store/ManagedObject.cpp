#include "store/ManagedObject.h"

#include "basis/data/Uuid.h"
#include "store/ManagedObjectContext.h"

#include <QMutex>

#include <limits>

namespace store {

namespace {

QMutex factoryMutex;
QHash<QString, ManagedObject::Factory>& factories() {
  static QHash<QString, ManagedObject::Factory> map;
  return map;
}

[[noreturn]] void refuse(const QString& message, const QString& key = {}) {
  basis::Error error = makeError(StoreErrorCondition::ValidationFailed, message);
  if (!key.isEmpty()) {
    error.userInfo().insert(QString::fromLatin1(kValidationKeyKey), key);
  }
  throw StoreException(error);
}

// The value in the attribute's own kind, or none when it does not fit (null fits every
// attribute; whether it is allowed is a validation question).
std::optional<basis::Value> coerced(const AttributeDescription& a, const basis::Value& v) {
  if (v.isNull()) {
    return v;
  }
  auto inRange = [&](long long lo, long long hi) -> std::optional<basis::Value> {
    if (!v.isInteger()) {
      return std::nullopt;
    }
    const std::optional<std::int64_t> i = v.toInt64();
    if (!i || *i < lo || *i > hi) {
      return std::nullopt;
    }
    return basis::Value(static_cast<long long>(*i));
  };
  switch (a.type) {
    case AttributeType::String:
      return v.isString() ? std::optional(v) : std::nullopt;
    case AttributeType::Uuid: {
      if (!v.isString()) {
        return std::nullopt;
      }
      const std::optional<basis::Uuid> uuid = basis::Uuid::fromString(*v.stringIf());
      return uuid ? std::optional(basis::Value(uuid->toString())) : std::nullopt;
    }
    case AttributeType::Integer16:
      return inRange(std::numeric_limits<std::int16_t>::min(),
                     std::numeric_limits<std::int16_t>::max());
    case AttributeType::Integer32:
      return inRange(std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
    case AttributeType::Integer64:
      return inRange(std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
    case AttributeType::Double:
      return v.isNumber() ? std::optional(basis::Value(*v.toDouble())) : std::nullopt;
    case AttributeType::Bool:
      return v.isBool() ? std::optional(v) : std::nullopt;
    case AttributeType::Date:
      return v.isDate() ? std::optional(v) : std::nullopt;
    case AttributeType::Binary:
      return v.isData() ? std::optional(v) : std::nullopt;
  }
  return std::nullopt;
}

} // namespace

void ManagedObject::registerClass(const QString& className, Factory factory) {
  QMutexLocker lock(&factoryMutex);
  factories().insert(className, std::move(factory));
}

ManagedObjectPtr ManagedObject::instantiate(const EntityDescription* entity) {
  {
    QMutexLocker lock(&factoryMutex);
    for (const EntityDescription* e = entity; e; e = e->superentity()) {
      if (e->className().isEmpty()) {
        continue;
      }
      auto it = factories().find(e->className());
      if (it != factories().end()) {
        if (ManagedObjectPtr object = (*it)(entity)) {
          return object;
        }
      }
    }
  }
  return std::make_shared<ManagedObject>(entity);
}

ManagedObjectPtr ManagedObject::create(const EntityDescription* entity) {
  if (!entity || entity->isAbstract()) {
    refuse(QStringLiteral("cannot make an object of an abstract or missing entity"));
  }
  ManagedObjectPtr object = instantiate(entity);
  object->id_ = ObjectID::temporary(entity);
  // Nothing is saved yet: the committed values are all absent.
  object->committed_.resize(entity->attributes().size());
  for (const AttributeDescription& a : entity->attributes()) {
    object->values_[a.index] = a.defaultValue;
  }
  for (auto& slot : object->relationships_) {
    slot.loaded = true;
  }
  return object;
}

void ManagedObject::commit(long long version) {
  version_ = version;
  committed_.clear();
  for (const RelationshipDescription& r : entity_->relationships()) {
    if (!r.toMany) {
      const ManagedObjectPtr& one = relationships_[r.index].one;
      committedToOne_[r.index] = one ? std::optional(one->objectID()) : std::nullopt;
    }
  }
  clearChanges();
}

ManagedObject::ManagedObject(const EntityDescription* entity)
    : entity_(entity),
      values_(entity->attributes().size()),
      relationships_(entity->relationships().size()),
      committedToOne_(entity->relationships().size()),
      changedAttributes_(qsizetype(entity->attributes().size()), false),
      changedRelationships_(qsizetype(entity->relationships().size()), false) {}

ManagedObject::~ManagedObject() = default;

bool ManagedObject::isUpdated() const {
  if (!context_ || inserted_ || deleted_) {
    return false;
  }
  for (bool b : changedAttributes_) {
    if (b) {
      return true;
    }
  }
  for (bool b : changedRelationships_) {
    if (b) {
      return true;
    }
  }
  return false;
}

const AttributeDescription& ManagedObject::attributeFor(const QString& key) const {
  const AttributeDescription* a = entity_->attribute(key);
  if (!a) {
    refuse(QStringLiteral("%1 has no attribute \"%2\"").arg(entity_->name(), key), key);
  }
  return *a;
}

const RelationshipDescription& ManagedObject::relationshipFor(const QString& key,
                                                              bool toMany) const {
  const RelationshipDescription* r = entity_->relationship(key);
  if (!r || r->toMany != toMany) {
    refuse(QStringLiteral("%1 has no %2 relationship \"%3\"")
               .arg(entity_->name(), toMany ? QStringLiteral("to-many") : QStringLiteral("to-one"),
                    key),
           key);
  }
  return *r;
}

void ManagedObject::checkQueue() const {
  if (context_) {
    context_->checkQueue();
  }
}

void ManagedObject::fireFault() const {
  if (fault_ && context_) {
    context_->fulfillFault(const_cast<ManagedObject*>(this));
  }
}

void ManagedObject::ensureLoaded(const RelationshipDescription& r) const {
  fireFault();
  RelationshipSlot& slot = relationships_[r.index];
  if (slot.loaded) {
    return;
  }
  slot.many.clear();
  if (context_) {
    for (const ObjectID& id : context_->toManyIDs(this, r)) {
      slot.many.append(context_->objectWithID(id));
    }
  }
  slot.loaded = true;
}

basis::Value ManagedObject::value(const QString& key) const {
  checkQueue();
  const AttributeDescription& a = attributeFor(key);
  fireFault();
  return values_[a.index];
}

void ManagedObject::setValue(const QString& key, const basis::Value& value) {
  checkQueue();
  const AttributeDescription& a = attributeFor(key);
  std::optional<basis::Value> v = coerced(a, value);
  if (!v) {
    refuse(
        QStringLiteral("%1.%2 cannot hold %3").arg(entity_->name(), key, value.debugDescription()),
        key);
  }
  fireFault();
  willChangeValueForKey(key);
  if (committed_.empty()) {
    // The first change since the values were saved or read keeps them as committed.
    committed_ = values_;
  }
  values_[a.index] = std::move(*v);
  changedAttributes_[a.index] = true;
  markChanged();
  didChangeValueForKey(key);
}

ManagedObjectPtr ManagedObject::object(const QString& key) const {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, false);
  fireFault();
  return relationships_[r.index].one;
}

void ManagedObject::setObject(const QString& key, const ManagedObjectPtr& object) {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, false);
  fireFault();
  if (relationships_[r.index].one == object) {
    return;
  }
  if (object && !object->entity_->isKindOf(r.destination)) {
    refuse(QStringLiteral("%1.%2 cannot point at a %3")
               .arg(entity_->name(), key, object->entity_->name()),
           key);
  }
  if (ManagedObjectPtr old = relationships_[r.index].one) {
    unlinkInverse(r, old.get());
  }
  rawSetOne(r, object);
  if (object) {
    linkInverse(r, object);
  }
}

QList<ManagedObjectPtr> ManagedObject::objects(const QString& key) const {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, true);
  ensureLoaded(r);
  return relationships_[r.index].many;
}

void ManagedObject::setObjects(const QString& key, const QList<ManagedObjectPtr>& objects) {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, true);
  ensureLoaded(r);
  const QList<ManagedObjectPtr> old = relationships_[r.index].many;
  for (const ManagedObjectPtr& o : old) {
    if (!objects.contains(o)) {
      removeObject(key, o);
    }
  }
  for (const ManagedObjectPtr& o : objects) {
    addObject(key, o);
  }
}

void ManagedObject::addObject(const QString& key, const ManagedObjectPtr& object) {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, true);
  if (!object) {
    return;
  }
  if (!object->entity_->isKindOf(r.destination)) {
    refuse(
        QStringLiteral("%1.%2 cannot hold a %3").arg(entity_->name(), key, object->entity_->name()),
        key);
  }
  ensureLoaded(r);
  if (relationships_[r.index].many.contains(object)) {
    return;
  }
  rawAdd(r, object);
  linkInverse(r, object);
}

void ManagedObject::removeObject(const QString& key, const ManagedObjectPtr& object) {
  checkQueue();
  const RelationshipDescription& r = relationshipFor(key, true);
  ensureLoaded(r);
  if (!object || !relationships_[r.index].many.contains(object)) {
    return;
  }
  rawRemove(r, object.get());
  unlinkInverse(r, object.get());
}

void ManagedObject::rawSetOne(const RelationshipDescription& r, const ManagedObjectPtr& object) {
  fireFault();
  if (object && context_ && object->context_ != context_) {
    if (object->context_) {
      refuse(QStringLiteral("objects of different contexts cannot be linked"), r.name);
    }
    context_->insert(object);
  }
  willChangeValueForKey(r.name);
  relationships_[r.index].one = object;
  relationships_[r.index].loaded = true;
  changedRelationships_[r.index] = true;
  markChanged();
  didChangeValueForKey(r.name);
}

void ManagedObject::rawAdd(const RelationshipDescription& r, const ManagedObjectPtr& object) {
  ensureLoaded(r);
  if (object && context_ && object->context_ != context_) {
    if (object->context_) {
      refuse(QStringLiteral("objects of different contexts cannot be linked"), r.name);
    }
    context_->insert(object);
  }
  if (relationships_[r.index].many.contains(object)) {
    return;
  }
  willChangeValueForKey(r.name);
  RelationshipSlot& slot = relationships_[r.index];
  slot.many.append(object);
  if (!slot.removed.removeOne(object)) {
    slot.added.append(object);
  }
  changedRelationships_[r.index] = true;
  markChanged();
  didChangeValueForKey(r.name);
}

void ManagedObject::rawRemove(const RelationshipDescription& r, const ManagedObject* object) {
  ensureLoaded(r);
  QList<ManagedObjectPtr>& many = relationships_[r.index].many;
  const qsizetype at =
      std::find_if(many.begin(), many.end(), [&](const auto& p) { return p.get() == object; }) -
      many.begin();
  if (at == many.size()) {
    return;
  }
  willChangeValueForKey(r.name);
  RelationshipSlot& slot = relationships_[r.index];
  ManagedObjectPtr gone = many.takeAt(at);
  if (!slot.added.removeOne(gone)) {
    slot.removed.append(std::move(gone));
  }
  changedRelationships_[r.index] = true;
  markChanged();
  didChangeValueForKey(r.name);
}

// `other` became a destination of r: make this object a destination of r's inverse.
void ManagedObject::linkInverse(const RelationshipDescription& r, const ManagedObjectPtr& other) {
  if (!r.inverse) {
    return;
  }
  const RelationshipDescription& inv = *other->entity_->relationship(r.inverse->name);
  ManagedObjectPtr self = shared_from_this();
  if (inv.toMany) {
    other->rawAdd(inv, self);
    return;
  }
  other->fireFault();
  ManagedObjectPtr previous = other->relationships_[inv.index].one;
  if (previous == self) {
    return;
  }
  if (previous) {
    // `other` leaves its previous owner's side of r.
    const RelationshipDescription& back = *previous->entity_->relationship(r.name);
    if (back.toMany) {
      previous->rawRemove(back, other.get());
    } else {
      previous->rawSetOne(back, nullptr);
    }
  }
  other->rawSetOne(inv, self);
}

// `other` stopped being a destination of r: drop this object from r's inverse on it.
void ManagedObject::unlinkInverse(const RelationshipDescription& r, ManagedObject* other) {
  if (!r.inverse) {
    return;
  }
  const RelationshipDescription& inv = *other->entity_->relationship(r.inverse->name);
  if (inv.toMany) {
    other->rawRemove(inv, this);
  } else {
    other->fireFault();
    if (other->relationships_[inv.index].one.get() == this) {
      other->rawSetOne(inv, nullptr);
    }
  }
}

basis::KeyValue ManagedObject::valueForKey(const QString& key) const {
  checkQueue();
  if (const AttributeDescription* a = entity_->attribute(key)) {
    fireFault();
    return basis::KeyValue(values_[a->index]);
  }
  if (const RelationshipDescription* r = entity_->relationship(key)) {
    if (!r->toMany) {
      fireFault();
      const ManagedObjectPtr& one = relationships_[r->index].one;
      return one ? basis::KeyValue(basis::KeyValueObject(one)) : basis::KeyValue(basis::Value());
    }
    ensureLoaded(*r);
    basis::KeyValue::List list;
    for (const ManagedObjectPtr& o : relationships_[r->index].many) {
      list.append(basis::KeyValue(basis::KeyValueObject(o)));
    }
    return basis::KeyValue(std::move(list));
  }
  if (key == QLatin1String("objectID")) {
    return basis::KeyValue(basis::Value(id_.uriRepresentation()));
  }
  undefinedKey(key);
}

void ManagedObject::setValueForKey(const basis::KeyValue& value, const QString& key) {
  checkQueue();
  if (entity_->attribute(key)) {
    if (!value.isValue()) {
      refuse(QStringLiteral("%1.%2 takes a value, not an object").arg(entity_->name(), key), key);
    }
    setValue(key, *value.valueIf());
    return;
  }
  const RelationshipDescription* r = entity_->relationship(key);
  if (!r) {
    undefinedKey(key);
  }
  auto asObject = [&](const basis::KeyValue& kv) {
    if (kv.isNull()) {
      return ManagedObjectPtr();
    }
    ManagedObjectPtr o = std::dynamic_pointer_cast<ManagedObject>(kv.objectIf());
    if (!o) {
      refuse(QStringLiteral("%1.%2 takes store objects").arg(entity_->name(), key), key);
    }
    return o;
  };
  if (!r->toMany) {
    setObject(key, asObject(value));
    return;
  }
  QList<ManagedObjectPtr> list;
  if (const basis::KeyValue::List* l = value.listIf()) {
    for (const basis::KeyValue& kv : *l) {
      list.append(asObject(kv));
    }
  } else if (!value.isNull()) {
    refuse(QStringLiteral("%1.%2 takes a list").arg(entity_->name(), key), key);
  }
  setObjects(key, list);
}

basis::Value::Dictionary ManagedObject::changedValues() const {
  checkQueue();
  basis::Value::Dictionary out;
  for (const AttributeDescription& a : entity_->attributes()) {
    if (changedAttributes_[a.index]) {
      out.insert(a.name, values_[a.index]);
    }
  }
  for (const RelationshipDescription& r : entity_->relationships()) {
    if (!changedRelationships_[r.index]) {
      continue;
    }
    const ManagedObjectPtr& one = relationships_[r.index].one;
    out.insert(r.name, !r.toMany && one ? basis::Value(one->objectID().uriRepresentation())
                                        : basis::Value());
  }
  return out;
}

basis::Value::Dictionary ManagedObject::committedValues(const QStringList& keys) const {
  checkQueue();
  fireFault();
  basis::Value::Dictionary out;
  for (const AttributeDescription& a : entity_->attributes()) {
    if (keys.isEmpty() || keys.contains(a.name)) {
      out.insert(a.name, committedAttribute(a.index));
    }
  }
  return out;
}

void ManagedObject::validateForInsert(QList<basis::Error>& errors) const {
  validateForUpdate(errors);
}

void ManagedObject::validateForUpdate(QList<basis::Error>& errors) const {
  for (const AttributeDescription& a : entity_->attributes()) {
    if (!a.optional && values_[a.index].isNull()) {
      basis::Error e = makeError(StoreErrorCondition::ValidationMissingMandatory,
                                 QStringLiteral("%1.%2 is required").arg(entity_->name(), a.name));
      e.userInfo().insert(QString::fromLatin1(kValidationKeyKey), a.name);
      e.userInfo().insert(QString::fromLatin1(kAffectedObjectKey), id_.uriRepresentation());
      errors.append(e);
    }
  }
  for (const RelationshipDescription& r : entity_->relationships()) {
    if (!r.optional && !r.toMany && !relationships_[r.index].one) {
      basis::Error e = makeError(StoreErrorCondition::ValidationMissingMandatory,
                                 QStringLiteral("%1.%2 is required").arg(entity_->name(), r.name));
      e.userInfo().insert(QString::fromLatin1(kValidationKeyKey), r.name);
      e.userInfo().insert(QString::fromLatin1(kAffectedObjectKey), id_.uriRepresentation());
      errors.append(e);
    }
  }
}

void ManagedObject::validateForDelete(QList<basis::Error>& errors) const {
  for (const RelationshipDescription& r : entity_->relationships()) {
    if (r.deleteRule != DeleteRule::Deny) {
      continue;
    }
    ensureLoaded(r);
    const RelationshipSlot& slot = relationships_[r.index];
    bool blocked = slot.one && !slot.one->isDeleted();
    for (const ManagedObjectPtr& o : slot.many) {
      blocked = blocked || !o->isDeleted();
    }
    if (blocked) {
      basis::Error e = makeError(
          StoreErrorCondition::ValidationDeniedDelete,
          QStringLiteral("%1.%2 denies deleting an object it links").arg(entity_->name(), r.name));
      e.userInfo().insert(QString::fromLatin1(kValidationKeyKey), r.name);
      e.userInfo().insert(QString::fromLatin1(kAffectedObjectKey), id_.uriRepresentation());
      errors.append(e);
    }
  }
}

void ManagedObject::markChanged() {
  if (context_) {
    context_->objectDidChange(this);
  }
}

void ManagedObject::clearChanges() {
  std::fill(changedAttributes_.begin(), changedAttributes_.end(), false);
  std::fill(changedRelationships_.begin(), changedRelationships_.end(), false);
  for (RelationshipSlot& slot : relationships_) {
    slot.added.clear();
    slot.removed.clear();
  }
}

ObjectSnapshot ManagedObject::snapshot() const {
  fireFault();
  ObjectSnapshot s;
  s.id = id_;
  s.version = version_;
  s.attributes = values_;
  s.toOne.resize(relationships_.size());
  for (const RelationshipDescription& r : entity_->relationships()) {
    if (!r.toMany && relationships_[r.index].one) {
      s.toOne[r.index] = relationships_[r.index].one->objectID();
    }
  }
  return s;
}

void ManagedObject::applySnapshot(const ObjectSnapshot& s, bool keepChanges) {
  applySnapshot(ObjectSnapshot(s), keepChanges);
}

void ManagedObject::applySnapshot(ObjectSnapshot&& s, bool keepChanges) {
  fault_ = false;
  version_ = s.version;
  const bool keptAny =
      keepChanges && std::find(changedAttributes_.begin(), changedAttributes_.end(), true) !=
                         changedAttributes_.end();
  if (keptAny) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (!changedAttributes_[qsizetype(i)]) {
        values_[i] = s.attributes[i];
      }
    }
    committed_ = std::move(s.attributes);
  } else {
    values_ = std::move(s.attributes);
    committed_.clear();
    std::fill(changedAttributes_.begin(), changedAttributes_.end(), false);
  }
  for (const RelationshipDescription& r : entity_->relationships()) {
    RelationshipSlot& slot = relationships_[r.index];
    if (!r.toMany) {
      committedToOne_[r.index] = s.toOne[r.index];
    }
    if (keepChanges && changedRelationships_[r.index]) {
      continue;
    }
    changedRelationships_[r.index] = false;
    if (r.toMany) {
      slot = RelationshipSlot();
      continue;
    }
    slot.one = s.toOne[r.index] && context_ ? context_->objectWithID(*s.toOne[r.index]) : nullptr;
    slot.loaded = true;
  }
}

void ManagedObject::turnIntoFault() {
  fault_ = true;
  for (auto& slot : relationships_) {
    slot = RelationshipSlot();
  }
  clearChanges();
  didTurnIntoFault();
}

void ManagedObject::breakLinks() {
  for (auto& slot : relationships_) {
    slot = RelationshipSlot();
  }
}

} // namespace store
