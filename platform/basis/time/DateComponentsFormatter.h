#pragma once
// basis::DateComponentsFormatter: a span of time as text for people, in whole calendar
// units ("1 hour, 5 minutes", "1 hr, 5 min", "1h 5m", "1:05"). A span between two dates
// is measured in the formatter's calendar (months and days have their calendar lengths),
// larger units first, in the allowed units only; the wording is MeasureFormatter's.
//
// Units shown: year, month, week (weekOfMonth or weekOfYear), day, hour, minute, second.
// Zero units are dropped (dropAll), or kept from the largest allowed unit down (pad);
// when every unit is zero, the smallest allowed one is shown ("0 minutes"). Fractional
// units are never written. Positional text writes hours, minutes and seconds as a clock
// ("1:05") after any larger units in their narrow form ("2d 1:05").
//
// Thread-safety: configure on one thread; a configured formatter may then be used from
// any thread (each call builds its measure formatter).

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"

#include <QString>
#include <optional>

namespace basis {

class DateComponentsFormatter {
public:
  enum class UnitsStyle { positional, abbreviated, shortStyle, full };
  enum class ZeroFormatting { dropAll, pad };

  // A fresh Gregorian calendar in the default zone, with the current locale.
  DateComponentsFormatter();

  const Calendar& calendar() const { return calendar_; }
  // The calendar's locale words the text (the current locale when it has none).
  void setCalendar(const Calendar& calendar) { calendar_ = calendar; }
  UnitsStyle unitsStyle() const { return unitsStyle_; }
  void setUnitsStyle(UnitsStyle style) { unitsStyle_ = style; }
  // Empty: the units the components carry (for a span: year to second).
  CalendarUnits allowedUnits() const { return allowedUnits_; }
  void setAllowedUnits(CalendarUnits units) { allowedUnits_ = units; }
  ZeroFormatting zeroFormatting() const { return zeroFormatting_; }
  void setZeroFormatting(ZeroFormatting behaviour) { zeroFormatting_ = behaviour; }

  // The span from `from` to `to` (negative amounts when `to` is earlier); none when
  // either date is not finite or no unit can be shown.
  std::optional<QString> string(Date from, Date to) const;
  std::optional<QString> string(const DateComponents& components) const;

private:
  Calendar calendar_;
  UnitsStyle unitsStyle_ = UnitsStyle::positional;
  CalendarUnits allowedUnits_;
  ZeroFormatting zeroFormatting_ = ZeroFormatting::dropAll;
};

} // namespace basis
