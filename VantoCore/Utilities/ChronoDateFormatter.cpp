#include "VantoCore/Utilities/ChronoDateFormatter.h"

#include "VantoCore/Logging/Logging.h"

#include "basis/bundle/Bundle.h"

#include <algorithm>
#include <cmath>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::CalendarUnits;
using basis::Date;
using basis::DateComponents;
using basis::DateFormatter;

namespace {

QString localized(const char* key) {
  return basis::Bundle::main().localizedString(QString::fromUtf8(key));
}

QString trimmedText(const QString& text) {
  return text.trimmed();
}

QStringList numbersIn(const QString& text) {
  QStringList numbers;
  QString current;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      current += c;
    } else if (!current.isEmpty()) {
      numbers << current;
      current.clear();
    }
  }
  if (!current.isEmpty()) numbers << current;
  return numbers;
}

// An hour that can only be read on a 24-hour clock: "0", "00", "07" (a leading zero), above 12.
bool isTwentyFourHour(const QString& digits) {
  const long long value = digits.toLongLong();
  return (digits.size() >= 2 && digits.startsWith(u'0')) || value == 0 || value > 12;
}

constexpr double kTwoHundredYears = 73000.0 * 86400.0;

} // namespace

ChronoDateFormatter::ChronoDateFormatter() {
  calendar_.setTimeZone(effectiveTimeZone());
  printer_.setCalendar(Calendar(Calendar::Identifier::gregorian));
  printer_.setLocale(effectiveLocale());
  printer_.setDateStyle(DateFormatter::Style::shortStyle);
  printer_.setTimeStyle(DateFormatter::Style::shortStyle);
}

void ChronoDateFormatter::setHideTimes(bool value) {
  if (value == hideTimes_) return;
  hideTimes_ = value;
  if (value) {
    printer_.setTimeStyle(DateFormatter::Style::none);
  } else {
    printer_.setTimeStyle(DateFormatter::Style::shortStyle);
    parser_ = &CasualDateParser::casual();
  }
  clearCaches();
}

void ChronoDateFormatter::setHideDates(bool value) {
  if (value == hideDates_) return;
  hideDates_ = value;
  printer_.setDateStyle(value ? DateFormatter::Style::none : DateFormatter::Style::shortStyle);
  parser_ = value ? &CasualDateParser::timeOnly() : &CasualDateParser::casual();
  clearCaches();
}

std::optional<Date> ChronoDateFormatter::referenceDate() const {
  std::lock_guard guard(referenceLock_);
  return referenceDate_;
}

void ChronoDateFormatter::setReferenceDate(std::optional<Date> date) {
  std::lock_guard guard(referenceLock_);
  referenceDate_ = date;
}

void ChronoDateFormatter::setLocaleOverride(const std::optional<basis::Locale>& locale) {
  if (locale == localeOverride_) return;
  localeOverride_ = locale;
  clearCaches();
}

void ChronoDateFormatter::setTimezone(const std::optional<basis::TimeZone>& zone) {
  if (zone == timeZone_) return;
  timeZone_ = zone;
  clearCaches();
}

void ChronoDateFormatter::invalidateCachedResults() {
  clearCaches();
}

void ChronoDateFormatter::clearCaches() {
  lastPrintedDate_.reset();
  lastPrintedText_.clear();
  lastEntered_.reset();
  lastParsedObj_.reset();
}

basis::Locale ChronoDateFormatter::effectiveLocale() const {
  return localeOverride_.value_or(basis::Locale::current());
}

basis::TimeZone ChronoDateFormatter::effectiveTimeZone() const {
  return timeZone_.value_or(basis::TimeZone::defaultZone());
}

void ChronoDateFormatter::prepareCalendar() {
  calendar_.setTimeZone(effectiveTimeZone());
  calendar_.setLocale(effectiveLocale());
  printer_.setTimeZone(calendar_.timeZone());
  printer_.setLocale(effectiveLocale());
}

bool ChronoDateFormatter::getObjectValue(std::optional<Date>* value, const QString& text,
                                         QString* errorDescription) {
  const Date reference = referenceDate().value_or(Date::now());
  // The reference to the whole second and the hint are part of the key: the same text
  // names another moment on another day or with another hint.
  const ParseKey key{text, std::floor(reference.secondsSinceReferenceDate()), hint_};
  if (lastEntered_ && !lastEntered_->text.isEmpty() && !text.isEmpty() &&
      lastEntered_->text == key.text && lastEntered_->referenceSecond == key.referenceSecond &&
      lastEntered_->hint == key.hint) {
    if (lastParsedObj_) {
      logDetailed([&] { return QStringLiteral("DATEFORMATTER: CHRONO LAST PARSED %1").arg(text); });
      if (value) *value = lastParsedObj_;
      return true;
    }
    if (value) value->reset();
    if (errorDescription) *errorDescription = localized("Invalid string");
    return false;
  }

  const QString trimmed = trimmedText(text);
  if (trimmed.isEmpty()) {
    if (errorDescription) *errorDescription = localized("Empty date string, invalid");
    return false;
  }
  prepareCalendar();
  logDetailed([&] {
    return QStringLiteral("DATEFORMATTER: CHRONO PARSING '%1' (hide date: %2, hide time: %3)")
        .arg(text)
        .arg(hideDates_)
        .arg(hideTimes_);
  });
  const QString parserText = text.size() <= 60 ? text : trimmed.left(60);

  std::optional<Date> result;
  if (hideTimes_ && !hideDates_) result = localeAwareNumericDateOnlyFromString(trimmed);
  if (!result) {
    const auto filter = [this](CasualDateParser::Refinement step) {
      return step == CasualDateParser::Refinement::yearRemoval && skipRemovalOfYear_;
    };
    const auto found =
        parser_->parse(parserText, hideDates_, hideTimes_, reference, calendar_, filter);
    if (!found.empty()) {
      logDetailed([&] {
        return QStringLiteral("DATEFORMATTER: CHRONO found: %1 matches").arg(found.size());
      });
      const bool hintInForce =
          hint_ != noHint && !inputUnambiguouslySpecifies24HourTimeInString(trimmed);
      std::optional<Date> chosen;
      long long rememberedHour = 0, rememberedMinute = 0;
      for (const auto& item : found) {
        const long long hour = calendar_.component(CalendarUnit::hour, item.start);
        const long long minute = calendar_.component(CalendarUnit::minute, item.start);
        if (hideTimes_ || (hour == 0 && minute == 0)) {
          if (!chosen) chosen = item.start;
        } else {
          if (rememberedHour == 0) rememberedHour = hour;
          if (rememberedMinute == 0) rememberedMinute = minute;
          if (hintInForce && hint_ == morning && hour > 11) rememberedHour = hour - 12;
          if (hintInForce && hint_ == afternoon && hour <= 11) rememberedHour = hour + 12;
        }
      }
      result = chosen ? chosen : found.front().start;
      if (rememberedHour != 0 || rememberedMinute != 0)
        result = getDateBySettingHours(int(rememberedHour), int(rememberedMinute), 0, *result,
                                       calendar_);
    }
  }
  if (result && !skipRemovalOfYear_ && Date::now().timeIntervalSince(*result) >= kTwoHundredYears)
    result.reset();

  lastParsedObj_ = result;
  lastEntered_ = key;
  hint_ = noHint;
  if (value) *value = result;
  if (!result && errorDescription) *errorDescription = localized("Invalid string");
  return result.has_value();
}

std::optional<QString> ChronoDateFormatter::stringForObjectValue(std::optional<Date> value) {
  if (!value) return std::nullopt;
  const bool twentyFour = is24HourClock();
  if (lastPrintedDate_ && !lastPrintedText_.isEmpty() && *lastPrintedDate_ == *value &&
      lastPrinted24Hour_ == twentyFour)
    return lastPrintedText_;
  lastPrinted24Hour_ = twentyFour;
  lastPrintedDate_ = value;
  prepareCalendar();

  const Date now = Date::now();
  const bool noTime = hideTimes_ || (calendar_.component(CalendarUnit::hour, *value) == 0 &&
                                     calendar_.component(CalendarUnit::minute, *value) == 0);
  const long long year = calendar_.component(CalendarUnit::year, *value);
  const long long thisYear = calendar_.component(CalendarUnit::year, now);
  const bool withYear = year != thisYear || calendar_.component(CalendarUnit::month, *value) <
                                                calendar_.component(CalendarUnit::month, now);
  const QString language = printer_.locale().languageCode();
  const bool cjk = language.contains(QLatin1String("zh")) ||
                   language.contains(QLatin1String("ko")) || language.contains(QLatin1String("ja"));
  // {CJK template, fixed format} for: no time, 24-hour clock, 12-hour clock.
  static const char* const withYearForms[3][2] = {{"dMMMyyyy", "d MMM yyyy"},
                                                  {"dMMMyyyyHHmm", "d MMM yyyy, HH:mm"},
                                                  {"dMMMyyyyhhmmaa", "d MMM yyyy, hh:mm aa"}};
  static const char* const withoutYearForms[3][2] = {
      {"dMMM", "d MMM"}, {"dMMMHHmm", "d MMM, HH:mm"}, {"dMMMhhmmaa", "d MMM, hh:mm aa"}};
  const int row = noTime ? 0 : (twentyFour ? 1 : 2);
  const char* const* forms = withYear ? withYearForms[row] : withoutYearForms[row];
  const QString format =
      cjk ? DateFormatter::dateFormatFromTemplate(QLatin1String(forms[0]), printer_.locale())
                .value_or(QString())
          : QLatin1String(forms[1]);
  printer_.setDateFormat(format);
  lastPrintedText_ = printer_.string(*value);
  return lastPrintedText_;
}

std::optional<Date> ChronoDateFormatter::localeAwareNumericDateOnlyFromString(
    const QString& text) const {
  const QStringList numbers = numbersIn(text);
  if (numbers.size() != 3) return std::nullopt;
  const long long a = numbers[0].toLongLong(), b = numbers[1].toLongLong(),
                  c = numbers[2].toLongLong();
  if (a == 0 || b == 0 || c == 0) return std::nullopt;
  long long year, month, day;
  if (c < 32 && numbers[2].size() != 4 && (a > 31 || numbers[0].size() == 4)) {
    year = a;
    if (b <= 12) {
      month = b;
      day = c;
    } else if (c <= 12 && b <= 31) {
      month = c;
      day = b;
    } else {
      return std::nullopt;
    }
  } else {
    year = c;
    const bool monthFirst = isMonthFirstForLocale(effectiveLocale());
    month = monthFirst ? a : b;
    day = monthFirst ? b : a;
    if (!(month <= 12 && day <= 31)) {
      if (day <= 12 && month <= 31)
        std::swap(month, day);
      else
        return std::nullopt;
    }
  }
  if (year < 100) year += year <= 50 ? 2000 : 1900;
  DateComponents fields;
  fields.year = year;
  fields.month = month;
  fields.day = day;
  fields.hour = 0;
  fields.minute = 0;
  fields.second = 0;
  Calendar calendar = calendar_;
  calendar.setTimeZone(effectiveTimeZone());
  return calendar.date(fields);
}

bool ChronoDateFormatter::inputUnambiguouslySpecifies24HourTimeInString(const QString& text) {
  const QString trimmed = trimmedText(text);
  if (trimmed.isEmpty()) return false;
  const qsizetype colon = trimmed.indexOf(u':', 1);
  if (colon > 0) {
    qsizetype start = colon;
    while (start > 0 && trimmed[start - 1].isDigit()) --start;
    const QString hour = trimmed.mid(start, colon - start);
    return !hour.isEmpty() && isTwentyFourHour(hour);
  }
  QString compact;
  for (const QChar c : trimmed)
    if (!c.isSpace()) compact += c;
  const bool allDigits =
      std::all_of(compact.begin(), compact.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  if (allDigits && compact.size() == 2) return isTwentyFourHour(compact);
  if (allDigits && compact.size() == 4) return isTwentyFourHour(compact.left(2));
  return false;
}

bool ChronoDateFormatter::is24HourClock() {
  const auto pattern =
      DateFormatter::dateFormatFromTemplate(QStringLiteral("j"), basis::Locale::current());
  return pattern && !pattern->contains(u'a');
}

bool ChronoDateFormatter::isMonthFirstForLocale(const basis::Locale& locale) {
  DateFormatter formatter;
  formatter.setLocale(locale);
  formatter.setCalendar(Calendar(Calendar::Identifier::gregorian));
  formatter.setDateStyle(DateFormatter::Style::shortStyle);
  formatter.setTimeStyle(DateFormatter::Style::none);
  const QString format = formatter.dateFormat();
  if (format.isEmpty()) return true;
  const qsizetype day = format.indexOf(u'd');
  qsizetype month = format.indexOf(u'M');
  if (month < 0) month = format.indexOf(u'L');
  return day < 0 || month < 0 || month < day;
}

Date ChronoDateFormatter::getDateBySettingHours(int hour, int minute, int second, Date date,
                                                const Calendar& calendar) {
  DateComponents fields = calendar.components(
      CalendarUnits{CalendarUnit::year, CalendarUnit::month, CalendarUnit::day, CalendarUnit::hour,
                    CalendarUnit::minute, CalendarUnit::second},
      date);
  fields.timeZone.reset();
  bool changed = false;
  const auto set = [&changed](std::optional<long long>& field, int value) {
    if (value >= 0 && field != value) {
      field = value;
      changed = true;
    }
  };
  set(fields.hour, hour);
  set(fields.minute, minute);
  set(fields.second, second);
  if (!changed) return date;
  return calendar.date(fields).value_or(date);
}

} // namespace zentact
