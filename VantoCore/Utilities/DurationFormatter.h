#pragma once
// zentact::DurationFormatter: typed durations to seconds and seconds to text. Input
// "1:30", "90", "2h 15m" (hours and minutes: a lone number above 9 is minutes, up to 9
// hours) or "3 days" (whole days); output hours and minutes ("1:30") or whole days (from
// 22 hours on, a day counts). The input and output types are 0 for hours and minutes,
// anything else for days.
//
// Thread-safety: configure on one thread; a configured formatter may then be used from
// any thread. Copies share their components formatter.

#include "basis/time/DateComponentsFormatter.h"
#include "basis/values/Value.h"

#include <QString>
#include <memory>
#include <optional>

namespace zentact {

class DurationFormatter {
public:
  DurationFormatter();

  long long inputFormatType() const { return inputFormatType_; }
  void setInputFormatType(long long type) { inputFormatType_ = type; }
  long long outputFormatType() const { return outputFormatType_; }
  void setOutputFormatType(long long type) { outputFormatType_ = type; }
  // Read values are decimal numbers (the same double here, kept apart for callers).
  bool generatesDecimalNumbers() const { return generatesDecimalNumbers_; }
  void setGeneratesDecimalNumbers(bool value) { generatesDecimalNumbers_ = value; }

  // Seconds as a real number; *consumed (when given) is the length of text read.
  bool getObjectValue(std::optional<basis::Value>* value, const QString& text,
                      qsizetype* consumed) const;
  // None for a value that is not a number.
  std::optional<QString> stringForObjectValue(const basis::Value& value) const;

private:
  long long inputFormatType_ = 0;
  long long outputFormatType_ = 0;
  bool generatesDecimalNumbers_ = false;
  std::shared_ptr<basis::DateComponentsFormatter> formatter_;
};

} // namespace zentact
