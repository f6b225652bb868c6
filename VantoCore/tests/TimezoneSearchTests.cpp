#include "VantoCore/TimeZones/TimezoneSearchHelper.h"

#include "basis/testing/TestSupport.h"
#include "basis/time/Clock.h"
#include "basis/time/Locale.h"

#include <gtest/gtest.h>
#include <QFile>

#include <algorithm>

namespace {

using namespace zentact;

QString writeResource(const QByteArray& json) {
  const QString path =
      basis::testing::makeTempDir(QStringLiteral("tz")) + QStringLiteral("/timezones.json");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(json);
  return path;
}

TEST(TimezoneSearch, LoadsEntriesAndOneEntryPerUsedZone) {
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
  const auto entries = TimezoneSearchHelper::loadTimezones(writeResource(
      R"([{"name":"Boston","country":"United States","timeZoneName":"America/New_York"},
          {"name":"Nowhere","timeZoneName":"Mars/Olympus"},
          {},
          {"name":"No zone"}])"));
  ASSERT_EQ(entries.size(), 3);
  const TimeZoneWrapper& boston = entries[0];
  EXPECT_EQ(boston.city(), QStringLiteral("Boston"));
  EXPECT_EQ(boston.cityLowered(), QStringLiteral("boston"));
  EXPECT_EQ(boston.country(), QStringLiteral("united states"));
  EXPECT_EQ(boston.string(), QStringLiteral("America/New_York ") + boston.abbreviation().toUpper());
  EXPECT_FALSE(entries[1].timeZone());
  EXPECT_TRUE(entries[1].abbreviation().isEmpty());
  EXPECT_EQ(entries[2].city(), QStringLiteral("America/New_York")) << "the zone's own entry";
  EXPECT_EQ(entries[2].timeZoneName(), QStringLiteral("America/New_York"));

  EXPECT_TRUE(boston.contains(QStringLiteral("BOS")));
  EXPECT_TRUE(boston.contains(QStringLiteral("America/New")));
  EXPECT_FALSE(boston.contains(QString()));
  EXPECT_FALSE(boston.localizedCaseInsensitiveContains(QString()));
  EXPECT_TRUE(boston.localizedCaseInsensitiveContains(QStringLiteral("UNITED")));
  EXPECT_TRUE(entries[1].contains(QStringLiteral("olymp"))) << "found by zone name without a zone";

  TimeZoneWrapper entry = entries[1];
  entry.addToMeta(QStringLiteral("Red Planet"));
  EXPECT_TRUE(entry.meta().endsWith(QStringLiteral("red planet")));
  EXPECT_FALSE(entry.contains(QStringLiteral("red planet")));
  EXPECT_TRUE(entries[1].meta().startsWith(QStringLiteral("nowhere  Mars/Olympus")))
      << "empty country keeps its spaces";
  basis::Locale::resetCurrent();
}

TEST(TimezoneSearch, MalformedResourcesGiveNothing) {
  EXPECT_TRUE(TimezoneSearchHelper::loadTimezones(
                  writeResource(R"([{"name":"A","timeZoneName":"UTC","n":1}])"))
                  .isEmpty());
  EXPECT_TRUE(TimezoneSearchHelper::loadTimezones(writeResource("{}")).isEmpty());
  EXPECT_TRUE(TimezoneSearchHelper::loadTimezones(writeResource("[")).isEmpty());
  EXPECT_TRUE(
      TimezoneSearchHelper::loadTimezones(QStringLiteral("/nonexistent/timezones.json")).isEmpty());
}

} // namespace

TEST(TimezoneSearch, ShippedCityListFindsCitiesAndZones) {
  const auto entries = TimezoneSearchHelper::loadTimezonesIfNeeded();
  ASSERT_GT(entries.size(), 1000) << "the generated city list ships beside the library";
  const auto has = [&](const QString& city, const QString& zone) {
    return std::any_of(entries.cbegin(), entries.cend(), [&](const TimeZoneWrapper& entry) {
      return entry.city() == city && entry.timeZoneName() == zone;
    });
  };
  EXPECT_TRUE(has(QStringLiteral("Boston"), QStringLiteral("America/New_York")));
  EXPECT_TRUE(has(QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin")));
  EXPECT_TRUE(has(QStringLiteral("Europe/Berlin"), QStringLiteral("Europe/Berlin")))
      << "each zone a city uses gets its own entry";
  EXPECT_TRUE(std::all_of(entries.cbegin(), entries.cend(), [](const TimeZoneWrapper& entry) {
    return entry.timeZone();
  })) << "every zone of the list is one the time-zone database knows";
}
