#pragma once
// Searchable entries for picking a time zone by city, country, abbreviation or zone name.
// The list of cities is the resource "timezones.json" of the VantoCore bundle: an array
// of objects with string values "name", "country" and "timeZoneName" (the last one
// required). Every entry precomputes lower-cased search keys.
//
// Thread-safety: loading touches no shared state and may run on any thread; an entry's
// extra meta texts are changed only by the code that owns the list.

#include "basis/time/TimeZone.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

class TimeZoneWrapper {
public:
  TimeZoneWrapper(const QString& city, const QString& country, const QString& timeZoneName);

  // As passed at creation.
  const QString& city() const { return city_; }
  const QString& cityLowered() const { return cityLowered_; }
  // Lower-cased.
  const QString& country() const { return country_; }
  // The zone's abbreviation when the entry was made, lower-cased; empty for an unknown zone.
  const QString& abbreviation() const { return abbreviation_; }
  // The standard name for the current locale, lower-cased; empty for an unknown zone.
  const QString& standardName() const { return standardName_; }
  const QString& timeZoneName() const { return timeZoneName_; }
  const std::optional<basis::TimeZone>& timeZone() const { return timeZone_; }
  const QStringList& extraMetaStrings() const { return extraMetaStrings_; }

  // Appends the text, lower-cased; searched only through meta().
  void addToMeta(const QString& text);
  // The lower-cased query in city, country, abbreviation, zone name or standard name.
  bool contains(const QString& query) const;
  // The same with locale-aware, case-insensitive matching.
  bool localizedCaseInsensitiveContains(const QString& query) const;
  // "<zone name> <ABBREVIATION>".
  QString string() const;
  // Every search key and the extras, space-separated.
  QString meta() const;

private:
  QString city_, cityLowered_, country_, abbreviation_, standardName_, timeZoneName_;
  std::optional<basis::TimeZone> timeZone_;
  QStringList extraMetaStrings_;
};

class TimezoneSearchHelper {
public:
  // Reads the bundle's resource anew; empty when it is missing, unreadable or malformed.
  static QList<TimeZoneWrapper> loadTimezonesIfNeeded();
  // The same from a given file.
  static QList<TimeZoneWrapper> loadTimezones(const QString& path);
};

} // namespace zentact
