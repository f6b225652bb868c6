#pragma once
// zentact::DXCalendarDate: an instant that carries its own time zone. Contact dates and
// dates exchanged with servers are held in it; the model stores it as the text form
// "%.0f:%@" (whole seconds since 2001-01-01T00:00:00Z, a colon, the zone's name).
//
// Three forms:
//   - zoned: a zone is assigned and every wall-clock answer is given in it;
//   - floating: no zone is assigned (assignedTimeZone() is none); wall-clock answers use
//     the process default zone (basis::TimeZone::defaultZone()), read again at every use;
//   - date-only: a convention, not a flag: 12:00:00 of the day in the "Universal" zone,
//     with that zone assigned, so the value names the same day wherever the user is.
//
// The instant never changes. The zone, locale and first weekday may be changed; each
// change clears the caches of calendar fields and derived values.
//
// Copying: the C++ copy constructor makes an identical value (same form, same caches).
// copy() is the archival copy: the effective zone becomes the assigned one, so a copy of
// a floating value is zoned, and no cache or calendar setting is carried over.
//
// Thread-safety: no lock. Caches fill lazily on const calls, so one value is used by one
// thread at a time while it may fill or clear them; a value no thread mutates any more
// may be handed to another thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>

namespace zentact {

class DXCalendarDate {
public:
  // The marker of a calendar field that has no value (the fields of a non-finite instant).
  static constexpr long long kUndefined = LLONG_MAX;

  // How a calendar item stands in time, for display (TimeToEvent.h).
  enum class TimeToEventType : long long;
  enum class TimeToEventTimeStyle : long long;
  enum class TimeToEventTextRole : long long;
  enum class TimeToEventFontRole : long long;
  struct TimeToEventText;
  class TimeToEventInfo;

  // Now, in the default zone.
  DXCalendarDate();
  // The seconds since the reference date, in the default zone.
  explicit DXCalendarDate(double secondsSinceReferenceDate);
  // The seconds, in the given zone; floating when the zone is none.
  DXCalendarDate(double secondsSinceReferenceDate, const std::optional<basis::TimeZone>& zone);
  // The fields read in the given zone (in the default zone when none; the value is then
  // floating). Out-of-range fields roll over (31 April is 1 May).
  DXCalendarDate(long long year, long long month, long long day, long long hour, long long minute,
                 long long second, const std::optional<basis::TimeZone>& zone);

  DXCalendarDate(const DXCalendarDate&);
  DXCalendarDate& operator=(const DXCalendarDate&);
  DXCalendarDate(DXCalendarDate&&) noexcept;
  DXCalendarDate& operator=(DXCalendarDate&&) noexcept;
  ~DXCalendarDate();

  // ---- Class-level builders (each gives a new value) ----
  static DXCalendarDate calendarDate(); // now, default zone
  static DXCalendarDate date();         // the same
  static DXCalendarDate currentTime();  // the same
  // The plain date's instant (now when none), default zone; a DXCalendarDate's zone is dropped.
  static DXCalendarDate calendarDateWithDate(std::optional<basis::Date> date);
  static DXCalendarDate dateWithTimeIntervalSinceNow(double seconds);
  static DXCalendarDate dateWithTimeIntervalSinceReferenceDate(double seconds);
  static DXCalendarDate dateWithTimeIntervalSinceReferenceDate(
      double seconds, const std::optional<basis::TimeZone>& zone);
  static DXCalendarDate dateWithTimeIntervalSince1970(double unixSeconds);
  static DXCalendarDate dateWithTimeIntervalSince1970(double unixSeconds,
                                                      const std::optional<basis::TimeZone>& zone);
  // The date's instant plus the seconds, in the default zone (not the date's zone).
  static DXCalendarDate dateWithTimeInterval(double seconds, basis::Date sinceDate);
  static DXCalendarDate distantFuture(); // universal zone
  static DXCalendarDate distantPast();   // universal zone
  static DXCalendarDate dateWithYear(long long year, long long month, long long day, long long hour,
                                     long long minute, long long second,
                                     const std::optional<basis::TimeZone>& zone);
  // With dateOnly: 12:00:00 of the day in the universal zone (time and zone ignored).
  // Otherwise the fields in the zone, or in the universal zone when none. The universal
  // zone is assigned unless a zone is given and dateOnly is off.
  static DXCalendarDate dateWithYear(long long year, long long month, long long day, long long hour,
                                     long long minute, long long second, bool dateOnly,
                                     const std::optional<basis::TimeZone>& zone);
  // As dateWithYear(..., dateOnly, zone); fields the components lack stay absent.
  static DXCalendarDate dateWithComponents(const basis::DateComponents& components, bool dateOnly,
                                           const std::optional<basis::TimeZone>& zone);
  // With dateOnly, the date-only value of the day as seen in the zone (universal when none).
  static DXCalendarDate dateWithTimeIntervalSince1970(double unixSeconds, bool dateOnly,
                                                      const std::optional<basis::TimeZone>& zone);
  // The instant (now when none) with the zone assigned; the universal zone when none.
  static DXCalendarDate calendarDateWithDate(std::optional<basis::Date> date,
                                             const std::optional<basis::TimeZone>& zone);
  // The date's fields read in the universal zone, rebuilt as the same fields in the zone
  // (universal when none), which is assigned.
  static DXCalendarDate calendarDateWithUTCComponentsOfDate(
      basis::Date date, const std::optional<basis::TimeZone>& zone);
  // Parses the text form: none for a null text or one without ':'; seconds that do not
  // read give 0; an unknown zone name leaves the reader's default zone assigned.
  static std::optional<DXCalendarDate> initWithStringRepresentation(const QString& text);
  // Splits the text form at its first ':'; both none for a null text or one without ':'.
  static void getTimeString(std::optional<QString>* timeString,
                            std::optional<QString>* timeZoneString,
                            const QString& stringRepresentation);
  // The zone named "Universal", shared by the process.
  static basis::TimeZone universalTimezone();

  // A copy with the same instant and this value's effective zone assigned.
  DXCalendarDate copy() const;

  // ---- The instant ----
  double timeIntervalSinceReferenceDate() const { return m_time; }
  double timeIntervalSince1970() const { return m_time + basis::Date::kUnixOffset; }
  double timeIntervalSinceDate(basis::Date other) const {
    return m_time - other.secondsSinceReferenceDate();
  }
  // The plain date of the same instant.
  basis::Date asDateAsIs() const { return basis::Date(m_time); }
  operator basis::Date() const { return asDateAsIs(); }

  // ---- Zone and calendar ----
  // The assigned zone, else the default zone of this moment.
  basis::TimeZone timeZone() const;
  // None for a floating value.
  const std::optional<basis::TimeZone>& assignedTimeZone() const { return m_timeZone; }
  // The effective zone equals the shared "Universal" zone (a zone named "UTC" does not).
  bool isTimezoneUTC() const;
  void setTimeZone(const std::optional<basis::TimeZone>& zone);
  // firstDayOfWeek counts 0 for Sunday to 6 for Saturday.
  void setTimeZone(const std::optional<basis::TimeZone>& zone, int firstDayOfWeek);
  std::optional<basis::Locale> locale() const;
  void setLocale(const basis::Locale& locale);
  // The Gregorian calendar of every wall-clock answer, in the effective zone.
  basis::Calendar& internalCalendar() const;
  void resetCache();
  // Year to second; all absent for a non-finite instant (then nothing is cached).
  const basis::DateComponents& dateAndTimeComponents() const;
  // Weekday and week of year; guarded the same way.
  const basis::DateComponents& weekDayComponents() const;

  // ---- Equality and order: instants only, zones ignored ----
  bool isEqual(basis::Date other) const { return m_time == other.secondsSinceReferenceDate(); }
  // Same instant, and the effective zones have the same offset from UTC at it.
  bool isEqualToCalendarDateIncludingTimeZone(const DXCalendarDate& other) const;
  std::size_t hash() const;
  friend bool operator==(const DXCalendarDate& a, const DXCalendarDate& b) {
    return a.m_time == b.m_time;
  }
  friend bool operator<(const DXCalendarDate& a, const DXCalendarDate& b) {
    return a.m_time < b.m_time;
  }
  friend bool operator<=(const DXCalendarDate& a, const DXCalendarDate& b) {
    return a.m_time <= b.m_time;
  }
  friend bool operator>(const DXCalendarDate& a, const DXCalendarDate& b) {
    return a.m_time > b.m_time;
  }
  friend bool operator>=(const DXCalendarDate& a, const DXCalendarDate& b) {
    return a.m_time >= b.m_time;
  }

  // ---- Text ----
  // "%.0f:%@": seconds rounded as printf rounds, ':', the effective zone's name.
  QString stringRepresentation() const;
  // "yyyy-MM-dd HH:mm:ss ZZZ" in the effective zone.
  QString description() const;
  QString debugDescription() const;
  QString debugDescriptionInOneLine() const;
  QString debugDescriptionInTimezone() const;

  // ---- Calendar fields, in the effective zone ----
  long long yearOfCommonEra() const;
  long long monthOfYear() const;
  long long dayOfMonth() const;
  long long hourOfDay() const;    // 0 for a non-finite instant
  long long minuteOfHour() const; // likewise
  long long secondOfMinute() const;
  long long secondsToNextMinute() const; // 1 to 60
  // 0 Sunday ... 6 Saturday, whatever the first weekday.
  long long dayOfWeek() const;
  long long weekOfYear() const;
  long long dayOfYear() const;
  // Days from 2001-01-01 to this day, truncated toward zero.
  long long dayOfCommonEra() const;

  // ---- Shifting (the result is zoned in this value's effective zone) ----
  DXCalendarDate dateByAddingTimeInterval(double seconds) const;
  DXCalendarDate dateByAddingYears(long long years, long long months, long long weeks,
                                   long long days, long long hours, long long minutes,
                                   long long seconds) const;
  DXCalendarDate dateByAddingYears(long long years) const;
  DXCalendarDate dateByAddingMonths(long long months) const;
  DXCalendarDate dateByAddingWeeks(long long weeks) const;
  DXCalendarDate dateByAddingDays(long long days) const;
  DXCalendarDate dateByAddingHours(long long hours) const;
  DXCalendarDate dateByAddingMinutes(long long minutes) const;
  // Overrides the fields the components define; with floating, the internal calendar
  // is used instead of `calendar`. The instant follows the calendar's zone.
  DXCalendarDate calendarDateByApplyingComps(const basis::DateComponents& components,
                                             const basis::Calendar& calendar, bool floating) const;
  // Overrides the fields, then the same wall-clock reading in the zone (floating when none).
  DXCalendarDate calendarDateByApplyingComps(const basis::DateComponents& components,
                                             const std::optional<basis::TimeZone>& zone) const;

  // ---- Distances ----
  // The units whose pointer is given (the era is always counted too), larger first.
  void years(long long* years, long long* months, long long* days, long long* hours,
             long long* minutes, long long* seconds, basis::Date sinceDate) const;
  // Hours and minutes/60 from this value to the other (seconds dropped).
  double hoursTo(basis::Date other) const;
  // Calendar days from this day's start to the other's (its own zone kept).
  long long daysTo(const DXCalendarDate& other) const;
  // A plain date is read in this value's effective zone.
  long long daysTo(basis::Date other) const;
  long long daysSinceToday() const;
  bool isDateToday() const;
  bool isDateYesterday() const;
  bool isDateTomorrow() const;

  // ---- Day-level values ----
  DXCalendarDate dateOnly() const; // cached
  DXCalendarDate asDateOnly() const { return dateOnly(); }
  DXCalendarDate startOfDay() const; // cached
  DXCalendarDate endOfDay() const;   // cached; 23:59:59
  bool isEndOfDay() const;
  DXCalendarDate dateBySettingHours(long long hours, long long minutes, long long seconds) const;
  DXCalendarDate dateBySettingDay(long long day, long long month, long long year) const;
  DXCalendarDate dateTimeWithoutSeconds() const;
  DXCalendarDate dateTimeWithoutNanoseconds() const;
  // False at 00:00:00 of the effective zone and for the distant dates.
  bool isTimeSet() const;
  double timeOnly() const;
  // Seconds since midnight counting only the hour (32), minute (64), second (128) bits;
  // 0 means all three.
  double timeOnlyForUnits(std::uint32_t units) const;

  // ---- Zone switching: same wall-clock reading, another zone ----
  // setToMidDay puts the time at 00:00:00: the start of the day, despite the name.
  DXCalendarDate dateWithTimezoneSwitchedTo(const std::optional<basis::TimeZone>& zone,
                                            bool setToMidDay) const;
  DXCalendarDate dateWithTimezoneSwitchedTo(const std::optional<basis::TimeZone>& zone) const;
  DXCalendarDate dateWithTimezoneReRootedToUTC() const;
  DXCalendarDate dateWithTimezoneReRootedToSystem() const;

  // ---- Conveniences ----
  bool isDateInToday() const;
  bool isDateInYesterday() const;
  bool isDateInTomorrow() const;
  bool isDateInWeekend() const;
  // This value's day lies before the reference's day (now when none), in this value's zone.
  bool isPastDate(std::optional<basis::Date> relativeTo = std::nullopt) const;
  // Same year, month and day, each value read in its own zone.
  bool isSameDate(const DXCalendarDate& other) const;
  DXCalendarDate startOfHour() const;
  DXCalendarDate startOfWeekContainingDate() const;

private:
  struct Caches;
  void clearCaches() const;
  QString debugText(const QString& pattern) const;
  // The field initialiser: `fields` in `zone` (default zone when none), `zone` assigned.
  static DXCalendarDate fromFields(const basis::DateComponents& fields,
                                   const std::optional<basis::TimeZone>& zone);
  DXCalendarDate withFieldsInEffectiveZone(long long year, long long month, long long day,
                                           long long hour, long long minute,
                                           long long second) const;

  double m_time = 0;
  std::optional<basis::TimeZone> m_timeZone;
  mutable std::unique_ptr<Caches> m_caches;
};

// The shared zones of the calendar date and the universal-zone test.
namespace TimeZoneUtil {
// "Universal", made once per process.
basis::TimeZone universal();
// "GMT", made once per process.
basis::TimeZone GMT();
// "Universal" or "UTC" (any case); "GMT" only when equal to the shared GMT zone.
bool isUniversal(const basis::TimeZone& zone);
} // namespace TimeZoneUtil

} // namespace zentact

template <>
struct std::hash<zentact::DXCalendarDate> {
  std::size_t operator()(const zentact::DXCalendarDate& date) const { return date.hash(); }
};
