#pragma once
// Small typed reads and guarded writes over a record's stored values, for the record
// classes: absent values read as none (or 0 / false where the caller says so), and the
// guarded setters write only when the stored value differs, so that an unchanged
// setting does not mark the record as changed.
//
// Called on the queue of the object's context, like any access to the object.

#include "basis/time/Date.h"
#include "basis/values/Value.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

std::optional<QString> stringValue(const store::ManagedObject& object, const QString& key);
// The empty text for none.
QString stringValueOrEmpty(const store::ManagedObject& object, const QString& key);
std::optional<basis::Date> dateValue(const store::ManagedObject& object, const QString& key);
// Unsigned view of a stored number: none or a non-number reads as 0.
std::uint64_t unsignedValue(const store::ManagedObject& object, const QString& key);

// Writes only when the stored value differs (none and none are equal; none and a value
// differ). True when it wrote.
bool setValueIfChanged(store::ManagedObject& object, const QString& key, const basis::Value& value);
// The same for a to-one relationship.
bool setObjectIfChanged(store::ManagedObject& object, const QString& key,
                        const store::ManagedObjectPtr& value);

// An archived list of strings; none when absent or anything else.
std::optional<QStringList> archivedStringList(const store::ManagedObject& object,
                                              const QString& key);
// Stores tag names once each, sorted without regard to case or diacritics; gives the
// stored list.
QStringList storeTagList(store::ManagedObject& object, const QStringList& tags, const QString& key);

// The object's context, or none.
inline store::ManagedObjectContextPtr contextOf(const store::ManagedObject& object) {
  auto* context = object.managedObjectContext();
  return context ? context->shared_from_this() : nullptr;
}

// The object as T, or nullptr.
template <class T>
std::shared_ptr<T> as(const store::ManagedObjectPtr& object) {
  return std::dynamic_pointer_cast<T>(object);
}

} // namespace zentact
