#include "basis/time/DateIntervalFormatter.h"

#include <gtest/gtest.h>

using namespace basis;

namespace {

DateIntervalFormatter formatter(const char* locale, DateFormatter::Style dateStyle,
                                DateFormatter::Style timeStyle) {
  DateIntervalFormatter made;
  made.setLocale(Locale(QLatin1String(locale)));
  made.setTimeZone(TimeZone::utc());
  made.setDateStyle(dateStyle);
  made.setTimeStyle(timeStyle);
  return made;
}

const Date kMarch5Noon = Date::fromUnix(1709640000);
const Date kMarch9Noon = kMarch5Noon.addingTimeInterval(4 * 86400);

} // namespace

TEST(DateIntervalFormatter, SharesTheCommonFieldsOfBothEnds) {
  using S = DateFormatter::Style;
  const QString days = formatter("en_US", S::mediumStyle, S::none).string(kMarch5Noon, kMarch9Noon);
  EXPECT_TRUE(days.startsWith(QStringLiteral("Mar 5"))) << days.toStdString();
  EXPECT_TRUE(days.endsWith(QStringLiteral("9, 2024"))) << days.toStdString();
  EXPECT_EQ(days.count(QStringLiteral("Mar")), 1);
  // One day is the plain date; the zone decides the day of each end.
  EXPECT_EQ(formatter("en_US", S::mediumStyle, S::none).string(kMarch5Noon, kMarch5Noon),
            QStringLiteral("Mar 5, 2024"));
  auto ahead = formatter("de_DE", S::mediumStyle, S::none);
  ahead.setTimeZone(*TimeZone::forSecondsFromGMT(14 * 3600));
  EXPECT_EQ(ahead.string(kMarch5Noon, kMarch5Noon), QStringLiteral("06.03.2024"));
  EXPECT_TRUE(formatter("en_US", S::none, S::none).string(kMarch5Noon, kMarch9Noon).isEmpty());
}
