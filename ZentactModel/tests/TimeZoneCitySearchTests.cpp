#include "ZentactModel/Shared/Utilities/TimeZoneCitySearchService.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zentact {
namespace {

struct FixtureCity {
  const char* city;
  const char* state;
  const char* countryCode;
  const char* countryName;
  qint64 population;
  const char* timezone;
  const char* offset;
  const char* otherNames = nullptr;
};

// A small city database of the bundled database's shape.
QString makeDatabase(std::initializer_list<FixtureCity> cities) {
  const QString path =
      basis::testing::makeTempDir(QStringLiteral("cities")) + QStringLiteral("/cities.sqlite");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "CREATE TABLE cities15000 (city TEXT, state TEXT, country_code TEXT, "
               "country_name TEXT, population INTEGER, timezone TEXT, city_en TEXT, "
               "other_names TEXT, timezoneoffset TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO cities15000 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                     nullptr);
  for (const FixtureCity& c : cities) {
    sqlite3_reset(insert);
    const char* texts[] = {c.city, c.state, c.countryCode, c.countryName};
    for (int i = 0; i < 4; ++i) sqlite3_bind_text(insert, i + 1, texts[i], -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, c.population);
    sqlite3_bind_text(insert, 6, c.timezone, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 7, c.city, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 8, c.otherNames, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 9, c.offset, -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return path;
}

QStringList names(const std::vector<TimeZoneCitySearchResult>& results) {
  QStringList list;
  for (const auto& result : results)
    list.append(result.cityName() + u'@' + result.timeZoneIdentifier());
  return list;
}

struct CountingService {
  int timeZoneLoads = 0;
  int opens = 0;
  int closes = 0;
  QList<TimeZoneWrapper> entries;
  TimeZoneCitySearchService service{
      [] { return basis::Date(0); },
      [this] {
        ++timeZoneLoads;
        return entries;
      },
      [this](const QString& path) -> sqlite3* {
        ++opens;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
          sqlite3_close(db);
          return nullptr;
        }
        return db;
      },
      [this](sqlite3* db) {
        ++closes;
        sqlite3_close(db);
      }};
};

TEST(TimeZoneCitySearch, RanksMergesAndAddsTimeZoneEntries) {
  const QString db = makeDatabase({
      {"Paris", "Île-de-France", "FR", "France", 2138551, "Europe/Paris", "1"},
      {"Paris", "Texas", "US", "United States", 24782, "America/Chicago", "-6"},
      {"Parisville", "", "US", "", 400, "America/Detroit", "-5"},
      // Found again by the word statement with a country name: replaces the row without.
      {"Parisville", "", "US", "United States", 400, "America/Detroit", "-5"},
      {"Nowhere", "", "XX", "Nowhere Land", 9000000, "Not/AZone", "9"},
  });
  CountingService counting;
  counting.entries = {TimeZoneWrapper(QStringLiteral("Paris"), QStringLiteral("France"),
                                      QStringLiteral("Europe/Paris")),
                      TimeZoneWrapper(QStringLiteral("Lyon"), QStringLiteral("France"),
                                      QStringLiteral("Europe/Paris"))};
  // Three statements give more than ten rows: no further statement, no zone entries.
  const auto results = counting.service.search(QStringLiteral("  paris "), db, 10);
  EXPECT_EQ(names(results), (QStringList{"Paris@Europe/Paris", "Paris@America/Chicago",
                                         "Parisville@America/Detroit"}));
  EXPECT_EQ(counting.timeZoneLoads, 0);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[1].displayName(), QStringLiteral("Paris, Texas - United States"));
  EXPECT_EQ(results[2].countryName(), QStringLiteral("United States"));

  // Few rows: zone entries join at population 500; the duplicate of a larger city goes.
  const auto france = counting.service.search(QStringLiteral("france"), db, 10);
  EXPECT_EQ(names(france), (QStringList{"Paris@Europe/Paris", "Lyon@Europe/Paris"}));
  ASSERT_EQ(france.size(), 2u);
  EXPECT_EQ(france[1].population(), 500);

  // Blank text consults nothing; the zone list loads once; the connection stays open.
  EXPECT_TRUE(counting.service.search(QStringLiteral(" \n "), db, 10).empty());
  counting.service.search(QStringLiteral("texas"), db, 10);
  EXPECT_EQ(counting.timeZoneLoads, 1);
  EXPECT_EQ(counting.opens, 1);

  // An unknown zone in the only kept row leaves nothing.
  EXPECT_TRUE(counting.service.search(QStringLiteral("nowhere"), db, 0).empty());
  EXPECT_FALSE(counting.service.bestMatchTimeZoneIdentifier(QStringLiteral("nowhere"), db));
  EXPECT_EQ(counting.service.bestMatchTimeZoneIdentifier(QStringLiteral("paris"), db),
            QStringLiteral("Europe/Paris"));

  // Another database file replaces the connection.
  const QString other = makeDatabase({{"Oslo", "", "NO", "Norway", 700000, "Europe/Oslo", "1"}});
  EXPECT_EQ(names(counting.service.search(QStringLiteral("oslo"), other, 5)),
            QStringList{"Oslo@Europe/Oslo"});
  EXPECT_EQ(counting.opens, 2);
  EXPECT_EQ(counting.closes, 1);
}

TEST(TimeZoneCitySearch, OffsetFormRunsOnlyTheOffsetStatement) {
  const QString db = makeDatabase({
      {"Kolkata", "", "IN", "India", 4631392, "Asia/Kolkata", "5:30"},
      {"Chennai", "", "IN", "India", 4328063, "Asia/Kolkata", "5:30"},
      {"Recife", "", "BR", "Brazil", 1478098, "America/Recife", "-3"},
      {"Perth", "", "AU", "Australia", 1896548, "Australia/Perth", "8"},
      {"10 Downing Street", "", "GB", "UK", 1, "Europe/London", "0"},
  });
  CountingService counting;
  const struct {
    const char* query;
    QStringList expected;
  } cases[] = {
      {"UTC+5:30", {"Kolkata@Asia/Kolkata", "Chennai@Asia/Kolkata"}},
      {"utc +5:30", {"Kolkata@Asia/Kolkata", "Chennai@Asia/Kolkata"}},
      {"gmt-3", {"Recife@America/Recife"}},
      {"+8", {"Perth@Australia/Perth"}},
      // A leading digit is an offset, so the name never gets searched.
      {"10 Downing Street", {}},
      // No digit, or two blanks: the name form.
      {"UTC", {}},
      {"utc  5", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(counting.service.search(QString::fromUtf8(c.query), db, 10)), c.expected)
        << c.query;
  }
}

TEST(TimeZoneCitySearch, BundledDatabaseFindsCitiesAndOffsets) {
  TimeZoneCitySearchService service([] { return basis::Date(0); },
                                    [] { return QList<TimeZoneWrapper>(); });
  ASSERT_TRUE(TimeZoneCitySearchService::defaultDatabasePath());
  EXPECT_EQ(service.bestMatchTimeZoneIdentifier(QStringLiteral("Kolkata"), std::nullopt),
            QStringLiteral("Asia/Kolkata"));
  EXPECT_EQ(service.bestMatchTimeZoneIdentifier(QStringLiteral("utc+5:45"), std::nullopt),
            QStringLiteral("Asia/Kathmandu"));
  // The first statement alone fills a large limit, which is clamped to 200.
  EXPECT_EQ(service.search(QStringLiteral("a"), std::nullopt, 500).size(), 200u);
}

TEST(TimeZoneCitySearch, ResultTexts) {
  const basis::Date at(0); // 2001-01-01, standard time everywhere below
  const basis::Locale locale(QStringLiteral("en_US"));
  const struct {
    const char* zone;
    const char* offset;
  } offsets[] = {{"Europe/Paris", "GMT +1"},      {"America/Los_Angeles", "GMT -8"},
                 {"Europe/London", "GMT +0"},     {"Asia/Kolkata", "GMT +5:30"},
                 {"Asia/Kathmandu", "GMT +5:45"}, {"America/St_Johns", "GMT -3:30"}};
  for (const auto& o : offsets) {
    const TimeZoneCitySearchResult result(QStringLiteral("X"), {}, {}, {}, 1,
                                          QString::fromUtf8(o.zone));
    EXPECT_EQ(result.gmtOffsetString(at), QString::fromUtf8(o.offset)) << o.zone;
  }
  const TimeZoneCitySearchResult tokyo(QStringLiteral("Tokyo"), {}, {}, {}, 1,
                                       QStringLiteral("Asia/Tokyo"));
  EXPECT_EQ(tokyo.infoPanelSubtitle(at, locale), QStringLiteral("GMT +9 \u00B7 9:00 AM"));

  const TimeZoneCitySearchResult unknown(QStringLiteral("Lyon"), QStringLiteral("Auvergne"),
                                         QStringLiteral("FR"), QStringLiteral("France"), 1,
                                         QStringLiteral("Not/AZone"));
  EXPECT_FALSE(unknown.timeZone());
  EXPECT_EQ(unknown.displayName(), QStringLiteral("Lyon - France"));
  EXPECT_EQ(unknown.gmtOffsetString(at), QStringLiteral("GMT"));
  EXPECT_EQ(unknown.localTimeString(at, locale), QString());
  EXPECT_EQ(unknown.infoPanelSubtitle(at, locale), QStringLiteral("GMT"));
  const TimeZoneCitySearchResult lowercaseCode(
      QStringLiteral("Springfield"), QStringLiteral("Illinois"), QStringLiteral("us"),
      QStringLiteral("United States"), 1, QStringLiteral("America/Chicago"));
  EXPECT_EQ(lowercaseCode.displayName(), QStringLiteral("Springfield - United States"));
}

} // namespace
} // namespace zentact
