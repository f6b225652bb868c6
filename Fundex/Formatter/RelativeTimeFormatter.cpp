#include "Fundex/Formatter/RelativeTimeFormatter.h"

#include "Fundex/Bundle/ModuleBundle.h"

#include <algorithm>
#include <cmath>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::CalendarUnits;
using basis::Date;
using basis::DateComponentsFormatter;

namespace {

DateComponentsFormatter durationFormatter(const Calendar& calendar, CalendarUnits units) {
  DateComponentsFormatter formatter;
  formatter.setCalendar(calendar);
  formatter.setUnitsStyle(DateComponentsFormatter::UnitsStyle::full);
  formatter.setZeroFormatting(DateComponentsFormatter::ZeroFormatting::dropAll);
  formatter.setAllowedUnits(units);
  return formatter;
}

double stepFor(RelativeTimeFormatter::Precision precision, double seconds) {
  if (precision == RelativeTimeFormatter::Precision::minute) return 60;
  return seconds <= 120 ? 1 : 60;
}

// The phrase pattern in the first bundle localization preferred for the locale, else
// in the bundle's own tables, else the English default.
QString phrasePattern(const basis::Locale& locale, const QString& key, const QString& fallback) {
  const basis::Bundle& bundle = moduleBundle();
  const QStringList preferred = basis::Bundle::preferredLocalizations(
      bundle.localizations(), {locale.identifier(), QStringLiteral("en")});
  if (!preferred.isEmpty())
    if (const auto table = bundle.stringsTable(QStringLiteral("Localizable"), preferred.first()))
      return table->value(key, fallback);
  return bundle.localizedString(key, fallback);
}

} // namespace

RelativeTimeFormatter::RelativeTimeFormatter(const Calendar& calendar, const basis::Locale& locale,
                                             Precision precision)
    : calendar_(calendar), locale_(locale), precision_(precision) {
  Calendar formatting = calendar;
  formatting.setLocale(locale);
  const CalendarUnits minutes{CalendarUnit::year, CalendarUnit::month, CalendarUnit::day,
                              CalendarUnit::hour, CalendarUnit::minute};
  minuteFormatter_ = durationFormatter(formatting, minutes);
  secondFormatter_ = durationFormatter(formatting, minutes | CalendarUnit::second);
  namedFormatter_ = std::make_unique<basis::RelativeDateTimeFormatter>(
      locale, basis::RelativeDateTimeFormatter::UnitsStyle::full,
      basis::RelativeDateTimeFormatter::DateTimeStyle::named,
      basis::RelativeDateTimeFormatter::Context::beginningOfSentence);
  futureFormat_ =
      phrasePattern(locale, QStringLiteral("RelativeTime.future"), QStringLiteral("In %@"));
  pastFormat_ =
      phrasePattern(locale, QStringLiteral("RelativeTime.past"), QStringLiteral("%@ ago"));
}

RelativeTimeFormatter::~RelativeTimeFormatter() = default;

std::optional<Date> RelativeTimeFormatter::civilNoon(Date date) const {
  basis::DateComponents c = calendar_.components(
      CalendarUnits{CalendarUnit::era, CalendarUnit::year, CalendarUnit::month, CalendarUnit::day},
      date);
  if (!c.day) return std::nullopt;
  c.timeZone.reset();
  c.hour = 12;
  c.minute = 0;
  c.second = 0;
  Calendar utc = calendar_;
  utc.setTimeZone(basis::TimeZone::gmt());
  return utc.date(c);
}

std::optional<RelativeTimeFormatter::Value> RelativeTimeFormatter::value(Date date, Date reference,
                                                                         Style style) const {
  const double t = date.timeIntervalSince(reference);
  if (!std::isfinite(t)) return std::nullopt;
  if (style == Style::calendarDay) {
    const auto referenceNoon = civilNoon(reference);
    const auto dateNoon = civilNoon(date);
    if (!referenceNoon || !dateNoon) return std::nullopt;
    Calendar utc = calendar_;
    utc.setTimeZone(basis::TimeZone::gmt());
    const auto days = utc.components(CalendarUnit::day, *referenceNoon, *dateNoon).day;
    if (!days) return std::nullopt;
    return Value::calendarDay(*days);
  }
  if (t == 0) return Value::now();
  const double magnitude = std::fabs(t);
  const double step = stepFor(precision_, magnitude);
  const double rounded = step * std::ceil(magnitude / step);
  const Date base = t > 0 ? reference : date;
  const auto text = (step == 1 ? secondFormatter_ : minuteFormatter_)
                        .string(base, base.addingTimeInterval(rounded));
  if (!text) return std::nullopt;
  return t > 0 ? Value::future(*text) : Value::past(*text);
}

std::optional<QString> RelativeTimeFormatter::string(Date date, Date reference, Style style) const {
  const auto decided = value(date, reference, style);
  if (!decided) return std::nullopt;
  basis::DateComponents components;
  switch (decided->kind) {
    case Value::Kind::future:
      return QString(futureFormat_).replace(QStringLiteral("%@"), decided->duration);
    case Value::Kind::past:
      return QString(pastFormat_).replace(QStringLiteral("%@"), decided->duration);
    case Value::Kind::calendarDay:
      components.day = decided->offset;
      break;
    case Value::Kind::now:
      components.second = 0;
      break;
  }
  return namedFormatter_->string(components);
}

std::optional<Date> RelativeTimeFormatter::nextCountdownChange(Date target, Date now,
                                                               const Calendar& calendar,
                                                               Precision precision) {
  const double remaining = target.timeIntervalSince(now);
  if (!(remaining > 0) || !std::isfinite(remaining)) return std::nullopt;
  const double step = stepFor(precision, remaining);
  const double k = std::ceil(remaining / step) - 1;
  Date candidate = target.addingTimeInterval(-std::max(k, 0.0) * step);
  if (const auto minute = calendar.dateInterval(CalendarUnit::minute, now))
    if (minute->end() > now && minute->end() < candidate) candidate = minute->end();
  if (const auto transition = calendar.timeZone().nextDaylightSavingTimeTransition(now))
    if (*transition > now && *transition < candidate) candidate = *transition;
  return candidate;
}

} // namespace zentact
