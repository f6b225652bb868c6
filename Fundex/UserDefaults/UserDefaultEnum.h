#pragma once
// UserDefaultIntEnum and UserDefaultUIntEnum: an enumeration preference stored as the
// number of its raw value (signed, or unsigned 64-bit at most). They behave like
// UserDefaultNullable (stores looked up at every read that misses the cache and every
// write, copy suite, value cache, alternate-value callback, iCloud registration) with
// built-in converters: a stored number, or a text spelling one (" 2 ", "2.9", true as
// 1), is read through userDefaultNumberValue; anything that is no number, lies outside
// the raw type or names no case reads as the default case. Every write stores the
// number, also when it is unchanged.
//
// The cases of an enumeration are told by specialising UserDefaultEnumCases:
//   template <> struct zentact::UserDefaultEnumCases<NameOrder> {
//     static constexpr NameOrder all[] = {NameOrder::firstLast, NameOrder::lastFirst};
//   };
//
// Threads and ownership as UserDefault.h.

#include "Fundex/UserDefaults/UserDefault.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace zentact {

template <class E>
struct UserDefaultEnumCases;

namespace userdefaults_detail {

// The built-in reader: the case whose raw value the number holds (its signed 64-bit
// value, fraction dropped), else the default.
template <class E, bool Unsigned>
E enumFromNumber(const std::optional<basis::Value>& number, E defaultValue) {
  using Raw = std::underlying_type_t<E>;
  if (!number) return defaultValue;
  std::int64_t n = 0;
  if (const auto i = number->toInt64()) {
    n = *i;
  } else if (const auto d = number->toDouble()) {
    if (!(*d > -9223372036854775808.0 && *d < 9223372036854775808.0)) return defaultValue;
    n = static_cast<std::int64_t>(*d);
  } else {
    return defaultValue; // an unsigned number above the signed range
  }
  if constexpr (Unsigned) {
    if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<Raw>::max())
      return defaultValue;
  } else {
    if (n < std::numeric_limits<Raw>::min() || n > std::numeric_limits<Raw>::max())
      return defaultValue;
  }
  for (E candidate : UserDefaultEnumCases<E>::all)
    if (static_cast<Raw>(candidate) == static_cast<Raw>(n)) return candidate;
  return defaultValue;
}

template <class E, bool Unsigned>
basis::Value enumNumber(E value) {
  if constexpr (Unsigned)
    return basis::Value(
        static_cast<unsigned long long>(static_cast<std::underlying_type_t<E>>(value)));
  else
    return basis::Value(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

template <class E, bool Unsigned>
class UserDefaultEnum {
  static_assert(std::is_enum_v<E>);
  static_assert(std::is_signed_v<std::underlying_type_t<E>> != Unsigned,
                "raw values of the wrong signedness");

public:
  struct Options {
    std::optional<QString> suiteName = {};
    std::optional<QString> copyToSuiteName = {};
    bool cacheValues = false;
    std::function<E(E)> alternateValueCallback = {};
    bool iCloud = false;
  };

  UserDefaultEnum(QString key, E defaultValue, Options options = {})
      : suites_(std::move(key), options.suiteName, options.copyToSuiteName),
        defaultValue_(defaultValue),
        options_(std::move(options)) {
    if (options_.iCloud)
      ubiquitousController_ =
          registerForICloud(suites_.key, options_.suiteName, options_.copyToSuiteName);
  }

  E wrappedValue() const {
    if (options_.cacheValues) {
      if (const auto cached = UserDefaultCache::shared().value<E>(suites_.cacheKey))
        return alternate(*cached);
    }
    const E value = enumFromNumber<E, Unsigned>(
        userDefaultNumberValue(suites_.store()->objectForKey(suites_.key)), defaultValue_);
    if (options_.cacheValues) suites_.updateCache(std::optional<E>(value));
    return alternate(value);
  }

  void setWrappedValue(E newValue) {
    // The old value is read only when it will be published.
    std::optional<std::pair<E, std::optional<basis::Value>>> old;
    if (UserDefaultConfiguration::publishesOwnChanges()) {
      const E typedValue = wrappedValue();
      const bool stored = !suites_.store()->objectForKey(suites_.key).isNull();
      old.emplace(typedValue, stored
                                  ? std::optional<basis::Value>(enumNumber<E, Unsigned>(typedValue))
                                  : std::nullopt);
    }
    const auto store = suites_.store();
    const auto copyStore = suites_.copyStore();
    const basis::Value number = enumNumber<E, Unsigned>(newValue);
    const auto write = [&] {
      store->set(suites_.key, number);
      if (copyStore) copyStore->set(suites_.key, number);
    };
    if (options_.cacheValues) {
      UserDefaultCache::shared().performInternalWrite<E>(suites_.internalWriteCacheKeys(), write);
      suites_.updateCache(std::optional<E>(newValue));
    } else {
      write();
    }
    if (old)
      publishEnumWrapperOwnedChange<E>(suites_.key, old->first, newValue, old->second,
                                       &enumNumber<E, Unsigned>);
  }

  const QString& key() const { return suites_.key; }
  const UserDefaultCacheKey& cacheKey() const { return suites_.cacheKey; }
  const std::shared_ptr<UbiquitousController>& ubiquitousController() const {
    return ubiquitousController_;
  }

private:
  E alternate(E value) const {
    return options_.alternateValueCallback ? options_.alternateValueCallback(value) : value;
  }

  LookedUpSuites suites_;
  E defaultValue_;
  Options options_;
  std::shared_ptr<UbiquitousController> ubiquitousController_;
};

} // namespace userdefaults_detail

// An enumeration with signed raw values.
template <class E>
using UserDefaultIntEnum = userdefaults_detail::UserDefaultEnum<E, false>;
// An enumeration with unsigned raw values; a stored negative number reads the default.
template <class E>
using UserDefaultUIntEnum = userdefaults_detail::UserDefaultEnum<E, true>;

} // namespace zentact
