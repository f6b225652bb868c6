#pragma once
// How a preference wrapper's value type meets the stored property-list value: the
// exact reading (the stored value already is of the type), the lenient scalar reading
// of booleans and numbers from numbers and text, the number reading of the enumeration
// wrappers, and the stored form of a value.
//
// Value types: bool, the integer types, float, double, QString, QByteArray,
// basis::Date, QStringList, basis::Value::Array, basis::Value::Dictionary and
// basis::Value itself (any stored value). Pure functions; any thread.

#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace zentact {

namespace userdefaults_detail {
// The scalar readings, one per kind of wanted number (see typedUserDefaultScalarValue).
std::optional<bool> scalarBool(const basis::Value& object);
std::optional<std::int64_t> scalarInt(const basis::Value& object);
std::optional<std::uint64_t> scalarUInt(const basis::Value& object);
std::optional<double> scalarDouble(const basis::Value& object);
} // namespace userdefaults_detail

// The value types that have a property-list form of their own.
template <class T>
concept UserDefaultStorable = std::is_arithmetic_v<T> || std::is_same_v<T, basis::Value> ||
    std::is_same_v<T, QString> || std::is_same_v<T, QByteArray> || std::is_same_v<T, basis::Date> ||
    std::is_same_v<T, basis::Value::Array> || std::is_same_v<T, basis::Value::Dictionary> ||
    std::is_same_v<T, QStringList>;

// The stored value read as T only when it already is one: a bool for bool, an integer
// (or an integral real) in range for the integer types, a number the double holds
// exactly for float and double, and the matching kind for the rest.
template <UserDefaultStorable T>
std::optional<T> userDefaultExactValue(const basis::Value& object) {
  if constexpr (std::is_same_v<T, basis::Value>) {
    return object.isNull() ? std::nullopt : std::optional<T>(object);
  } else if constexpr (std::is_same_v<T, bool>) {
    return object.toBool();
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    const auto v = object.toInt64();
    if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
      return std::nullopt;
    return static_cast<T>(*v);
  } else if constexpr (std::is_integral_v<T>) {
    const auto v = object.toUInt64();
    if (!v || *v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*v);
  } else if constexpr (std::is_floating_point_v<T>) {
    const auto v = object.toDouble();
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  } else if constexpr (std::is_same_v<T, QString>) {
    return object.toString();
  } else if constexpr (std::is_same_v<T, QByteArray>) {
    return object.toData();
  } else if constexpr (std::is_same_v<T, basis::Date>) {
    return object.toDate();
  } else if constexpr (std::is_same_v<T, basis::Value::Array>) {
    return object.toArray();
  } else if constexpr (std::is_same_v<T, basis::Value::Dictionary>) {
    return object.toDictionary();
  } else {
    static_assert(std::is_same_v<T, QStringList>);
    const basis::Value::Array* array = object.arrayIf();
    if (!array) return std::nullopt;
    QStringList list;
    for (const basis::Value& element : *array) {
      const QString* text = element.stringIf();
      if (!text) return std::nullopt;
      list.append(*text);
    }
    return list;
  }
}

// The stored form of a value.
template <UserDefaultStorable T>
basis::Value userDefaultStoredValue(const T& value) {
  if constexpr (std::is_same_v<T, basis::Value>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return basis::Value(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return basis::Value(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return basis::Value(static_cast<unsigned long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return basis::Value(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, QStringList>) {
    basis::Value::Array array;
    for (const QString& text : value) array.append(basis::Value(text));
    return basis::Value(std::move(array));
  } else {
    return basis::Value(value);
  }
}

// The lenient reading of a stored value as T (`typedUserDefaultScalarValue(from:as:)`):
// first the exact reading; then, for booleans and numbers only:
//   - bool: a number (or bool) is true when not zero; a text is read by
//     strings::boolValue (literal words, never a pattern: " Yes\n" and "t" read true,
//     "0" and "n" false, "maybe" and "10" neither);
//   - signed integers: a number without its fraction; a trimmed text spelling an
//     optional sign and decimal digits;
//   - unsigned integers: the same, never below zero;
//   - float and double: a number; a trimmed text spelling a number in full ("1e3").
// Anything else, and a number out of the type's range, is none.
template <UserDefaultStorable T>
std::optional<T> typedUserDefaultScalarValue(const basis::Value& object) {
  if (auto exact = userDefaultExactValue<T>(object)) return exact;
  if (object.isNull()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    return userdefaults_detail::scalarBool(object);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    const auto v = userdefaults_detail::scalarInt(object);
    if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
      return std::nullopt;
    return static_cast<T>(*v);
  } else if constexpr (std::is_integral_v<T>) {
    const auto v = userdefaults_detail::scalarUInt(object);
    if (!v || *v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*v);
  } else if constexpr (std::is_floating_point_v<T>) {
    const auto v = userdefaults_detail::scalarDouble(object);
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  } else {
    return std::nullopt;
  }
}

// The number of a stored value for the enumeration wrappers
// (`userDefaultNumberValue(from:)`): a number unchanged (a bool as 1 or 0); a trimmed,
// non-empty text spelling a decimal integer in the signed 64-bit range as that
// integer, else one spelling a number in full as that real; anything else none.
std::optional<basis::Value> userDefaultNumberValue(const basis::Value& object);

} // namespace zentact
