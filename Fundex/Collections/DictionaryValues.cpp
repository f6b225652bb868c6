#include "Fundex/Collections/DictionaryValues.h"

#include <cmath>
#include <limits>

namespace zentact {

namespace {
// A number as a double when it is a number or a boolean.
std::optional<double> numberOf(const basis::Value& value) {
  if (auto b = value.toBool()) return *b ? 1.0 : 0.0;
  if (auto i = value.toInt64()) return static_cast<double>(*i);
  if (auto u = value.toUInt64()) return static_cast<double>(*u);
  if (value.isReal()) return value.toDouble();
  return std::nullopt;
}
} // namespace

bool boolValue(const basis::Value::Dictionary& dictionary, const QString& key, bool defaultValue) {
  const auto found = dictionary.constFind(key);
  if (found == dictionary.constEnd()) return defaultValue;
  if (auto b = found->toBool()) return *b;
  if (auto n = numberOf(*found)) return *n != 0.0;
  return defaultValue;
}

std::int64_t intValue(const basis::Value::Dictionary& dictionary, const QString& key,
                      std::int64_t defaultValue) {
  const auto found = dictionary.constFind(key);
  if (found == dictionary.constEnd()) return defaultValue;
  if (auto i = found->toInt64()) return *i;
  if (auto n = numberOf(*found)) {
    const double truncated = std::trunc(*n);
    // A number the integer cannot hold (NaN, huge reals, large unsigned) is no integer.
    if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 &&
        truncated < 9223372036854775808.0)
      return static_cast<std::int64_t>(truncated);
  }
  return defaultValue;
}

QString stringValue(const basis::Value::Dictionary& dictionary, const QString& key,
                    const QString& defaultValue) {
  const auto found = dictionary.constFind(key);
  if (found == dictionary.constEnd()) return defaultValue;
  if (const QString* text = found->stringIf()) return *text;
  return defaultValue;
}

} // namespace zentact
