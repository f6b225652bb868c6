#pragma once
// zentact::CasualDateParser: finds the moments that casual English date and time text
// names ("tomorrow", "next friday 5pm", "in 3 days", "3pm", "15.3.2025", "March 15"),
// counted from a reference date in a calendar's zone.
//
// What it reads:
//   - day words: now, today, tonight (20:00), tomorrow, yesterday, the day after
//     tomorrow, the day before yesterday;
//   - weekdays ("friday", "fri"): the next one on or after today; "next": the next one
//     after today; "last": the last one before today;
//   - spans: "in 3 days", "2 weeks ago", "an hour from now" (minutes to years);
//   - dates: "2024-03-15"; "15.3.2025" (day first); "3/15/2025" (month first unless the
//     first number cannot be a month); "3-15-2025" (hyphens need the four-digit year);
//     "March 15", "15 March 2025", "Mar 15, 2025";
//     a date without a year takes the reference's year;
//   - times: "3pm", "3:30 p.m.", "15:30", "noon", "midnight", "at 5".
// A time next to a date (with "at", ",", "@" or spaces between) joins it; a time alone
// lies on the reference day; a date alone is at 12:00.
//
// Two configurations: casual (dates and times) and time-only. The caller's flags can
// further restrict a parse to times, or to dates (a time then counts only next to a date).
//
// Thread-safety: immutable; the shared configurations may be used from any thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"

#include <QString>
#include <functional>
#include <vector>

namespace zentact {

class CasualDateParser {
public:
  // The refinement steps a caller may skip.
  enum class Refinement {
    // Joins a date with the time written next to it.
    mergeDateAndTime,
    // Drops dates whose written year lies 200 years or more before the reference
    // (a number read as a year by mistake: "1/2/3").
    yearRemoval,
  };
  // Answers true to skip the step.
  using RefinementFilter = std::function<bool(Refinement)>;

  struct Result {
    basis::Date start;
    // UTF-16 position and length of the text read.
    qsizetype index = 0;
    qsizetype length = 0;
    bool hasTime = false;
  };

  static const CasualDateParser& casual();
  static const CasualDateParser& timeOnly();

  // The moments in reading order; empty when nothing is found. `calendar` gives the zone.
  std::vector<Result> parse(const QString& text, bool timeOnlyFlag, bool dateOnlyFlag,
                            basis::Date reference, const basis::Calendar& calendar,
                            const RefinementFilter& filter = {}) const;

private:
  explicit CasualDateParser(bool readsDates) : readsDates_(readsDates) {}
  bool readsDates_;
};

} // namespace zentact
