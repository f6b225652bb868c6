#pragma once
// zentact::RelativeTimeFormatter: the distance from a reference date to a date as short
// text for people: a timed phrase ("In 5 minutes", "2 hours, 3 minutes ago"), the word for
// now, or a calendar-day phrase ("Yesterday", "Tomorrow", "In 3 days"). The decision
// (value()) is apart from the wording (string()), and nextCountdownChange() tells a live
// countdown when its text next changes.
//
// The timed phrases' patterns come from the library's resource bundle ("RelativeTime.future",
// "RelativeTime.past"; "In %@" and "%@ ago" when missing), in the first of its
// localizations preferred for [the locale, "en"].
//
// Thread-safety: immutable after construction; any thread may call it, concurrently too.
// Owns its formatters.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/DateComponentsFormatter.h"
#include "basis/time/Locale.h"
#include "basis/time/RelativeDateTimeFormatter.h"

#include <QString>
#include <memory>
#include <optional>

namespace zentact {

class RelativeTimeFormatter {
public:
  enum class Style { timed, calendarDay };
  // adaptive: whole seconds up to two minutes, whole minutes beyond; minute: always minutes.
  enum class Precision { adaptive, minute };

  struct Value {
    enum class Kind { future, past, calendarDay, now };
    Kind kind = Kind::now;
    QString duration;     // future and past
    long long offset = 0; // calendarDay: signed civil days
    bool operator==(const Value&) const = default;
    static Value future(QString duration) { return {Kind::future, std::move(duration), 0}; }
    static Value past(QString duration) { return {Kind::past, std::move(duration), 0}; }
    static Value calendarDay(long long offset) { return {Kind::calendarDay, {}, offset}; }
    static Value now() { return {}; }
  };

  RelativeTimeFormatter(const basis::Calendar& calendar, const basis::Locale& locale,
                        Precision precision);
  ~RelativeTimeFormatter();
  RelativeTimeFormatter(const RelativeTimeFormatter&) = delete;
  RelativeTimeFormatter& operator=(const RelativeTimeFormatter&) = delete;

  // Its zone decides which civil day a date falls on.
  const basis::Calendar& calendar() const { return calendar_; }
  const basis::Locale& locale() const { return locale_; }
  Precision precision() const { return precision_; }

  // None for a distance that is not finite, or when the calendar or a formatter fails.
  // Timed durations are rounded up to the step, never shortened.
  std::optional<Value> value(basis::Date date, basis::Date reference, Style style) const;
  std::optional<QString> string(basis::Date date, basis::Date reference, Style style) const;

  // When the timed text for `target` next changes after `now`: the next step boundary,
  // or an earlier minute boundary or daylight-saving change; none once the target is due.
  static std::optional<basis::Date> nextCountdownChange(basis::Date target, basis::Date now,
                                                        const basis::Calendar& calendar,
                                                        Precision precision);

private:
  // Noon UTC of the date's civil day in the calendar's zone.
  std::optional<basis::Date> civilNoon(basis::Date date) const;

  basis::Calendar calendar_;
  basis::Locale locale_;
  Precision precision_;
  basis::DateComponentsFormatter minuteFormatter_;
  basis::DateComponentsFormatter secondFormatter_;
  std::unique_ptr<basis::RelativeDateTimeFormatter> namedFormatter_;
  QString futureFormat_;
  QString pastFormat_;
};

} // namespace zentact
