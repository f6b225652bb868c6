#include "VantoCore/TimeZones/TimeZoneDisplay.h"

#include "basis/time/Locale.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;
using namespace zentact::timezones;

basis::TimeZone zone(const char* name) {
  return *basis::TimeZone::withIdentifier(QString::fromLatin1(name));
}

// 2024-01-15 and 2024-07-15, noon UTC.
const basis::Date kJanuary = basis::Date::fromUnix(1705320000);
const basis::Date kJuly = basis::Date::fromUnix(1721044800);

class EnglishLocale : public ::testing::Test {
protected:
  void SetUp() override { basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US"))); }
  void TearDown() override { basis::Locale::resetCurrent(); }
};

TEST(TimeZoneDisplay, GenericZones) {
  struct Row {
    const char* zone;
    const char* expected;
  } rows[] = {
      {"America/Boise", "US/Mountain"},           {"America/Tijuana", "US/Pacific"},
      {"America/Havana", "US/Central"},           {"America/Detroit", "US/Eastern"},
      {"Pacific/Honolulu", "US/Hawaii"},          {"America/Phoenix", "America/Phoenix"},
      {"America/Anchorage", "America/Anchorage"}, {"Europe/Berlin", "Europe/Berlin"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(genericTimezoneIfPossible(zone(row.zone)).identifier(),
              QString::fromLatin1(row.expected))
        << row.zone;
}

TEST(TimeZoneDisplay, Coordinates) {
  EXPECT_EQ(coordinate(zone("Europe/Berlin")), (LocationCoordinate2D{52.5, 13.367}));
  EXPECT_EQ(coordinate(zone("Asia/Kathmandu")), (LocationCoordinate2D{27.717, 85.317}));
  EXPECT_EQ(coordinate(zone("Antarctica/Troll")), (LocationCoordinate2D{-72.011, 2.535}));
  for (const char* name : {"UTC", "GMT", "EST"})
    EXPECT_EQ(coordinate(zone(name)), kLocationCoordinate2DInvalid) << name;
  EXPECT_FALSE(coordinateIfKnown(zone("UTC")));
  EXPECT_TRUE(coordinateIfKnown(zone("America/New_York")));
  if (auto godthab = basis::TimeZone::withIdentifier(QStringLiteral("America/Godthab"))) {
    EXPECT_EQ(coordinate(*godthab), (LocationCoordinate2D{64.183, -51.733}))
        << "kept under its old name";
  }
  if (auto nuuk = basis::TimeZone::withIdentifier(QStringLiteral("America/Nuuk"))) {
    EXPECT_EQ(coordinate(*nuuk), kLocationCoordinate2DInvalid) << "the new name is no key";
  }
}

TEST_F(EnglishLocale, DisplayNames) {
  const basis::TimeZone la = zone("America/Los_Angeles");
  const QString generic =
      *la.localizedName(basis::TimeZone::NameStyle::generic, basis::Locale::current());
  EXPECT_EQ(localName(la, kJanuary, true, true),
            QStringLiteral("Los Angeles, ") + generic + QStringLiteral(" (-8)"));
  EXPECT_EQ(localName(la, kJanuary, false, false), generic);
  EXPECT_TRUE(
      localName(zone("Asia/Kolkata"), kJanuary, false, true).endsWith(QStringLiteral(" (+5:30)")));
  EXPECT_TRUE(localName(zone("Asia/Kathmandu"), kJanuary, false, true)
                  .endsWith(QStringLiteral(" (+5:45)")));
  EXPECT_TRUE(localName(zone("Pacific/Marquesas"), kJanuary, false, true)
                  .endsWith(QStringLiteral(" (-9:30)")));
  EXPECT_TRUE(localName(zone("UTC"), kJanuary, false, true).endsWith(QStringLiteral(" (+0)")));
  EXPECT_TRUE(localName(zone("America/Argentina/Buenos_Aires"), kJanuary, true, false)
                  .startsWith(QStringLiteral("Buenos Aires, ")));
  EXPECT_FALSE(localName(zone("Europe/Berlin"), kJanuary, false, false).isEmpty());
}

TEST_F(EnglishLocale, Abbreviations) {
  const basis::TimeZone la = zone("America/Los_Angeles");
  EXPECT_EQ(localAbbreviation(la, kJanuary, true), QStringLiteral("PST"));
  EXPECT_EQ(localAbbreviation(la, kJuly, true), QStringLiteral("PDT"));
  EXPECT_EQ(localAbbreviation(zone("Asia/Manila"), kJanuary, true), QStringLiteral("PST"));
  EXPECT_EQ(localAbbreviation(zone("Asia/Kolkata"), kJanuary, true), QStringLiteral("IST"));
  EXPECT_EQ(localAbbreviation(zone("Asia/Jerusalem"), kJanuary, true), QStringLiteral("IST"));
  EXPECT_EQ(localAbbreviation(zone("Europe/Berlin"), kJuly, true), QStringLiteral("CEST"));
  const QString shortStandard =
      *zone("Asia/Kolkata")
           .localizedName(basis::TimeZone::NameStyle::shortStandard, basis::Locale::current());
  EXPECT_EQ(localAbbreviation(zone("Asia/Kolkata"), kJanuary, false), shortStandard)
      << "flag off: the platform's";
  EXPECT_EQ(localAbbreviation(la, std::nullopt, true), localAbbreviation(la))
      << "no date: short generic, flag ignored";
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("fr_FR")));
  EXPECT_EQ(localAbbreviation(zone("Asia/Kolkata"), kJanuary, true),
            zone("Asia/Kolkata")
                .localizedName(basis::TimeZone::NameStyle::shortStandard, basis::Locale::current())
                .value_or(QString()));
}

} // namespace
