#pragma once
// Decimal integers as the updater's peers write them: an optional single "+" or "-",
// then ASCII digits only, fitting T; for an unsigned T a minus sign only before zero.
// Nothing else reads (no blanks, no radix prefix, not the empty text).

#include <QString>

#include <charconv>
#include <optional>
#include <type_traits>

namespace zentact {

template <typename T>
std::optional<T> parseDecimal(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  if (text.isEmpty() || bytes.size() != text.size()) return std::nullopt;
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  const bool negative = *begin == '-';
  const char* digits = (*begin == '+' || negative) ? begin + 1 : begin;
  if (digits == end || *digits < '0' || *digits > '9') return std::nullopt;
  T value = 0;
  if constexpr (std::is_unsigned_v<T>) {
    const auto [ptr, ec] = std::from_chars(digits, end, value);
    if (ec != std::errc() || ptr != end || (negative && value != 0)) return std::nullopt;
  } else {
    const auto [ptr, ec] = std::from_chars(negative ? begin : digits, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
  }
  return value;
}

} // namespace zentact
