#include "DateTextPreparation.h"

#include "basis/text/Regex.h"

#include <QSet>

namespace zentact::ContactDateParser {

namespace {

QSet<QString> wordsOf(const QString& text) {
  QSet<QString> words;
  QString word;
  for (char32_t scalar : QStringView(text.toLower()).toUcs4()) {
    if (QChar::isLetter(scalar)) {
      word += QString::fromUcs4(&scalar, 1);
    } else if (!word.isEmpty()) {
      words.insert(word);
      word.clear();
    }
  }
  if (!word.isEmpty()) words.insert(word);
  return words;
}

basis::DateFormatter formatterFor(const basis::Locale& locale) {
  basis::DateFormatter formatter;
  formatter.setLocale(locale);
  return formatter;
}

} // namespace

QString normalizedDateText(const QString& text, const basis::Locale& locale) {
  static const basis::Regex kLeadingOn(QStringLiteral("^on\\s+"), basis::Regex::CaseInsensitive);
  static const basis::Regex kOrdinalSuffix(QStringLiteral("(?<=\\p{Nd})(?:st|nd|rd|th)\\b"),
                                           basis::Regex::CaseInsensitive);
  static const basis::Regex kOf(QStringLiteral("(?<=\\p{Nd})\\s+of\\s+"),
                                basis::Regex::CaseInsensitive);
  static const basis::Regex kNumericDateStart(QStringLiteral("^\\p{Nd}{1,4}\\s*[/.-]\\s*\\p{Nd}"));

  QString result = kLeadingOn.replacing(text, QString());
  result = kOrdinalSuffix.replacing(result, QString());
  result = kOf.replacing(result, QStringLiteral(" "));

  const basis::DateFormatter localized = formatterFor(locale);
  const basis::DateFormatter posix = formatterFor(basis::Locale::enUSPOSIX());
  const auto namesMonth = [&](const QString& candidate) {
    return containsMonthName(candidate, localized) || containsMonthName(candidate, posix);
  };
  for (const basis::DateFormatter* formatter : {&localized, &posix}) {
    const QStringList weekdays = formatter->weekdaySymbols() + formatter->shortWeekdaySymbols();
    for (const QString& weekday : weekdays) {
      const basis::Regex leading(
          QLatin1Char('^') + basis::Regex::escapedPattern(weekday) + QStringLiteral("[.,]*\\s+"),
          basis::Regex::CaseInsensitive);
      const auto match = leading.firstMatch(result);
      if (!match || namesMonth(weekday)) continue;
      const QString remainder = result.mid(match->range().end());
      if (namesMonth(remainder) || kNumericDateStart.hasMatch(remainder)) {
        result = remainder;
        break;
      }
    }
  }
  return result;
}

bool containsMonthName(const QString& text, const basis::DateFormatter& formatter) {
  const QSet<QString> words = wordsOf(text);
  if (words.isEmpty()) return false;
  const QStringList names =
      formatter.monthSymbols() + formatter.shortMonthSymbols() + formatter.standaloneMonthSymbols();
  for (const QString& name : names) {
    const QSet<QString> nameWords = wordsOf(name);
    if (!nameWords.isEmpty() && words.contains(nameWords)) return true;
  }
  return false;
}

bool isNumericDateText(const QString& text) {
  for (char32_t scalar : QStringView(text).toUcs4()) {
    const bool allowed = QChar::isDigit(scalar) || QChar::isPunct(scalar) ||
                         QChar::isSpace(scalar) || QChar::category(scalar) == QChar::Other_Format;
    if (!allowed) return false;
  }
  return true;
}

long long digitValue(const QString& text) {
  long long value = 0;
  for (char32_t scalar : QStringView(text).toUcs4())
    value = value * 10 + std::max(QChar::digitValue(scalar), 0);
  return value;
}

std::optional<basis::Date> twoDigitYearStartDate(const basis::Calendar& calendar,
                                                 basis::Date referenceDate) {
  const auto year = calendar.dateInterval(basis::CalendarUnit::year, referenceDate);
  if (!year) return std::nullopt;
  return calendar.dateByAdding(basis::CalendarUnit::year, -99, year->start);
}

std::optional<basis::Date> parseWholeString(const QString& text,
                                            const basis::DateFormatter& formatter) {
  return formatter.date(text);
}

} // namespace zentact::ContactDateParser
