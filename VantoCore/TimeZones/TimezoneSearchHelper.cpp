#include "VantoCore/TimeZones/TimezoneSearchHelper.h"

#include "Fundex/String/StringBasics.h"

#include "basis/bundle/Bundle.h"
#include "basis/time/Clock.h"
#include "basis/time/Locale.h"
#include "basis/values/Json.h"

#include <QFile>
#include <QLocale>

namespace zentact {

namespace {

// Locale-aware case-insensitive containment: compare lower-cased texts of the current locale.
bool localizedContains(const QString& key, const QString& query) {
  const QLocale locale(basis::Locale::current().identifier());
  return locale.toLower(key).contains(locale.toLower(query));
}

} // namespace

TimeZoneWrapper::TimeZoneWrapper(const QString& city, const QString& country,
                                 const QString& timeZoneName)
    : city_(city),
      cityLowered_(city.toLower()),
      country_(country.toLower()),
      timeZoneName_(timeZoneName),
      timeZone_(basis::TimeZone::withIdentifier(timeZoneName)) {
  if (timeZone_) {
    abbreviation_ = timeZone_->abbreviation(basis::Clock::current().now()).toLower();
    standardName_ =
        timeZone_->localizedName(basis::TimeZone::NameStyle::standard, basis::Locale::current())
            .value_or(QString())
            .toLower();
  }
}

void TimeZoneWrapper::addToMeta(const QString& text) {
  extraMetaStrings_.append(text.toLower());
}

bool TimeZoneWrapper::contains(const QString& query) const {
  const QString lowered = query.toLower();
  for (const QString& key :
       {cityLowered_, country_, abbreviation_, timeZoneName_.toLower(), standardName_})
    if (!key.isEmpty() && strings::contains(key, lowered, true)) return true;
  return false;
}

bool TimeZoneWrapper::localizedCaseInsensitiveContains(const QString& query) const {
  const QString lowered = query.toLower();
  if (lowered.isEmpty()) return false;
  for (const QString& key : {cityLowered_, country_, abbreviation_, timeZoneName_, standardName_})
    if (!key.isEmpty() && localizedContains(key, lowered)) return true;
  return false;
}

QString TimeZoneWrapper::string() const {
  return timeZoneName_ + u' ' +
         QLocale(basis::Locale::current().identifier()).toUpper(abbreviation_);
}

QString TimeZoneWrapper::meta() const {
  const auto trimSpaces = [](QString text) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    return text;
  };
  const QString extras = trimSpaces(extraMetaStrings_.join(u' '));
  return trimSpaces(cityLowered_ + u' ' + country_ + u' ' + timeZoneName_ + u' ' + abbreviation_ +
                    u' ' + standardName_ + u' ' + extras);
}

QList<TimeZoneWrapper> TimezoneSearchHelper::loadTimezonesIfNeeded() {
  // The library's resource bundle, where the build writes the generated city list.
  const auto bundle = basis::Bundle::moduleBundle(
      QStringLiteral("VantoCore.bundle"),
      reinterpret_cast<const void*>(&TimezoneSearchHelper::loadTimezones));
  const auto path =
      bundle ? bundle->pathForResource(QStringLiteral("timezones"), QStringLiteral("json"))
             : std::nullopt;
  return path ? loadTimezones(*path) : QList<TimeZoneWrapper>();
}

QList<TimeZoneWrapper> TimezoneSearchHelper::loadTimezones(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  basis::Value root;
  try {
    root = basis::readJson(file.readAll());
  } catch (const basis::Exception&) {
    return {};
  }
  const auto array = root.toArray();
  if (!array) return {};
  QList<basis::Value::Dictionary> objects;
  for (const basis::Value& element : *array) {
    const auto object = element.toDictionary();
    if (!object) return {};
    for (const basis::Value& value : *object)
      if (!value.isString()) return {};
    objects.append(*object);
  }
  QList<TimeZoneWrapper> entries;
  for (const auto& object : objects) {
    if (object.isEmpty() || !object.contains(QStringLiteral("timeZoneName"))) continue;
    entries.append(
        TimeZoneWrapper(object.value(QStringLiteral("name")).toString().value_or(QString()),
                        object.value(QStringLiteral("country")).toString().value_or(QString()),
                        *object.value(QStringLiteral("timeZoneName")).toString()));
  }
  const QList<TimeZoneWrapper> cities = entries;
  for (const QString& identifier : basis::TimeZone::knownIdentifiers()) {
    for (const TimeZoneWrapper& entry : cities)
      if (entry.timeZoneName() == identifier) {
        entries.append(TimeZoneWrapper(identifier, QString(), identifier));
        break;
      }
  }
  return entries;
}

} // namespace zentact
