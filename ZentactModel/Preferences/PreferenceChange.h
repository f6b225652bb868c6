#pragma once
// PreferenceChange: one changed preference, published by Preferences with the key case,
// the old and the new value. Values are property-list values; an entry that is present
// but null stands for a value removed from the user defaults (only outside changes
// carry one).

#include "basis/values/Value.h"

#include <optional>

namespace zentact {

template <class Key>
struct PreferenceChange {
  Key preferenceKey;
  std::optional<basis::Value> oldValue;
  std::optional<basis::Value> value;

  // True when the value visibly changed (absent and null count alike).
  bool hasEffectiveValueChange() const;
  // Same key, and equal new values of the left value's kind (Boolean, text, signed or
  // unsigned integer); values of other kinds compare as plain values. The old values
  // are not compared.
  bool operator==(const PreferenceChange& other) const;
};

namespace preferencechange_detail {
bool hasEffectiveValueChange(const std::optional<basis::Value>& oldValue,
                             const std::optional<basis::Value>& value);
bool valuesEqualByLeftKind(const std::optional<basis::Value>& a,
                           const std::optional<basis::Value>& b);
} // namespace preferencechange_detail

template <class Key>
bool PreferenceChange<Key>::hasEffectiveValueChange() const {
  return preferencechange_detail::hasEffectiveValueChange(oldValue, value);
}

template <class Key>
bool PreferenceChange<Key>::operator==(const PreferenceChange& other) const {
  return preferenceKey == other.preferenceKey &&
         preferencechange_detail::valuesEqualByLeftKind(value, other.value);
}

} // namespace zentact
