#pragma once
// The fixture of the date parsing tests: Berlin is the default zone (UTC+1 in March),
// en_US the locale, and the clock stands at Tuesday 5 March 2024, 15:07:09 local.

#include "basis/time/Calendar.h"
#include "basis/time/Clock.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

namespace zentact::testing {

class DateParsingTest : public ::testing::Test {
protected:
  void SetUp() override {
    basis::TimeZone::setDefaultZone(berlin);
    basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
    calendar.setTimeZone(berlin);
  }
  void TearDown() override {
    basis::TimeZone::resetDefaultZone();
    basis::Locale::resetCurrent();
  }
  // Berlin wall-clock fields.
  basis::Date local(long long year, long long month, long long day, long long hour = 0,
                    long long minute = 0) const {
    basis::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return *calendar.date(c);
  }

  const basis::TimeZone berlin = *basis::TimeZone::withIdentifier(QStringLiteral("Europe/Berlin"));
  basis::Calendar calendar;
  // 2024-03-05T14:07:09Z.
  basis::ScopedTestClock clock{basis::Date(731340429.0)};
};

} // namespace zentact::testing
