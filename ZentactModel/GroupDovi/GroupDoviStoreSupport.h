#pragma once
// Attribute reading and the roll-back discipline that the Group Dovi store's template,
// run and history operations share. Internal to the store.

#include "basis/data/Uuid.h"
#include "basis/time/Date.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"

#include <cstdint>
#include <optional>

namespace zentact::groupdovistore {

inline QString stringOf(const store::ManagedObject& object, const char* key) {
  return object.value(QString::fromLatin1(key)).toString().value_or(QString());
}

inline std::optional<QString> optionalStringOf(const store::ManagedObject& object,
                                               const char* key) {
  return object.value(QString::fromLatin1(key)).toString();
}

inline std::int64_t integerOf(const store::ManagedObject& object, const char* key) {
  return object.value(QString::fromLatin1(key)).toInt64().value_or(0);
}

inline std::optional<basis::Uuid> uuidOf(const store::ManagedObject& object, const char* key) {
  const std::optional<QString> text = optionalStringOf(object, key);
  return text ? basis::Uuid::fromString(*text) : std::nullopt;
}

inline std::optional<basis::Date> dateOf(const store::ManagedObject& object, const char* key) {
  return object.value(QString::fromLatin1(key)).toDate();
}

template <typename T>
basis::Value optionalValue(const std::optional<T>& value) {
  return value ? basis::Value(*value) : basis::Value();
}

inline basis::Value optionalUuid(const std::optional<basis::Uuid>& uuid) {
  return uuid ? basis::Value(uuid->toString()) : basis::Value();
}

// Runs the writing steps of an operation; whatever they throw, the context is rolled
// back first.
template <typename F>
auto rollingBack(const store::ManagedObjectContextPtr& context, F&& steps) {
  try {
    return steps();
  } catch (...) {
    context->rollback();
    throw;
  }
}

} // namespace zentact::groupdovistore
