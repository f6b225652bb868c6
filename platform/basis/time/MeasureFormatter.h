#pragma once
// basis::MeasureFormatter: durations as text for people, one or several time units at
// once ("1 hour, 5 minutes", "1 hr, 5 min", "1:05"), over ICU's measure format and the
// locale's data. Callers decide which units to show and drop zero ones themselves (a
// calendar difference from Calendar::components gives the amounts).
//
// Thread-safety: immutable after construction; any thread may call it, concurrently too
// (the ICU formatter behind it is locked).

#include "basis/time/Locale.h"

#include <QString>
#include <memory>
#include <vector>

namespace basis {

class MeasureFormatter {
public:
  // `numeric` writes clock-style text ("1:05", "1:05:09") for hours, minutes and seconds.
  enum class Width { wide, shortWidth, narrow, numeric };
  enum class Unit { year, month, week, day, hour, minute, second, millisecond };
  struct Measure {
    double amount = 0;
    Unit unit = Unit::second;
  };

  // maximumFractionDigits < 0 keeps the locale's default number format.
  explicit MeasureFormatter(const Locale& locale, Width width = Width::wide,
                            int maximumFractionDigits = -1);
  ~MeasureFormatter();
  MeasureFormatter(const MeasureFormatter&) = delete;
  MeasureFormatter& operator=(const MeasureFormatter&) = delete;

  QString string(double amount, Unit unit) const;
  // The measures in the order given, joined as the locale joins units; empty for none.
  QString string(const std::vector<Measure>& measures) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace basis
