#include "VantoCore/Utilities/DateFormatterExtras.h"

#include <QLocale>

namespace zentact {

using basis::DateFormatter;

QString timeRangeSeparatorWithSpaces(bool withSpaces) {
  return withSpaces ? QStringLiteral(" \u2013 ") : QStringLiteral("\u2013");
}

QString dateRangeSeparator() {
  return timeRangeSeparatorWithSpaces(true);
}

QString dateFormatFromTemplate(const QString& skeleton) {
  const basis::Locale locale = basis::Locale::current();
  QString format = DateFormatter::dateFormatFromTemplate(skeleton, locale).value_or(QString());
  if (format.contains(u',')) return format;
  if (skeleton == u"dyyyy") {
    DateFormatter longDate;
    longDate.setLocale(locale);
    longDate.setDateStyle(DateFormatter::Style::longStyle);
    if (longDate.dateFormat().contains(u',')) format.replace(u'd', QStringLiteral("d,"));
  } else if (skeleton == u"EEEEMMMMd") {
    format.replace(QStringLiteral("EEEE"), QStringLiteral("EEEE,"));
  }
  return format;
}

void setDateFormatFromTemplate(DateFormatter& formatter, const QString& skeleton) {
  formatter.setDateFormat(dateFormatFromTemplate(skeleton));
}

bool isRightToLeft(const DateFormatter& formatter) {
  return QLocale(formatter.locale().languageCode()).textDirection() == Qt::RightToLeft;
}

namespace {

// Whether the locale's long date pattern starts with the letter (case ignored); the
// formatter's styles and then its pattern are put back afterwards.
bool longDateStartsWith(DateFormatter& formatter, QChar letter) {
  const QString savedFormat = formatter.dateFormat();
  const DateFormatter::Style savedDateStyle = formatter.dateStyle();
  const DateFormatter::Style savedTimeStyle = formatter.timeStyle();
  formatter.setDateStyle(DateFormatter::Style::longStyle);
  formatter.setTimeStyle(DateFormatter::Style::none);
  const bool atStart = formatter.dateFormat().startsWith(letter, Qt::CaseInsensitive);
  formatter.setDateStyle(savedDateStyle);
  formatter.setTimeStyle(savedTimeStyle);
  formatter.setDateFormat(savedFormat);
  return isRightToLeft(formatter) ? !atStart : atStart;
}

} // namespace

bool isYearFirst(DateFormatter& formatter) {
  return longDateStartsWith(formatter, u'y');
}
bool isDayFirst(DateFormatter& formatter) {
  return longDateStartsWith(formatter, u'd');
}
bool isAMPMFirst(const DateFormatter& formatter) {
  return formatter.dateFormat().startsWith(u'a');
}
bool isMilitaryTime(const DateFormatter& formatter) {
  return !formatter.dateFormat().contains(u'a');
}

YearRange yearRangeInFormat(const DateFormatter& formatter) {
  const QString format = formatter.dateFormat();
  const qsizetype first = format.indexOf(u'y');
  if (first < 0) return {};
  return {first, format.count(u'y')};
}

bool isFourDigitYear(const DateFormatter& formatter) {
  const YearRange range = yearRangeInFormat(formatter);
  return range.length == 4 || range.length == 1;
}

void setFourDigitYear(DateFormatter& formatter, bool fourDigits) {
  const YearRange range = yearRangeInFormat(formatter);
  if (range.location == YearRange::kNotFound) return;
  QString format = formatter.dateFormat();
  format.replace(range.location, range.length,
                 fourDigits ? QStringLiteral("yyyy") : QStringLiteral("yy"));
  formatter.setDateFormat(format);
}

QString oldStyleFormat(const DateFormatter& formatter) {
  QString format = formatter.dateFormat();
  const YearRange year = yearRangeInFormat(formatter);
  if (year.location != YearRange::kNotFound)
    format.replace(
        year.location, year.length,
        year.length == 4 || year.length == 1 ? QStringLiteral("%Y") : QStringLiteral("%y"));
  const auto pair = [&format](const char* two, const char* one, const char* replacement) {
    if (format.contains(QLatin1String(two)))
      format.replace(QLatin1String(two), QLatin1String(replacement));
    else
      format.replace(QLatin1String(one), QLatin1String(replacement));
  };
  pair("MM", "M", "%m");
  pair("dd", "d", "%d");
  pair("HH", "H", "%H");
  pair("hh", "h", "%I");
  if (format.contains(QLatin1String("mm"))) {
    format.replace(QLatin1String("mm"), QLatin1String("%M"));
  } else {
    const qsizetype last = format.lastIndexOf(u'm');
    if (last >= 0 && !(last > 0 && format[last - 1] == u'%'))
      format.replace(last, 1, QStringLiteral("%M"));
  }
  return format;
}

QString timeSeparator(const DateFormatter& formatter) {
  basis::DateComponents components;
  components.hour = 11;
  components.minute = 11;
  basis::Calendar calendar = formatter.calendar();
  calendar.setTimeZone(formatter.timeZone());
  const auto date = calendar.date(components);
  if (!date) return QStringLiteral(":");
  const QString text = formatter.string(*date);
  qsizetype i = 0;
  while (i < text.size() && text[i].isDigit()) ++i;
  const qsizetype start = i;
  while (i < text.size() && !text[i].isDigit()) ++i;
  const QString separator = text.mid(start, i - start).trimmed();
  return separator.size() == 1 ? separator : QStringLiteral(":");
}

basis::AttributedString attributedStringFromDate(
    const DateFormatter& formatter, basis::Date date,
    const basis::AttributedString::Attributes& attributes) {
  return basis::AttributedString(formatter.string(date), attributes);
}

} // namespace zentact
