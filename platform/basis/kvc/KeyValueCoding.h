#pragma once
// Key-value access: reading (and where supported writing) properties by name, the one
// interface that predicates, sort descriptors and bindings read through.
//
// A key names one property ("name"); a key path chains keys through to-one links
// ("company.name") and may hold one collection operator, which applies to the
// collection on its left and reads the key path on its right from every element:
//   "contacts.@count"        number of elements (a right key path is ignored)
//   "items.@sum.price"       sum (integer when every term is an integer, else real)
//   "@avg.age"               average as a real; 0 for an empty collection
//   "@min.date", "@max.x"    smallest / largest by comparison; null when empty
//   "@unionOfObjects.k"      the values in order
//   "@distinctUnionOfObjects.k"  the same without repeats (first occurrence kept)
// @sum and @avg count a null as 0; @min, @max and the unions skip nulls.
//
// What answers a key:
//   - a Value dictionary: the entry (null when absent, never an error);
//   - a Value array, or a list: a list of every element's answer, in order (an array
//     of Values stays a Value array);
//   - a string: "length" (UTF-16 units); data: "length" (bytes);
//   - null: null for every key;
//   - any object implementing KeyValueCoding (store objects, list rows);
//   - "self" names the target itself on everything but a dictionary.
// Anything else is an undefined key: UndefinedKeyException (a KeyValueException, itself
// a basis::Exception) naming the key. An unknown operator, an operator on something
// that is no collection, @sum/@avg of a non-number and @min/@max of values that do not
// compare throw KeyValueException.
//
// Thread-safety: the functions are pure over their arguments; an object's
// valueForKey() runs on the caller's thread, so callers keep to the object's own
// thread rules (a store object only on its context's queue).

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace basis {

class KeyValueCoding;
using KeyValueObject = std::shared_ptr<KeyValueCoding>;

// What a key yields: a plain Value, an object, or a list of either (a to-many link).
class KeyValue {
public:
  using List = QList<KeyValue>;

  KeyValue() = default;
  KeyValue(Value value) : v_(std::move(value)) {}
  KeyValue(KeyValueObject object) : v_(std::move(object)) {}
  KeyValue(List list) : v_(std::move(list)) {}

  bool isValue() const { return std::holds_alternative<Value>(v_); }
  bool isObject() const { return std::holds_alternative<KeyValueObject>(v_); }
  bool isList() const { return std::holds_alternative<List>(v_); }
  // A null Value, or a null object pointer.
  bool isNull() const;

  const Value* valueIf() const { return std::get_if<Value>(&v_); }
  KeyValueObject objectIf() const;
  const List* listIf() const { return std::get_if<List>(&v_); }
  // As a Value: lists become arrays; none when an object is involved.
  std::optional<Value> toValue() const;

  // Values by ==, objects by identity, lists element by element.
  bool operator==(const KeyValue& other) const;
  bool operator!=(const KeyValue& other) const { return !(*this == other); }

private:
  std::variant<Value, KeyValueObject, List> v_;
};

class KeyValueException : public Exception {
public:
  using Exception::Exception;
};

class UndefinedKeyException : public KeyValueException {
public:
  explicit UndefinedKeyException(QString key);
  const QString& key() const { return key_; }

private:
  QString key_;
};

// The interface a class implements to be read by key. valueForKey() throws
// UndefinedKeyException (see undefinedKey()) for a key it does not know.
class KeyValueCoding {
public:
  virtual ~KeyValueCoding() = default;
  virtual KeyValue valueForKey(const QString& key) const = 0;
  // Classes with writable keys override this; the default refuses every key with
  // KeyValueException.
  virtual void setValueForKey(const KeyValue& value, const QString& key);

protected:
  [[noreturn]] static void undefinedKey(const QString& key) { throw UndefinedKeyException(key); }
};

KeyValue valueForKey(const KeyValue& target, const QString& key);
KeyValue valueForKeyPath(const KeyValue& target, const QString& keyPath);
// The same over plain Values (no object can appear on the way).
Value valueForKey(const Value& target, const QString& key);
Value valueForKeyPath(const Value& target, const QString& keyPath);

// Sets the entry at the end of a key path of nested dictionaries (a null value removes
// it; a null `target`, and a missing step on the way, becomes a dictionary). Throws KeyValueException when a step on the
// way is no dictionary.
void setValueForKeyPath(Value& target, const Value& value, const QString& keyPath);
// Walks to the object before the last key and calls its setValueForKey(). Throws
// KeyValueException when a step on the way is no object.
void setValueForKeyPath(const KeyValueObject& target, const KeyValue& value,
                        const QString& keyPath);

} // namespace basis
