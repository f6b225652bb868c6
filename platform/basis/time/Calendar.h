#pragma once
// basis::Calendar: the Gregorian calendar (or its ISO 8601 variant) over ICU, in a time
// zone and with week rules; basis::DateComponents: a date broken into optional fields.
//
// Rules the callers rely on:
//   - date(components) rolls fields over (day 31 of April is 1 May) and reads the fields
//     in the components' zone when they carry one, else in the calendar's; absent fields
//     below the largest given one take their lowest value (midnight), a missing year is
//     year 1. A wall time that a daylight-saving change skips moves forward by the gap
//     (2:30 becomes 3:30); one that occurs twice means its first occurrence. None only
//     when ICU cannot place the fields.
//   - dateByAdding keeps the wall-clock time for days and larger units and clamps a day
//     the target month lacks (31 January + 1 month = 29 February in a leap year); hours
//     and smaller units are absolute durations. With wrapping, a field rolls within its
//     larger unit without carrying.
//   - components(from, to) counts whole units, larger units first, truncated toward zero.
//   - "Today" and "now" are read from basis::Clock.
//
// Thread-safety: Calendar is a value; copies are independent. Every const method may be
// called from any thread at once (the ICU calendar behind it is locked per object);
// setters need the usual exclusive access to the object they change.

#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

namespace basis {

class Calendar;
namespace time_detail {
struct IcuAccess;
}

// Calendar units, with the platform's bit values (stored masks use them).
enum class CalendarUnit : std::uint32_t {
  era = 1u << 1,
  year = 1u << 2,
  month = 1u << 3,
  day = 1u << 4,
  hour = 1u << 5,
  minute = 1u << 6,
  second = 1u << 7,
  weekday = 1u << 9,
  weekdayOrdinal = 1u << 10,
  quarter = 1u << 11,
  weekOfMonth = 1u << 12,
  weekOfYear = 1u << 13,
  yearForWeekOfYear = 1u << 14,
  nanosecond = 1u << 15,
};

class CalendarUnits {
public:
  constexpr CalendarUnits() = default;
  constexpr CalendarUnits(CalendarUnit unit) : bits_(std::uint32_t(unit)) {}
  constexpr CalendarUnits(std::initializer_list<CalendarUnit> units) {
    for (CalendarUnit unit : units) bits_ |= std::uint32_t(unit);
  }
  static constexpr CalendarUnits fromRawValue(std::uint32_t bits) {
    CalendarUnits units;
    units.bits_ = bits;
    return units;
  }
  constexpr std::uint32_t rawValue() const { return bits_; }
  constexpr bool contains(CalendarUnit unit) const { return (bits_ & std::uint32_t(unit)) != 0; }
  constexpr bool isEmpty() const { return bits_ == 0; }
  constexpr CalendarUnits operator|(CalendarUnits other) const {
    return fromRawValue(bits_ | other.bits_);
  }
  constexpr bool operator==(const CalendarUnits&) const = default;

private:
  std::uint32_t bits_ = 0;
};

constexpr CalendarUnits operator|(CalendarUnit a, CalendarUnit b) {
  return CalendarUnits(a) | CalendarUnits(b);
}

// A date broken into fields; every field may be absent. Months count 1 to 12, weekdays
// 1 (Sunday) to 7 (Saturday), whatever the first weekday.
struct DateComponents {
  std::optional<long long> era;
  std::optional<long long> year;
  std::optional<long long> month;
  std::optional<long long> day;
  std::optional<long long> hour;
  std::optional<long long> minute;
  std::optional<long long> second;
  std::optional<long long> nanosecond;
  std::optional<long long> weekday;
  std::optional<long long> weekdayOrdinal;
  std::optional<long long> quarter;
  std::optional<long long> weekOfMonth;
  std::optional<long long> weekOfYear;
  std::optional<long long> yearForWeekOfYear;
  std::optional<TimeZone> timeZone;
  // The calendar the fields belong to, when a caller attached one.
  std::shared_ptr<const Calendar> calendar;

  std::optional<long long> value(CalendarUnit unit) const;
  void setValue(CalendarUnit unit, std::optional<long long> value);

  bool operator==(const DateComponents& other) const;
};

// A start instant and a non-negative duration in seconds; end = start + duration.
struct DateInterval {
  Date start;
  double duration = 0;
  Date end() const { return start.addingTimeInterval(duration); }
  // Both ends count as inside.
  bool contains(Date date) const { return date >= start && date <= end(); }
  bool operator==(const DateInterval&) const = default;
};

// A half-open range of field values [lower, upper).
struct CalendarRange {
  long long lower = 0;
  long long upper = 0;
  long long count() const { return upper - lower; }
  bool contains(long long value) const { return value >= lower && value < upper; }
  bool operator==(const CalendarRange&) const = default;
};

class Calendar {
public:
  enum class Identifier { gregorian, iso8601 };
  // How nextDate() treats a wanted value that a period lacks (29 February, a wall time
  // skipped by daylight saving): `nextTime` takes the first existing instant after it,
  // `strict` keeps searching for a period that has it.
  enum class MatchingPolicy { nextTime, strict };
  enum class SearchDirection { forward, backward };

  // A fresh calendar of that kind: the process default zone at creation, no locale, and
  // the kind's own week rules (Sunday and 1 day for Gregorian, Monday and 4 for ISO 8601).
  explicit Calendar(Identifier identifier = Identifier::gregorian);
  // The user's calendar: Gregorian in the default zone with the current locale's week rules.
  static Calendar current();

  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&&) noexcept;
  Calendar& operator=(Calendar&&) noexcept;
  ~Calendar();

  Identifier identifier() const;
  TimeZone timeZone() const;
  void setTimeZone(const TimeZone& zone);
  std::optional<Locale> locale() const;
  // Also takes the locale's week rules, unless they were set explicitly (Gregorian only).
  void setLocale(const Locale& locale);
  // 1 = Sunday ... 7 = Saturday.
  int firstWeekday() const;
  void setFirstWeekday(int weekday);
  int minimumDaysInFirstWeek() const;
  void setMinimumDaysInFirstWeek(int days);
  // Month names in the calendar's locale (English without one).
  QStringList monthSymbols() const;

  std::optional<Date> date(const DateComponents& components) const;
  // The asked fields of the date in the calendar's zone; none for a date that is not finite.
  DateComponents components(CalendarUnits units, Date date) const;
  // Every field of the date in that zone, with timeZone and calendar filled in.
  DateComponents components(Date date, const TimeZone& zone) const;
  // One field; the undefined marker LLONG_MAX for a date that is not finite.
  long long component(CalendarUnit unit, Date date) const;
  // Whole units from `from` to `to` (negative when `to` is earlier), larger units first.
  DateComponents components(CalendarUnits units, Date from, Date to) const;
  // The same between the dates that two sets of components make; empty when either makes none.
  DateComponents components(CalendarUnits units, const DateComponents& from,
                            const DateComponents& to) const;

  std::optional<Date> dateByAdding(const DateComponents& components, Date date,
                                   bool wrapping = false) const;
  std::optional<Date> dateByAdding(CalendarUnit unit, long long value, Date date,
                                   bool wrapping = false) const;
  // The date itself when the unit already has the value, else the next later date that has it.
  std::optional<Date> dateBySetting(CalendarUnit unit, long long value, Date date) const;
  // The day of `date` at that wall time; a skipped wall time gives the next existing one.
  std::optional<Date> dateBySettingHour(int hour, int minute, int second, Date date) const;

  Date startOfDay(Date date) const;
  // The period of the unit that holds the date (year, quarter, month, week, day, hour,
  // minute, second, nanosecond); none for other units.
  std::optional<DateInterval> dateInterval(CalendarUnit unit, Date date) const;
  // Values the smaller unit takes within the larger unit holding the date (days in this
  // month); none for pairs the calendar does not define.
  std::optional<CalendarRange> range(CalendarUnit smaller, CalendarUnit larger, Date date) const;
  // Position (1-based) of the smaller unit within the larger one (day 60 of the year).
  std::optional<long long> ordinality(CalendarUnit smaller, CalendarUnit larger, Date date) const;

  bool isDateInSameDay(Date a, Date b) const;
  bool isDateInToday(Date date) const;
  bool isDateInYesterday(Date date) const;
  bool isDateInTomorrow(Date date) const;
  // By the weekend of the calendar's locale (Saturday and Sunday without one).
  bool isDateInWeekend(Date date) const;
  // Compares the periods of the unit that hold each date.
  std::weak_ordering compare(Date a, Date b, CalendarUnit granularity) const;
  bool isDate(Date a, Date equalTo, CalendarUnit granularity) const {
    return compare(a, equalTo, granularity) == std::weak_ordering::equivalent;
  }

  // The next date strictly after (or before) `date` whose fields equal the given ones;
  // absent fields below the smallest given one count as their lowest value.
  std::optional<Date> nextDate(Date date, const DateComponents& matching,
                               MatchingPolicy policy = MatchingPolicy::nextTime,
                               SearchDirection direction = SearchDirection::forward) const;

  // Same kind, zone, locale and week rules.
  bool operator==(const Calendar& other) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct time_detail::IcuAccess;
};

} // namespace basis
