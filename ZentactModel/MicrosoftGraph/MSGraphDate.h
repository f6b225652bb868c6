#pragma once
// Graph date-times: a wall-clock "dateTime" text without offset and a "timeZone" name
// (Windows name, IANA identifier, "UTC", "Z" or a GMT offset), and the normalisation of
// such zone names to identifiers the time-zone database accepts.

#include "ZentactModel/MicrosoftGraph/GraphCoding.h"

#include "DXCalendarDate/DXCalendarDate.h"
#include "basis/time/TimeZone.h"

#include <functional>
#include <optional>

namespace zentact {

// The user's time zone as the sync sees it (the task manager's preferences snapshot);
// conversions read it at the moment of the call. Without a source installed it is the
// process's default zone.
using GraphUserTimeZoneSource = std::function<basis::TimeZone()>;
void setGraphUserTimeZoneSource(GraphUserTimeZoneSource source);
basis::TimeZone graphUserTimeZone();

struct MSGraphDate : GraphJsonValue<MSGraphDate, GraphCoderFamily::dateAware> {
  // The instant, resolved from the text and the zone when decoded.
  std::optional<basis::Date> dateTime;
  std::optional<QString> timeZone;
  // When held, the source of the written "dateTime" text; never decoded.
  std::optional<DXCalendarDate> correspondingDXLDate;
  // The "dateTime" text as received; never written.
  std::optional<QString> rawDateTimeString;

  MSGraphDate() = default;
  MSGraphDate(std::optional<basis::Date> instant, std::optional<QString> zone)
      : dateTime(instant), timeZone(std::move(zone)) {}
  static MSGraphDate withCorrespondingDXLDate(const DXCalendarDate& date, bool isAllDay,
                                              const std::optional<basis::TimeZone>& allDayTimeZone);

  std::optional<DXCalendarDate> toDXLDate(bool isAllDay, bool convertUTCToLocal,
                                          const std::optional<QString>& timezoneOverride) const;
  std::optional<DXCalendarDate> toDXLDateOnly(const std::optional<basis::TimeZone>& zone) const;

  // Zone names: an identifier the time-zone database accepts, or none.
  static std::optional<QString> normalizedTimeZoneIdentifier(const QString& name);
  // "GMT+0500" → "Etc/GMT-5"; none for more than 14 hours or a zone the database lacks.
  static std::optional<QString> etcGMTIdentifier(const QString& offsetName);
  static bool isUTCZoneName(const std::optional<QString>& name);

  // The text matches the floating pattern and its zone resolves to no time zone.
  bool hasFloatingTimeInUnknownZone() const;
  // A floating text read in the zone of the name; none when either does not resolve.
  static std::optional<basis::Date> parseFloatingDateTime(const QString& text,
                                                          const QString& zoneName);
  // Any accepted form; throws basis::CodingException (at the given decoder) otherwise.
  static basis::Date parseRawDateTime(const basis::JsonDecoder& at, const QString& text,
                                      const std::optional<QString>& zoneName);
  struct Day {
    long long year, month, day;
  };
  static std::optional<Day> dayComponents(const QString& text);
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphDate& date);
void jsonEncode(basis::JsonEncoder& out, const MSGraphDate& date);

// The same pair, uninterpreted: the scheduled window of automatic replies.
struct MSGraphScheduledDateTime
    : GraphJsonValue<MSGraphScheduledDateTime, GraphCoderFamily::plain> {
  std::optional<QString> dateTime;
  std::optional<QString> timeZone;
  static auto keys() {
    return std::make_tuple(graphKey("dateTime", &MSGraphScheduledDateTime::dateTime),
                           graphKey("timeZone", &MSGraphScheduledDateTime::timeZone));
  }
};

} // namespace zentact
