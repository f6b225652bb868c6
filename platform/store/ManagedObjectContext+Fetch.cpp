// Fetches: SQL narrows the rows, memory decides. A fetch with no unsaved changes in
// play runs whole in SQL (filter, order, limit); otherwise the store gives the rows
// that match in SQL, the context swaps in its own versions of changed objects, adds its
// inserted ones, and filters, sorts and cuts in memory.

#include "store/ManagedObjectContext.h"

#include <algorithm>

namespace store {

namespace {

[[noreturn]] void badRequest(const QString& message) {
  throw StoreException(makeError(StoreErrorCondition::OperationFailed, message));
}

int typeRank(const basis::Value& v) {
  switch (v.type()) {
  case basis::Value::Type::Null: return 0;
  case basis::Value::Type::Bool:
  case basis::Value::Type::Integer:
  case basis::Value::Type::Real: return 1;
  case basis::Value::Type::Date: return 2;
  case basis::Value::Type::String: return 3;
  case basis::Value::Type::Data: return 4;
  default: return 5;
  }
}

// The order SQLite gives the stored forms: null first, then numbers (bools as 0 and 1,
// dates as their seconds), text, blobs.
int compareValues(const basis::Value& a, const basis::Value& b) {
  auto number = [](const basis::Value& v) {
    if (v.isBool()) {
      return *v.toBool() ? 1.0 : 0.0;
    }
    if (v.isDate()) {
      return v.toDate()->secondsSinceReferenceDate();
    }
    return v.toDouble().value_or(0);
  };
  const int ra = typeRank(a) == 2 ? 1 : typeRank(a), rb = typeRank(b) == 2 ? 1 : typeRank(b);
  if (ra != rb) {
    return ra < rb ? -1 : 1;
  }
  switch (ra) {
  case 1: {
    if (a.isInteger() && b.isInteger() && a.toInt64() && b.toInt64()) {
      return *a.toInt64() < *b.toInt64() ? -1 : (*a.toInt64() > *b.toInt64() ? 1 : 0);
    }
    const double x = number(a), y = number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  case 3: {
    // SQLite's binary order is UTF-8 byte order, which is code point order.
    const QString &x = *a.stringIf(), &y = *b.stringIf();
    const QList<uint> cx = x.toUcs4(), cy = y.toUcs4();
    return std::lexicographical_compare(cx.begin(), cx.end(), cy.begin(), cy.end())
               ? -1
               : (std::lexicographical_compare(cy.begin(), cy.end(), cx.begin(), cx.end()) ? 1 : 0);
  }
  case 4: {
    const int c = a.dataIf()->compare(*b.dataIf());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  default:
    return 0;
  }
}

struct Plan {
  QList<const EntityDescription*> entities;
  QString where;
  basis::Value::Array bindings;
  QString orderBy;
  // Filters in the attribute's own kind, for the check in memory.
  QList<std::pair<const AttributeDescription*, basis::Value>> attributeFilters;
  QList<std::pair<const RelationshipDescription*, ObjectID>> relationshipFilters;
  bool impossible = false;
};

Plan plan(const EntityDescription* entity, const FetchRequest& request) {
  Plan p;
  p.entities = request.includesSubentities ? entity->selfAndDescendants() : QList<const EntityDescription*>{entity};
  QStringList clauses;
  for (const FetchRequest::KeyEquals& f : request.filters) {
    if (const AttributeDescription* a = entity->attribute(f.key)) {
      // The value as the attribute keeps it; one that cannot be kept matches nothing.
      ManagedObjectPtr probe = std::make_shared<ManagedObject>(entity);
      basis::Value v;
      try {
        probe->setValue(f.key, f.value);
        v = probe->value(f.key);
      } catch (const StoreException&) {
        p.impossible = true;
        continue;
      }
      p.attributeFilters.append({a, v});
      if (v.isNull()) {
        clauses.append(a->column + QStringLiteral(" IS NULL"));
      } else {
        clauses.append(a->column + QStringLiteral(" = ?"));
        p.bindings.append(v);
      }
      continue;
    }
    const RelationshipDescription* r = entity->relationship(f.key);
    if (!r || r->toMany) {
      badRequest(QStringLiteral("%1 has no attribute or to-one relationship \"%2\"").arg(entity->name(), f.key));
    }
    p.relationshipFilters.append({r, f.objectID});
    if (f.objectID.isNull()) {
      clauses.append(r->column + QStringLiteral(" IS NULL"));
    } else if (f.objectID.isTemporaryID()) {
      p.impossible = true; // no saved row points at an unsaved object
    } else {
      clauses.append(r->column + QStringLiteral(" = ?"));
      p.bindings.append(basis::Value(f.objectID.primaryKey()));
    }
  }
  p.where = clauses.join(QStringLiteral(" AND "));
  QStringList order;
  for (const SortDescriptor& s : request.sortDescriptors) {
    const AttributeDescription* a = entity->attribute(s.key);
    if (!a) {
      badRequest(QStringLiteral("%1 cannot be sorted by \"%2\"").arg(entity->name(), s.key));
    }
    order.append(a->column + (s.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
  }
  if (!order.isEmpty()) {
    order.append(QStringLiteral("Z_PK"));
  }
  p.orderBy = order.join(QStringLiteral(", "));
  return p;
}

bool matches(const ManagedObject& o, const Plan& p) {
  for (const auto& [a, v] : p.attributeFilters) {
    if (o.value(a->name) != v) {
      return false;
    }
  }
  for (const auto& [r, id] : p.relationshipFilters) {
    ManagedObjectPtr d = o.object(r->name);
    if (id.isNull() ? d != nullptr : (!d || d->objectID() != id)) {
      return false;
    }
  }
  return true;
}

} // namespace

QList<ManagedObjectPtr> ManagedObjectContext::fetchObjects(const FetchRequest& request) {
  const EntityDescription* entity = entityNamed(request.entityName);
  const Plan p = plan(entity, request);
  const bool pending = request.includesPendingChanges && (parent_ || hasChanges() || !unprocessedDeletes_.isEmpty());
  const long long limit = request.fetchLimit > 0 ? request.fetchLimit : -1;
  const long long offset = std::max(0LL, request.fetchOffset);

  auto adopt = [&](const ObjectSnapshot& s) {
    ManagedObjectPtr o = registered_.value(s.id);
    if (!o) {
      o = ManagedObject::instantiate(s.id.entity());
      o->id_ = s.id;
      registerObject(o);
      o->applySnapshot(s, false);
      o->awakeFromFetch();
    } else if (o->fault_) {
      o->applySnapshot(s, false);
      o->awakeFromFetch();
    } else if (request.shouldRefreshRefetchedObjects) {
      o->applySnapshot(s, true);
    }
    return o;
  };

  if (!pending && !parent_) {
    if (p.impossible) {
      return {};
    }
    QList<ManagedObjectPtr> out;
    for (const ObjectSnapshot& s : store_->fetchRows(p.entities, p.where, p.bindings, p.orderBy, limit, offset)) {
      out.append(adopt(s));
    }
    return out;
  }

  QList<ManagedObjectPtr> candidates;
  QSet<const ManagedObject*> seen;
  if (!parent_) {
    if (!p.impossible) {
      for (const ObjectSnapshot& s : store_->fetchRows(p.entities, p.where, p.bindings, QString(), -1, 0)) {
        candidates.append(adopt(s));
      }
    }
  } else {
    FetchRequest below = request;
    below.fetchLimit = 0;
    below.fetchOffset = 0;
    below.sortDescriptors.clear();
    below.resultType = FetchRequest::ResultType::ManagedObjectID;
    QList<ObjectID> ids;
    parent_->performAndWait([&] { ids = parent_->fetchObjectIDs(below); });
    for (const ObjectID& id : ids) {
      candidates.append(objectWithID(id));
    }
  }
  if (request.includesPendingChanges) {
    for (const ManagedObjectPtr& o : updated_ + inserted_) {
      if (o->entity_->isKindOf(entity) && (request.includesSubentities || o->entity_ == entity)) {
        candidates.append(o);
      }
    }
  }
  QList<ManagedObjectPtr> out;
  for (const ManagedObjectPtr& o : candidates) {
    if (seen.contains(o.get()) || !o->context_) {
      continue;
    }
    seen.insert(o.get());
    if (request.includesPendingChanges && o->deleted_) {
      continue;
    }
    try {
      if (matches(*o, p)) {
        out.append(o);
      }
    } catch (const StoreException& e) {
      if (e.error().code() != errorCode(StoreErrorCondition::ObjectVanished)) {
        throw;
      }
      // A row deleted by another context since the parent listed it.
    }
  }
  if (!request.sortDescriptors.isEmpty()) {
    QList<std::pair<const AttributeDescription*, bool>> keys;
    for (const SortDescriptor& s : request.sortDescriptors) {
      keys.append({entity->attribute(s.key), s.ascending});
    }
    std::stable_sort(out.begin(), out.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
      for (const auto& [attr, ascending] : keys) {
        const int c = compareValues(a->value(attr->name), b->value(attr->name));
        if (c != 0) {
          return ascending ? c < 0 : c > 0;
        }
      }
      // Saved objects by key, then unsaved ones in insertion order.
      const bool ta = a->id_.isTemporaryID(), tb = b->id_.isTemporaryID();
      if (ta != tb) {
        return tb;
      }
      return !ta && a->id_.primaryKey() < b->id_.primaryKey();
    });
  }
  if (offset > 0) {
    out = offset >= out.size() ? QList<ManagedObjectPtr>() : out.mid(offset);
  }
  if (limit >= 0 && out.size() > limit) {
    out.resize(limit);
  }
  return out;
}

QList<ManagedObjectPtr> ManagedObjectContext::fetch(const FetchRequest& request) { return fetchObjects(request); }

QList<ObjectID> ManagedObjectContext::fetchObjectIDs(const FetchRequest& request) {
  QList<ObjectID> out;
  for (const ManagedObjectPtr& o : fetchObjects(request)) {
    out.append(o->id_);
  }
  return out;
}

long long ManagedObjectContext::count(const FetchRequest& request) {
  const bool pending = request.includesPendingChanges && (parent_ || hasChanges());
  if (!pending && !parent_ && request.fetchLimit <= 0 && request.fetchOffset <= 0) {
    const EntityDescription* entity = entityNamed(request.entityName);
    const Plan p = plan(entity, request);
    return p.impossible ? 0 : store_->countRows(p.entities, p.where, p.bindings);
  }
  return fetchObjects(request).size();
}

basis::Value::Array ManagedObjectContext::fetchDictionaries(const FetchRequest& request) {
  const EntityDescription* entity = entityNamed(request.entityName);
  QStringList keys = request.propertiesToFetch;
  if (keys.isEmpty()) {
    for (const AttributeDescription& a : entity->attributes()) {
      keys.append(a.name);
    }
  }
  for (const QString& key : keys) {
    const RelationshipDescription* r = entity->relationship(key);
    if (!entity->attribute(key) && (!r || r->toMany)) {
      badRequest(QStringLiteral("%1 has no attribute or to-one relationship \"%2\"").arg(entity->name(), key));
    }
  }
  basis::Value::Array out;
  QSet<QByteArray> distinct;
  for (const ManagedObjectPtr& o : fetchObjects(request)) {
    basis::Value::Dictionary d;
    for (const QString& key : keys) {
      if (entity->attribute(key)) {
        d.insert(key, o->value(key));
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
  if (parent_) {
    badRequest(QStringLiteral("a batch delete runs on a context over the store"));
  }
  const EntityDescription* entity = entityNamed(request.entityName);
  const Plan p = plan(entity, request);
  if (p.impossible) {
    return {};
  }
  const QList<ObjectID> ids = store_->batchDelete(p.entities, p.where, p.bindings, transactionAuthor, name);
  for (const ObjectID& id : ids) {
    if (ManagedObjectPtr o = registered_.value(id)) {
      forget(o.get(), true);
    }
  }
  processPendingChanges();
  return ids;
}

} // namespace store
