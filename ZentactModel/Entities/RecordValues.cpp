#include "RecordValues.h"

namespace zentact {

std::optional<QString> stringValue(const store::ManagedObject& object, const QString& key) {
  return object.value(key).toString();
}

QString stringValueOrEmpty(const store::ManagedObject& object, const QString& key) {
  return stringValue(object, key).value_or(QString());
}

std::optional<basis::Date> dateValue(const store::ManagedObject& object, const QString& key) {
  return object.value(key).toDate();
}

std::uint64_t unsignedValue(const store::ManagedObject& object, const QString& key) {
  const basis::Value v = object.value(key);
  if (const auto u = v.toUInt64()) return *u;
  if (const auto i = v.toInt64()) return static_cast<std::uint64_t>(*i);
  return 0;
}

bool setValueIfChanged(store::ManagedObject& object, const QString& key,
                       const basis::Value& value) {
  if (object.value(key) == value) return false;
  object.setValue(key, value);
  return true;
}

bool setObjectIfChanged(store::ManagedObject& object, const QString& key,
                        const store::ManagedObjectPtr& value) {
  if (object.object(key) == value) return false;
  object.setObject(key, value);
  return true;
}

} // namespace zentact
