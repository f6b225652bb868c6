#pragma once
// basis::RelativeDateTimeFormatter: a distance in one calendar unit as words for people
// ("in 3 days", "2 hours ago"; in the named style "yesterday", "tomorrow", "now"), over
// ICU's relative date-time formatter and the locale's data.
//
// Thread-safety: immutable after construction; any thread may call it, concurrently too
// (the ICU formatter behind it is locked).

#include "basis/time/Calendar.h"
#include "basis/time/Locale.h"

#include <QString>
#include <memory>

namespace basis {

class RelativeDateTimeFormatter {
public:
  enum class UnitsStyle { full, spellOut, shortStyle, abbreviated };
  // `named` uses words where the language has them ("yesterday"), numbers otherwise.
  enum class DateTimeStyle { numeric, named };
  // Where the text stands: decides the capital letter ("Yesterday" at a sentence start).
  enum class Context { unknown, beginningOfSentence, middleOfSentence, standalone, listItem };
  enum class Unit { year, quarter, month, week, day, hour, minute, second };

  explicit RelativeDateTimeFormatter(const Locale& locale, UnitsStyle unitsStyle = UnitsStyle::full,
                                     DateTimeStyle dateTimeStyle = DateTimeStyle::numeric,
                                     Context context = Context::unknown);
  ~RelativeDateTimeFormatter();
  RelativeDateTimeFormatter(const RelativeDateTimeFormatter&) = delete;
  RelativeDateTimeFormatter& operator=(const RelativeDateTimeFormatter&) = delete;

  Locale locale() const;
  // Negative offsets lie in the past. Empty text only when ICU fails.
  QString string(double offset, Unit unit) const;
  // The largest non-zero field of year, month, week (weekOfMonth or weekOfYear), day,
  // hour, minute, second; when all given fields are zero the smallest given one (day 0 is
  // "today", second 0 "now"); with no field at all, "now".
  QString string(const DateComponents& components) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace basis
