#pragma once
// The plain text form of a value, for descriptions meant for people and logs: text as
// it is, numbers in machine form (never the locale's), booleans as "true"/"false",
// and anything with a description() or convertible to QString through that.

#include "basis/values/NumberText.h"

#include <QString>

#include <concepts>
#include <type_traits>

namespace zentact {

template <class T>
QString textForm(const T& value) {
  if constexpr (std::is_same_v<T, bool>)
    return value ? QStringLiteral("true") : QStringLiteral("false");
  else if constexpr (std::integral<T>)
    return QString::fromLatin1(basis::integerText(value));
  else if constexpr (std::floating_point<T>)
    return QString::fromLatin1(basis::realText(static_cast<double>(value)));
  else if constexpr (requires {
                       { value.description() } -> std::convertible_to<QString>;
                     })
    return value.description();
  else
    return QString(value);
}

} // namespace zentact
