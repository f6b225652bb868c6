#pragma once
// Values of dynamic kind through the JSON coding of the system.
//
// CodableAnyHashable wraps one value whose kind is known only at run time;
// CodableDictionary wraps a map of them. Nine kinds can be written and read: string,
// bool, 64-bit integer, double, UUID, data, date, array and string-keyed map. Written
// forms: a UUID as its upper-case 36-character text, data as Base64, a date as
// internet date-time text in UTC without fraction ("2024-03-05T14:07:09Z"). Reading a
// string tries, in order, UUID text, such a date (Z or "+01:00"), strict Base64, and
// else keeps the text: so a string that happens to be Base64 ("abcd") reads back as
// data, and a date loses its fraction of a second on the way.
//
// Plain values, any thread; the one date formatter is made once and shared.

#include "basis/time/Date.h"
#include "basis/values/JsonCoding.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <variant>
#include <vector>

namespace zentact {

// A value of some other kind, held but not writable: `hashable` says whether it may
// stand in an array or map at all (entries that are not hashable are left out when
// writing; a hashable one fails the write with "Unsupported type").
struct OtherValue {
  QString kind;
  bool hashable = true;
  bool operator==(const OtherValue&) const = default;
};

class DynamicValue {
public:
  using Array = std::vector<DynamicValue>;
  using Map = QMap<QString, DynamicValue>;
  using Storage = std::variant<QString, bool, std::int64_t, double, QUuid, QByteArray, basis::Date,
                               Array, Map, OtherValue>;

  DynamicValue() = default;
  template <class T>
  requires std::constructible_from<Storage, T&&> DynamicValue(T&& value)
      : storage_(std::forward<T>(value)) {}
  DynamicValue(const char* utf8) : storage_(QString::fromUtf8(utf8)) {}
  DynamicValue(int value) : storage_(std::int64_t{value}) {}

  const Storage& storage() const { return storage_; }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&storage_);
  }
  bool operator==(const DynamicValue&) const = default;

private:
  Storage storage_;
};

struct CodableAnyHashable {
  DynamicValue value;
  bool operator==(const CodableAnyHashable&) const = default;
};

// Throws basis::CodingException "Unsupported type" (with the coding path) for a value
// of another kind, and passes the coder's own errors on.
void jsonEncode(basis::JsonEncoder& out, const CodableAnyHashable& value);
void jsonDecode(const basis::JsonDecoder& in, CodableAnyHashable& value);

struct CodableDictionary {
  DynamicValue::Map dictionary;
  bool operator==(const CodableDictionary&) const = default;
};

// Written as an object in key order; the first value that fails fails the whole map.
void jsonEncode(basis::JsonEncoder& out, const CodableDictionary& value);
void jsonDecode(const basis::JsonDecoder& in, CodableDictionary& value);

} // namespace zentact
