#pragma once
// Searching places by typed text ("Paris", "new york", "utc+5:30", "Asia/Tok") for their
// time zones: a ranked list of cities from the read-only city database (table
// cities15000) and, when the database gives few rows, from the core services' time-zone
// entries. The info panel's time-zone field shows the results; its row host turns typed
// text into a zone identifier with bestMatchTimeZoneIdentifier().
//
// Threads: any thread may search. All database work of one service runs under one lock
// (one cached connection, never used by two searches at once); the time-zone entry list
// is loaded once per service under another. A search never fails: a missing or broken
// database, or an unknown zone, gives fewer results.

#include "VantoCore/TimeZones/TimezoneSearchHelper.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace zentact {

// One place found: immutable once made.
class TimeZoneCitySearchResult {
public:
  // Without a zone, the zone the identifier names (none for an unknown identifier).
  TimeZoneCitySearchResult(QString cityName, std::optional<QString> stateName,
                           std::optional<QString> countryCode, std::optional<QString> countryName,
                           qint64 population, QString timeZoneIdentifier,
                           std::optional<basis::TimeZone> timeZone = std::nullopt);

  const QString& cityName() const { return cityName_; }
  const std::optional<QString>& stateName() const { return stateName_; }
  const std::optional<QString>& countryCode() const { return countryCode_; }
  const std::optional<QString>& countryName() const { return countryName_; }
  qint64 population() const { return population_; }
  const QString& timeZoneIdentifier() const { return timeZoneIdentifier_; }
  const std::optional<basis::TimeZone>& timeZone() const { return timeZone_; }

  // "Springfield, Illinois - United States": the state only for the country code "US".
  QString displayName() const;
  // "GMT +5:30", "GMT -8", "GMT +0" at the date; "GMT" without a zone.
  QString gmtOffsetString(basis::Date at) const;
  // The short local time at the date, with plain spaces; empty without a zone.
  QString localTimeString(basis::Date at, const basis::Locale& locale) const;
  // "GMT +9 · 9:41 PM".
  QString infoPanelSubtitle(basis::Date at, const basis::Locale& locale) const;

private:
  QString cityName_;
  std::optional<QString> stateName_, countryCode_, countryName_;
  qint64 population_;
  QString timeZoneIdentifier_;
  std::optional<basis::TimeZone> timeZone_;
};

class TimeZoneCitySearchService {
public:
  using NowProvider = std::function<basis::Date()>;
  using TimeZoneCacheProvider = std::function<QList<TimeZoneWrapper>()>;
  // Opens the database file read-only; none when it cannot be opened.
  using DatabaseConnectionProvider = std::function<sqlite3*(const QString& path)>;
  using DatabaseConnectionCloser = std::function<void(sqlite3*)>;

  TimeZoneCitySearchService();
  TimeZoneCitySearchService(NowProvider nowProvider, TimeZoneCacheProvider timeZoneCacheProvider);
  TimeZoneCitySearchService(NowProvider nowProvider, TimeZoneCacheProvider timeZoneCacheProvider,
                            DatabaseConnectionProvider databaseConnectionProvider,
                            DatabaseConnectionCloser databaseConnectionCloser);
  // Closes the cached connection.
  ~TimeZoneCitySearchService();
  TimeZoneCitySearchService(const TimeZoneCitySearchService&) = delete;
  TimeZoneCitySearchService& operator=(const TimeZoneCitySearchService&) = delete;

  // Made on first use, with the default providers.
  static TimeZoneCitySearchService& shared();

  // At most `limit` results (clamped to 1…200), largest places first. Without a
  // database path, the application's resource "cities.sqlite".
  std::vector<TimeZoneCitySearchResult> search(const QString& query,
                                               const std::optional<QString>& databasePath,
                                               qsizetype limit);
  std::optional<QString> bestMatchTimeZoneIdentifier(const QString& query,
                                                     const std::optional<QString>& databasePath);

  // The bundled city database: the main bundle's resource, else the model's own bundle's.
  static std::optional<QString> defaultDatabasePath();

  struct CityRow {
    QString cityName;
    std::optional<QString> stateName, countryCode, countryName;
    qint64 population = 0;
    QString timeZoneIdentifier;
  };

private:
  std::vector<CityRow> databaseRows(const QString& query, qsizetype limit,
                                    const std::optional<QString>& databasePath);
  const QList<TimeZoneWrapper>& timeZones();

  NowProvider nowProvider_;
  TimeZoneCacheProvider timeZoneCacheProvider_;
  DatabaseConnectionProvider databaseConnectionProvider_;
  DatabaseConnectionCloser databaseConnectionCloser_;

  std::mutex cacheLock_;
  QList<TimeZoneWrapper> cachedTimeZones_; // guarded by cacheLock_
  bool didLoadCache_ = false;              // guarded by cacheLock_

  std::mutex databaseConnectionLock_;
  std::optional<QString> cachedDatabasePath_;   // guarded by databaseConnectionLock_
  sqlite3* cachedDatabaseConnection_ = nullptr; // guarded by databaseConnectionLock_
};

} // namespace zentact
