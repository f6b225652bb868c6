#include "VantoCore/Utilities/DateUtilities.h"

#include "DXCalendarDate/DXCalendarDate.h"

#include <cstdlib>

namespace zentact {

using basis::Date;

long long daysSinceReference(double seconds) {
  return static_cast<long long>(seconds / 86400);
}
double timeIntervalForDaysSinceReference(long long days) {
  return double(days) * 86400.0;
}
Date dateForDaysSinceReference(long long days) {
  return Date(timeIntervalForDaysSinceReference(days));
}
double julianDate(Date date) {
  return date.unixTime() / 86400 + 2440587.5;
}
Date dateFromJulianDate(double julianDay) {
  return Date::fromUnix((julianDay - 2440587.5) * 86400);
}

bool eternalSunshineForDate(Date date, const basis::TimeZone& zone, double latitude) {
  const long long day = DXCalendarDate::calendarDateWithDate(date, zone).dayOfYear();
  if (latitude > 66.4) return day >= 80 && day <= 266;
  if (latitude < -66.4) return day < 83 || day > 263;
  return false;
}

QString windowsGMTName() {
  return QStringLiteral("Greenwich Standard Time");
}

bool isEquivalentToTimeZone(const basis::TimeZone& zone,
                            const std::optional<basis::TimeZone>& other, Date on) {
  return other && zone.secondsFromGMT(on) == other->secondsFromGMT(on);
}

QString gmtOffset(const basis::TimeZone& zone) {
  return gmtOffsetWithGMTLabel(zone, true);
}

QString gmtOffsetWithGMTLabel(const basis::TimeZone& zone, bool withLabel) {
  const int seconds = zone.secondsFromGMT(Date::now());
  const int hours = std::abs(seconds) / 3600;
  const int minutes = std::abs(seconds) / 60 % 60;
  QString text = (withLabel ? QStringLiteral("GMT") : QString()) + (seconds < 0 ? u'-' : u'+') +
                 QString::number(hours);
  if (minutes != 0) text += u':' + QString::number(minutes).rightJustified(2, u'0');
  return text;
}

basis::Locale currentLocaleForLanguage() {
  const QStringList preferred = basis::Locale::preferredLanguages();
  const QString first = preferred.isEmpty() ? QString() : preferred.first().toLower();
  const QString language = first.section(u'-', 0, 0).section(u'_', 0, 0);
  const QString region = basis::Locale::current().identifier().section(u'-', -1).section(u'_', -1);
  if (!language.isEmpty() && !region.isEmpty()) return basis::Locale(language + u'_' + region);
  return basis::Locale::current();
}

QString stringFromInteger(long long value) {
  return QString::number(value);
}

} // namespace zentact
