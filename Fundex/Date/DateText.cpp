#include "Fundex/Date/DateText.h"

namespace zentact {

using basis::Date;
using basis::DateFormatter;

namespace {

QString formatted(Date date, DateFormatter::Style dateStyle, DateFormatter::Style timeStyle) {
  DateFormatter formatter;
  formatter.setDateStyle(dateStyle);
  formatter.setTimeStyle(timeStyle);
  return formatter.string(date);
}

QString fromTemplate(Date date, const QString& skeleton) {
  DateFormatter formatter;
  formatter.setLocalizedDateFormatFromTemplate(skeleton);
  return formatter.string(date);
}

const char* letters(int style) {
  static const char* const templates[] = {"EEE", "EEEEE", "EEEE", "MMM", "MMMMM", "MMMM"};
  return templates[style];
}

} // namespace

QString stringWithFormat(Date date, const QString& pattern) {
  DateFormatter formatter;
  formatter.setDateFormat(pattern);
  return formatter.string(date);
}

QString dateString(Date date, DateFormatter::Style style) {
  return formatted(date, style, DateFormatter::Style::none);
}
QString dateTimeString(Date date, DateFormatter::Style style) {
  return formatted(date, style, style);
}
QString timeString(Date date, DateFormatter::Style style) {
  return formatted(date, DateFormatter::Style::none, style);
}

QString dayName(Date date, DayNameStyle style) {
  return fromTemplate(date, QLatin1String(letters(static_cast<int>(style))));
}

QString monthName(Date date, MonthNameStyle style) {
  return fromTemplate(date, QLatin1String(letters(3 + static_cast<int>(style))));
}

} // namespace zentact
