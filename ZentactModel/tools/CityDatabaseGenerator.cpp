// Generates the city database of the time-zone search ("cities.sqlite", table
// cities15000) at build time from the cities of Debian's libgeonames, keeping the cities
// whose zone tzdata installs: city_database_generator <output file> [<zoneinfo folder>].
//
// Columns: city, state, country_code, country_name, population, timezone, city_en (the
// searched name), other_names (the name without diacritics when that differs, so "zurich"
// finds Zürich) and timezoneoffset. The offset is the zone's standard offset from GMT as
// the search binds typed offsets: whole hours as "5", "-8" or "0", others as "5:30".

#include <geonames.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

QString offsetText(const QByteArray& zone) {
  const QTimeZone timeZone(zone);
  // A fixed instant keeps the output the same from build to build.
  const int seconds =
      timeZone.standardTimeOffset(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC));
  const int magnitude = std::abs(seconds);
  QString text = QString::number(magnitude / 3600);
  if (const int minutes = magnitude / 60 % 60; minutes != 0) {
    text += QStringLiteral(":%1").arg(minutes, 2, 10, QLatin1Char('0'));
  }
  return seconds < 0 ? QLatin1Char('-') + text : text;
}

QString withoutDiacritics(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString folded;
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) folded.append(c);
  }
  return folded.normalized(QString::NormalizationForm_C);
}

void fail(const char* what, sqlite3* db) {
  std::fprintf(stderr, "city_database_generator: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: city_database_generator <output file> [<zoneinfo folder>]\n", stderr);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString zoneinfo =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/zoneinfo");
  const QString temporary = output + QStringLiteral(".tmp");
  QFile::remove(temporary);

  sqlite3* db = nullptr;
  if (sqlite3_open(temporary.toLocal8Bit().constData(), &db) != SQLITE_OK) fail("open", db);
  const char* schema =
      "CREATE TABLE cities15000 (city TEXT NOT NULL, state TEXT, country_code TEXT, "
      "country_name TEXT, population INTEGER NOT NULL, timezone TEXT NOT NULL, "
      "city_en TEXT NOT NULL, other_names TEXT, timezoneoffset TEXT NOT NULL);"
      "BEGIN;";
  if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) fail("schema", db);
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO cities15000 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                         &insert, nullptr) != SQLITE_OK) {
    fail("prepare", db);
  }

  QSet<QString> knownZones, unknownZones;
  int rows = 0;
  const int count = geonames_get_n_cities();
  for (int i = 0; i < count; ++i) {
    GeonamesCity* city = geonames_get_city(i);
    if (!city) continue;
    const QString name = QString::fromUtf8(geonames_city_get_name(city));
    const QByteArray state = geonames_city_get_state(city);
    const QByteArray countryCode = geonames_city_get_country_code(city);
    const QByteArray countryName = geonames_city_get_country(city);
    const QByteArray zone = geonames_city_get_timezone(city);
    const qint64 population = geonames_city_get_population(city);
    geonames_city_free(city);
    const QString zoneName = QString::fromUtf8(zone);
    if (name.isEmpty() || zoneName.isEmpty() || zoneName.contains(QStringLiteral(".."))) continue;
    if (!knownZones.contains(zoneName)) {
      if (unknownZones.contains(zoneName)) continue;
      if (!QFileInfo(zoneinfo + u'/' + zoneName).isFile() || !QTimeZone(zone).isValid()) {
        unknownZones.insert(zoneName);
        continue;
      }
      knownZones.insert(zoneName);
    }
    const QByteArray nameBytes = name.toUtf8();
    const QString folded = withoutDiacritics(name);
    const QByteArray otherNames = folded != name ? folded.toUtf8() : QByteArray();
    const QByteArray offset = offsetText(zone).toUtf8();
    sqlite3_reset(insert);
    const auto bind = [&](int column, const QByteArray& text) {
      sqlite3_bind_text(insert, column, text.constData(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    };
    bind(1, nameBytes);
    bind(2, state);
    bind(3, countryCode);
    bind(4, countryName);
    sqlite3_bind_int64(insert, 5, population);
    bind(6, zone);
    bind(7, nameBytes);
    if (otherNames.isEmpty()) {
      sqlite3_bind_null(insert, 8);
    } else {
      bind(8, otherNames);
    }
    bind(9, offset);
    if (sqlite3_step(insert) != SQLITE_DONE) fail("insert", db);
    ++rows;
  }
  sqlite3_finalize(insert);
  if (rows == 0) {
    std::fputs("city_database_generator: libgeonames gave no city with a tzdata zone\n", stderr);
    return 1;
  }
  if (sqlite3_exec(db, "COMMIT; CREATE INDEX cities_population ON cities15000(population);",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail("commit", db);
  }
  sqlite3_close(db);
  QFile::remove(output);
  if (!QFile::rename(temporary, output)) {
    std::fprintf(stderr, "city_database_generator: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
