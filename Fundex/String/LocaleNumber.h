#pragma once
// Reading numbers written in a locale's form (its decimal and grouping separators),
// through ICU's number parser. Internal to the string helpers; any thread.

#include "basis/time/Locale.h"

#include <QStringView>

#include <optional>

namespace zentact::strings::detail {

struct LocaleNumber {
  double value = 0;
  // UTF-16 index just after the number.
  qsizetype end = 0;
};

// The decimal number that starts at `from` in the locale's form; none when no number
// starts there.
std::optional<LocaleNumber> parseLocaleNumber(QStringView text, qsizetype from,
                                              const basis::Locale& locale);

} // namespace zentact::strings::detail
