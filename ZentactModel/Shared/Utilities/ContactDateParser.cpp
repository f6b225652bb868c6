#include "ContactDateParser.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "basis/time/TimeZone.h"

#include <array>

namespace zentact::ContactDateParser {

namespace {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;
using basis::DateFormatter;
using Components = std::optional<DateComponents>;

constexpr qsizetype kLongestFormattedText = 60;

struct Row {
  const char* format;
  bool lacksYear;
  bool lacksDay;
};

constexpr std::array<Row, 9> kTemplates = {{{"yMd", false, false},
                                            {"yMMMd", false, false},
                                            {"yMMMMd", false, false},
                                            {"Md", true, false},
                                            {"MMMd", true, false},
                                            {"MMMMd", true, false},
                                            {"yMMM", false, true},
                                            {"yMMMM", false, true},
                                            {"yM", false, true}}};

constexpr std::array<Row, 5> kMonthNameFormats = {{{"d MMMM y", false, false},
                                                   {"MMMM d, y", false, false},
                                                   {"d MMMM", true, false},
                                                   {"MMMM d", true, false},
                                                   {"MMMM y", false, true}}};

struct Context {
  const Calendar& calendar;
  Calendar gregorian;
  basis::Locale locale;
  bool allowsOmittedYear;
  Date reference;
};

DateComponents ymd(const Calendar& calendar, Date date) {
  const DateComponents all =
      calendar.components({CalendarUnit::year, CalendarUnit::month, CalendarUnit::day}, date);
  DateComponents c;
  c.year = all.year;
  c.month = all.month;
  c.day = all.day;
  return c;
}

DateFormatter makeFormatter(const Context& x, const basis::Locale& locale) {
  DateFormatter formatter;
  formatter.setLocale(locale);
  formatter.setCalendar(x.calendar);
  formatter.setTimeZone(x.calendar.timeZone());
  formatter.setLenient(false);
  DateComponents start;
  start.year = 2000;
  start.month = 1;
  start.day = 1;
  formatter.setDefaultDate(x.gregorian.date(start));
  if (x.allowsOmittedYear)
    formatter.setTwoDigitStartDate(twoDigitYearStartDate(x.calendar, x.reference));
  return formatter;
}

// The date placed in the twelve months from two months before the reference month.
Components inferYear(Date date, const Calendar& calendar, const Context& x) {
  DateComponents p = ymd(calendar, date);
  const DateComponents r = ymd(calendar, x.reference);
  if (!p.month || !r.month) return std::nullopt;
  const long long forward = ((*p.month - *r.month) % 12 + 12) % 12;
  const long long backward = ((*r.month - *p.month) % 12 + 12) % 12;
  const long long offset = backward + 3 < forward - 3 ? -backward : forward;
  const auto target = calendar.dateByAdding(CalendarUnit::month, offset, x.reference);
  if (!target) return std::nullopt;
  p.year = calendar.component(CalendarUnit::year, *target);
  const auto placed = calendar.date(p);
  if (!placed) return std::nullopt;
  const DateComponents check = ymd(calendar, *placed);
  if (check.month != p.month || !p.day || check.day != p.day) return std::nullopt;
  return ymd(x.gregorian, *placed);
}

// What a row's successful read gives.
Components rowResult(const Row& row, Date date, const Context& x) {
  if (row.lacksYear && !x.allowsOmittedYear) return inferYear(date, x.calendar, x);
  DateComponents c = ymd(x.gregorian, date);
  if (row.lacksYear) c.year.reset();
  if (row.lacksDay) c.day.reset();
  return c;
}

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

bool isValidDate(const Calendar& calendar, const DateComponents& c) {
  const auto date = calendar.date(c);
  if (!date) return false;
  const DateComponents back = ymd(calendar, *date);
  return (!c.year || back.year == c.year) && (!c.month || back.month == c.month) &&
         (!c.day || back.day == c.day);
}

Components freeText(const QString& text, const Components& leadingPart, const Context& x,
                    NaturalLanguageDateParser* parser) {
  if (!parser) return std::nullopt;
  Calendar local;
  local.setTimeZone(basis::TimeZone::defaultZone());
  const DateComponents wall =
      x.gregorian.components({CalendarUnit::year, CalendarUnit::month, CalendarUnit::day,
                              CalendarUnit::hour, CalendarUnit::minute, CalendarUnit::second},
                             x.reference);
  const auto reference = local.date(wall);
  if (!reference) return std::nullopt;
  const auto results = parser->parse(text, *reference, local);
  if (results.size() != 1) return std::nullopt;
  const NaturalDateResult& result = results.front();
  if (result.hasEnd || result.index != 0 || trimmedText(result.text) != text) return std::nullopt;
  if (result.hour.isCertain && !result.year.isCertain && !result.month.isCertain &&
      !result.day.isCertain && !result.weekday.isCertain)
    return std::nullopt;
  if (leadingPart) return leadingPart;

  DateComponents c;
  c.year = result.year.value;
  c.month = result.month.value;
  c.day = result.day.value;
  const auto yearText =
      result.yearText ? std::optional<QString>(trimmedText(*result.yearText)) : std::nullopt;
  if (yearText && yearText->size() == 2 && !result.hasFurtherPart && c.month && c.day) {
    DateFormatter formatter;
    formatter.setLocale(basis::Locale::enUSPOSIX());
    formatter.setCalendar(x.gregorian);
    formatter.setTimeZone(x.gregorian.timeZone());
    formatter.setLenient(false);
    formatter.setDateFormat(QStringLiteral("y/M/d"));
    if (x.allowsOmittedYear)
      formatter.setTwoDigitStartDate(twoDigitYearStartDate(x.gregorian, x.reference));
    const auto date = parseWholeString(*yearText + QLatin1Char('/') + QString::number(*c.month) +
                                           QLatin1Char('/') + QString::number(*c.day),
                                       formatter);
    if (!date) return std::nullopt;
    c = ymd(x.gregorian, *date);
  } else if (!yearText && result.month.isCertain && !result.year.isCertain) {
    c.year = 2000;
    if (!isValidDate(x.gregorian, c)) return std::nullopt;
    const auto date = x.gregorian.date(c);
    if (!date) return std::nullopt;
    if (x.allowsOmittedYear) {
      DateComponents without = ymd(x.gregorian, *date);
      without.year.reset();
      if (!result.day.isCertain) without.day.reset();
      return without;
    }
    return inferYear(*date, x.gregorian, x);
  }
  if (!isValidDate(x.gregorian, c)) return std::nullopt;
  if (yearText && !result.day.isCertain) c.day.reset();
  return c;
}

Components parse(const QString& input, const Context& x, NaturalLanguageDateParser* parser) {
  const QString trimmed = trimmedText(input);
  if (trimmed.isEmpty()) return std::nullopt;
  QString text = normalizedDateText(trimmed, x.locale);

  static const basis::Regex digitGroups(QStringLiteral("\\p{Nd}+"));
  std::vector<QString> groups;
  for (const auto& match : digitGroups.allMatches(text)) groups.push_back(match.captured(text));
  bool yearLike = false;
  for (const QString& group : groups)
    yearLike = yearLike || group.size() >= 3 || digitValue(group) >= 32;
  const bool numeric = isNumericDateText(text);

  static const basis::Regex iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  if (iso.hasMatch(text)) {
    DateFormatter formatter = makeFormatter(x, basis::Locale::enUSPOSIX());
    formatter.setCalendar(x.gregorian);
    formatter.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    const auto date = parseWholeString(text, formatter);
    if (!date) return std::nullopt;
    return ymd(x.gregorian, *date);
  }

  DateFormatter formatter = makeFormatter(x, x.locale);
  for (const auto style : {DateFormatter::Style::shortStyle, DateFormatter::Style::mediumStyle,
                           DateFormatter::Style::longStyle, DateFormatter::Style::fullStyle}) {
    formatter.setDateStyle(style);
    formatter.setTimeStyle(DateFormatter::Style::none);
    if (const auto date = parseWholeString(text, formatter)) return ymd(x.gregorian, *date);
  }

  for (const Row& row : kTemplates) {
    if (row.lacksDay && !yearLike) continue;
    formatter.setLocalizedDateFormatFromTemplate(QLatin1String(row.format));
    if (const auto date = parseWholeString(text, formatter)) return rowResult(row, *date, x);
  }

  if (numeric) {
    static const std::array<const char*, 2> two = {"M/d", "d/M"};
    static const std::array<const char*, 2> yearFirst = {"y/M/d", "y/d/M"};
    static const std::array<const char*, 2> yearLast = {"M/d/y", "d/M/y"};
    const bool firstIsYear =
        !groups.empty() && (groups.front().size() >= 3 || digitValue(groups.front()) >= 32);
    const std::array<const char*, 2>* formats = groups.size() == 2 ? &two
                                                : groups.size() == 3
                                                    ? (firstIsYear ? &yearFirst : &yearLast)
                                                    : nullptr;
    if (!formats) return std::nullopt;
    for (const char* format : *formats) {
      formatter.setDateFormat(QLatin1String(format));
      const auto date = parseWholeString(text, formatter);
      if (!date) continue;
      if (groups.size() == 2 && !x.allowsOmittedYear) return inferYear(*date, x.calendar, x);
      DateComponents c = ymd(x.gregorian, *date);
      if (groups.size() == 2) c.year.reset();
      return c;
    }
    return std::nullopt;
  }

  for (const basis::Locale& locale : {x.locale, basis::Locale::enUSPOSIX()}) {
    formatter.setLocale(locale);
    if (!containsMonthName(text, formatter)) continue;
    for (const Row& row : kMonthNameFormats) {
      if (row.lacksDay && !yearLike) continue;
      formatter.setDateFormat(QLatin1String(row.format));
      if (const auto date = parseWholeString(text, formatter)) return rowResult(row, *date, x);
    }
  }

  if (text.size() > kLongestFormattedText) return std::nullopt;

  Components leadingPart;
  static const basis::Regex timeWords(QStringLiteral("\\s+(?:at|around|@)\\s+"),
                                      basis::Regex::CaseInsensitive);
  static const basis::Regex leadingNumbers(
      QStringLiteral("^\\p{Nd}{1,4}\\s*[/.-]\\s*\\p{Nd}{1,4}(?:\\s*[/.-]\\s*\\p{Nd}{1,4})?"));
  std::optional<QString> datePart;
  if (const auto match = timeWords.firstMatch(text); match && match->range().location > 0) {
    datePart = text.left(match->range().location);
  } else if (const auto numbers = leadingNumbers.firstMatch(text);
             numbers && numbers->range().length < text.size()) {
    datePart = numbers->captured(text);
  }
  if (datePart) {
    leadingPart = parse(*datePart, x, parser);
    if (!leadingPart || !leadingPart->month) return std::nullopt;
    text = QStringLiteral("%1-%2-%3")
               .arg(leadingPart->year.value_or(2000), 4, 10, QLatin1Char('0'))
               .arg(*leadingPart->month, 2, 10, QLatin1Char('0'))
               .arg(leadingPart->day.value_or(1), 2, 10, QLatin1Char('0')) +
           text.mid(datePart->size());
  }
  return freeText(text, leadingPart, x, parser);
}

} // namespace

std::optional<DateComponents> componentsFromString(const std::optional<QString>& text,
                                                   const Calendar& calendar, bool allowsOmittedYear,
                                                   Date referenceDate,
                                                   NaturalLanguageDateParser* parser) {
  if (!text) return std::nullopt;
  Calendar gregorian;
  gregorian.setTimeZone(calendar.timeZone());
  const Context context{calendar, gregorian, calendar.locale().value_or(basis::Locale::current()),
                        allowsOmittedYear, referenceDate};
  return parse(*text, context, parser);
}

} // namespace zentact::ContactDateParser
