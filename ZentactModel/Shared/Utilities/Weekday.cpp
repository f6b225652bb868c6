#include "ZentactModel/Shared/Utilities/Weekday.h"

#include "basis/time/DateFormatter.h"

namespace zentact {

std::optional<Weekday> weekdayFromRawValue(long long rawValue) {
  if (rawValue < 0 || rawValue > 6) return std::nullopt;
  return static_cast<Weekday>(rawValue);
}

QString weekdayName(Weekday day, const basis::Calendar& calendar) {
  basis::DateFormatter formatter;
  formatter.setCalendar(calendar);
  if (const auto locale = calendar.locale()) formatter.setLocale(*locale);
  const QStringList symbols = formatter.weekdaySymbols();
  return symbols.value(static_cast<int>(day));
}

} // namespace zentact
