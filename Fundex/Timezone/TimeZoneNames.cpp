#include "Fundex/Timezone/TimeZoneNames.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/Locale.h"

#include <QHash>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace zentact {

using basis::Date;
using basis::TimeZone;

namespace {

struct NameCache {
  std::mutex lock;
  QHash<QString, QString> names;
};

NameCache& nameCache() {
  static NameCache cache;
  return cache;
}

} // namespace

QString cityName(const TimeZone& zone) {
  return zone.identifier().split(u'/').last().replace(u'_', u' ');
}

std::optional<QString> localName(const TimeZone& zone, std::optional<Date> at, bool includeCity) {
  using Style = TimeZone::NameStyle;
  const Style style = !at                              ? Style::generic
                      : zone.isDaylightSavingTime(*at) ? Style::daylightSaving
                                                       : Style::standard;
  const QString city = includeCity ? cityName(zone) : QString();
  const long long offsetSeconds = at ? zone.secondsFromGMT(*at) : LLONG_MIN;
  const QString key = zone.identifier() + u'|' + QString::number(int(style)) + u'|' +
                      QString::number(includeCity) + u'|' + QString::number(offsetSeconds);
  NameCache& cache = nameCache();
  {
    std::lock_guard guard(cache.lock);
    const auto it = cache.names.constFind(key);
    if (it != cache.names.constEnd()) return *it;
  }
  // Asked outside the lock: two threads missing the same key both ask and store the same text.
  auto name = zone.localizedName(style, basis::Locale::current());
  if (!name) return std::nullopt;
  if (includeCity && !city.isEmpty()) *name += QStringLiteral(" (") + city + u')';
  std::lock_guard guard(cache.lock);
  cache.names.insert(key, *name);
  return name;
}

std::optional<QString> localName(const TimeZone& zone, std::optional<Date> at) {
  return localName(zone, at, false);
}

QString offsetString(const TimeZone& zone) {
  const int seconds = zone.secondsFromGMT(Date::now());
  const QString sign = seconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
  const int hours = std::abs(seconds) / 3600;
  const int minutes = std::abs(seconds) / 60 % 60;
  if (minutes != 0) return QStringLiteral("GMT %1%2:%3").arg(sign).arg(hours).arg(minutes);
  return QStringLiteral("GMT %1%2").arg(sign).arg(hours);
}

QString offset(const TimeZone& zone, const TimeZone& from, bool shortForm) {
  const Date now = Date::now();
  const int difference = zone.secondsFromGMT(now) - from.secondsFromGMT(now);
  const QString sign = difference < 0 ? QStringLiteral("-") : QStringLiteral("+");
  const int hours = std::abs(difference) / 3600;
  const int minutes = std::abs(difference) / 60 % 60;
  const QString unit = basis::Bundle::main().localizedString(hours == 1 ? QStringLiteral("hr")
                                                                        : QStringLiteral("hrs"));
  const QString suffix = shortForm ? QString() : u' ' + unit;
  if (minutes == 30 && shortForm) return QStringLiteral("%1%2.5").arg(sign).arg(hours);
  if (minutes == 0) return sign + QString::number(hours) + suffix;
  return sign + QString::number(hours) + u':' + QString::number(minutes) + suffix;
}

} // namespace zentact
