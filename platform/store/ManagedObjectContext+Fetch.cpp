// Fetches: SQL narrows the rows, memory decides. A fetch with no unsaved changes in
// play runs whole in SQL (filter, order, limit); otherwise the store gives the rows
// that match in SQL, the context swaps in its own versions of changed objects, adds its
// inserted ones, and filters, sorts and cuts in memory.

#include "store/ManagedObjectContext.h"

#include "store/detail/StoreInternals.h"
#include "store/sql/PredicateTranslator.h"
#include "store/sql/Schema.h"

#include <algorithm>

namespace store {

using Internals = detail::StoreInternals;

namespace {

[[noreturn]] void badRequest(const QString& message) {
  throw StoreException(makeError(StoreErrorCondition::OperationFailed, message));
}

struct Plan {
  QList<const EntityDescription*> entities;
  std::optional<sql::Translation> filter;
  std::optional<QString> order;
};

// A key the entity does not have fails the fetch up front, also when no row would have
// been evaluated.
void checkKeyPath(const EntityDescription* entity, const QString& keyPath) {
  const QString first = keyPath.section(QLatin1Char('.'), 0, 0);
  if (!entity->attribute(first) && !entity->relationship(first) &&
      first != QLatin1String("objectID") && first != QLatin1String("self")) {
    badRequest(QStringLiteral("%1 has no key \"%2\"").arg(entity->name(), first));
  }
}

void checkKeys(const EntityDescription* entity, const predicate::Expression& e) {
  switch (e.type()) {
    case predicate::ExpressionType::KeyPath:
      if (!e.operand() || e.operand()->type() == predicate::ExpressionType::EvaluatedObject) {
        checkKeyPath(entity, e.keyPath());
      }
      return;
    case predicate::ExpressionType::Function:
      if (e.operand()) {
        checkKeys(entity, *e.operand());
      }
      return;
    case predicate::ExpressionType::Subquery:
      checkKeys(entity, *e.collection());
      return;
    case predicate::ExpressionType::Aggregate:
      for (const predicate::ExpressionPtr& element : e.elements()) {
        checkKeys(entity, *element);
      }
      return;
    default:
      return;
  }
}

void checkKeys(const EntityDescription* entity, const predicate::Predicate& p) {
  if (p.kind() == predicate::PredicateKind::Comparison) {
    const auto& c = static_cast<const predicate::ComparisonPredicate&>(p);
    checkKeys(entity, *c.leftExpression());
    checkKeys(entity, *c.rightExpression());
  } else if (p.kind() == predicate::PredicateKind::Compound) {
    for (const predicate::PredicatePtr& sub :
         static_cast<const predicate::CompoundPredicate&>(p).subpredicates()) {
      checkKeys(entity, *sub);
    }
  }
}

Plan plan(const EntityDescription* entity, const FetchRequest& request,
          const PersistentStore& store) {
  if (request.predicate) {
    checkKeys(entity, *request.predicate);
  }
  for (const predicate::SortDescriptor& d : request.sortDescriptors) {
    checkKeyPath(entity, d.keyPath());
  }
  Plan p;
  p.entities = request.includesSubentities ? entity->selfAndDescendants()
                                           : QList<const EntityDescription*>{entity};
  if (request.predicate) {
    p.filter = sql::translatePredicate(*request.predicate, entity, store.identifier(),
                                       Internals::schema(store));
  }
  p.order = sql::translateSort(request.sortDescriptors, entity, Internals::schema(store));
  return p;
}

// Runs an evaluation, turning the evaluator's failures (unknown keys, comparisons it
// cannot make) into the store's error.
template <class F>
auto evaluating(F&& f) {
  try {
    return f();
  } catch (const basis::KeyValueException& e) {
    badRequest(QStringLiteral("the fetch reads an unknown key: %1").arg(e.message()));
  } catch (const predicate::EvaluationException& e) {
    badRequest(QStringLiteral("the fetch cannot be evaluated: %1").arg(e.message()));
  }
}

// How a side of a comparison names objects: as objects (SELF, a relationship), as
// their URIs ("objectID"), or not at all.
enum class Identity { None, Object, URI };

Identity identityOf(const predicate::Expression& e, const EntityDescription* entity) {
  if (e.type() == predicate::ExpressionType::EvaluatedObject) {
    return Identity::Object;
  }
  if (e.type() != predicate::ExpressionType::KeyPath ||
      (e.operand() && e.operand()->type() != predicate::ExpressionType::EvaluatedObject)) {
    return Identity::None;
  }
  const QStringList parts = e.keyPath().split(QLatin1Char('.'));
  const EntityDescription* at = entity;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool last = i == parts.size() - 1;
    if (parts[i] == QLatin1String("objectID")) {
      return last ? Identity::URI : Identity::None;
    }
    if (parts[i] == QLatin1String("self")) {
      if (last) {
        return Identity::Object;
      }
      continue;
    }
    const RelationshipDescription* r = at->relationship(parts[i]);
    if (!r) {
      return Identity::None;
    }
    if (last) {
      return Identity::Object;
    }
    at = r->destination;
  }
  return Identity::None;
}

} // namespace

predicate::PredicatePtr ManagedObjectContext::localized(const predicate::PredicatePtr& p,
                                                        const EntityDescription* entity) {
  if (!p) {
    return p;
  }
  if (p->kind() == predicate::PredicateKind::Compound) {
    const auto& compound = static_cast<const predicate::CompoundPredicate&>(*p);
    QList<predicate::PredicatePtr> subs;
    bool changed = false;
    for (const predicate::PredicatePtr& sub : compound.subpredicates()) {
      subs.append(localized(sub, entity));
      changed = changed || subs.back() != sub;
    }
    return changed ? std::make_shared<predicate::CompoundPredicate>(
                         compound.compoundPredicateType(), std::move(subs))
                   : p;
  }
  if (p->kind() != predicate::PredicateKind::Comparison) {
    return p;
  }
  const auto& c = static_cast<const predicate::ComparisonPredicate&>(*p);
  auto local = [&](const ObjectID& id) -> basis::KeyValue {
    if (ManagedObjectPtr o = registered_.value(id)) {
      return basis::KeyValue(basis::KeyValueObject(o));
    }
    if (id.isTemporaryID() || id.storeIdentifier() != store_->identifier()) {
      // No object of this context has it: it matches nothing.
      return basis::KeyValue(basis::Value(id.uriRepresentation()));
    }
    return basis::KeyValue(basis::KeyValueObject(objectWithID(id)));
  };
  std::function<basis::KeyValue(const basis::KeyValue&, Identity)> convert =
      [&](const basis::KeyValue& kv, Identity kind) -> basis::KeyValue {
    if (const basis::KeyValue::List* list = kv.listIf()) {
      basis::KeyValue::List out;
      out.reserve(list->size());
      for (const basis::KeyValue& element : *list) {
        out.append(convert(element, kind));
      }
      return basis::KeyValue(std::move(out));
    }
    const basis::KeyValueObject object = kv.objectIf();
    const ObjectID* id = nullptr;
    if (auto* managed = dynamic_cast<const ManagedObject*>(object.get())) {
      if (managed->context_ == this && kind == Identity::Object) {
        return kv;
      }
      id = &managed->objectID();
    } else if (auto* constant = dynamic_cast<const ObjectIDConstant*>(object.get())) {
      id = &constant->objectID();
    }
    if (id) {
      return kind == Identity::URI ? basis::KeyValue(basis::Value(id->uriRepresentation()))
                                   : local(*id);
    }
    const basis::Value* v = kv.valueIf();
    if (kind == Identity::Object && v && v->isArray()) {
      basis::KeyValue::List out;
      for (const basis::Value& element : *v->arrayIf()) {
        out.append(convert(basis::KeyValue(element), kind));
      }
      return basis::KeyValue(std::move(out));
    }
    if (kind == Identity::Object && v && v->isString()) {
      if (std::optional<ObjectID> uri = store_->objectIDForURI(*v->stringIf())) {
        return local(*uri);
      }
    }
    return kv;
  };
  predicate::ExpressionPtr left = c.leftExpression(), right = c.rightExpression();
  auto side = [&](predicate::ExpressionPtr& constant, const predicate::Expression& other) {
    const Identity kind = identityOf(other, entity);
    if (kind == Identity::None || constant->type() != predicate::ExpressionType::ConstantValue) {
      return false;
    }
    const basis::KeyValue converted = convert(constant->constantValue(), kind);
    if (converted == constant->constantValue()) {
      return false;
    }
    constant = predicate::Expression::constant(converted);
    return true;
  };
  const bool changed = side(right, *left) | side(left, *c.rightExpression());
  if (!changed) {
    return p;
  }
  return predicate::ComparisonPredicate::make(left, right, c.predicateOperatorType(),
                                              c.comparisonPredicateModifier(), c.options());
}

QList<ManagedObjectPtr> ManagedObjectContext::fetchObjects(const FetchRequest& request) {
  const EntityDescription* entity = entityNamed(request.entityName);
  const Plan p = plan(entity, request, *store_);
  PendingIDs up;
  const bool pending = pendingChangesCount(request, entity, up);
  const long long limit = request.fetchLimit > 0 ? request.fetchLimit : -1;
  const long long offset = std::max(0LL, request.fetchOffset);

  auto adopt = [&](ObjectSnapshot& s) {
    return this->adopt(std::move(s), request.shouldRefreshRefetchedObjects);
  };

  // Everything in SQL: nothing unsaved in play, and SQL decides exactly what memory would.
  const bool exactFilter = !request.predicate || (p.filter && p.filter->exact);
  if (!pending && exactFilter && p.order) {
    QList<ObjectSnapshot> rows = Internals::fetchRows(
        *store_, p.entities,
        {p.filter ? p.filter->where : QString(),
         p.filter ? p.filter->bindings : basis::Value::Array(),
         request.sortDescriptors.isEmpty() ? QString() : *p.order, limit, offset});
    registered_.reserve(registered_.size() + rows.size());
    QList<ManagedObjectPtr> out;
    out.reserve(rows.size());
    for (ObjectSnapshot& s : rows) {
      out.append(adopt(s));
    }
    return out;
  }

  // The store's rows that may match, with the unsaved changes of this context and its
  // ancestors laid over them: an object an ancestor changed is read through it, and the
  // ones it inserted or updated join the candidates. Unsaved changes of related objects
  // are not in the rows a relationship path reads, so such paths filter in memory only.
  QList<ManagedObjectPtr> candidates;
  const bool usable = p.filter && !(pending && p.filter->throughRelationships);
  QList<ObjectSnapshot> rows =
      Internals::fetchRows(*store_, p.entities,
                           {usable ? p.filter->where : QString(),
                            usable ? p.filter->bindings : basis::Value::Array(), QString(), -1, 0});
  registered_.reserve(registered_.size() + rows.size());
  candidates.reserve(rows.size() + up.live.size());
  for (ObjectSnapshot& s : rows) {
    candidates.append(up.changed.contains(s.id) ? objectWithID(s.id) : adopt(s));
  }
  for (const ObjectID& id : up.live) {
    candidates.append(objectWithID(id));
  }
  if (request.includesPendingChanges) {
    for (const ManagedObjectPtr& o : updated_ + inserted_) {
      if (o->entity_->isKindOf(entity) && (request.includesSubentities || o->entity_ == entity)) {
        candidates.append(o);
      }
    }
  }
  QSet<const ManagedObject*> seen;
  QList<basis::KeyValue> passed;
  const predicate::PredicatePtr test = localized(request.predicate, entity);
  for (const ManagedObjectPtr& o : candidates) {
    if (seen.contains(o.get()) || !o->context_ || (request.includesPendingChanges && o->deleted_)) {
      continue;
    }
    seen.insert(o.get());
    try {
      o->fireFault();
    } catch (const StoreException& e) {
      if (e.error().code() != errorCode(StoreErrorCondition::ObjectVanished)) {
        throw;
      }
      continue; // deleted by another context since the parent listed it
    }
    if (o->inaccessible_) {
      continue;
    }
    const basis::KeyValue object{basis::KeyValueObject(o)};
    if (!test || evaluating([&] { return test->evaluate(object); })) {
      passed.append(object);
    }
  }
  if (!request.sortDescriptors.isEmpty()) {
    // Ties keep the store's order: saved objects by key, then unsaved ones as inserted.
    std::stable_sort(
        passed.begin(), passed.end(), [](const basis::KeyValue& a, const basis::KeyValue& b) {
          const ObjectID& x = static_cast<const ManagedObject*>(a.objectIf().get())->objectID();
          const ObjectID& y = static_cast<const ManagedObject*>(b.objectIf().get())->objectID();
          if (x.isTemporaryID() != y.isTemporaryID()) {
            return y.isTemporaryID();
          }
          return !x.isTemporaryID() && x.primaryKey() < y.primaryKey();
        });
    passed = evaluating([&] { return predicate::sortedArray(passed, request.sortDescriptors); });
  }
  QList<ManagedObjectPtr> out;
  for (qsizetype i = offset; i < passed.size() && (limit < 0 || out.size() < limit); ++i) {
    out.append(std::static_pointer_cast<ManagedObject>(passed[i].objectIf()));
  }
  return out;
}

ManagedObjectPtr ManagedObjectContext::adopt(ObjectSnapshot&& s, bool refresh) {
  ManagedObjectPtr o = registered_.value(s.id);
  if (!o) {
    o = ManagedObject::instantiate(s.id.entity());
    o->id_ = s.id;
    registerObject(o);
    o->applySnapshot(std::move(s), false);
    o->awakeFromFetch();
  } else if (o->fault_) {
    o->applySnapshot(std::move(s), false);
    o->awakeFromFetch();
  } else if (refresh) {
    o->applySnapshot(std::move(s), true);
  }
  return o;
}

void ManagedObjectContext::prefetch(const QList<ManagedObjectPtr>& objects,
                                    const QStringList& keyPaths) {
  if (parent_) {
    return;
  }
  for (const QString& path : keyPaths) {
    QList<ManagedObjectPtr> sources = objects;
    const QStringList steps = path.split(QLatin1Char('.'));
    for (qsizetype step = 0; step < steps.size(); ++step) {
      const QString& key = steps[step];
      const bool last = step == steps.size() - 1;
      const RelationshipDescription* r = nullptr;
      for (const ManagedObjectPtr& o : sources) {
        if ((r = o->entity_->relationship(key))) {
          break;
        }
      }
      if (!r) {
        break;
      }
      // Sources of several sub-entities: whether each has the relationship, by entity.
      QHash<const EntityDescription*, bool> has;
      auto hasKey = [&](const ManagedObject* o) {
        auto it = has.find(o->entity_);
        if (it == has.end()) {
          it = has.insert(o->entity_, o->entity_->relationship(key) != nullptr);
        }
        return *it;
      };
      QList<long long> keys;
      QSet<long long> asked;
      QList<ManagedObjectPtr> next;
      for (const ManagedObjectPtr& o : sources) {
        if (o->fault_ || o->inaccessible_ || !hasKey(o.get())) {
          continue;
        }
        const ManagedObject::RelationshipSlot& slot = o->relationships_[std::size_t(r->index)];
        if (!r->toMany) {
          if (slot.one && slot.one->fault_ && !slot.one->id_.isTemporaryID() &&
              !asked.contains(slot.one->id_.primaryKey())) {
            asked.insert(slot.one->id_.primaryKey());
            keys.append(slot.one->id_.primaryKey());
          }
        } else if (!slot.loaded && !o->id_.isTemporaryID()) {
          keys.append(o->id_.primaryKey());
        }
      }
      QList<QPair<long long, ObjectSnapshot>> rows =
          keys.isEmpty() ? QList<QPair<long long, ObjectSnapshot>>()
                         : Internals::loadRelated(*store_, *r, keys);
      QHash<long long, QList<ManagedObjectPtr>> bySource;
      bySource.reserve(keys.size());
      registered_.reserve(registered_.size() + rows.size());
      for (auto& [source, row] : rows) {
        ManagedObjectPtr d = adopt(std::move(row), false);
        if (r->toMany) {
          bySource[source].append(std::move(d));
        }
      }
      for (const ManagedObjectPtr& o : sources) {
        if (o->fault_ || o->inaccessible_ || !hasKey(o.get())) {
          continue;
        }
        ManagedObject::RelationshipSlot& slot = o->relationships_[std::size_t(r->index)];
        if (r->toMany && !slot.loaded && !o->id_.isTemporaryID()) {
          slot.many = bySource.take(o->id_.primaryKey());
          if (r->isForeignKeyToMany()) {
            // In key order, as a list loaded on its own.
            std::sort(slot.many.begin(), slot.many.end(),
                      [](const ManagedObjectPtr& x, const ManagedObjectPtr& y) {
                        return x->id_.primaryKey() < y->id_.primaryKey();
                      });
          }
          slot.loaded = true;
        }
        if (last) {
          continue;
        }
        if (!r->toMany && slot.one) {
          next.append(slot.one);
        } else if (r->toMany) {
          next += slot.many;
        }
      }
      sources = std::move(next);
    }
  }
}

QList<ManagedObjectPtr> ManagedObjectContext::fetch(const FetchRequest& request) {
  checkQueue();
  QList<ManagedObjectPtr> out = fetchObjects(request);
  if (!request.relationshipKeyPathsForPrefetching.isEmpty()) {
    prefetch(out, request.relationshipKeyPathsForPrefetching);
  }
  return out;
}

QList<ObjectID> ManagedObjectContext::fetchObjectIDs(const FetchRequest& request) {
  checkQueue();
  QList<ObjectID> out;
  for (const ManagedObjectPtr& o : fetchObjects(request)) {
    out.append(o->id_);
  }
  return out;
}

bool ManagedObjectContext::pendingChangesCount(const FetchRequest& request,
                                               const EntityDescription* entity,
                                               PendingIDs& ancestors) {
  if (!request.includesPendingChanges) {
    return false;
  }
  if (parent_) {
    parent_->performAndWait(
        [&] { parent_->collectPending(entity, request.includesSubentities, ancestors); });
  }
  return ancestors.any || hasChanges() || !unprocessedDeletes_.isEmpty();
}

void ManagedObjectContext::collectPending(const EntityDescription* entity, bool subentities,
                                          PendingIDs& out) {
  for (const QList<ManagedObjectPtr>* list : {&inserted_, &updated_, &deleted_}) {
    for (const ManagedObjectPtr& o : *list) {
      if (!o->hasChanges() && !o->deleted_) {
        continue;
      }
      out.any = true;
      out.changed.insert(o->id_);
      if (!o->deleted_ && o->entity_->isKindOf(entity) && (subentities || o->entity_ == entity)) {
        out.live.append(o->id_);
      }
    }
  }
  for (const ManagedObjectPtr& o : unprocessedDeletes_) {
    out.any = true;
    out.changed.insert(o->id_);
  }
  if (parent_) {
    parent_->performAndWait([&] { parent_->collectPending(entity, subentities, out); });
  }
}

long long ManagedObjectContext::count(const FetchRequest& request) {
  checkQueue();
  const EntityDescription* entity = entityNamed(request.entityName);
  PendingIDs up;
  const bool pending = pendingChangesCount(request, entity, up);
  if (!pending && request.fetchLimit <= 0 && request.fetchOffset <= 0) {
    const Plan p = plan(entity, request, *store_);
    if (!request.predicate) {
      return Internals::countRows(*store_, p.entities, {});
    }
    if (p.filter && p.filter->exact) {
      return Internals::countRows(*store_, p.entities, {p.filter->where, p.filter->bindings});
    }
  }
  return fetchObjects(request).size();
}

basis::Value::Array ManagedObjectContext::fetchDictionaries(const FetchRequest& request) {
  checkQueue();
  const EntityDescription* entity = entityNamed(request.entityName);
  QStringList keys = request.propertiesToFetch;
  if (keys.isEmpty()) {
    for (const AttributeDescription& a : entity->attributes()) {
      keys.append(a.name);
    }
  }
  for (const QString& key : keys) {
    const RelationshipDescription* r = entity->relationship(key);
    if (!entity->attribute(key) && (!r || r->toMany) && key != QLatin1String("objectID")) {
      badRequest(QStringLiteral("%1 has no attribute or to-one relationship \"%2\"")
                     .arg(entity->name(), key));
    }
  }
  basis::Value::Array out;
  QSet<QByteArray> distinct;
  for (const ManagedObjectPtr& o : fetchObjects(request)) {
    basis::Value::Dictionary d;
    for (const QString& key : keys) {
      if (entity->attribute(key)) {
        d.insert(key, o->value(key));
      } else if (key == QLatin1String("objectID")) {
        d.insert(key, o->id_.uriRepresentation());
      } else {
        ManagedObjectPtr to = o->object(key);
        d.insert(key, to ? basis::Value(to->id_.uriRepresentation()) : basis::Value());
      }
    }
    basis::Value row(std::move(d));
    if (request.returnsDistinctResults) {
      const QByteArray identity = row.debugDescription().toUtf8();
      if (distinct.contains(identity)) {
        continue;
      }
      distinct.insert(identity);
    }
    out.append(std::move(row));
  }
  return out;
}

QList<ObjectID> ManagedObjectContext::batchDelete(const FetchRequest& request) {
  checkQueue();
  if (parent_) {
    badRequest(QStringLiteral("a batch delete runs on a context over the store"));
  }
  const EntityDescription* entity = entityNamed(request.entityName);
  const Plan p = plan(entity, request, *store_);
  if (request.predicate && !(p.filter && p.filter->exact)) {
    badRequest(QStringLiteral("a batch delete needs a predicate the store can run in SQL"));
  }
  QList<ObjectID> cleared;
  const QList<ObjectID> ids =
      Internals::batchDelete(*store_, p.entities,
                             {p.filter ? p.filter->where : QString(),
                              p.filter ? p.filter->bindings : basis::Value::Array()},
                             transactionAuthor_, name_, &cleared);
  for (const ObjectID& id : ids) {
    if (ManagedObjectPtr o = registered_.value(id)) {
      forget(o.get(), false);
      o->didTurnIntoFault();
      pendingDeleted_.append(id);
    }
  }
  for (const ObjectID& id : cleared) {
    if (ManagedObjectPtr o = registered_.value(id); o && !o->fault_ && !o->inaccessible_) {
      refresh(o, o->hasChanges());
    }
  }
  processPendingChanges();
  return ids;
}

} // namespace store
