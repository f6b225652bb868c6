#include "basis/values/PlistDateText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace basis {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// algorithms: exact for every year, no tables, no time zone).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return 29;
  return kDays[m - 1];
}

// Unix seconds of 0000-01-01 and of 10000-01-01. Year 0 is written and read because
// Date::distantPast() falls in it (0000-12-30), and other implementations write it so.
constexpr double kFirstUnix = -62167219200.0;
constexpr double kEndUnix = 253402300800.0;

} // namespace

std::optional<QByteArray> plistDateText(Date date) {
  const double unix = std::floor(date.unixTime());
  if (!std::isfinite(unix) || unix < kFirstUnix || unix >= kEndUnix) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>(unix);
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const Civil c = civilFromDays(days);
  char buffer[32];
  const int n =
      std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                    static_cast<int>(c.year), c.month, c.day, static_cast<int>(rest / 3600),
                    static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return QByteArray(buffer, n);
}

std::optional<Date> parsePlistDateText(QByteArrayView text) {
  // Fields in order: width and the separator that must precede each after the year.
  static constexpr struct {
    int width;
    char before;
  } kFields[] = {{4, 0}, {2, '-'}, {2, '-'}, {2, 'T'}, {2, ':'}, {2, ':'}};
  int values[6] = {0, 1, 1, 0, 0, 0};
  qsizetype pos = 0;
  int count = 0;
  for (const auto& field : kFields) {
    if (count > 0) {
      if (pos >= text.size() || text[pos] != field.before) break;
      ++pos;
    }
    int value = 0;
    for (int i = 0; i < field.width; ++i, ++pos) {
      if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
      value = value * 10 + (text[pos] - '0');
    }
    values[count++] = value;
  }
  if (pos != text.size() - 1 || text[pos] != 'Z') return std::nullopt;
  const auto [year, month, day, hour, minute, second] = values;
  if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return Date::fromUnix(static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second));
}

} // namespace basis
