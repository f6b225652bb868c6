#pragma once
// basis::ISO8601DateFormatter: ISO 8601 text of dates, chosen by option bits (the
// platform's values, so stored option sets such as 0xF73 keep their meaning).
//
// The default is the internet date-time form in GMT ("2024-03-05T14:07:09Z"). Text is
// written and read with en_US_POSIX digits whatever the user's locale; reading is strict
// and takes only text of exactly the configured form (no fraction where none is
// configured, a fraction where one is; the zone as "Z" or "+01:00").
//
// Thread-safety: as DateFormatter (any thread, locked inside).

#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace basis {

class DateFormatter;

class ISO8601DateFormatter {
public:
  using Options = std::uint32_t;
  static constexpr Options withYear = 1u << 0;
  static constexpr Options withMonth = 1u << 1;
  static constexpr Options withWeekOfYear = 1u << 2;
  static constexpr Options withDay = 1u << 4;
  static constexpr Options withTime = 1u << 5;
  static constexpr Options withTimeZone = 1u << 6;
  static constexpr Options withSpaceBetweenDateAndTime = 1u << 7;
  static constexpr Options withDashSeparatorInDate = 1u << 8;
  static constexpr Options withColonSeparatorInTime = 1u << 9;
  static constexpr Options withColonSeparatorInTimeZone = 1u << 10;
  static constexpr Options withFractionalSeconds = 1u << 11;
  static constexpr Options withFullDate = withYear | withMonth | withDay | withDashSeparatorInDate;
  static constexpr Options withFullTime =
      withTime | withTimeZone | withColonSeparatorInTime | withColonSeparatorInTimeZone;
  static constexpr Options withInternetDateTime = withFullDate | withFullTime;

  explicit ISO8601DateFormatter(Options options = withInternetDateTime,
                                const TimeZone& zone = TimeZone::gmt());
  ISO8601DateFormatter(const ISO8601DateFormatter& other);
  ISO8601DateFormatter& operator=(const ISO8601DateFormatter& other);
  ~ISO8601DateFormatter();

  Options options() const { return options_; }
  void setOptions(Options options);
  TimeZone timeZone() const { return zone_; }
  void setTimeZone(const TimeZone& zone);
  // The date pattern the options make ("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX"), composed as
  // the platform composes it: a week date's day is two digits ("2016-W40-06"), a day
  // without month is the day of the year ("2016-280"), the zone follows the time
  // directly ("20161006T123456+0200") and stands without "T" after a date alone.
  QString pattern() const;

  QString string(Date date) const;
  std::optional<Date> date(const QString& text) const;

  // One-off text without keeping a formatter.
  static QString string(Date date, const TimeZone& zone, Options options);

private:
  void rebuild();
  Options options_;
  TimeZone zone_;
  std::unique_ptr<DateFormatter> formatter_;
};

} // namespace basis
