#include "basis/time/Calendar.h"

#include "basis/time/TimeIcu.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace basis {

using time_detail::IcuAccess;
using time_detail::nanosecondOf;
using time_detail::toQString;
using time_detail::wholeSecondsUDate;

// ---------------------------------------------------------------------------------------
// DateComponents

std::optional<long long> DateComponents::value(CalendarUnit unit) const {
  switch (unit) {
    case CalendarUnit::era:
      return era;
    case CalendarUnit::year:
      return year;
    case CalendarUnit::month:
      return month;
    case CalendarUnit::day:
      return day;
    case CalendarUnit::hour:
      return hour;
    case CalendarUnit::minute:
      return minute;
    case CalendarUnit::second:
      return second;
    case CalendarUnit::weekday:
      return weekday;
    case CalendarUnit::weekdayOrdinal:
      return weekdayOrdinal;
    case CalendarUnit::quarter:
      return quarter;
    case CalendarUnit::weekOfMonth:
      return weekOfMonth;
    case CalendarUnit::weekOfYear:
      return weekOfYear;
    case CalendarUnit::yearForWeekOfYear:
      return yearForWeekOfYear;
    case CalendarUnit::nanosecond:
      return nanosecond;
  }
  return std::nullopt;
}

void DateComponents::setValue(CalendarUnit unit, std::optional<long long> v) {
  switch (unit) {
    case CalendarUnit::era:
      era = v;
      break;
    case CalendarUnit::year:
      year = v;
      break;
    case CalendarUnit::month:
      month = v;
      break;
    case CalendarUnit::day:
      day = v;
      break;
    case CalendarUnit::hour:
      hour = v;
      break;
    case CalendarUnit::minute:
      minute = v;
      break;
    case CalendarUnit::second:
      second = v;
      break;
    case CalendarUnit::weekday:
      weekday = v;
      break;
    case CalendarUnit::weekdayOrdinal:
      weekdayOrdinal = v;
      break;
    case CalendarUnit::quarter:
      quarter = v;
      break;
    case CalendarUnit::weekOfMonth:
      weekOfMonth = v;
      break;
    case CalendarUnit::weekOfYear:
      weekOfYear = v;
      break;
    case CalendarUnit::yearForWeekOfYear:
      yearForWeekOfYear = v;
      break;
    case CalendarUnit::nanosecond:
      nanosecond = v;
      break;
  }
}

namespace {
constexpr CalendarUnit kAllUnits[] = {CalendarUnit::era,
                                      CalendarUnit::year,
                                      CalendarUnit::month,
                                      CalendarUnit::day,
                                      CalendarUnit::hour,
                                      CalendarUnit::minute,
                                      CalendarUnit::second,
                                      CalendarUnit::weekday,
                                      CalendarUnit::weekdayOrdinal,
                                      CalendarUnit::quarter,
                                      CalendarUnit::weekOfMonth,
                                      CalendarUnit::weekOfYear,
                                      CalendarUnit::yearForWeekOfYear,
                                      CalendarUnit::nanosecond};
} // namespace

bool DateComponents::operator==(const DateComponents& other) const {
  for (CalendarUnit unit : kAllUnits) {
    if (value(unit) != other.value(unit)) return false;
  }
  if (timeZone != other.timeZone) return false;
  if (bool(calendar) != bool(other.calendar)) return false;
  return !calendar || *calendar == *other.calendar;
}

// ---------------------------------------------------------------------------------------
// Calendar

struct Calendar::Impl {
  Identifier identifier = Identifier::gregorian;
  TimeZone zone = TimeZone::gmt();
  std::optional<Locale> locale;
  bool weekRulesSet = false;
  mutable std::mutex mutex;
  std::unique_ptr<icu::Calendar> icu;

  Impl() = default;
  Impl(const Impl& other)
      : identifier(other.identifier),
        zone(other.zone),
        locale(other.locale),
        weekRulesSet(other.weekRulesSet) {
    std::lock_guard lock(other.mutex);
    icu.reset(other.icu->clone());
  }
};

namespace {

constexpr double kNanosecondsPerSecond = 1e9;

std::unique_ptr<icu::Calendar> makeIcuCalendar(const TimeZone& zone,
                                               const std::optional<Locale>& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale = locale ? IcuAccess::locale(*locale) : icu::Locale::getRoot();
  auto calendar =
      std::make_unique<icu::GregorianCalendar>(IcuAccess::zone(zone).release(), icuLocale, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    calendar = std::make_unique<icu::GregorianCalendar>(IcuAccess::zone(zone).release(),
                                                        icu::Locale::getRoot(), status);
  }
  // A wall time repeated by a fall-back change means its first occurrence; one skipped by
  // a spring-forward change is read with the offset before the change (2:30 -> 3:30).
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  return calendar;
}

bool fitsInt32(long long value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

Date dateOf(const icu::Calendar& calendar, long long nanoseconds = 0) {
  UErrorCode status = U_ZERO_ERROR;
  const double udate = calendar.getTime(status);
  return Date(udate / 1000.0 - Date::kUnixOffset + double(nanoseconds) / kNanosecondsPerSecond);
}

long long field(const icu::Calendar& calendar, UCalendarDateFields f) {
  UErrorCode status = U_ZERO_ERROR;
  return calendar.get(f, status);
}

void setWholeSeconds(icu::Calendar& calendar, Date date) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(wholeSecondsUDate(date), status);
}

DateComponents fieldsOf(icu::Calendar& calendar, CalendarUnits units, Date date) {
  setWholeSeconds(calendar, date);
  DateComponents c;
  if (units.contains(CalendarUnit::era)) c.era = field(calendar, UCAL_ERA);
  if (units.contains(CalendarUnit::year)) c.year = field(calendar, UCAL_YEAR);
  if (units.contains(CalendarUnit::month)) c.month = field(calendar, UCAL_MONTH) + 1;
  if (units.contains(CalendarUnit::day)) c.day = field(calendar, UCAL_DATE);
  if (units.contains(CalendarUnit::hour)) c.hour = field(calendar, UCAL_HOUR_OF_DAY);
  if (units.contains(CalendarUnit::minute)) c.minute = field(calendar, UCAL_MINUTE);
  if (units.contains(CalendarUnit::second)) c.second = field(calendar, UCAL_SECOND);
  if (units.contains(CalendarUnit::nanosecond)) c.nanosecond = nanosecondOf(date);
  if (units.contains(CalendarUnit::weekday)) c.weekday = field(calendar, UCAL_DAY_OF_WEEK);
  if (units.contains(CalendarUnit::weekdayOrdinal))
    c.weekdayOrdinal = field(calendar, UCAL_DAY_OF_WEEK_IN_MONTH);
  if (units.contains(CalendarUnit::quarter)) c.quarter = field(calendar, UCAL_MONTH) / 3 + 1;
  if (units.contains(CalendarUnit::weekOfMonth))
    c.weekOfMonth = field(calendar, UCAL_WEEK_OF_MONTH);
  if (units.contains(CalendarUnit::weekOfYear)) c.weekOfYear = field(calendar, UCAL_WEEK_OF_YEAR);
  if (units.contains(CalendarUnit::yearForWeekOfYear))
    c.yearForWeekOfYear = field(calendar, UCAL_YEAR_WOY);
  return c;
}

// Sets the fields of `c` on a cleared calendar, date fields that decide the day last so
// that ICU resolves the day from them (a day of month wins over a weekday).
bool setFields(icu::Calendar& calendar, const DateComponents& c) {
  struct Assignment {
    const std::optional<long long>& value;
    UCalendarDateFields field;
    long long offset;
  };
  std::optional<long long> monthFromQuarter;
  if (c.quarter && !c.month) monthFromQuarter = (*c.quarter - 1) * 3 + 1;
  const Assignment assignments[] = {
      {c.era, UCAL_ERA, 0},
      {c.yearForWeekOfYear, UCAL_YEAR_WOY, 0},
      {c.year, UCAL_YEAR, 0},
      {monthFromQuarter, UCAL_MONTH, -1},
      {c.month, UCAL_MONTH, -1},
      {c.weekOfYear, UCAL_WEEK_OF_YEAR, 0},
      {c.weekOfMonth, UCAL_WEEK_OF_MONTH, 0},
      {c.weekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH, 0},
      {c.weekday, UCAL_DAY_OF_WEEK, 0},
      {c.day, UCAL_DATE, 0},
      {c.hour, UCAL_HOUR_OF_DAY, 0},
      {c.minute, UCAL_MINUTE, 0},
      {c.second, UCAL_SECOND, 0},
  };
  for (const Assignment& a : assignments) {
    if (!a.value) continue;
    const long long v = *a.value + a.offset;
    if (!fitsInt32(v)) return false;
    calendar.set(a.field, int32_t(v));
  }
  return true;
}

// Levels of the fields for nextDate(): a mismatch at a level moves the search to the next
// period of that level.
enum Level { kEra, kYear, kMonth, kDay, kHour, kMinute, kSecond, kNone };

} // namespace

Calendar::Calendar(Identifier identifier) : impl_(std::make_unique<Impl>()) {
  impl_->identifier = identifier;
  impl_->zone = TimeZone::defaultZone();
  impl_->icu = makeIcuCalendar(impl_->zone, std::nullopt);
  if (identifier == Identifier::iso8601) {
    impl_->icu->setFirstDayOfWeek(UCAL_MONDAY);
    impl_->icu->setMinimalDaysInFirstWeek(4);
  } else {
    impl_->icu->setFirstDayOfWeek(UCAL_SUNDAY);
    impl_->icu->setMinimalDaysInFirstWeek(1);
  }
}

Calendar Calendar::current() {
  Calendar calendar(Identifier::gregorian);
  calendar.setLocale(Locale::current());
  return calendar;
}

Calendar::Calendar(const Calendar& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Calendar& Calendar::operator=(const Calendar& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar::Identifier Calendar::identifier() const {
  return impl_->identifier;
}
TimeZone Calendar::timeZone() const {
  return impl_->zone;
}

void Calendar::setTimeZone(const TimeZone& zone) {
  std::lock_guard lock(impl_->mutex);
  impl_->zone = zone;
  impl_->icu->adoptTimeZone(IcuAccess::zone(zone).release());
}

std::optional<Locale> Calendar::locale() const {
  return impl_->locale;
}

void Calendar::setLocale(const Locale& locale) {
  std::lock_guard lock(impl_->mutex);
  impl_->locale = locale;
  auto fresh = makeIcuCalendar(impl_->zone, locale);
  // The locale brings its weekend and week rules; explicit rules and the ISO rules stay.
  if (impl_->weekRulesSet || impl_->identifier == Identifier::iso8601) {
    UErrorCode status = U_ZERO_ERROR;
    fresh->setFirstDayOfWeek(impl_->icu->getFirstDayOfWeek(status));
    fresh->setMinimalDaysInFirstWeek(impl_->icu->getMinimalDaysInFirstWeek());
  }
  impl_->icu = std::move(fresh);
}

int Calendar::firstWeekday() const {
  std::lock_guard lock(impl_->mutex);
  UErrorCode status = U_ZERO_ERROR;
  return int(impl_->icu->getFirstDayOfWeek(status));
}

void Calendar::setFirstWeekday(int weekday) {
  if (weekday < 1 || weekday > 7) return;
  std::lock_guard lock(impl_->mutex);
  impl_->weekRulesSet = true;
  impl_->icu->setFirstDayOfWeek(UCalendarDaysOfWeek(weekday));
}

int Calendar::minimumDaysInFirstWeek() const {
  std::lock_guard lock(impl_->mutex);
  return int(impl_->icu->getMinimalDaysInFirstWeek());
}

void Calendar::setMinimumDaysInFirstWeek(int days) {
  if (days < 1 || days > 7) return;
  std::lock_guard lock(impl_->mutex);
  impl_->weekRulesSet = true;
  impl_->icu->setMinimalDaysInFirstWeek(uint8_t(days));
}

QStringList Calendar::monthSymbols() const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale =
      impl_->locale ? IcuAccess::locale(*impl_->locale) : icu::Locale("en");
  icu::DateFormatSymbols symbols(icuLocale, status);
  QStringList result;
  if (U_FAILURE(status)) return result;
  int32_t count = 0;
  const icu::UnicodeString* months = symbols.getMonths(count);
  for (int32_t i = 0; i < count; ++i) result.append(toQString(months[i]));
  return result;
}

std::optional<Date> Calendar::date(const DateComponents& components) const {
  std::unique_ptr<icu::Calendar> calendar;
  {
    std::lock_guard lock(impl_->mutex);
    calendar.reset(impl_->icu->clone());
  }
  if (components.timeZone) calendar->adoptTimeZone(IcuAccess::zone(*components.timeZone).release());
  calendar->clear();
  // A date without a year lies in year 1, as the platform's calendars place it (ICU alone
  // would pick 1970).
  if (!components.year && !components.yearForWeekOfYear) calendar->set(UCAL_YEAR, 1);
  if (!setFields(*calendar, components)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const double udate = calendar->getTime(status);
  if (U_FAILURE(status) || !std::isfinite(udate)) return std::nullopt;
  const long long ns = components.nanosecond.value_or(0);
  return Date(udate / 1000.0 - Date::kUnixOffset + double(ns) / kNanosecondsPerSecond);
}

DateComponents Calendar::components(CalendarUnits units, Date date) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return {};
  std::lock_guard lock(impl_->mutex);
  return fieldsOf(*impl_->icu, units, date);
}

DateComponents Calendar::components(Date date, const TimeZone& zone) const {
  Calendar inZone(*this);
  inZone.setTimeZone(zone);
  DateComponents c = inZone.components(CalendarUnits::fromRawValue(0xFFFFFFFFu), date);
  c.timeZone = zone;
  c.calendar = std::make_shared<const Calendar>(*this);
  return c;
}

long long Calendar::component(CalendarUnit unit, Date date) const {
  return components(CalendarUnits(unit), date)
      .value(unit)
      .value_or(std::numeric_limits<long long>::max());
}

DateComponents Calendar::components(CalendarUnits units, Date from, Date to) const {
  DateComponents result;
  if (!std::isfinite(from.secondsSinceReferenceDate()) ||
      !std::isfinite(to.secondsSinceReferenceDate()))
    return result;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar& calendar = *impl_->icu;
  // The calendar starts at the whole second of `from`; the target is shifted by the same
  // fraction so that calendar units are counted between the true instants.
  const double startUDate = wholeSecondsUDate(from);
  const double shift =
      from.secondsSinceReferenceDate() - std::floor(from.secondsSinceReferenceDate());
  const double targetUDate = (to.secondsSinceReferenceDate() - shift + Date::kUnixOffset) * 1000.0;
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(startUDate, status);
  if (units.contains(CalendarUnit::era)) {
    std::unique_ptr<icu::Calendar> probe(calendar.clone());
    probe->setTime(targetUDate, status);
    result.era = field(*probe, UCAL_ERA) - field(calendar, UCAL_ERA);
  }
  auto difference = [&](UCalendarDateFields f) -> std::optional<long long> {
    UErrorCode fieldStatus = U_ZERO_ERROR;
    const int32_t n = calendar.fieldDifference(targetUDate, f, fieldStatus);
    if (U_FAILURE(fieldStatus)) return std::nullopt;
    return n;
  };
  if (units.contains(CalendarUnit::year)) result.year = difference(UCAL_YEAR);
  if (units.contains(CalendarUnit::month)) result.month = difference(UCAL_MONTH);
  if (units.contains(CalendarUnit::weekOfYear) || units.contains(CalendarUnit::weekOfMonth)) {
    const auto weeks = difference(UCAL_WEEK_OF_YEAR);
    if (units.contains(CalendarUnit::weekOfYear)) result.weekOfYear = weeks;
    if (units.contains(CalendarUnit::weekOfMonth)) result.weekOfMonth = weeks;
  }
  if (units.contains(CalendarUnit::day)) result.day = difference(UCAL_DATE);
  // Hours and smaller are absolute durations: count them from what is left, in seconds of
  // the Date's own precision.
  double remaining = (to.secondsSinceReferenceDate() - from.secondsSinceReferenceDate()) -
                     (calendar.getTime(status) - startUDate) / 1000.0;
  auto take = [&](double unitSeconds) {
    const long long n = static_cast<long long>(std::trunc(remaining / unitSeconds));
    remaining -= double(n) * unitSeconds;
    return n;
  };
  if (units.contains(CalendarUnit::hour)) result.hour = take(3600);
  if (units.contains(CalendarUnit::minute)) result.minute = take(60);
  if (units.contains(CalendarUnit::second)) result.second = take(1);
  if (units.contains(CalendarUnit::nanosecond))
    result.nanosecond = static_cast<long long>(std::llround(remaining * kNanosecondsPerSecond));
  return result;
}

DateComponents Calendar::components(CalendarUnits units, const DateComponents& from,
                                    const DateComponents& to) const {
  const auto a = date(from);
  const auto b = date(to);
  if (!a || !b) return {};
  return components(units, *a, *b);
}

std::optional<Date> Calendar::dateByAdding(const DateComponents& c, Date date,
                                           bool wrapping) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar& calendar = *impl_->icu;
  setWholeSeconds(calendar, date);
  std::optional<long long> weeks;
  if (c.weekOfYear || c.weekOfMonth) weeks = c.weekOfYear.value_or(0) + c.weekOfMonth.value_or(0);
  std::optional<long long> months;
  if (c.month || c.quarter) months = c.month.value_or(0) + 3 * c.quarter.value_or(0);
  std::optional<long long> days;
  if (c.day || c.weekday || c.weekdayOrdinal)
    days = c.day.value_or(0) + c.weekday.value_or(0) + 7 * c.weekdayOrdinal.value_or(0);
  struct Step {
    const std::optional<long long>& amount;
    UCalendarDateFields field;
  };
  const Step steps[] = {
      {c.era, UCAL_ERA},          {c.year, UCAL_YEAR},        {c.yearForWeekOfYear, UCAL_YEAR_WOY},
      {months, UCAL_MONTH},       {weeks, UCAL_WEEK_OF_YEAR}, {days, UCAL_DATE},
      {c.hour, UCAL_HOUR_OF_DAY}, {c.minute, UCAL_MINUTE},    {c.second, UCAL_SECOND},
  };
  UErrorCode status = U_ZERO_ERROR;
  for (const Step& step : steps) {
    if (!step.amount || *step.amount == 0) continue;
    if (!fitsInt32(*step.amount)) return std::nullopt;
    if (wrapping) {
      calendar.roll(step.field, int32_t(*step.amount), status);
    } else {
      calendar.add(step.field, int32_t(*step.amount), status);
    }
    if (U_FAILURE(status)) return std::nullopt;
  }
  long long ns = nanosecondOf(date) + c.nanosecond.value_or(0);
  if (wrapping) {
    ns %= 1000000000LL;
    if (ns < 0) ns += 1000000000LL;
  }
  return dateOf(calendar, ns);
}

std::optional<Date> Calendar::dateByAdding(CalendarUnit unit, long long value, Date date,
                                           bool wrapping) const {
  DateComponents c;
  c.setValue(unit, value);
  return dateByAdding(c, date, wrapping);
}

std::optional<Date> Calendar::dateBySetting(CalendarUnit unit, long long value, Date date) const {
  if (component(unit, date) == value) return date;
  DateComponents matching;
  matching.setValue(unit, value);
  return nextDate(date, matching, MatchingPolicy::nextTime, SearchDirection::forward);
}

std::optional<Date> Calendar::dateBySettingHour(int hour, int minute, int second, Date date) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  std::unique_ptr<icu::Calendar> calendar;
  {
    std::lock_guard lock(impl_->mutex);
    calendar.reset(impl_->icu->clone());
  }
  setWholeSeconds(*calendar, date);
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  calendar->set(UCAL_MINUTE, minute);
  calendar->set(UCAL_SECOND, second);
  calendar->set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  const double udate = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return time_detail::dateFromUDate(udate);
}

namespace {

// Moves the calendar to the start of the period of `unit` that holds its time. Only for
// units of a day or longer, whose starts are wall-clock midnights.
bool truncateToStart(icu::Calendar& calendar, CalendarUnit unit) {
  UErrorCode status = U_ZERO_ERROR;
  switch (unit) {
    case CalendarUnit::year:
      calendar.set(UCAL_MONTH, 0);
      calendar.set(UCAL_DATE, 1);
      break;
    case CalendarUnit::quarter:
      calendar.set(UCAL_MONTH, calendar.get(UCAL_MONTH, status) / 3 * 3);
      calendar.set(UCAL_DATE, 1);
      break;
    case CalendarUnit::month:
      calendar.set(UCAL_DATE, 1);
      break;
    case CalendarUnit::weekOfYear:
    case CalendarUnit::weekOfMonth:
    case CalendarUnit::yearForWeekOfYear: {
      const int back =
          (calendar.get(UCAL_DAY_OF_WEEK, status) - calendar.getFirstDayOfWeek(status) + 7) % 7;
      calendar.add(UCAL_DATE, -back, status);
      break;
    }
    case CalendarUnit::day:
      break;
    default:
      return false;
  }
  // Midnight may be skipped by a daylight-saving change: the day then starts at the first
  // existing instant.
  calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  calendar.getTime(status);
  calendar.setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  return U_SUCCESS(status);
}

UCalendarDateFields addFieldFor(CalendarUnit unit) {
  switch (unit) {
    case CalendarUnit::year:
      return UCAL_YEAR;
    case CalendarUnit::month:
      return UCAL_MONTH;
    case CalendarUnit::day:
      return UCAL_DATE;
    default:
      return UCAL_WEEK_OF_YEAR;
  }
}

std::optional<DateInterval> intervalOf(icu::Calendar& calendar, CalendarUnit unit, Date date) {
  setWholeSeconds(calendar, date);
  UErrorCode status = U_ZERO_ERROR;
  switch (unit) {
    case CalendarUnit::hour:
    case CalendarUnit::minute:
    case CalendarUnit::second: {
      // Whole hours and minutes of local time are whole hours and minutes of absolute time
      // for every zone whose offset is whole minutes, so these need no wall-clock step.
      const double second = double(field(calendar, UCAL_SECOND));
      const double minute = double(field(calendar, UCAL_MINUTE));
      const double offset = unit == CalendarUnit::hour     ? minute * 60 + second
                            : unit == CalendarUnit::minute ? second
                                                           : 0;
      const double length = unit == CalendarUnit::hour     ? 3600
                            : unit == CalendarUnit::minute ? 60
                                                           : 1;
      const Date whole(std::floor(date.secondsSinceReferenceDate()));
      return DateInterval{whole.addingTimeInterval(-offset), length};
    }
    case CalendarUnit::nanosecond:
      return DateInterval{date, 1e-9};
    default:
      break;
  }
  if (!truncateToStart(calendar, unit)) return std::nullopt;
  const double start = calendar.getTime(status);
  if (unit == CalendarUnit::quarter) {
    calendar.add(UCAL_MONTH, 3, status);
  } else {
    calendar.add(addFieldFor(unit), 1, status);
  }
  truncateToStart(calendar, unit == CalendarUnit::quarter ? CalendarUnit::month : unit);
  const double end = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return DateInterval{time_detail::dateFromUDate(start), (end - start) / 1000.0};
}

} // namespace

Date Calendar::startOfDay(Date date) const {
  const auto interval = dateInterval(CalendarUnit::day, date);
  return interval ? interval->start : date;
}

std::optional<DateInterval> Calendar::dateInterval(CalendarUnit unit, Date date) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  return intervalOf(*impl_->icu, unit, date);
}

std::optional<CalendarRange> Calendar::range(CalendarUnit smaller, CalendarUnit larger,
                                             Date date) const {
  using U = CalendarUnit;
  const bool inWeek = larger == U::weekOfMonth || larger == U::weekOfYear;
  if (smaller == U::hour && larger == U::day) return CalendarRange{0, 24};
  if (smaller == U::minute && larger == U::hour) return CalendarRange{0, 60};
  if (smaller == U::second && larger == U::minute) return CalendarRange{0, 60};
  if (smaller == U::nanosecond && larger == U::second) return CalendarRange{0, 1000000000};
  if (smaller == U::weekday && inWeek) return CalendarRange{1, 8};
  if (smaller == U::quarter && larger == U::year) return CalendarRange{1, 5};
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar& calendar = *impl_->icu;
  setWholeSeconds(calendar, date);
  UErrorCode status = U_ZERO_ERROR;
  auto actual = [&](UCalendarDateFields f, long long offset) {
    return CalendarRange{calendar.getActualMinimum(f, status) + offset,
                         calendar.getActualMaximum(f, status) + offset + 1};
  };
  if (smaller == U::month && larger == U::year) return actual(UCAL_MONTH, 1);
  if (smaller == U::day && larger == U::month) return actual(UCAL_DATE, 0);
  if (smaller == U::day && larger == U::year) return actual(UCAL_DAY_OF_YEAR, 0);
  if (smaller == U::weekOfYear && larger == U::year) return actual(UCAL_WEEK_OF_YEAR, 0);
  if (smaller == U::weekOfMonth && larger == U::month) {
    const int32_t lastDay = calendar.getActualMaximum(UCAL_DATE, status);
    calendar.set(UCAL_DATE, 1);
    const long long first = field(calendar, UCAL_WEEK_OF_MONTH);
    calendar.set(UCAL_DATE, lastDay);
    const long long last = field(calendar, UCAL_WEEK_OF_MONTH);
    return CalendarRange{first, last + 1};
  }
  return std::nullopt;
}

std::optional<long long> Calendar::ordinality(CalendarUnit smaller, CalendarUnit larger,
                                              Date date) const {
  using U = CalendarUnit;
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar& calendar = *impl_->icu;
  setWholeSeconds(calendar, date);
  UErrorCode status = U_ZERO_ERROR;
  const bool inWeek = larger == U::weekOfMonth || larger == U::weekOfYear;
  if ((smaller == U::day || smaller == U::weekday) && inWeek) {
    return (field(calendar, UCAL_DAY_OF_WEEK) - calendar.getFirstDayOfWeek(status) + 7) % 7 + 1;
  }
  if (smaller == U::day && larger == U::month) return field(calendar, UCAL_DATE);
  if (smaller == U::day && larger == U::year) return field(calendar, UCAL_DAY_OF_YEAR);
  if (smaller == U::weekday && larger == U::month)
    return field(calendar, UCAL_DAY_OF_WEEK_IN_MONTH);
  if (smaller == U::month && larger == U::year) return field(calendar, UCAL_MONTH) + 1;
  if (smaller == U::month && larger == U::quarter) return field(calendar, UCAL_MONTH) % 3 + 1;
  if (smaller == U::quarter && larger == U::year) return field(calendar, UCAL_MONTH) / 3 + 1;
  if (smaller == U::weekOfYear && larger == U::year) return field(calendar, UCAL_WEEK_OF_YEAR);
  if (smaller == U::weekOfMonth && larger == U::month) return field(calendar, UCAL_WEEK_OF_MONTH);
  if (smaller == U::year && larger == U::era) return field(calendar, UCAL_YEAR);
  if (smaller == U::hour && larger == U::day) return field(calendar, UCAL_HOUR_OF_DAY) + 1;
  if (smaller == U::minute && larger == U::hour) return field(calendar, UCAL_MINUTE) + 1;
  if (smaller == U::second && larger == U::minute) return field(calendar, UCAL_SECOND) + 1;
  return std::nullopt;
}

bool Calendar::isDateInSameDay(Date a, Date b) const {
  return compare(a, b, CalendarUnit::day) == std::weak_ordering::equivalent;
}

bool Calendar::isDateInToday(Date date) const {
  return isDateInSameDay(date, Date::now());
}

bool Calendar::isDateInYesterday(Date date) const {
  const auto yesterday = dateByAdding(CalendarUnit::day, -1, Date::now());
  return yesterday && isDateInSameDay(date, *yesterday);
}

bool Calendar::isDateInTomorrow(Date date) const {
  const auto tomorrow = dateByAdding(CalendarUnit::day, 1, Date::now());
  return tomorrow && isDateInSameDay(date, *tomorrow);
}

bool Calendar::isDateInWeekend(Date date) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return false;
  std::lock_guard lock(impl_->mutex);
  UErrorCode status = U_ZERO_ERROR;
  const bool weekend = impl_->icu->isWeekend(time_detail::toUDate(date), status);
  return U_SUCCESS(status) && weekend;
}

std::weak_ordering Calendar::compare(Date a, Date b, CalendarUnit granularity) const {
  if (granularity == CalendarUnit::weekday || granularity == CalendarUnit::weekdayOrdinal)
    granularity = CalendarUnit::day;
  if (granularity == CalendarUnit::era) {
    return component(CalendarUnit::era, a) <=> component(CalendarUnit::era, b);
  }
  const auto ia = dateInterval(granularity, a);
  const auto ib = dateInterval(granularity, b);
  if (ia && ib) {
    const double sa = ia->start.secondsSinceReferenceDate();
    const double sb = ib->start.secondsSinceReferenceDate();
    return sa < sb   ? std::weak_ordering::less
           : sa > sb ? std::weak_ordering::greater
                     : std::weak_ordering::equivalent;
  }
  return std::weak_order(a.secondsSinceReferenceDate(), b.secondsSinceReferenceDate());
}

namespace {

struct MatchField {
  CalendarUnit unit;
  Level level;
};
// Largest first: the first mismatch found decides how far the search jumps.
constexpr MatchField kMatchFields[] = {
    {CalendarUnit::era, kEra},
    {CalendarUnit::year, kYear},
    {CalendarUnit::yearForWeekOfYear, kDay},
    {CalendarUnit::quarter, kDay},
    {CalendarUnit::month, kMonth},
    {CalendarUnit::weekOfYear, kDay},
    {CalendarUnit::weekOfMonth, kDay},
    {CalendarUnit::weekdayOrdinal, kDay},
    {CalendarUnit::weekday, kDay},
    {CalendarUnit::day, kDay},
    {CalendarUnit::hour, kHour},
    {CalendarUnit::minute, kMinute},
    {CalendarUnit::second, kSecond},
};

CalendarUnit unitOfLevel(Level level) {
  switch (level) {
    case kEra:
    case kYear:
      return CalendarUnit::year;
    case kMonth:
      return CalendarUnit::month;
    case kDay:
      return CalendarUnit::day;
    case kHour:
      return CalendarUnit::hour;
    case kMinute:
      return CalendarUnit::minute;
    default:
      return CalendarUnit::second;
  }
}

// Bounds on the search, so that fields no date has (30 February, strict) end it.
constexpr int kSearchLimit = 200000;
constexpr int kWindowLimit = 4000;

bool plausible(const DateComponents& c) {
  auto within = [](const std::optional<long long>& v, long long lo, long long hi) {
    return !v || (*v >= lo && *v <= hi);
  };
  return within(c.month, 1, 12) && within(c.day, 1, 31) && within(c.hour, 0, 23) &&
         within(c.minute, 0, 59) && within(c.second, 0, 59) && within(c.weekday, 1, 7) &&
         within(c.quarter, 1, 4) && within(c.weekOfYear, 1, 53) && within(c.weekOfMonth, 0, 6) &&
         within(c.nanosecond, 0, 999999999);
}

} // namespace

std::optional<Date> Calendar::nextDate(Date date, const DateComponents& matching,
                                       MatchingPolicy policy, SearchDirection direction) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return std::nullopt;
  Level highest = kNone;
  Level lowest = kEra;
  bool any = false;
  for (const MatchField& f : kMatchFields) {
    if (!matching.value(f.unit)) continue;
    if (!any) highest = f.level;
    lowest = std::max(lowest, f.level);
    any = true;
  }
  if ((!any && !matching.nanosecond) || !plausible(matching)) return std::nullopt;
  if (!any) {
    highest = kSecond;
    lowest = kSecond;
  }
  const long long ns = matching.nanosecond.value_or(0);
  const CalendarUnit candidateUnit = unitOfLevel(lowest);

  std::lock_guard lock(impl_->mutex);
  icu::Calendar& calendar = *impl_->icu;
  const CalendarUnits fieldUnits = CalendarUnits::fromRawValue(0xFFFFFFFFu);

  // The first candidate (a period start of the smallest asked unit, plus the asked
  // nanoseconds) at or after `from`, or strictly after it; none once `until` is reached.
  auto forward = [&](Date from, bool inclusive, Date until) -> std::optional<Date> {
    auto period = intervalOf(calendar, candidateUnit, from);
    if (!period) return std::nullopt;
    Date candidate = period->start;
    const auto before = [&](Date c) {
      const Date at = c.addingTimeInterval(double(ns) / kNanosecondsPerSecond);
      return inclusive ? at < from : at <= from;
    };
    if (before(candidate)) candidate = period->end();
    for (int step = 0; step < kSearchLimit && candidate < until; ++step) {
      const DateComponents have = fieldsOf(calendar, fieldUnits, candidate);
      const MatchField* mismatch = nullptr;
      for (const MatchField& f : kMatchFields) {
        const auto want = matching.value(f.unit);
        if (want && *want != *have.value(f.unit)) {
          mismatch = &f;
          break;
        }
      }
      if (!mismatch) return candidate.addingTimeInterval(double(ns) / kNanosecondsPerSecond);
      const long long want = *matching.value(mismatch->unit);
      const long long got = *have.value(mismatch->unit);
      if (mismatch->level <= kYear) {
        if (want < got) return std::nullopt; // the wanted year lies behind us
        if (mismatch->unit == CalendarUnit::year) {
          calendar.clear();
          calendar.set(UCAL_YEAR,
                       int32_t(std::min<long long>(want, std::numeric_limits<int32_t>::max())));
          UErrorCode status = U_ZERO_ERROR;
          candidate = time_detail::dateFromUDate(calendar.getTime(status));
          if (U_FAILURE(status)) return std::nullopt;
          continue;
        }
      }
      const auto next = intervalOf(calendar, unitOfLevel(mismatch->level), candidate);
      if (!next) return std::nullopt;
      const Date jumped = next->end();
      // A wanted day, hour, minute or second that its period lacks (30 February, 2:30 on
      // a spring-forward night) was stepped over: `nextTime` takes the instant after it.
      const bool valueField =
          mismatch->unit == CalendarUnit::day || mismatch->unit == CalendarUnit::hour ||
          mismatch->unit == CalendarUnit::minute || mismatch->unit == CalendarUnit::second;
      if (policy == MatchingPolicy::nextTime && valueField && got < want) {
        const long long after = *fieldsOf(calendar, fieldUnits, jumped).value(mismatch->unit);
        if (after > want || after < got) return jumped;
      }
      candidate = jumped;
    }
    return std::nullopt;
  };

  // Without a year, every combination of the other fields recurs within one 400-year
  // Gregorian cycle; what has not appeared by then never will.
  const double horizon = matching.year || matching.era ? 1e300 : 401 * 366 * 86400.0;
  if (direction == SearchDirection::forward)
    return forward(date, false, date.addingTimeInterval(horizon));

  // Backward: search forward through windows of the unit above the largest asked field,
  // newest window first, and keep the last match before `date`.
  const CalendarUnit windowUnit = highest <= kMonth    ? CalendarUnit::year
                                  : highest == kDay    ? CalendarUnit::month
                                  : highest == kHour   ? CalendarUnit::day
                                  : highest == kMinute ? CalendarUnit::hour
                                                       : CalendarUnit::minute;
  auto window = intervalOf(calendar, windowUnit, date);
  for (int w = 0; window && w < kWindowLimit && date.timeIntervalSince(window->end()) < horizon;
       ++w) {
    std::optional<Date> last;
    const Date until = std::min(date, window->end());
    for (auto found = forward(window->start, true, until); found && *found < until;
         found = forward(*found, false, until)) {
      last = found;
    }
    if (last) return last;
    window = intervalOf(calendar, windowUnit, window->start.addingTimeInterval(-0.5));
  }
  return std::nullopt;
}

bool Calendar::operator==(const Calendar& other) const {
  return identifier() == other.identifier() && timeZone() == other.timeZone() &&
         locale() == other.locale() && firstWeekday() == other.firstWeekday() &&
         minimumDaysInFirstWeek() == other.minimumDaysInFirstWeek();
}

namespace time_detail {
std::unique_ptr<icu::Calendar> IcuAccess::calendar(const Calendar& calendar) {
  std::lock_guard lock(calendar.impl_->mutex);
  return std::unique_ptr<icu::Calendar>(calendar.impl_->icu->clone());
}
} // namespace time_detail

} // namespace basis
