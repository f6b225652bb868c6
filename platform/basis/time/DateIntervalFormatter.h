#pragma once
// basis::DateIntervalFormatter: an interval between two dates as one locale text
// ("Mar 5 – 9, 2024"), sharing what the two ends have in common, with locale styles.
//
// Defaults at creation: Locale::current(), TimeZone::defaultZone(), a Gregorian calendar,
// date style medium, time style short. Not thread-safe: make one per use or guard it.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QString>

namespace basis {

class DateIntervalFormatter {
public:
  using Style = DateFormatter::Style;

  DateIntervalFormatter();

  void setLocale(const Locale& locale) { locale_ = locale; }
  void setTimeZone(const TimeZone& zone) { zone_ = zone; }
  void setCalendar(const Calendar& calendar) { calendar_ = calendar; }
  void setDateStyle(Style style) { dateStyle_ = style; }
  void setTimeStyle(Style style) { timeStyle_ = style; }

  // The empty text when both styles are none or ICU cannot format the interval.
  QString string(Date from, Date to) const;

private:
  Locale locale_;
  TimeZone zone_;
  Calendar calendar_;
  Style dateStyle_ = Style::mediumStyle;
  Style timeStyle_ = Style::shortStyle;
};

} // namespace basis
