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

void jsonEncode(basis::JsonEncoder& out, const Weekday& day) {
  out.setValue(static_cast<int>(day));
}

void jsonDecode(const basis::JsonDecoder& in, Weekday& day) {
  const auto number = in.get<long long>();
  const auto decoded = weekdayFromRawValue(number);
  if (!decoded)
    throw basis::CodingException(QString(), QStringLiteral("no weekday numbered %1").arg(number));
  day = *decoded;
}

} // namespace zentact
