#pragma once
// The fixture of the date helper tests: the default zone is GMT (tests that need another
// zone name it), the locale en_US, and the clock 2024-03-05T14:07:09Z (a Tuesday).

#include "basis/time/Calendar.h"
#include "basis/time/Clock.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

namespace zentact::testing {

inline basis::TimeZone zone(const char* name) {
  return *basis::TimeZone::withIdentifier(QString::fromLatin1(name));
}

// Seconds since 2001 of UTC fields (proleptic Gregorian), independent of the code tested.
constexpr basis::Date utcDate(long long y, unsigned m, unsigned d, int h = 0, int mi = 0,
                              double s = 0) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + (long long)doe - 719468;
  return basis::Date::fromUnix(double(days) * 86400.0 + h * 3600.0 + mi * 60.0 + s);
}

class DateTest : public ::testing::Test {
protected:
  void SetUp() override {
    basis::TimeZone::setDefaultZone(basis::TimeZone::gmt());
    basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
  }
  void TearDown() override {
    basis::TimeZone::resetDefaultZone();
    basis::Locale::resetCurrent();
  }
  // A Gregorian calendar in the zone.
  static basis::Calendar calendarIn(const char* name) {
    basis::Calendar calendar;
    calendar.setTimeZone(zone(name));
    return calendar;
  }
  basis::ScopedTestClock clock{utcDate(2024, 3, 5, 14, 7, 9)};
};

} // namespace zentact::testing
