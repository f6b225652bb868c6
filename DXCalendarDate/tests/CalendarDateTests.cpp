#include "CalendarDateFixture.h"
#include "DXCalendarDate/DXCalendarDate.h"
#include "DXCalendarDate/DXCalendarDateWrapper.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact;
using basis::Date;
using basis::TimeZone;

using namespace zentact::testing;

TEST_F(CalendarDateTest, TextFormRoundsAndNamesTheEffectiveZone) {
  const struct {
    double seconds;
    const char* expected;
  } rows[] = {
      {0.4, "0:Universal"},         // rounds down
      {0.6, "1:Universal"},         // rounds up
      {-86400, "-86400:Universal"}, // before the reference date
      {2.5, "2:Universal"},         // an exact half rounds as printf does (to even)
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DXCalendarDate(row.seconds, TimeZoneUtil::universal()).stringRepresentation(),
              QLatin1String(row.expected))
        << row.seconds;
  }
  // A floating value is written with the default zone of the moment.
  EXPECT_EQ(DXCalendarDate(12, std::nullopt).stringRepresentation(),
            QStringLiteral("12:America/New_York"));
}

TEST_F(CalendarDateTest, TextFormParsing) {
  const auto twelve = DXCalendarDate::initWithStringRepresentation(QStringLiteral("12:"));
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->timeIntervalSinceReferenceDate(), 12);
  EXPECT_EQ(twelve->timeZone().identifier(), QStringLiteral("America/New_York"));

  const auto noNumber = DXCalendarDate::initWithStringRepresentation(QStringLiteral("abc:UTC"));
  ASSERT_TRUE(noNumber);
  EXPECT_EQ(noNumber->timeIntervalSinceReferenceDate(), 0);
  EXPECT_EQ(noNumber->timeZone().identifier(), QStringLiteral("UTC"));

  EXPECT_FALSE(DXCalendarDate::initWithStringRepresentation(QStringLiteral("12")));
  EXPECT_FALSE(DXCalendarDate::initWithStringRepresentation(QString()));

  // Lenient number reading: white space, sign, exponent, trailing junk.
  const auto lenient =
      DXCalendarDate::initWithStringRepresentation(QStringLiteral("  -1.5e2xyz:Europe/Berlin"));
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->timeIntervalSinceReferenceDate(), -150);
  EXPECT_EQ(lenient->timeZone().identifier(), QStringLiteral("Europe/Berlin"));

  // An unknown zone leaves the reader's default zone.
  const auto unknown =
      DXCalendarDate::initWithStringRepresentation(QStringLiteral("5:Mars/Olympus"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->timeZone().identifier(), QStringLiteral("America/New_York"));

  // Round trip of a floating value: it reads back zoned in the writer's default zone.
  const DXCalendarDate floating(kMarch5 + 0.25, std::nullopt);
  const QString text = floating.stringRepresentation();
  TimeZone::setDefaultZone(zone("Asia/Tokyo"));
  const auto back = DXCalendarDate::initWithStringRepresentation(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->timeIntervalSinceReferenceDate(), kMarch5);
  EXPECT_EQ(back->assignedTimeZone()->identifier(), QStringLiteral("America/New_York"));

  std::optional<QString> time, zoneName;
  DXCalendarDate::getTimeString(&time, &zoneName,
                                QStringLiteral("7:America/Argentina/Buenos_Aires"));
  EXPECT_EQ(time, QStringLiteral("7"));
  EXPECT_EQ(zoneName, QStringLiteral("America/Argentina/Buenos_Aires"));
  DXCalendarDate::getTimeString(&time, nullptr, QStringLiteral("no colon"));
  EXPECT_FALSE(time);
}

TEST_F(CalendarDateTest, FloatingZonedAndDateOnlyForms) {
  // Floating: no assigned zone, answers in the default zone of each moment.
  DXCalendarDate floating = DXCalendarDate::dateWithYear(2024, 3, 5, 9, 30, 0, std::nullopt);
  EXPECT_FALSE(floating.assignedTimeZone());
  EXPECT_EQ(floating.timeZone().identifier(), QStringLiteral("America/New_York"));
  EXPECT_EQ(floating.hourOfDay(), 9);
  TimeZone::setDefaultZone(zone("Europe/Berlin"));
  EXPECT_EQ(floating.timeZone().identifier(), QStringLiteral("Europe/Berlin"));
  floating.resetCache();
  EXPECT_EQ(floating.hourOfDay(), 15); // the same instant read in Berlin
  // startOfDay of a floating value is zoned in the default zone of the moment.
  EXPECT_EQ(floating.startOfDay().assignedTimeZone()->identifier(),
            QStringLiteral("Europe/Berlin"));
  TimeZone::setDefaultZone(zone("America/New_York"));

  // Date-only: noon universal, whatever time and zone were given.
  const DXCalendarDate dateOnly =
      DXCalendarDate::dateWithYear(2024, 3, 5, 23, 45, 10, true, zone("Asia/Tokyo"));
  EXPECT_EQ(dateOnly.stringRepresentation(), QStringLiteral("731332800:Universal"));
  EXPECT_TRUE(dateOnly.isTimezoneUTC());
  // Without dateOnly and without a zone, the universal zone is assigned.
  const DXCalendarDate universal =
      DXCalendarDate::dateWithYear(2024, 3, 5, 9, 0, 0, false, std::nullopt);
  EXPECT_EQ(universal.assignedTimeZone()->identifier(), QStringLiteral("Universal"));
  EXPECT_EQ(universal.hourOfDay(), 9);

  // calendarDateWithDate drops the argument's zone; with a none zone it assigns universal.
  const DXCalendarDate tokyo(kMarch5, zone("Asia/Tokyo"));
  EXPECT_EQ(DXCalendarDate::calendarDateWithDate(tokyo).timeZone().identifier(),
            QStringLiteral("America/New_York"));
  EXPECT_EQ(DXCalendarDate::calendarDateWithDate(tokyo, std::nullopt).timeZone().identifier(),
            QStringLiteral("Universal"));
  EXPECT_EQ(DXCalendarDate::calendarDateWithDate(std::nullopt).timeIntervalSinceReferenceDate(),
            kMarch5);

  // dateWithTimeIntervalSince1970 with dateOnly: the day as seen in the zone.
  const DXCalendarDate late = DXCalendarDate::dateWithTimeIntervalSince1970(
      kMarch5 + Date::kUnixOffset + 12 * 3600, true, zone("Asia/Tokyo"));
  EXPECT_EQ(late.dayOfMonth(), 6); // 02:07 UTC on the 6th is 11:07 in Tokyo
  EXPECT_EQ(late.hourOfDay(), 12);
  EXPECT_TRUE(late.isTimezoneUTC());

  // The copy of a floating value is zoned in the default zone.
  EXPECT_EQ(DXCalendarDate(kMarch5, std::nullopt).copy().assignedTimeZone()->identifier(),
            QStringLiteral("America/New_York"));

  // The field initialiser rolls the instant over (31 April is 1 May) but keeps the fields
  // it was given as its cached fields.
  const DXCalendarDate april31(2024, 4, 31, 0, 0, 0, TimeZoneUtil::universal());
  EXPECT_EQ(april31.stringRepresentation(), QStringLiteral("736214400:Universal"));
  EXPECT_EQ(april31.dayOfMonth(), 31);
  EXPECT_EQ(april31.copy().dayOfMonth(), 1);
}

TEST_F(CalendarDateTest, EqualityIgnoresZonesUnlessAsked) {
  const DXCalendarDate newYork(kMarch5, zone("America/New_York"));
  const DXCalendarDate tokyo(kMarch5, zone("Asia/Tokyo"));
  EXPECT_TRUE(newYork == tokyo);
  EXPECT_FALSE(newYork < tokyo);
  EXPECT_TRUE(newYork.isEqual(Date(kMarch5)));
  EXPECT_EQ(newYork.hash(), tokyo.hash());
  EXPECT_FALSE(newYork.isEqualToCalendarDateIncludingTimeZone(tokyo));
  // A fixed-offset zone matches a named one while their offsets agree.
  EXPECT_TRUE(newYork.isEqualToCalendarDateIncludingTimeZone(
      DXCalendarDate(kMarch5, TimeZone::forSecondsFromGMT(-5 * 3600))));
  const DXCalendarDate nan(std::numeric_limits<double>::quiet_NaN(), std::nullopt);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < newYork);
}

TEST_F(CalendarDateTest, UniversalZoneTest) {
  EXPECT_TRUE(TimeZoneUtil::isUniversal(zone("Universal")));
  EXPECT_TRUE(TimeZoneUtil::isUniversal(zone("UTC")));
  EXPECT_TRUE(TimeZoneUtil::isUniversal(zone("GMT")));
  EXPECT_FALSE(TimeZoneUtil::isUniversal(zone("Etc/UTC")));
  EXPECT_FALSE(TimeZoneUtil::isUniversal(zone("Europe/London")));
  // isTimezoneUTC wants the "Universal" zone itself.
  EXPECT_FALSE(DXCalendarDate(0, zone("UTC")).isTimezoneUTC());
}

TEST_F(CalendarDateTest, NonFiniteInstantsGiveUndefinedFields) {
  const DXCalendarDate nan(std::numeric_limits<double>::quiet_NaN(), TimeZoneUtil::universal());
  EXPECT_EQ(nan.yearOfCommonEra(), DXCalendarDate::kUndefined);
  EXPECT_EQ(nan.hourOfDay(), 0);
  EXPECT_EQ(nan.secondsToNextMinute(), 60);
  EXPECT_EQ(nan.dayOfYear(), 1);
  EXPECT_FALSE(nan.dateAndTimeComponents().year);
}

TEST_F(CalendarDateTest, DescriptionsInTheEffectiveZone) {
  const DXCalendarDate value(kMarch5, zone("Asia/Kolkata"));
  EXPECT_EQ(value.description(), QStringLiteral("2024-03-05 19:37:09 +0530"));
  EXPECT_TRUE(
      value.debugDescription().contains(QStringLiteral("in GMT: 2024-03-05 14:07:09 +0000")));
  EXPECT_TRUE(value.debugDescriptionInOneLine().startsWith(
      QStringLiteral("Time: 731340429.000000 (in GMT: ")));
  EXPECT_TRUE(value.debugDescriptionInTimezone().endsWith(QStringLiteral("(1709647629.000000)")));
}

TEST_F(CalendarDateTest, ArchivesAndKeyedCoding) {
  registerCalendarDateArchiving();
  const auto original = std::make_shared<DXCalendarDate>(kMarch5, std::nullopt);
  basis::KeyedArchiver archiver;
  archiver.encodeObject(QStringLiteral("root"), original);
  basis::KeyedUnarchiver unarchiver(
      archiver.encodedData(), {QStringLiteral("DXCalendarDate"), QStringLiteral("NSTimeZone")});
  const auto decoded = unarchiver.decodeObject<DXCalendarDate>(QStringLiteral("root"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->timeIntervalSinceReferenceDate(), kMarch5);
  // A floating value is archived with the default zone of the moment.
  EXPECT_EQ(decoded->assignedTimeZone()->identifier(), QStringLiteral("America/New_York"));

  // Keyed coding: "timeZone" before "interval"; an unknown zone reads as the default zone.
  basis::Json json;
  basis::JsonEncoder encoder(json);
  encoder.setValue(DXCalendarDate(kMarch5, zone("Asia/Tokyo")));
  EXPECT_EQ(json.dump(), R"({"timeZone":"Asia/Tokyo","interval":731340429.0})");
  json["timeZone"] = "Nowhere/Nothing";
  const auto fromJson = basis::JsonDecoder(json).get<DXCalendarDate>();
  EXPECT_EQ(fromJson.timeIntervalSinceReferenceDate(), kMarch5);
  EXPECT_EQ(fromJson.timeZone().identifier(), QStringLiteral("America/New_York"));
  json.erase("interval");
  EXPECT_THROW(basis::JsonDecoder(json).get<DXCalendarDate>(), basis::CodingException);

  // The wrapper: "calendarDate" before "timeZone"; no zone cannot be encoded.
  basis::Json wrapperJson;
  basis::JsonEncoder wrapperEncoder(wrapperJson);
  wrapperEncoder.setValue(encodingWrapper(DXCalendarDate(kMarch5, std::nullopt)));
  EXPECT_EQ(wrapperJson.dump(), R"({"calendarDate":731340429.0,"timeZone":"America/New_York"})");
  basis::Json noZone;
  basis::JsonEncoder noZoneEncoder(noZone);
  EXPECT_THROW(noZoneEncoder.setValue(DXCalendarDateWrapper(Date(kMarch5), std::nullopt)),
               basis::CodingException);

  // A wrapper without a zone holds its date in the universal zone.
  const DXCalendarDateWrapper wrapper(Date(kMarch5), std::nullopt);
  EXPECT_FALSE(wrapper.timeZone());
  EXPECT_TRUE(wrapper.calendarDate().isTimezoneUTC());
  const auto wrapperPtr =
      std::make_shared<DXCalendarDateWrapper>(Date(kMarch5), zone("Europe/Paris"));
  basis::KeyedArchiver wrapperArchiver;
  wrapperArchiver.encodeObject(QStringLiteral("root"), wrapperPtr);
  basis::KeyedUnarchiver wrapperUnarchiver(
      wrapperArchiver.encodedData(),
      {QStringLiteral("DXCalendarDateWrapper"), QStringLiteral("NSTimeZone")});
  const auto decodedWrapper =
      wrapperUnarchiver.decodeObject<DXCalendarDateWrapper>(QStringLiteral("root"));
  ASSERT_TRUE(decodedWrapper);
  EXPECT_EQ(decodedWrapper->timeZone()->identifier(), QStringLiteral("Europe/Paris"));
  EXPECT_EQ(decodedWrapper->calendarDate().timeIntervalSinceReferenceDate(), kMarch5);
}
