#pragma once
// Objects for the predicate tests: records read by key, as store objects and list rows
// are, with to-one links to other records and to-many lists.

#include "predicate/Predicate.h"

#include <QHash>

#include <initializer_list>
#include <memory>
#include <utility>

namespace predicate::test {

using basis::KeyValue;
using basis::Value;

class Record : public basis::KeyValueCoding {
public:
  Record(std::initializer_list<std::pair<QString, KeyValue>> values) {
    for (const auto& [key, value] : values) values_.insert(key, value);
  }
  KeyValue valueForKey(const QString& key) const override {
    const auto it = values_.constFind(key);
    if (it == values_.cend()) undefinedKey(key);
    return it.value();
  }
  void set(const QString& key, KeyValue value) { values_.insert(key, std::move(value)); }

private:
  QHash<QString, KeyValue> values_;
};

inline std::shared_ptr<Record> record(std::initializer_list<std::pair<QString, KeyValue>> values) {
  return std::make_shared<Record>(values);
}
inline KeyValue obj(const std::shared_ptr<Record>& r) {
  return KeyValue(basis::KeyValueObject(r));
}
inline KeyValue list(std::initializer_list<KeyValue> elements) {
  return KeyValue(KeyValue::List(elements));
}
inline KeyValue v(Value value) {
  return KeyValue(std::move(value));
}
inline KeyValue date(double seconds) {
  return KeyValue(Value(basis::Date(seconds)));
}

} // namespace predicate::test
