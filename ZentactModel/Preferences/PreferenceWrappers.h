#pragma once
// The pieces every preference of Preferences is made of: the options of its cached
// wrapper in the standard defaults, the value a published change carries, and the write
// step that publishes only an effective change. Internal to the Preferences sources.

#include "Preferences.h"

#include "Fundex/UserDefaults/UserDefault.h"
#include "Fundex/UserDefaults/UserDefaultEnum.h"

#include <type_traits>

namespace zentact::preferences_detail {

template <class T>
UserDefaultOptions<T> cached(bool iCloud) {
  UserDefaultOptions<T> options;
  options.cacheValues = true;
  options.iCloud = iCloud;
  return options;
}

template <class E, bool Unsigned>
typename userdefaults_detail::UserDefaultEnum<E, Unsigned>::Options cachedEnum(bool iCloud) {
  typename userdefaults_detail::UserDefaultEnum<E, Unsigned>::Options options;
  options.cacheValues = true;
  options.iCloud = iCloud;
  return options;
}

// The value as the published change carries it.
template <class T>
std::optional<basis::Value> published(const T& value) {
  if constexpr (std::is_enum_v<T>) {
    using Raw = std::underlying_type_t<T>;
    if constexpr (std::is_signed_v<Raw>)
      return basis::Value(static_cast<long long>(static_cast<Raw>(value)));
    else
      return basis::Value(static_cast<unsigned long long>(static_cast<Raw>(value)));
  } else {
    return userDefaultStoredValue(value);
  }
}
template <class T>
std::optional<basis::Value> published(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return published(*value);
}

// Writes through the wrapper and publishes on preferenceDidChange when the value read
// back differs from the old one.
template <class Wrapper, class T>
void writeAndPublish(Wrapper& wrapper, Preferences::PreferenceKeys key, const T& value) {
  const auto oldValue = wrapper.wrappedValue();
  wrapper.setWrappedValue(value);
  Preferences::publishWrite(key, published(oldValue), published(wrapper.wrappedValue()));
}

// Writes through the wrapper and sends the key case alone on the subject when the value
// read back differs from the old one; true when it sent.
template <class Wrapper, class T, class Key>
bool writeAndAnnounce(Wrapper& wrapper, const T& value, basis::Signal<Key>& subject, Key key) {
  const auto oldValue = wrapper.wrappedValue();
  wrapper.setWrappedValue(value);
  if (wrapper.wrappedValue() == oldValue) return false;
  subject.send(key);
  return true;
}

} // namespace zentact::preferences_detail
