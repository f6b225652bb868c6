#pragma once
// basis::Value: the property-list value of the system (null, bool, integer, real,
// string, date, data, array, dictionary).
//
// A plain value: any thread may use its own copies; one Value object is not to be
// written by two threads at once. Copies are cheap (strings, data, arrays and
// dictionaries are implicitly shared and copied on write) and deep in meaning: changing
// a copy never changes the original.
//
// Numbers are exact:
//   - a bool is not a number: toInt64() of true is none, toBool() of 1 is none;
//   - integers are signed or unsigned 64-bit, kept apart: an integer made from an
//     unsigned type stays unsigned (isUnsigned()), so 2^64-1 never turns into -1;
//   - a real converts to an integer only when it is integral and in range (4.0 -> 4,
//     4.9 -> none, 1e20 -> none for int64);
//   - an integer converts to a real only when the double holds it exactly (3 -> 3.0,
//     2^53+1 -> none);
//   - any conversion out of the target's range is none, never a wrapped or clamped value.
//
// Dictionaries iterate in sorted key order (UTF-16 code unit order), the order the
// property-list writers produce; writers of JSON whose key order is fixed work on
// nlohmann::ordered_json directly (see values/Json.h).

#include "basis/time/Date.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <variant>

class QDebug;

namespace basis {

class Value {
public:
  enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dictionary };
  using Array = QList<Value>;
  using Dictionary = QMap<QString, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : v_(Unsigned{i}) {}
  Value(unsigned long i) : v_(Unsigned{i}) {}
  Value(unsigned long long i) : v_(Unsigned{i}) {}
  Value(double d) : v_(d) {}
  Value(QString s) : v_(std::move(s)) {}
  // UTF-8 text (without this overload a string literal would become a bool).
  Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
  Value(basis::Date d) : v_(d) {}
  Value(QByteArray data) : v_(std::move(data)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}

  Type type() const { return static_cast<Type>(v_.index() >= 3 ? v_.index() - 1 : v_.index()); }
  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInteger() const {
    return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<Unsigned>(v_);
  }
  // True for an integer made from an unsigned type (kept apart from signed ones).
  bool isUnsigned() const { return std::holds_alternative<Unsigned>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  // Integer or real; never a bool.
  bool isNumber() const { return isInteger() || isReal(); }
  bool isString() const { return std::holds_alternative<QString>(v_); }
  bool isDate() const { return std::holds_alternative<basis::Date>(v_); }
  bool isData() const { return std::holds_alternative<QByteArray>(v_); }
  bool isArray() const { return std::holds_alternative<Array>(v_); }
  bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

  // Typed reads: none when the value is of another kind or does not convert exactly.
  std::optional<bool> toBool() const;
  std::optional<std::int64_t> toInt64() const;
  std::optional<std::uint64_t> toUInt64() const;
  std::optional<int> toInt() const;
  std::optional<double> toDouble() const;
  std::optional<QString> toString() const;
  std::optional<basis::Date> toDate() const;
  std::optional<QByteArray> toData() const;
  std::optional<Array> toArray() const;
  std::optional<Dictionary> toDictionary() const;

  // Borrowed views without a copy: nullptr when the value is of another kind.
  const QString* stringIf() const { return std::get_if<QString>(&v_); }
  const QByteArray* dataIf() const { return std::get_if<QByteArray>(&v_); }
  const Array* arrayIf() const { return std::get_if<Array>(&v_); }
  const Dictionary* dictionaryIf() const { return std::get_if<Dictionary>(&v_); }
  // Mutable views (detach shared storage on write): nullptr when of another kind.
  Array* mutableArrayIf() { return std::get_if<Array>(&v_); }
  Dictionary* mutableDictionaryIf() { return std::get_if<Dictionary>(&v_); }

  // Element count of an array or dictionary; 0 for any other kind.
  qsizetype size() const;
  // The entry under the key; null when absent or when this is not a dictionary.
  const Value& operator[](const QString& key) const;
  const Value& operator[](const char* key) const { return (*this)[QString::fromUtf8(key)]; }
  // The element at the index; null when out of range or when this is not an array.
  const Value& operator[](qsizetype index) const;
  const Value& operator[](int index) const { return (*this)[static_cast<qsizetype>(index)]; }
  bool contains(const QString& key) const;

  // Building: on a null value these first make an empty dictionary / array. On a value
  // of another kind they throw basis::Exception (a programming error, not bad input).
  void insert(const QString& key, Value value);
  void append(Value value);
  // Removes the key from a dictionary; false when it was absent or this is no dictionary.
  bool remove(const QString& key);

  // Same kind and same contents, deeply. Integers compare by value across signedness
  // (signed 5 == unsigned 5); an integer never equals a real or a bool; reals compare
  // with == (NaN is unequal to itself); dates by their seconds.
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // A one-line text for logs and test failures, e.g.
  // {"a" = 1; "b" = (true, 2.5, <0aff>, @2001-01-01T00:00:00Z)}. Not a storage format.
  QString debugDescription() const;
  static const char* typeName(Type type);

private:
  struct Unsigned {
    std::uint64_t value;
  };
  // Order matters: type() maps the index to Type (Unsigned shares Type::Integer).
  std::variant<std::monostate, bool, std::int64_t, Unsigned, double, QString, basis::Date,
               QByteArray, Array, Dictionary>
      v_;
};

// Hash consistent with ==: equal values hash equal.
size_t qHash(const Value& value, size_t seed = 0);
// The debug description, so test failures and logs show values readably.
std::ostream& operator<<(std::ostream& out, const Value& value);
QDebug operator<<(QDebug out, const Value& value);

} // namespace basis
