#pragma once
// Machine number text: the forms files, wire formats and logs use, never the process
// locale's. Pure functions, any thread.
//
// Writing gives the shortest text that reads back to the same number ("0.1", "1e+100",
// "-0", "nan", "inf", "-inf" for reals; plain decimal for integers). Reading takes the
// whole text or nothing: no white space, no leading '+', no trailing characters, and an
// out-of-range number is none rather than a clamped value.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>

namespace basis {

QByteArray realText(double value);

template <std::integral T>
QByteArray integerText(T value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

std::optional<double> parseReal(QByteArrayView text);
std::optional<std::int64_t> parseInt64(QByteArrayView text);
std::optional<std::uint64_t> parseUInt64(QByteArrayView text);
// The same over UTF-16 text; anything outside ASCII makes the text unreadable.
std::optional<double> parseReal(QStringView text);
std::optional<std::int64_t> parseInt64(QStringView text);
std::optional<std::uint64_t> parseUInt64(QStringView text);

} // namespace basis
