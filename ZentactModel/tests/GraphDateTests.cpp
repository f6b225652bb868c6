// Graph date-times and time-zone name normalisation.

#include "GraphTestSupport.h"
#include "ZentactModel/MicrosoftGraph/MSGraphDate.h"

using namespace zentact;
using namespace zentact::testing;

namespace {

basis::Date utc(const char* text) {
  return *SharedFormatters::iso8601().date(QLatin1String(text));
}

// Installs a user zone for the life of the object.
class ScopedUserZone {
public:
  explicit ScopedUserZone(const char* identifier) {
    const basis::TimeZone zone = *basis::TimeZone::withIdentifier(QLatin1String(identifier));
    setGraphUserTimeZoneSource([zone] { return zone; });
  }
  ~ScopedUserZone() { setGraphUserTimeZoneSource({}); }
};

} // namespace

TEST(GraphTimeZoneNames, Normalisation) {
  struct Row {
    const char* name;
    std::optional<QString> identifier;
  };
  const Row rows[] = {
      {" Pacific Standard Time ", QStringLiteral("America/Los_Angeles")},
      {"India Standard Time", QStringLiteral("Asia/Kolkata")},
      {"Greenwich Standard Time", QStringLiteral("Africa/Abidjan")},
      {"UTC", QStringLiteral("Etc/UTC")},
      {"Z", QStringLiteral("Etc/UTC")},
      {"GMT", QStringLiteral("Etc/GMT")},
      {"GMT+0000", QStringLiteral("Etc/GMT")},
      {"GMT+0500", QStringLiteral("Etc/GMT-5")},
      {"GMT-0800", QStringLiteral("Etc/GMT+8")},
      {"GMT+1400", QStringLiteral("Etc/GMT-14")},
      {"GMT-1300", std::nullopt},
      {"GMT+0530", std::nullopt},
      {"US/Eastern", QStringLiteral("America/New_York")},
      {"Europe/Berlin", QStringLiteral("Europe/Berlin")},
      {"EST5EDT", QStringLiteral("EST5EDT")},
      {"Mars/Olympus_Mons", std::nullopt},
      {"pacific standard time", std::nullopt},
      {"Nowhere Standard Time", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MSGraphDate::normalizedTimeZoneIdentifier(QLatin1String(row.name)), row.identifier)
        << row.name;
  for (const char* name : {"UTC", "GMT", "UCT", "Zulu", "Etc/GMT0", "GMT+0000", " Z "})
    EXPECT_TRUE(MSGraphDate::isUTCZoneName(QLatin1String(name))) << name;
  EXPECT_FALSE(MSGraphDate::isUTCZoneName(QStringLiteral("GMT Standard Time")));
  EXPECT_FALSE(MSGraphDate::isUTCZoneName(std::nullopt));
}

TEST(GraphDate, DecodingResolvesTheInstant) {
  struct Row {
    const char* json;
    std::optional<basis::Date> instant;
  };
  const Row rows[] = {
      {R"({"dateTime":"2024-05-01T10:00:00.0000000","timeZone":"Pacific Standard Time"})",
       utc("2024-05-01T17:00:00Z")},
      {R"({"dateTime":"2024-05-01T10:00:00.5","timeZone":"UTC"})",
       basis::Date(utc("2024-05-01T10:00:00Z").secondsSinceReferenceDate() + 0.5)},
      {R"({"dateTime":"2024-05-01T10:00:00.0000000","timeZone":"Nowhere Time"})", std::nullopt},
      {R"({"dateTime":"2024-05-01T10:00:00.0000000"})", std::nullopt},
      {R"({"dateTime":"2024-05-01T10:00:00Z"})", utc("2024-05-01T10:00:00Z")},
      {R"({"dateTime":"2024-05-01"})", utc("2024-05-01T00:00:00Z")},
      {R"({"dateTime":""})", basis::Date::distantPast()},
      {R"({"timeZone":"UTC"})", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto date = MSGraphDate::fromData(row.json);
    ASSERT_EQ(date.dateTime.has_value(), row.instant.has_value()) << row.json;
    if (row.instant) {
      EXPECT_NEAR(date.dateTime->secondsSinceReferenceDate(),
                  row.instant->secondsSinceReferenceDate(), 1e-6)
          << row.json;
    }
  }
  const auto floating = MSGraphDate::fromData(R"({"dateTime":"2024-05-01T10:00:00.0000000"})");
  EXPECT_EQ(floating.rawDateTimeString, QStringLiteral("2024-05-01T10:00:00.0000000"));
  try {
    MSGraphDate::fromData(R"({"dateTime":"soon"})");
    FAIL();
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.reason(), QStringLiteral("Cannot parse date: soon"));
    EXPECT_EQ(e.path(), QStringLiteral("dateTime"));
  }
  EXPECT_THROW(MSGraphDate::fromData(R"({"timeZone":5})"), basis::CodingException);
  const auto fraction = MSGraphDate::parseFloatingDateTime(
      QStringLiteral("2024-05-01T10:00:00.1234567"), QStringLiteral("UTC"));
  EXPECT_NEAR(fraction->secondsSinceReferenceDate() -
                  utc("2024-05-01T10:00:00Z").secondsSinceReferenceDate(),
              0.1234567, 1e-6);
  EXPECT_FALSE(MSGraphDate::parseFloatingDateTime(QStringLiteral("2024-05-01T10:00:00.12345678"),
                                                  QStringLiteral("UTC")));
}

TEST(GraphDate, Encoding) {
  const auto berlin = *basis::TimeZone::withIdentifier(QStringLiteral("Europe/Berlin"));
  const auto newYork = *basis::TimeZone::withIdentifier(QStringLiteral("America/New_York"));
  const DXCalendarDate afternoon =
      DXCalendarDate::dateWithYear(2024, 5, 1, 15, 30, 0, false, berlin);
  EXPECT_EQ(encoded(MSGraphDate::withCorrespondingDXLDate(afternoon, false, std::nullopt)),
            json(R"({"timeZone":"Europe/Berlin","dateTime":"2024-05-01T15:30:00"})"));
  EXPECT_EQ(encoded(MSGraphDate::withCorrespondingDXLDate(afternoon, true, newYork)),
            json(R"({"timeZone":"America/New_York","dateTime":"2024-05-01T00:00:00"})"));
  EXPECT_EQ(encoded(MSGraphDate::withCorrespondingDXLDate(afternoon, true, std::nullopt)),
            json(R"({"timeZone":"Etc/GMT","dateTime":"2024-05-01T00:00:00"})"));
  MSGraphDate noZone;
  noZone.correspondingDXLDate = afternoon;
  EXPECT_EQ(encoded(noZone), json(R"({"dateTime":"2024-05-01T15:30:00"})"));
  const auto windows = MSGraphDate::fromData(
      R"({"dateTime":"2024-05-01T10:00:00.0000000","timeZone":"Pacific Standard Time"})");
  EXPECT_EQ(encoded(windows), json(R"({"timeZone":null,"dateTime":null})"));
  EXPECT_EQ(encoded(MSGraphDate(utc("2024-05-01T10:00:00Z"), QStringLiteral("Europe/Berlin"))),
            json(R"({"timeZone":"Europe/Berlin","dateTime":"2024-05-01T12:00:00"})"));
}

TEST(GraphDate, ToCalendarDates) {
  ScopedUserZone userZone("Asia/Tokyo");
  const auto late = MSGraphDate::fromData(
      R"({"dateTime":"2024-05-01T23:30:00.0000000","timeZone":"Pacific Standard Time"})");
  const auto allDay = late.toDXLDate(true, true, std::nullopt);
  ASSERT_TRUE(allDay);
  EXPECT_EQ(allDay->dayOfMonth(), 1);
  EXPECT_EQ(allDay->monthOfYear(), 5);

  const auto utcValue =
      MSGraphDate::fromData(R"({"dateTime":"2024-05-01T10:00:00.0000000","timeZone":"UTC"})");
  const auto local = utcValue.toDXLDate(false, true, std::nullopt);
  EXPECT_EQ(local->timeZone().identifier(), QStringLiteral("Asia/Tokyo"));
  EXPECT_EQ(local->hourOfDay(), 19);
  const auto kept = utcValue.toDXLDate(false, false, std::nullopt);
  EXPECT_EQ(kept->timeZone().identifier(), QStringLiteral("Etc/UTC"));
  EXPECT_EQ(kept->hourOfDay(), 10);

  MSGraphDate instantOnly(utc("2024-05-01T23:30:00Z"), QStringLiteral("UTC"));
  const auto universal = instantOnly.toDXLDate(false, false, std::nullopt);
  EXPECT_EQ(universal->hourOfDay(), 23);
  const auto floating = MSGraphDate::fromData(R"({"dateTime":"2024-05-01T10:00:00.0000000"})");
  const auto overridden = floating.toDXLDate(false, false, QStringLiteral("Europe/Berlin"));
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden->asDateAsIs(), utc("2024-05-01T08:00:00Z"));
  EXPECT_FALSE(MSGraphDate().toDXLDate(false, false, std::nullopt));

  const auto dayOnly = instantOnly.toDXLDateOnly(std::nullopt);
  EXPECT_EQ(dayOnly->dayOfMonth(), 1);
  const auto tokyoDay =
      instantOnly.toDXLDateOnly(*basis::TimeZone::withIdentifier(QStringLiteral("Asia/Tokyo")));
  EXPECT_EQ(tokyoDay->dayOfMonth(), 2);
  EXPECT_FALSE(MSGraphDate().toDXLDateOnly(std::nullopt));
}

TEST(GraphDate, DayOfTheText) {
  EXPECT_EQ(MSGraphDate::dayComponents(QStringLiteral("2024-02-31T00"))->day, 31);
  for (const char* bad : {"2024-13-01", "2024/01/01", "2024-01", "2024-01-00"})
    EXPECT_FALSE(MSGraphDate::dayComponents(QLatin1String(bad))) << bad;
  const auto scheduled = MSGraphScheduledDateTime::fromData(
      R"({"dateTime":"2024-05-01T10:00:00.0000000","timeZone":"Pacific Standard Time"})");
  EXPECT_EQ(encoded(scheduled), json(R"({"dateTime":"2024-05-01T10:00:00.0000000",
                                         "timeZone":"Pacific Standard Time"})"));
}
