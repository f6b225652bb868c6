#pragma once
// The additions to store contexts and objects that every model subsystem works through:
// the common save path (saveOrRollback), saving up a chain of parents, the store's
// metadata, a per-context cache of fetch requests, fetching the same objects again in
// another context, and values the store has no attribute type for (calendar-date arrays,
// JSON-coded structures).
//
// Threads: the fetch-again operations may be called from any thread (they run on the
// context's queue and wait); performChanges and the metadata writer are asynchronous on
// the context's queue; everything else is called on the context's own queue.

#include "DXCalendarDate/DXCalendarDate.h"
#include "basis/core/Error.h"
#include "basis/values/JsonCoding.h"
#include "basis/values/Value.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

// Raised by a save that neither rolls back nor ignores its failure: "Failed to save: …".
class DatabaseSaveError : public basis::Exception {
public:
  explicit DatabaseSaveError(const basis::Error& error)
      : basis::Exception(QStringLiteral("Failed to save: ") + error.localizedDescription()),
        error_(error) {}
  const basis::Error& error() const { return error_; }

private:
  basis::Error error_;
};

using ContextPtr = store::ManagedObjectContextPtr;

// The store's metadata (string keys to values).
basis::Value metaData(const ContextPtr& context);
// Replaces the metadata later, on the context's queue, and saves there.
void setMetaData(const ContextPtr& context, const basis::Value& metadata);
// One key (a null value removes it), read and written together on the context's queue, so
// overlapping updates keep each other's keys.
void setMetaData(const ContextPtr& context, const basis::Value& object, const QString& key);

// Nested scopes in which saveOrRollback does nothing; true adds one, false takes one.
bool isMakingChangesToBeSavedAtomically(const ContextPtr& context);
void setIsMakingChangesToBeSavedAtomically(const ContextPtr& context, bool on);

// Runs the block later on the context's queue, then saveOrRollback(false, false).
void performChanges(const ContextPtr& context, std::function<void()> block);
// False (nothing done) inside an atomic scope; true with nothing to save or after saving.
// On failure: false for a busy store (132001); false keeping the changes with the ignore
// flag (a warning); false after a rollback with the roll-back flag; otherwise throws
// DatabaseSaveError.
bool saveOrRollback(const ContextPtr& context, bool rollback, bool ignoreIfSaveFails);
// Saves the context when it has changes, then its parents; throws the first error.
void recursiveSave(const ContextPtr& context);
qsizetype changedObjectsCount(const ContextPtr& context);

// The request cached under the key (built by the closure at most once while cached).
std::shared_ptr<store::FetchRequest> cacheOrReturnFetchRequest(
    const ContextPtr& context, const QString& key,
    const std::function<store::FetchRequest()>& storeFetch);
// A copy of the cached request, free to change.
store::FetchRequest cachedFetchRequestCopy(const ContextPtr& context, const QString& key,
                                           const std::function<store::FetchRequest()>& storeFetch);

// The objects of this context for the IDs; IDs that fail are skipped.
QList<store::ManagedObjectPtr> getExistingObjects(const ContextPtr& context,
                                                  const QList<store::ObjectID>& ids);
// One entry per input: this context's object, or the given one when the lookup fails.
QList<store::ManagedObjectPtr> getExistingObjects(const ContextPtr& context,
                                                  const QList<store::ManagedObjectPtr>& objects);
QList<store::ObjectID> getManagedIDs(
    const ContextPtr& context,
    const std::function<std::optional<QList<store::ManagedObjectPtr>>()>& fetch);
QList<store::ManagedObjectPtr> getObjs(
    const ContextPtr& context, const std::function<QList<store::ManagedObjectPtr>()>& fetch);

// Calendar dates stored as their text forms, ascending, joined by ","; none and an empty
// array store no value. Pieces that do not parse are dropped on reading.
std::optional<QList<DXCalendarDate>> calendarDateArrayValue(const store::ManagedObject& object,
                                                            const QString& key);
void setCalendarDateArrayValue(store::ManagedObject& object,
                               const std::optional<QList<DXCalendarDate>>& dates,
                               const QString& key);
// The object left its context, or is deleted.
bool retainedObjectHasBeenDeleted(const store::ManagedObject& object);

// A structure as JSON in a data attribute (basis JsonCoding); none when absent or when it
// does not decode. Writing none stores no value; a failed encoding changes nothing.
template <class T>
std::optional<T> unarchivedStruct(const store::ManagedObject& object, const QString& key) {
  const basis::Value value = object.value(key);
  const QByteArray* data = value.dataIf();
  if (!data) return std::nullopt;
  try {
    return basis::decodeJsonBytes<T>(*data);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}
template <class T>
void setArchivedStruct(store::ManagedObject& object, const std::optional<T>& value,
                       const QString& key) {
  if (!value) {
    object.setValue(key, basis::Value());
    return;
  }
  try {
    object.setValue(key, basis::Value(basis::encodeJsonBytes(*value)));
  } catch (const basis::Exception&) {}
}

} // namespace zentact
