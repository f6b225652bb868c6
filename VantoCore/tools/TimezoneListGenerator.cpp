// Generates the time-zone city list ("timezones.json") at build time from the cities of
// Debian's libgeonames, keeping the cities whose zone tzdata installs:
// timezone_list_generator <output file> [<zoneinfo folder>].
//
// Each city becomes {"name", "country", "timeZoneName"}, in libgeonames' order; the same
// name, country and zone is written once. A zone that tzdata does not know would give
// entries the search can never resolve to a zone.

#include <geonames.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: timezone_list_generator <output file> [<zoneinfo folder>]\n", stderr);
    return 2;
  }
  const QString zoneinfo =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/zoneinfo");
  QJsonArray cities;
  QSet<QString> written;
  QSet<QString> knownZones, unknownZones;
  const int count = geonames_get_n_cities();
  for (int i = 0; i < count; ++i) {
    GeonamesCity* city = geonames_get_city(i);
    if (!city) continue;
    const QString name = QString::fromUtf8(geonames_city_get_name(city));
    const QString country = QString::fromUtf8(geonames_city_get_country(city));
    const QString zone = QString::fromUtf8(geonames_city_get_timezone(city));
    geonames_city_free(city);
    if (name.isEmpty() || zone.isEmpty() || zone.contains(QStringLiteral(".."))) continue;
    if (!knownZones.contains(zone)) {
      if (unknownZones.contains(zone)) continue;
      if (!QFileInfo(zoneinfo + u'/' + zone).isFile()) {
        unknownZones.insert(zone);
        continue;
      }
      knownZones.insert(zone);
    }
    const QString key = name + u'\n' + country + u'\n' + zone;
    if (written.contains(key)) continue;
    written.insert(key);
    cities.append(QJsonObject{{QStringLiteral("name"), name},
                              {QStringLiteral("country"), country},
                              {QStringLiteral("timeZoneName"), zone}});
  }
  if (cities.isEmpty()) {
    std::fputs("timezone_list_generator: libgeonames gave no city with a tzdata zone\n", stderr);
    return 1;
  }
  QSaveFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(cities).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
    std::fprintf(stderr, "timezone_list_generator: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
