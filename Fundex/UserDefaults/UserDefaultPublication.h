#pragma once
// Change publication of the preference wrappers: the "userDefaultChanged" notification
// on the default notification center, posted with no sender and the user information
// {"key": the preference key, "change": {"old": value before, "new": value after}}
// (the change dictionary of basis::KeyValueChange; a missing value is a null entry).
//
// Two sources post it: the value cache, for every change of a cached key that did not
// come from a wrapper (always, from a block on the main queue), and the wrappers, for
// their own writes, only once the process has switched that on with
// UserDefaultConfiguration::setPublishesOwnChanges(true).
//
// Threads: any thread may publish; observers always receive the notification on the
// main thread: at once when published there, else from a block on the main queue.

#include "basis/values/Value.h"

#include <QString>

#include <functional>
#include <optional>

namespace zentact {

// The name of the notification (Notification.Name.userDefaultChanged).
inline constexpr const char* kUserDefaultChangedNotification = "userDefaultChanged";

class UserDefaultConfiguration {
public:
  // Whether wrappers publish their own writes; false until set. Any thread.
  static bool publishesOwnChanges();
  // Write-once: the first call sets the switch; any later call is a programming error
  // that stops the process.
  static void setPublishesOwnChanges(bool publishes);
};

// Posts a wrapper's own change with both values as given (internal to publication).
void postWrapperOwnedChange(const QString& key, const basis::Value& oldValue,
                            const basis::Value& newValue);

// Nothing when the switch is off or the values are equal.
template <class T, class ToStored>
void publishWrapperOwnedChange(const QString& key, const T& oldValue, const T& newValue,
                               ToStored toStored) {
  if (!UserDefaultConfiguration::publishesOwnChanges() || oldValue == newValue) return;
  postWrapperOwnedChange(key, toStored(oldValue), toStored(newValue));
}

// Nothing when the switch is off, both are none, or both are equal values; a none
// travels as a null entry.
template <class T, class ToStored>
void publishNullableWrapperOwnedChange(const QString& key, const std::optional<T>& oldValue,
                                       const std::optional<T>& newValue, ToStored toStored) {
  if (!UserDefaultConfiguration::publishesOwnChanges()) return;
  if (!oldValue && !newValue) return;
  if (oldValue && newValue && *oldValue == *newValue) return;
  postWrapperOwnedChange(key, oldValue ? toStored(*oldValue) : basis::Value(),
                         newValue ? toStored(*newValue) : basis::Value());
}

// The enumeration form: the stored numbers travel, the old one null when nothing was
// stored. Nothing when the switch is off or the cases are equal.
template <class E>
void publishEnumWrapperOwnedChange(const QString& key, E oldValue, E newValue,
                                   const std::optional<basis::Value>& oldPersistedValue,
                                   const std::function<basis::Value(E)>& persistedValue) {
  if (!UserDefaultConfiguration::publishesOwnChanges() || oldValue == newValue) return;
  postWrapperOwnedChange(key, oldPersistedValue.value_or(basis::Value()), persistedValue(newValue));
}

} // namespace zentact
