#include "RecordValues.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "basis/text/Collator.h"

#include <QLocale>

#include <algorithm>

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

std::optional<QStringList> archivedStringList(const store::ManagedObject& object,
                                              const QString& key) {
  const basis::Value stored = unarchivedValueForKey(object, key);
  const auto* array = stored.arrayIf();
  if (!array) return std::nullopt;
  QStringList list;
  for (const auto& item : *array) {
    const auto* text = item.stringIf();
    if (!text) return std::nullopt;
    list.append(*text);
  }
  return list;
}

QStringList storeTagList(store::ManagedObject& object, const QStringList& tags,
                         const QString& key) {
  QStringList sorted = tags;
  sorted.removeDuplicates();
  const basis::Collator collator = basis::Collator::caseAndDiacriticInsensitive(QLocale().name());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const QString& a, const QString& b) { return collator.lessThan(a, b); });
  basis::Value::Array array;
  for (const QString& tag : sorted) array.append(tag);
  setArchivedValue(object, basis::Value(array), key);
  return sorted;
}

} // namespace zentact
