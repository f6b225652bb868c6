#pragma once
// store::ManagedObject: one object of the store, generic storage that typed record
// classes (ContactMO, BookMO, ...) wrap with thin accessors.
//
// An object belongs to at most one context and is used only on that context's queue.
// Values are read and written by key: attributes as basis::Value (checked against the
// attribute's type: a wrong type or an unknown key throws StoreException with a
// validation error), to-one relationships as objects, to-many relationships as lists in
// a stable order (insertion order for new links, key order for stored ones). Setting one
// side of a relationship keeps the inverse side in step at once.
//
// An object fetched by ID starts as a fault: its values load from the store (or the
// parent context) at the first read. When the row vanished meanwhile, that read gives
// absent values and the object counts as deleted (isDeleted()); a context with
// shouldDeleteInaccessibleFaults off makes the read throw StoreException (133000)
// instead.
//
// Subclasses override the hooks (awakeFromInsert, awakeFromFetch, willChangeValueForKey,
// didChangeValueForKey, didTurnIntoFault, validateForInsert/Update/Delete) and register a
// factory with registerClass(), so objects of their entity come back as their class.
//
// Ownership: a context holds its registered objects; objects hold their related
// objects. Resetting or destroying the context breaks those links.

#include "basis/kvc/KeyValueCoding.h"
#include "store/ObjectID.h"
#include "store/StoreError.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {

class ManagedObject;
class ManagedObjectContext;
using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

// What a row holds for one object: the values the store or a parent context hands to a
// context. Internal to the store's parts.
struct ObjectSnapshot {
  ObjectID id;
  long long version = 0;
  std::vector<basis::Value> attributes;
  // By relationship index; only to-one entries are used.
  std::vector<std::optional<ObjectID>> toOne;
};

class ManagedObject : public basis::KeyValueCoding,
                      public std::enable_shared_from_this<ManagedObject> {
public:
  using Factory = std::function<ManagedObjectPtr(const EntityDescription* entity)>;

  // An object of the entity in no context (insert it later with the context's insert()).
  // Throws StoreException for an abstract entity.
  static ManagedObjectPtr create(const EntityDescription* entity);
  // The class registered for the entity's class name (searched up the entity's
  // ancestors), or the plain class. Any thread.
  static void registerClass(const QString& className, Factory factory);

  explicit ManagedObject(const EntityDescription* entity);
  ~ManagedObject() override;

  const EntityDescription& entity() const { return *entity_; }
  // nullptr when the object is in no context (never inserted, or deleted and saved).
  ManagedObjectContext* managedObjectContext() const { return context_; }
  const ObjectID& objectID() const { return id_; }

  bool isFault() const { return fault_; }
  bool isInserted() const { return inserted_; }
  bool isDeleted() const { return deleted_; }
  // Registered, not inserted, not deleted, and changed since the last save.
  bool isUpdated() const;
  bool hasChanges() const { return inserted_ || deleted_ || isUpdated(); }

  // Attributes. Throws StoreException for an unknown key or a value of the wrong type.
  basis::Value value(const QString& key) const;
  void setValue(const QString& key, const basis::Value& value);
  // To-one relationships.
  ManagedObjectPtr object(const QString& key) const;
  void setObject(const QString& key, const ManagedObjectPtr& object);
  // To-many relationships.
  QList<ManagedObjectPtr> objects(const QString& key) const;
  void setObjects(const QString& key, const QList<ManagedObjectPtr>& objects);
  void addObject(const QString& key, const ManagedObjectPtr& object);
  void removeObject(const QString& key, const ManagedObjectPtr& object);

  // basis::KeyValueCoding: attributes as Values, to-one as objects, to-many as lists;
  // "objectID" gives the URI form. Unknown keys throw basis::UndefinedKeyException.
  basis::KeyValue valueForKey(const QString& key) const override;
  void setValueForKey(const basis::KeyValue& value, const QString& key) override;

  // Attribute and to-one values changed since the last save, by key (to-one values as
  // the destination's URI, null when cleared); to-many keys map to null.
  basis::Value::Dictionary changedValues() const;
  // The values as last saved or fetched, for the keys given (every attribute when empty).
  basis::Value::Dictionary committedValues(const QStringList& keys = {}) const;
  // Row version as last read from the store.
  long long rowVersion() const { return version_; }
  // Whether the attribute or relationship (by its index in the entity) changed since the
  // last save.
  bool isAttributeChanged(int index) const { return changedAttributes_[index]; }
  bool isRelationshipChanged(int index) const { return changedRelationships_[index]; }
  // The saved value of an attribute and the saved destination of a to-one relationship.
  const basis::Value& committedAttribute(int index) const {
    return (committed_.empty() ? values_ : committed_)[std::size_t(index)];
  }
  const std::optional<ObjectID>& committedToOne(int index) const {
    return committedToOne_[std::size_t(index)];
  }
  // The destinations a to-many relationship gained and lost since the last save.
  const QList<ManagedObjectPtr>& addedObjects(int index) const {
    return relationships_[index].added;
  }
  const QList<ManagedObjectPtr>& removedObjects(int index) const {
    return relationships_[index].removed;
  }

  // Hooks. willSave() runs before validation on every inserted and updated object and may
  // set values (defaults a validation would miss): what it sets is validated and saved.
  virtual void awakeFromInsert() {}
  virtual void awakeFromFetch() {}
  virtual void willChangeValueForKey(const QString&) {}
  virtual void didChangeValueForKey(const QString&) {}
  virtual void didTurnIntoFault() {}
  virtual void willSave() {}
  virtual void didSave() {}
  // Add errors to refuse a save; the defaults check required values and deny rules.
  virtual void validateForInsert(QList<basis::Error>& errors) const;
  virtual void validateForUpdate(QList<basis::Error>& errors) const;
  virtual void validateForDelete(QList<basis::Error>& errors) const;

private:
  friend class ManagedObjectContext;
  friend class PersistentStore;
  struct RelationshipSlot {
    bool loaded = false;
    ManagedObjectPtr one;
    QList<ManagedObjectPtr> many;
    // To-many: the changes since the last save, so that saves merge links one by one.
    QList<ManagedObjectPtr> added, removed;
  };

  // An empty instance of the entity's registered class (no ID, no defaults).
  static ManagedObjectPtr instantiate(const EntityDescription* entity);
  void checkQueue() const;
  void fireFault() const;
  // Saved: the current values become the committed ones.
  void commit(long long version);
  void applySnapshot(const ObjectSnapshot& snapshot, bool keepChanges);
  void applySnapshot(ObjectSnapshot&& snapshot, bool keepChanges);
  ObjectSnapshot snapshot() const;
  void ensureLoaded(const RelationshipDescription& r) const;
  void markChanged();
  void clearChanges();
  void turnIntoFault();
  void breakLinks();
  // Relationship edits without and with inverse maintenance.
  void rawSetOne(const RelationshipDescription& r, const ManagedObjectPtr& object);
  void rawAdd(const RelationshipDescription& r, const ManagedObjectPtr& object);
  void rawRemove(const RelationshipDescription& r, const ManagedObject* object);
  void linkInverse(const RelationshipDescription& r, const ManagedObjectPtr& other);
  void unlinkInverse(const RelationshipDescription& r, ManagedObject* other);
  const AttributeDescription& attributeFor(const QString& key) const;
  const RelationshipDescription& relationshipFor(const QString& key, bool toMany) const;

  const EntityDescription* entity_;
  ManagedObjectContext* context_ = nullptr;
  ObjectID id_;
  mutable bool fault_ = false;
  // The row was gone when the fault fired: absent values, counted as deleted.
  bool inaccessible_ = false;
  bool inserted_ = false;
  bool deleted_ = false;
  long long version_ = 0;
  mutable std::vector<basis::Value> values_;
  mutable std::vector<RelationshipSlot> relationships_;
  // The saved state: attribute values and to-one destinations. The attribute values are
  // kept apart only once one changes (empty: they are values_), so a fetched object
  // holds one copy of its row.
  std::vector<basis::Value> committed_;
  std::vector<std::optional<ObjectID>> committedToOne_;
  // Kept inside the object for the usual small entity: a context holds objects by the
  // hundred thousand, and each heap block costs on making and on freeing.
  QVarLengthArray<bool, 16> changedAttributes_;
  QVarLengthArray<bool, 8> changedRelationships_;
};

} // namespace store
