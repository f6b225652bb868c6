#include "Fundex/Formatter/MonthFirst.h"

#include "basis/time/DateFormatter.h"

namespace zentact {

bool isMonthFirst() {
  const basis::Calendar calendar = basis::Calendar::current();
  basis::DateFormatter formatter;
  formatter.setCalendar(calendar);
  formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("MMddyyyy"));
  const auto readsFifteenth = [&](const QString& text) {
    const auto date = formatter.date(text);
    return date && calendar.component(basis::CalendarUnit::day, *date) == 15;
  };
  if (readsFifteenth(QStringLiteral("12/15/2023"))) return true;
  if (readsFifteenth(QStringLiteral("15/12/2023"))) return false;
  const auto pattern = basis::DateFormatter::dateFormatFromTemplate(QStringLiteral("MMddyyyy"),
                                                                    basis::Locale::current());
  if (!pattern) return true;
  return !pattern->toLower().startsWith(u'd');
}

} // namespace zentact
