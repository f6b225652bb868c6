#pragma once
// Objects that are not property-list values, living in a preference store through a
// stored form, and typed helpers on the store itself.
//
// UserDefaultsRepresentable<T> is the contract of a type with a stored form (a
// property-list value) from which it can be rebuilt; fonts (their stored text form,
// Fundex/Font/FontStringForm.h) and sort descriptors (their one-line text form,
// Fundex/NSSortDescriptor/SortDescriptorText.h) fulfil it. UserDefaultWrappedObject
// holds one such object, or none, and exposes its stored form: the shape the
// storeAsHashable and readFromNullableHashable converters of UserDefault.h work with.
//
// The store's own subscript (read the object of a key; store one, null removing the
// key) is basis::UserDefaults::objectForKey() and set().
//
// Pure values and functions; any thread, except that fonts need the thread of the
// application's QGuiApplication.

#include "basis/defaults/UserDefaults.h"
#include "basis/values/JsonCoding.h"

#include <QFont>

#include <optional>

namespace predicate {
class SortDescriptor;
}

namespace zentact {

template <class T>
struct UserDefaultsRepresentable;

// A font: its stored text; rebuilt from a text only (anything else gives none).
template <>
struct UserDefaultsRepresentable<QFont> {
  static basis::Value userDefaultsRepresentation(const QFont& font);
  static std::optional<QFont> construct(const basis::Value& stored);
};

// A sort descriptor: its one-line text; a stored form that is no text still gives a
// sort descriptor, one without a key.
template <>
struct UserDefaultsRepresentable<predicate::SortDescriptor> {
  static basis::Value userDefaultsRepresentation(const predicate::SortDescriptor& descriptor);
  static std::optional<predicate::SortDescriptor> construct(const basis::Value& stored);
};

template <class T>
class UserDefaultWrappedObject {
public:
  explicit UserDefaultWrappedObject(std::optional<T> internalValue = std::nullopt)
      : internalValue_(std::move(internalValue)) {}

  const std::optional<T>& internalValue() const { return internalValue_; }
  // The stored form of the object; null for none.
  basis::Value wrappedValue() const {
    return internalValue_
               ? UserDefaultsRepresentable<T>::userDefaultsRepresentation(*internalValue_)
               : basis::Value();
  }
  // Rebuilds the object from a stored form; null, or a form that rebuilds nothing, gives none.
  void setWrappedValue(const basis::Value& stored) {
    internalValue_ =
        stored.isNull() ? std::nullopt : UserDefaultsRepresentable<T>::construct(stored);
  }

  bool operator==(const UserDefaultWrappedObject& other) const {
    return internalValue_ == other.internalValue_;
  }

private:
  std::optional<T> internalValue_;
};

// The stored number as a single-precision number (a bool as 1 or 0); none when absent,
// not a number, or outside the range of a float.
std::optional<float> floatForKey(const basis::UserDefaults& defaults, const QString& key);
// The stored date; none when absent or not a date.
std::optional<basis::Date> dateForKey(const basis::UserDefaults& defaults, const QString& key);

// A value stored as JSON data (basis/values/JsonCoding.h): none when the key is absent,
// not data, or its JSON does not decode as T.
template <class T>
std::optional<T> jsonObjectForKey(const basis::UserDefaults& defaults, const QString& key) {
  const basis::Value stored = defaults.objectForKey(key);
  const QByteArray* data = stored.dataIf();
  if (!data) return std::nullopt;
  try {
    return basis::decodeJsonBytes<T>(*data);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

// Stores the value's JSON as data; a value that cannot be encoded removes the key.
template <class T>
void setJsonObject(basis::UserDefaults& defaults, const T& value, const QString& key) {
  basis::Value stored;
  try {
    stored = basis::Value(basis::encodeJsonBytes(value));
  } catch (const basis::Exception&) {
    stored = basis::Value();
  }
  defaults.set(key, stored);
}

} // namespace zentact
