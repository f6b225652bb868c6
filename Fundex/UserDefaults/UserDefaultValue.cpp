#include "Fundex/UserDefaults/UserDefaultValue.h"

#include "Fundex/String/StringBasics.h"
#include "basis/values/NumberText.h"

#include <cmath>

namespace zentact {

namespace {

// The machine readers take no leading '+'; preference text may carry one.
QString withoutPlus(const QString& text) {
  if (text.size() > 1 && text.front() == u'+' && text.at(1) != u'-' && text.at(1) != u'+')
    return text.mid(1);
  return text;
}

std::optional<std::int64_t> integerText(const basis::Value& object) {
  const QString* text = object.stringIf();
  if (!text) return std::nullopt;
  return basis::parseInt64(withoutPlus(strings::trimmed(*text)));
}

std::optional<double> realText(const QString& text) {
  return basis::parseReal(withoutPlus(strings::trimmed(text)));
}

// A number, with a bool as 1 or 0 (the platform's booleans are numbers).
std::optional<double> numberAsDouble(const basis::Value& object) {
  if (const auto b = object.toBool()) return *b ? 1.0 : 0.0;
  if (const auto u = object.toUInt64(); u && object.isUnsigned()) return static_cast<double>(*u);
  if (const auto i = object.toInt64()) return static_cast<double>(*i);
  return object.isReal() ? object.toDouble() : std::nullopt;
}

} // namespace

namespace userdefaults_detail {

std::optional<bool> scalarBool(const basis::Value& object) {
  if (const auto n = numberAsDouble(object)) return *n != 0;
  if (const QString* text = object.stringIf()) return strings::boolValue(*text);
  return std::nullopt;
}

std::optional<std::int64_t> scalarInt(const basis::Value& object) {
  if (object.isInteger() && !object.isUnsigned()) return object.toInt64();
  if (object.isUnsigned()) return object.toInt64(); // none above the signed range
  if (const auto n = numberAsDouble(object)) {
    const double whole = std::trunc(*n);
    // 2^63 is the first double outside the range.
    if (!std::isfinite(whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
      return std::nullopt;
    return static_cast<std::int64_t>(whole);
  }
  return integerText(object);
}

std::optional<std::uint64_t> scalarUInt(const basis::Value& object) {
  if (object.isInteger()) return object.toUInt64(); // none below zero
  if (const auto n = numberAsDouble(object)) {
    const double whole = std::trunc(*n);
    if (!std::isfinite(whole) || whole < 0 || whole >= 18446744073709551616.0) return std::nullopt;
    return static_cast<std::uint64_t>(whole);
  }
  if (const QString* text = object.stringIf())
    return basis::parseUInt64(withoutPlus(strings::trimmed(*text)));
  return std::nullopt;
}

std::optional<double> scalarDouble(const basis::Value& object) {
  if (const auto n = numberAsDouble(object)) return n;
  if (const QString* text = object.stringIf()) return realText(*text);
  return std::nullopt;
}

} // namespace userdefaults_detail

std::optional<basis::Value> userDefaultNumberValue(const basis::Value& object) {
  if (object.isNumber()) return object;
  if (const auto b = object.toBool()) return basis::Value(*b ? 1LL : 0LL);
  const QString* text = object.stringIf();
  if (!text) return std::nullopt;
  const QString trimmedText = strings::trimmed(*text);
  if (trimmedText.isEmpty()) return std::nullopt;
  if (const auto i = basis::parseInt64(withoutPlus(trimmedText)))
    return basis::Value(static_cast<long long>(*i));
  if (const auto d = realText(trimmedText)) return basis::Value(*d);
  return std::nullopt;
}

} // namespace zentact
