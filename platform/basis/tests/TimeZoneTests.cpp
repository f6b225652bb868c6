#include "basis/time/Calendar.h"
#include "basis/time/TimeZone.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

using basis::Date;
using basis::TimeZone;
using timetest::utc;
using timetest::zone;

TEST(TimeZone, IdentifiersAreKeptAsAskedAndUnknownNamesGiveNoZone) {
  struct Row {
    const char* asked;
    std::optional<int> januaryOffset; // none: no zone
    const char* why;
  };
  const Row rows[] = {
      {"America/New_York", -5 * 3600, "a tz location"},
      {"US/Eastern", -5 * 3600, "a link keeps its own name, not its target's"},
      {"Universal", 0, "Universal is its own identifier, not UTC"},
      {"UTC", 0, "UTC as it is"},
      {"GMT", 0, "GMT as it is"},
      {"GMT+0530", 5 * 3600 + 1800, "a custom offset keeps the asked spelling"},
      {"Etc/Unknown", std::nullopt, "ICU's placeholder is never handed out"},
      {"Mars/Olympus_Mons", std::nullopt, "unknown name"},
      {"america/new_york", std::nullopt, "names are case-sensitive"},
      {"", std::nullopt, "empty name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const auto z = TimeZone::withIdentifier(QString::fromLatin1(row.asked));
    ASSERT_EQ(z.has_value(), row.januaryOffset.has_value());
    if (!z) continue;
    EXPECT_EQ(z->identifier(), QString::fromLatin1(row.asked));
    EXPECT_EQ(z->secondsFromGMT(utc(2024, 1, 15)), *row.januaryOffset);
  }
}

TEST(TimeZone, FixedOffsetsAreNamedAfterTheirOffset) {
  EXPECT_EQ(TimeZone::forSecondsFromGMT(0)->identifier(), "GMT");
  EXPECT_EQ(TimeZone::forSecondsFromGMT(19800)->identifier(), "GMT+0530");
  EXPECT_EQ(TimeZone::forSecondsFromGMT(-8 * 3600)->identifier(), "GMT-0800");
  EXPECT_EQ(TimeZone::forSecondsFromGMT(-8 * 3600)->secondsFromGMT(utc(2024, 7, 1)), -8 * 3600);
  EXPECT_FALSE(TimeZone::forSecondsFromGMT(18 * 3600 + 1));
  EXPECT_FALSE(TimeZone::forSecondsFromGMT(-18 * 3600 - 1));
  EXPECT_FALSE(TimeZone::forSecondsFromGMT(0)->nextDaylightSavingTimeTransition(utc(2024, 1, 1)));
}

TEST(TimeZone, EqualityNeedsTheSameNameNotJustTheSameOffset) {
  EXPECT_EQ(zone("Europe/Berlin"), zone("Europe/Berlin"));
  EXPECT_NE(TimeZone::utc(), TimeZone::gmt());
  EXPECT_NE(TimeZone::universal(), TimeZone::utc());
  EXPECT_EQ(TimeZone::universal().identifier(), "Universal");
  EXPECT_NE(*TimeZone::forSecondsFromGMT(0), TimeZone::utc());
  EXPECT_EQ(TimeZone::withAbbreviation("UTC")->identifier(), "UTC");
  EXPECT_EQ(TimeZone::withAbbreviation("EST")->identifier(), "America/New_York");
  EXPECT_FALSE(TimeZone::withAbbreviation("XYZ"));
}

TEST(TimeZone, DaylightSavingTransitionsOfNewYorkAndLondon) {
  struct Row {
    const char* zone;
    Date after;
    Date transition;
    int offsetBefore;
    int offsetAfter;
  };
  const Row rows[] = {
      {"America/New_York", utc(2024, 1, 1), utc(2024, 3, 10, 7), -5 * 3600,
       -4 * 3600}, // 2:00 EST -> 3:00 EDT
      {"America/New_York", utc(2024, 3, 10, 7), utc(2024, 11, 3, 6), -4 * 3600,
       -5 * 3600}, // strictly after
      {"Europe/London", utc(2024, 1, 1), utc(2024, 3, 31, 1), 0, 3600},
      {"Europe/London", utc(2024, 6, 1), utc(2024, 10, 27, 1), 3600, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone);
    const TimeZone z = zone(row.zone);
    EXPECT_EQ(z.nextDaylightSavingTimeTransition(row.after), row.transition);
    EXPECT_EQ(z.secondsFromGMT(row.transition.addingTimeInterval(-1)), row.offsetBefore);
    EXPECT_EQ(z.secondsFromGMT(row.transition), row.offsetAfter);
  }
  const TimeZone ny = zone("America/New_York");
  EXPECT_FALSE(ny.isDaylightSavingTime(utc(2024, 1, 15)));
  EXPECT_TRUE(ny.isDaylightSavingTime(utc(2024, 7, 15)));
  EXPECT_EQ(ny.daylightSavingTimeOffset(utc(2024, 7, 15)), 3600.0);
  EXPECT_EQ(ny.daylightSavingTimeOffset(utc(2024, 1, 15)), 0.0);
  EXPECT_EQ(ny.abbreviation(utc(2024, 1, 15)), "EST");
  EXPECT_EQ(ny.abbreviation(utc(2024, 7, 15)), "EDT");
  EXPECT_FALSE(TimeZone::utc().nextDaylightSavingTimeTransition(utc(2024, 1, 1)));
}

TEST(TimeZone, LocalizedNamesFollowStyleAndLocale) {
  const TimeZone ny = zone("America/New_York");
  const basis::Locale en(QStringLiteral("en_US"));
  EXPECT_EQ(ny.localizedName(TimeZone::NameStyle::generic, en), "Eastern Time");
  EXPECT_EQ(ny.localizedName(TimeZone::NameStyle::standard, en), "Eastern Standard Time");
  EXPECT_EQ(ny.localizedName(TimeZone::NameStyle::daylightSaving, en), "Eastern Daylight Time");
  EXPECT_EQ(ny.localizedName(TimeZone::NameStyle::shortStandard, en), "EST");
  const auto german =
      ny.localizedName(TimeZone::NameStyle::generic, basis::Locale(QStringLiteral("de_DE")));
  ASSERT_TRUE(german);
  EXPECT_NE(*german, "Eastern Time");
}

TEST(TimeZone, KnownIdentifiersAreSortedLocations) {
  const QStringList ids = TimeZone::knownIdentifiers();
  EXPECT_GT(ids.size(), 300);
  EXPECT_TRUE(ids.contains("Europe/Berlin"));
  EXPECT_TRUE(ids.contains("America/New_York"));
  EXPECT_FALSE(ids.contains("Etc/Unknown"));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (const QString& id : ids) EXPECT_TRUE(TimeZone::withIdentifier(id)) << id.toStdString();
}

TEST(TimeZone, SystemZoneComesFromTZInItsSeveralForms) {
  struct Row {
    const char* tz;
    const char* expected;
  };
  const Row rows[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/posix/Europe/Paris", "Europe/Paris"},
  };
  for (const Row& row : rows) {
    timetest::ScopedEnv env({{"TZ", row.tz}});
    EXPECT_EQ(TimeZone::system().identifier(), QString::fromLatin1(row.expected)) << row.tz;
  }
  // An unusable TZ falls back to the machine's zone, never to a placeholder.
  timetest::ScopedEnv env({{"TZ", "Bogus/Zone"}});
  EXPECT_NE(TimeZone::system().identifier(), "Bogus/Zone");
  EXPECT_NE(TimeZone::system().identifier(), "Etc/Unknown");
}

TEST(TimeZone, DefaultZoneIsSettableAndEveryLaterOperationSeesIt) {
  timetest::ScopedEnv env({{"TZ", "Europe/Berlin"}});
  EXPECT_EQ(TimeZone::defaultZone(), zone("Europe/Berlin"));
  {
    timetest::ScopedDefaultZone tokyo(zone("Asia/Tokyo"));
    EXPECT_EQ(TimeZone::defaultZone().identifier(), "Asia/Tokyo");
    EXPECT_EQ(TimeZone::system().identifier(), "Europe/Berlin"); // the system zone stays
    const basis::Calendar calendar;
    EXPECT_EQ(calendar.component(basis::CalendarUnit::hour, utc(2024, 1, 1, 0)), 9);
    timetest::ScopedDefaultZone ny(zone("America/New_York"));
    EXPECT_EQ(basis::Calendar().component(basis::CalendarUnit::hour, utc(2024, 1, 1, 0)), 19);
  }
  EXPECT_EQ(TimeZone::defaultZone().identifier(), "Europe/Berlin");
  EXPECT_EQ(basis::Calendar().component(basis::CalendarUnit::hour, utc(2024, 1, 1, 0)), 1);
}
