#pragma once
// basis::KeyValueChange: one change of an observed key (a preference, a property of
// a stored object), with the value before and after. Observers receive it through a
// handler whose observation lasts as long as its ObservationToken.
//
// Plain value, any thread.

#include "basis/values/Value.h"

#include <QString>
#include <cstdint>

namespace basis {

// Entries of the change dictionary, named as the key-value observation of the
// original platform names them (observers forward the dictionary in notifications).
inline constexpr const char* kKeyValueChangeKindKey = "kind";
inline constexpr const char* kKeyValueChangeNewKey = "new";
inline constexpr const char* kKeyValueChangeOldKey = "old";
// The only kind of change a key of a dictionary-like store has: its value was set.
inline constexpr std::int64_t kKeyValueChangeSetting = 1;

struct KeyValueChange {
  QString key;
  // Null when the key had no value.
  Value oldValue;
  // Null when the key has no value now.
  Value newValue;

  // {"kind": 1, "old": oldValue, "new": newValue}; a missing value is a null entry.
  Value dictionary() const {
    Value::Dictionary d;
    d.insert(QString::fromLatin1(kKeyValueChangeKindKey),
             Value(static_cast<long long>(kKeyValueChangeSetting)));
    d.insert(QString::fromLatin1(kKeyValueChangeOldKey), oldValue);
    d.insert(QString::fromLatin1(kKeyValueChangeNewKey), newValue);
    return Value(std::move(d));
  }
};

} // namespace basis
