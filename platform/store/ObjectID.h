#pragma once
// store::ObjectID: the identity of one stored object, a small value passed between
// queues instead of objects.
//
// A new object's ID is temporary (a random UUID) until its context saves it or obtains
// permanent IDs; the permanent ID (the store's UUID, the entity and the row's key in
// its table) never changes afterwards. URI forms:
//   permanent  "x-coredata://<STORE-UUID>/<Entity>/p<N>"
//   temporary  "x-coredata://<STORE-UUID>/<Entity>/t<UUID>" (empty store part when the
//              object has no store yet)
// A temporary and a permanent ID of one object are different IDs.
//
// Any thread; the entity pointer stays valid while its model lives.

#include "basis/data/Uuid.h"
#include "basis/kvc/KeyValueCoding.h"
#include "store/model/Model.h"

#include <QHash>
#include <QString>

#include <optional>

namespace store {

class ObjectID {
public:
  ObjectID() = default;
  static ObjectID temporary(const EntityDescription* entity, const QString& storeIdentifier = {});
  static ObjectID permanent(const EntityDescription* entity, const QString& storeIdentifier,
                            long long primaryKey);
  // Reads a URI form against the model; none when it is malformed or names an unknown
  // entity.
  static std::optional<ObjectID> fromURI(const QString& uri, const Model& model);

  bool isNull() const { return entity_ == nullptr; }
  bool isTemporaryID() const { return isTemporary_; }
  const EntityDescription* entity() const { return entity_; }
  const QString& storeIdentifier() const { return store_; }
  // The row key; 0 for a temporary ID.
  long long primaryKey() const { return pk_; }
  QString uriRepresentation() const;

  // Permanent IDs are equal by store, root table and key (an object's entity is
  // fixed, so the root table is enough); temporary ones by their UUID.
  // Inline: registry lookups compare keys at every probe.
  bool operator==(const ObjectID& other) const {
    if (isTemporary_ || other.isTemporary_) {
      return isTemporary_ == other.isTemporary_ && temporary_ == other.temporary_;
    }
    if (!entity_ || !other.entity_) {
      return entity_ == other.entity_;
    }
    // The store part is one shared string in nearly every ID: its data compares first.
    return pk_ == other.pk_ && entity_->rootEntity() == other.entity_->rootEntity() &&
           (store_.constData() == other.store_.constData() || store_ == other.store_);
  }
  bool operator!=(const ObjectID& other) const { return !(*this == other); }
  size_t hash(size_t seed) const;

private:
  const EntityDescription* entity_ = nullptr;
  QString store_;
  // Kept as bytes, not text: contexts hash and compare the IDs of every new object.
  basis::Uuid temporary_;
  bool isTemporary_ = false;
  long long pk_ = 0;
};

inline size_t qHash(const ObjectID& id, size_t seed = 0) {
  return id.hash(seed);
}

// An ID as a predicate constant: fetches compare it with objects by ID ("SELF IN %@",
// "person == %@"), as they compare store objects of any context. Read by key it gives
// its URI under "objectID".
class ObjectIDConstant final : public basis::KeyValueCoding {
public:
  explicit ObjectIDConstant(ObjectID id) : id_(std::move(id)) {}
  const ObjectID& objectID() const { return id_; }
  basis::KeyValue valueForKey(const QString& key) const override;

private:
  ObjectID id_;
};

basis::KeyValue predicateConstant(const ObjectID& id);
basis::KeyValue::List predicateConstants(const QList<ObjectID>& ids);

} // namespace store
