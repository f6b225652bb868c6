#include "basis/values/NumberText.h"

#include <system_error>

namespace basis {

QByteArray realText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

namespace {

template <typename T>
std::optional<T> parseWhole(QByteArrayView text) {
  if (text.isEmpty()) return std::nullopt;
  T value{};
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

template <typename T>
std::optional<T> parseUtf16(QStringView text) {
  // Numbers are short; longer text cannot be one we accept anyway.
  constexpr qsizetype kMax = 800;
  if (text.size() > kMax) return std::nullopt;
  char buffer[kMax];
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x80) return std::nullopt;
    buffer[i] = static_cast<char>(c);
  }
  return parseWhole<T>(QByteArrayView(buffer, text.size()));
}

} // namespace

std::optional<double> parseReal(QByteArrayView text) {
  return parseWhole<double>(text);
}
std::optional<std::int64_t> parseInt64(QByteArrayView text) {
  return parseWhole<std::int64_t>(text);
}
std::optional<std::uint64_t> parseUInt64(QByteArrayView text) {
  return parseWhole<std::uint64_t>(text);
}
std::optional<double> parseReal(QStringView text) {
  return parseUtf16<double>(text);
}
std::optional<std::int64_t> parseInt64(QStringView text) {
  return parseUtf16<std::int64_t>(text);
}
std::optional<std::uint64_t> parseUInt64(QStringView text) {
  return parseUtf16<std::uint64_t>(text);
}

} // namespace basis
