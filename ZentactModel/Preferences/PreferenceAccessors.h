#pragma once
// Access to a preference by property name: a getter and a setter over the property-list
// form of its value. Internal to the Preferences sources.

#include "Fundex/UserDefaults/UserDefaultEnum.h"
#include "Fundex/UserDefaults/UserDefaultValue.h"

#include <QMap>

#include <functional>
#include <optional>
#include <type_traits>

namespace zentact::preferences_detail {

// A dictionary whose values are all texts; none for anything else.
inline std::optional<QMap<QString, QString>> textDictionary(const basis::Value& value) {
  const auto* dictionary = value.dictionaryIf();
  if (!dictionary) return std::nullopt;
  QMap<QString, QString> texts;
  for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
    const QString* text = it.value().stringIf();
    if (!text) return std::nullopt;
    texts.insert(it.key(), *text);
  }
  return texts;
}

struct Accessor {
  std::function<basis::Value()> get;
  // False when the value does not fit.
  std::function<bool(const basis::Value&)> set;
};

template <class T>
basis::Value asValue(const T& value) {
  return userDefaultStoredValue(value);
}
template <class T>
basis::Value asValue(const std::optional<T>& value) {
  return value ? asValue(*value) : basis::Value();
}

template <class T>
Accessor scalar(T (*get)(), void (*set)(T)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            const auto typed = typedUserDefaultScalarValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

template <class E>
Accessor enumeration(E (*get)(), void (*set)(E)) {
  using Raw = std::underlying_type_t<E>;
  return {[get] { return asValue(static_cast<Raw>(get())); },
          [set](const basis::Value& v) {
            const auto raw = typedUserDefaultScalarValue<Raw>(v);
            if (!raw) return false;
            for (E candidate : UserDefaultEnumCases<E>::all)
              if (static_cast<Raw>(candidate) == *raw) {
                set(candidate);
                return true;
              }
            return false;
          }};
}

template <class T>
Accessor optional(std::optional<T> (*get)(), void (*set)(const std::optional<T>&)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            if (v.isNull()) {
              set(std::nullopt);
              return true;
            }
            const auto typed = userDefaultExactValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

template <class T>
Accessor exact(T (*get)(), void (*set)(const T&)) {
  return {[get] { return asValue(get()); },
          [set](const basis::Value& v) {
            const auto typed = userDefaultExactValue<T>(v);
            if (typed) set(*typed);
            return typed.has_value();
          }};
}

} // namespace zentact::preferences_detail
