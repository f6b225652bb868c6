#include "basis/text/Scanner.h"

#include <algorithm>
#include <limits>

namespace basis {
namespace {

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

bool isAsciiDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

Scanner::Scanner(QString text)
    : text_(std::move(text)), skipped_(CharacterSet::whitespaceAndNewlines()) {}

void Scanner::setLocation(qsizetype location) {
  location_ = std::clamp<qsizetype>(location, 0, text_.size());
}

bool Scanner::isAtEnd() const {
  return !findFirstNotOf(text_, skipped_, location_).isFound();
}

void Scanner::skip() {
  const TextRange next = findFirstNotOf(text_, skipped_, location_);
  location_ = next.isFound() ? next.location : text_.size();
}

bool Scanner::scanString(QStringView expected) {
  const qsizetype start = location_;
  skip();
  const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (!expected.isEmpty() && QStringView(text_).mid(location_).startsWith(expected, cs)) {
    location_ += expected.size();
    return true;
  }
  location_ = start;
  return false;
}

std::optional<QString> Scanner::scanUpToString(QStringView stop) {
  const qsizetype start = location_;
  skip();
  const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const qsizetype end = stop.isEmpty() ? -1 : QStringView(text_).indexOf(stop, location_, cs);
  return take(start, end < 0 ? text_.size() : end);
}

std::optional<QString> Scanner::scanCharacters(const CharacterSet& set) {
  const qsizetype start = location_;
  skip();
  const TextRange outside = findFirstNotOf(text_, set, location_);
  return take(start, outside.isFound() ? outside.location : text_.size());
}

std::optional<QString> Scanner::scanUpToCharacters(const CharacterSet& set) {
  const qsizetype start = location_;
  skip();
  const TextRange stop = findFirstOf(text_, set, location_);
  return take(start, stop.isFound() ? stop.location : text_.size());
}

std::optional<QString> Scanner::take(qsizetype restore, qsizetype end) {
  if (end == location_) {
    location_ = restore;
    return std::nullopt;
  }
  QString read = text_.mid(location_, end - location_);
  location_ = end;
  return read;
}

bool Scanner::accumulateDecimal(qsizetype& i, uint64_t limit, uint64_t& value) const {
  bool saturated = false;
  value = 0;
  for (; i < text_.size() && isAsciiDigit(text_[i]); ++i) {
    const unsigned digit = text_[i].unicode() - u'0';
    if (saturated || value > (limit - digit) / 10) {
      saturated = true; // keep consuming digits, hold the value
    } else {
      value = value * 10 + digit;
    }
  }
  return saturated;
}

std::optional<int64_t> Scanner::scanSigned(int64_t minimum, int64_t maximum) {
  const qsizetype start = location_;
  skip();
  qsizetype i = location_;
  bool negative = false;
  if (i < text_.size() && (text_[i] == u'-' || text_[i] == u'+')) negative = text_[i++] == u'-';
  if (i >= text_.size() || !isAsciiDigit(text_[i])) {
    location_ = start;
    return std::nullopt;
  }
  // The magnitude may reach |minimum|, one more than maximum.
  const uint64_t limit =
      negative ? static_cast<uint64_t>(-(minimum + 1)) + 1 : static_cast<uint64_t>(maximum);
  uint64_t magnitude = 0;
  const bool saturated = accumulateDecimal(i, limit, magnitude);
  location_ = i;
  if (saturated) return negative ? minimum : maximum;
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<int> Scanner::scanInt() {
  const auto value = scanSigned(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<int64_t> Scanner::scanInt64() {
  return scanSigned(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

std::optional<uint64_t> Scanner::scanUnsignedInt64() {
  const qsizetype start = location_;
  skip();
  qsizetype i = location_;
  if (i < text_.size() && text_[i] == u'+') ++i;
  if (i >= text_.size() || !isAsciiDigit(text_[i])) {
    location_ = start;
    return std::nullopt;
  }
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  const bool saturated = accumulateDecimal(i, kMax, value);
  location_ = i;
  return saturated ? kMax : value;
}

std::optional<uint64_t> Scanner::scanHexInt64() {
  const qsizetype start = location_;
  skip();
  qsizetype i = location_;
  // "0x" counts as a prefix only when a hex digit follows; "0xg" reads the 0.
  if (i + 2 < text_.size() && text_[i] == u'0' && (text_[i + 1] == u'x' || text_[i + 1] == u'X') &&
      hexValue(text_[i + 2]) >= 0) {
    i += 2;
  }
  if (i >= text_.size() || hexValue(text_[i]) < 0) {
    location_ = start;
    return std::nullopt;
  }
  uint64_t value = 0;
  bool saturated = false;
  for (; i < text_.size() && hexValue(text_[i]) >= 0; ++i) {
    if (saturated || value > (std::numeric_limits<uint64_t>::max() >> 4)) {
      saturated = true;
    } else {
      value = (value << 4) | static_cast<uint64_t>(hexValue(text_[i]));
    }
  }
  location_ = i;
  return saturated ? std::numeric_limits<uint64_t>::max() : value;
}

} // namespace basis
