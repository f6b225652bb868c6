#include "VantoCore/TimeZones/TimeZoneDisplay.h"

#include "basis/time/Clock.h"
#include "basis/time/Locale.h"

#include <QHash>
#include <QStringList>

#include <cstdlib>

namespace zentact::timezones {

namespace {

using Style = basis::TimeZone::NameStyle;

struct GenericGroup {
  QStringList members;
  const char* generic;
};

const QList<GenericGroup>& genericGroups() {
  static const QList<GenericGroup> groups = {
      {{"America/Denver", "America/Boise"}, "US/Mountain"},
      {{"America/Los_Angeles", "America/Dawson", "America/Ensenada", "America/Tijuana",
        "America/Whitehorse"},
       "US/Pacific"},
      {{"America/Chicago", "America/Cancun", "America/Havana", "America/Merida", "America/Knox_IN",
        "America/Menominee"},
       "US/Central"},
      {{"America/New_York", "America/Detroit"}, "US/Eastern"},
      {{"Pacific/Honolulu"}, "US/Hawaii"},
      {{"Central European Standard Time", "CEST"}, "CET"},
  };
  return groups;
}

const QHash<QString, QString>& shorterNames() {
  static const QHash<QString, QString> table = {
      {"Alaska Daylight Time", "AKDT"},
      {"Alaska Standard Time", "AKST"},
      {"Argentina Daylight Time", "ARDT"},
      {"Argentina Standard Time", "ART"},
      {"Atlantic Daylight Time", "ADT"},
      {"Atlantic Standard Time", "AST"},
      {"Australian Central Standard Time", "ACST"},
      {"Australian Eastern Daylight Time", "AEDT"},
      {"Australian Eastern Standard Time", "AEST"},
      {"Australian Western Daylight Time", "AWDT"},
      {"Australian Western Standard Time", "AWST"},
      {QString::fromUtf8("Brasília Time"), "BRT"},
      {"British Summer Time", "BST"},
      {"Central Africa Time", "CAT"},
      {"Central Daylight Time", "CDT"},
      {"Central European Standard Time", "CET"},
      {"Central European Summer Time", "CEST"},
      {"Central Standard Time", "CST"},
      {"Chile Standard Time", "CLT"},
      {"Chile Summer Time", "CLST"},
      {"Eastern Daylight Time", "EDT"},
      {"Eastern European Summer Time", "EEST"},
      {"Eastern European Time", "EET"},
      {"Eastern Standard Time", "EST"},
      {"East Africa Time", "EAT"},
      {"Fiji Standard Time", "FJT"},
      {"Fiji Summer Time", "FJST"},
      {"Greenland Daylight Time", "GDT"},
      {"Greenland Standard Time", "GST"},
      {"Gulf Standard Time", "GST"},
      {"Hawaii Standard Time", "HST"},
      {"India Standard Time", "IST"},
      {"Indian Standard Time", "IST"},
      {"Iran Daylight Time", "IRDT"},
      {"Iran Standard Time", "IRST"},
      {"Israel Daylight Time", "IDT"},
      {"Israel Standard Time", "IST"},
      {"Japan Standard Time", "JST"},
      {"Korea Standard Time", "KST"},
      {"Malaysia Standard Time", "MYT"},
      {"Mountain Daylight Time", "MDT"},
      {"Mountain Standard Time", "MST"},
      {"Moscow Standard Time", "MSK"},
      {"New Zealand Daylight Time", "NZDT"},
      {"New Zealand Standard Time", "NZST"},
      {"Newfoundland Daylight Time", "NDT"},
      {"Newfoundland Standard Time", "NST"},
      {"Pacific Daylight Time", "PDT"},
      {"Pacific Standard Time", "PST"},
      {"Pakistan Standard Time", "PKT"},
      {"Philippine Standard Time", "PST"},
      {"South Africa Standard Time", "SAST"},
      {"Singapore Standard Time", "SGT"},
      {"West Africa Time", "WAT"},
      {"Western European Summer Time", "WEST"},
      {"Western European Time", "WET"},
  };
  return table;
}

struct CoordinateRow {
  const char16_t* zone;
  double latitude;
  double longitude;
};

const QHash<QString, LocationCoordinate2D>& coordinateTable() {
  static const QHash<QString, LocationCoordinate2D> table = [] {
    static constexpr CoordinateRow rows[] = {
#include "VantoCore/TimeZones/ZoneCoordinates.inc"
    };
    QHash<QString, LocationCoordinate2D> map;
    map.reserve(std::size(rows));
    for (const CoordinateRow& row : rows) {
      const QString key = QString::fromUtf16(row.zone);
      Q_ASSERT_X(!map.contains(key), "coordinateTable", "a zone is listed twice");
      map.insert(key, {row.latitude, row.longitude});
    }
    return map;
  }();
  return table;
}

// ICU has no generic names for some zones; their standard names stand in.
QString nameOrEmpty(const basis::TimeZone& zone, Style style, const basis::Locale& locale) {
  if (auto name = zone.localizedName(style, locale); name && !name->isEmpty()) return *name;
  if (style == Style::generic)
    return zone.localizedName(Style::standard, locale).value_or(QString());
  if (style == Style::shortGeneric)
    return zone.localizedName(Style::shortStandard, locale).value_or(QString());
  return QString();
}

QString offsetText(int seconds) {
  const int hours = seconds / 3600;
  const int remainder = std::abs(seconds % 3600);
  char buffer[32];
  if (remainder > 59)
    std::snprintf(buffer, sizeof buffer, "%+d:%02d", hours, remainder / 60);
  else
    std::snprintf(buffer, sizeof buffer, "%+d", hours);
  return QString::fromLatin1(buffer);
}

} // namespace

basis::TimeZone genericTimezoneIfPossible(const basis::TimeZone& zone) {
  const QString name = zone.identifier().toLower();
  for (const GenericGroup& group : genericGroups()) {
    for (const QString& member : group.members)
      if (member.toLower() == name) {
        if (auto generic = basis::TimeZone::withIdentifier(QString::fromLatin1(group.generic)))
          return *generic;
        return zone;
      }
  }
  return zone;
}

LocationCoordinate2D coordinate(const basis::TimeZone& zone) {
  return coordinateTable().value(zone.identifier(), kLocationCoordinate2DInvalid);
}

std::optional<LocationCoordinate2D> coordinateIfKnown(const basis::TimeZone& zone) {
  const LocationCoordinate2D c = coordinate(zone);
  return isValidCoordinate(c) ? std::optional<LocationCoordinate2D>(c) : std::nullopt;
}

QString localName(const basis::TimeZone& zone, std::optional<basis::Date> date, bool includeCity,
                  bool includeOffset, basis::TimeZone::NameStyle) {
  const QString generic = nameOrEmpty(zone, Style::generic, basis::Locale::current());
  QString name = generic;
  if (includeCity) {
    QString city = zone.identifier().split(u'/').last();
    city.replace(u'_', u' ');
    name = city + QStringLiteral(", ") + generic;
  }
  if (includeOffset) {
    const basis::Date at = date.value_or(basis::Clock::current().now());
    name += QStringLiteral(" (") + offsetText(zone.secondsFromGMT(at)) + u')';
  }
  return name;
}

QString localAbbreviation(const basis::TimeZone& zone) {
  return nameOrEmpty(zone, Style::shortGeneric, basis::Locale::current());
}

QString localAbbreviation(const basis::TimeZone& zone, std::optional<basis::Date> date,
                          bool useShorterReplacement) {
  if (!date) return localAbbreviation(zone);
  return localAbbreviationForDaylightSaving(zone, zone.isDaylightSavingTime(*date),
                                            useShorterReplacement);
}

QString localAbbreviationForDaylightSaving(const basis::TimeZone& zone, bool daylightSaving,
                                           bool useShorterReplacement) {
  const basis::Locale current = basis::Locale::current();
  const QString language = current.languageCode();
  if (!language.isEmpty() && language.startsWith(QStringLiteral("en")) && useShorterReplacement) {
    const QString english =
        nameOrEmpty(zone, daylightSaving ? Style::daylightSaving : Style::standard,
                    basis::Locale(QStringLiteral("en-EN")));
    if (const auto it = shorterNames().constFind(english); it != shorterNames().constEnd())
      return *it;
  }
  return nameOrEmpty(zone, daylightSaving ? Style::shortDaylightSaving : Style::shortStandard,
                     current);
}

} // namespace zentact::timezones
