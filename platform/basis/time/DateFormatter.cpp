#include "basis/time/DateFormatter.h"

#include "basis/time/TimeIcu.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <mutex>

namespace basis {

using time_detail::aliasOf;
using time_detail::IcuAccess;
using time_detail::toQString;
using time_detail::toUDate;

struct DateFormatter::Impl {
  QString pattern;
  Style dateStyle = Style::none;
  Style timeStyle = Style::none;
  // The pattern follows the styles (and is rebuilt when the locale changes).
  bool fromStyles = false;
  Locale locale = Locale::current();
  TimeZone zone = TimeZone::defaultZone();
  Calendar calendar;
  bool lenient = false;
  std::optional<Date> defaultDate;
  std::optional<Date> twoDigitStart;

  mutable std::mutex mutex;
  mutable std::unique_ptr<icu::SimpleDateFormat> format; // built on first use
  mutable std::unique_ptr<icu::Calendar> parseCalendar;  // reused by every parse

  Impl() = default;
  Impl(const Impl& o)
      : pattern(o.pattern),
        dateStyle(o.dateStyle),
        timeStyle(o.timeStyle),
        fromStyles(o.fromStyles),
        locale(o.locale),
        zone(o.zone),
        calendar(o.calendar),
        lenient(o.lenient),
        defaultDate(o.defaultDate),
        twoDigitStart(o.twoDigitStart) {}

  void changed() {
    format.reset();
    parseCalendar.reset();
  }

  void applyStyles() {
    if (dateStyle == Style::none && timeStyle == Style::none) {
      pattern.clear();
      return;
    }
    auto icuStyle = [](Style style) {
      switch (style) {
        case Style::none:
          return icu::DateFormat::kNone;
        case Style::shortStyle:
          return icu::DateFormat::kShort;
        case Style::mediumStyle:
          return icu::DateFormat::kMedium;
        case Style::longStyle:
          return icu::DateFormat::kLong;
        case Style::fullStyle:
          return icu::DateFormat::kFull;
      }
      return icu::DateFormat::kNone;
    };
    std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
        icuStyle(dateStyle), icuStyle(timeStyle), IcuAccess::locale(locale)));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
    if (!simple) return;
    icu::UnicodeString text;
    simple->toPattern(text);
    pattern = toQString(text);
  }

  // Called with the lock held.
  icu::SimpleDateFormat* ensureFormat() const {
    if (format) return format.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(aliasOf(pattern), IcuAccess::locale(locale),
                                                        status);
    // A pattern ICU refuses writes empty text and reads nothing.
    if (U_FAILURE(status)) return nullptr;
    std::unique_ptr<icu::Calendar> icuCalendar = IcuAccess::calendar(calendar);
    icuCalendar->adoptTimeZone(IcuAccess::zone(zone).release());
    made->adoptCalendar(icuCalendar.release());
    made->setLenient(lenient);
    if (twoDigitStart) {
      status = U_ZERO_ERROR;
      made->set2DigitYearStart(toUDate(*twoDigitStart), status);
    }
    parseCalendar.reset(made->getCalendar()->clone());
    format = std::move(made);
    return format.get();
  }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {
  impl_->calendar.setTimeZone(impl_->zone);
}
DateFormatter::DateFormatter(const DateFormatter& other) : impl_(nullptr) {
  std::lock_guard lock(other.impl_->mutex);
  impl_ = std::make_unique<Impl>(*other.impl_);
}
DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  if (this != &other) {
    std::lock_guard lock(other.impl_->mutex);
    impl_ = std::make_unique<Impl>(*other.impl_);
  }
  return *this;
}
DateFormatter::~DateFormatter() = default;

QString DateFormatter::dateFormat() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pattern;
}

void DateFormatter::setDateFormat(const QString& pattern) {
  std::lock_guard lock(impl_->mutex);
  impl_->pattern = pattern;
  impl_->fromStyles = false;
  impl_->changed();
}

DateFormatter::Style DateFormatter::dateStyle() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->dateStyle;
}

DateFormatter::Style DateFormatter::timeStyle() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->timeStyle;
}

void DateFormatter::setDateStyle(Style style) {
  std::lock_guard lock(impl_->mutex);
  impl_->dateStyle = style;
  impl_->fromStyles = true;
  impl_->applyStyles();
  impl_->changed();
}

void DateFormatter::setTimeStyle(Style style) {
  std::lock_guard lock(impl_->mutex);
  impl_->timeStyle = style;
  impl_->fromStyles = true;
  impl_->applyStyles();
  impl_->changed();
}

std::optional<QString> DateFormatter::dateFormatFromTemplate(const QString& skeleton,
                                                             const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(IcuAccess::locale(locale), status));
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString best = generator->getBestPattern(aliasOf(skeleton), status);
  if (U_FAILURE(status) || best.isEmpty()) return std::nullopt;
  return toQString(best);
}

void DateFormatter::setLocalizedDateFormatFromTemplate(const QString& skeleton) {
  const auto pattern = dateFormatFromTemplate(skeleton, locale());
  std::lock_guard lock(impl_->mutex);
  impl_->pattern = pattern.value_or(QString());
  impl_->fromStyles = false;
  impl_->changed();
}

Locale DateFormatter::locale() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->locale;
}

void DateFormatter::setLocale(const Locale& locale) {
  std::lock_guard lock(impl_->mutex);
  impl_->locale = locale;
  if (impl_->fromStyles) impl_->applyStyles();
  impl_->changed();
}

TimeZone DateFormatter::timeZone() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->zone;
}

void DateFormatter::setTimeZone(const TimeZone& zone) {
  std::lock_guard lock(impl_->mutex);
  impl_->zone = zone;
  impl_->calendar.setTimeZone(zone);
  impl_->changed();
}

Calendar DateFormatter::calendar() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calendar;
}

void DateFormatter::setCalendar(const Calendar& calendar) {
  std::lock_guard lock(impl_->mutex);
  impl_->calendar = calendar;
  impl_->calendar.setTimeZone(impl_->zone);
  impl_->changed();
}

bool DateFormatter::isLenient() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lenient;
}

void DateFormatter::setLenient(bool lenient) {
  std::lock_guard lock(impl_->mutex);
  impl_->lenient = lenient;
  impl_->changed();
}

std::optional<Date> DateFormatter::defaultDate() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->defaultDate;
}

void DateFormatter::setDefaultDate(std::optional<Date> date) {
  std::lock_guard lock(impl_->mutex);
  impl_->defaultDate = date;
}

std::optional<Date> DateFormatter::twoDigitStartDate() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->twoDigitStart;
}

void DateFormatter::setTwoDigitStartDate(std::optional<Date> date) {
  std::lock_guard lock(impl_->mutex);
  impl_->twoDigitStart = date;
  impl_->changed();
}

QString DateFormatter::string(Date date) const {
  if (!std::isfinite(date.secondsSinceReferenceDate())) return {};
  std::lock_guard lock(impl_->mutex);
  const icu::SimpleDateFormat* format = impl_->ensureFormat();
  if (!format) return {};
  icu::UnicodeString text;
  format->format(toUDate(date), text);
  return toQString(text);
}

std::optional<Date> DateFormatter::date(const QString& text) const {
  std::lock_guard lock(impl_->mutex);
  const icu::SimpleDateFormat* format = impl_->ensureFormat();
  if (!format || text.isEmpty()) return std::nullopt;
  icu::Calendar* calendar = impl_->parseCalendar.get();
  // Parsing a zone field moves the work calendar into the parsed zone; the next parse
  // starts from the formatter's own zone again.
  if (calendar->getTimeZone() != format->getTimeZone())
    calendar->setTimeZone(format->getTimeZone());
  UErrorCode status = U_ZERO_ERROR;
  if (impl_->defaultDate) {
    calendar->setTime(toUDate(*impl_->defaultDate), status);
  } else {
    // Without a default date, fields the pattern lacks take the values of 2000-01-01
    // 00:00 in the formatter's zone, as the platform's formatters read them.
    calendar->clear();
    calendar->set(UCAL_YEAR, 2000);
  }
  // ICU skips white space before the first field even when strict; a strict read takes
  // only text whose first character the pattern itself asks for.
  if (!impl_->lenient && text.front().isSpace() &&
      !(impl_->pattern.size() > 0 && impl_->pattern.front().isSpace())) {
    return std::nullopt;
  }
  const icu::UnicodeString source = aliasOf(text);
  icu::ParsePosition position(0);
  format->parse(source, *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  const double udate = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return time_detail::dateFromUDate(udate);
}

namespace {
QStringList listOf(const icu::UnicodeString* items, int32_t count, int32_t first = 0) {
  QStringList result;
  for (int32_t i = first; i < count; ++i) result.append(toQString(items[i]));
  return result;
}

icu::DateFormatSymbols symbolsFor(const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(IcuAccess::locale(locale), status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    return icu::DateFormatSymbols(icu::Locale::getRoot(), status);
  }
  return symbols;
}

QStringList months(const Locale& locale, icu::DateFormatSymbols::DtContextType context,
                   icu::DateFormatSymbols::DtWidthType width) {
  const icu::DateFormatSymbols symbols = symbolsFor(locale);
  int32_t count = 0;
  const icu::UnicodeString* items = symbols.getMonths(count, context, width);
  return listOf(items, count);
}

// ICU's weekday arrays have an unused slot 0 before Sunday.
QStringList weekdays(const Locale& locale, icu::DateFormatSymbols::DtContextType context,
                     icu::DateFormatSymbols::DtWidthType width) {
  const icu::DateFormatSymbols symbols = symbolsFor(locale);
  int32_t count = 0;
  const icu::UnicodeString* items = symbols.getWeekdays(count, context, width);
  return listOf(items, count, 1);
}
} // namespace

using Sym = icu::DateFormatSymbols;

QStringList DateFormatter::monthSymbols() const {
  return months(locale(), Sym::FORMAT, Sym::WIDE);
}
QStringList DateFormatter::shortMonthSymbols() const {
  return months(locale(), Sym::FORMAT, Sym::ABBREVIATED);
}
QStringList DateFormatter::veryShortMonthSymbols() const {
  return months(locale(), Sym::FORMAT, Sym::NARROW);
}
QStringList DateFormatter::standaloneMonthSymbols() const {
  return months(locale(), Sym::STANDALONE, Sym::WIDE);
}
QStringList DateFormatter::weekdaySymbols() const {
  return weekdays(locale(), Sym::FORMAT, Sym::WIDE);
}
QStringList DateFormatter::shortWeekdaySymbols() const {
  return weekdays(locale(), Sym::FORMAT, Sym::ABBREVIATED);
}
QStringList DateFormatter::veryShortWeekdaySymbols() const {
  return weekdays(locale(), Sym::FORMAT, Sym::NARROW);
}
QStringList DateFormatter::standaloneWeekdaySymbols() const {
  return weekdays(locale(), Sym::STANDALONE, Sym::WIDE);
}

QString DateFormatter::amSymbol() const {
  int32_t count = 0;
  const icu::DateFormatSymbols symbols = symbolsFor(locale());
  const icu::UnicodeString* items = symbols.getAmPmStrings(count);
  return count > 0 ? toQString(items[0]) : QStringLiteral("AM");
}

QString DateFormatter::pmSymbol() const {
  int32_t count = 0;
  const icu::DateFormatSymbols symbols = symbolsFor(locale());
  const icu::UnicodeString* items = symbols.getAmPmStrings(count);
  return count > 1 ? toQString(items[1]) : QStringLiteral("PM");
}

} // namespace basis
