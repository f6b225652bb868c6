#include "map/GeocodingCacheManager.h"

#include "VantoCore/Logging/Logging.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include <map>

namespace zentact {

namespace {

struct CachedAddress {
  QString identifier;
  QString title;
  double latitude = 0;
  double longitude = 0;
  bool geocodingAttempted = false;
  std::optional<QString> errorMessage;
  std::optional<double> lastAttemptedAt;
};

class DecodingError : public basis::Exception {
public:
  using Exception::Exception;
};

QString requiredString(const basis::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    throw DecodingError(QStringLiteral("\"%1\": expected a string").arg(QLatin1String(key)));
  return QString::fromStdString(found->get<std::string>());
}

double requiredNumber(const basis::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number())
    throw DecodingError(QStringLiteral("\"%1\": expected a number").arg(QLatin1String(key)));
  return found->get<double>();
}

// Either the records, or the description of why the stored value cannot be read. No
// value (or one that is no data) is an empty list without error.
std::vector<CachedAddress> decodeCache(const basis::UserDefaults& defaults, const QString& key,
                                       std::optional<QString>* failure) {
  const auto data = defaults.dataForKey(key);
  if (!data) return {};
  try {
    const basis::Json json = basis::parseJson(*data);
    if (!json.is_array()) throw DecodingError(QStringLiteral("expected an array"));
    std::vector<CachedAddress> records;
    for (const basis::Json& object : json) {
      if (!object.is_object()) throw DecodingError(QStringLiteral("expected an object"));
      CachedAddress record;
      record.identifier = requiredString(object, "identifier");
      record.title = requiredString(object, "title");
      record.latitude = requiredNumber(object, "latitude");
      record.longitude = requiredNumber(object, "longitude");
      const auto attempted = object.find("geocodingAttempted");
      if (attempted == object.end() || !attempted->is_boolean())
        throw DecodingError(QStringLiteral("\"geocodingAttempted\": expected a boolean"));
      record.geocodingAttempted = attempted->get<bool>();
      if (const auto error = object.find("errorMessage");
          error != object.end() && !error->is_null()) {
        if (!error->is_string())
          throw DecodingError(QStringLiteral("\"errorMessage\": expected a string"));
        record.errorMessage = QString::fromStdString(error->get<std::string>());
      }
      if (const auto date = object.find("lastAttemptedAt");
          date != object.end() && !date->is_null()) {
        if (!date->is_number())
          throw DecodingError(QStringLiteral("\"lastAttemptedAt\": expected a number"));
        record.lastAttemptedAt = date->get<double>();
      }
      records.push_back(std::move(record));
    }
    return records;
  } catch (const basis::Exception& error) {
    *failure = error.message();
  } catch (const std::exception& error) {
    *failure = QString::fromUtf8(error.what());
  }
  return {};
}

GeocodableAddress addressFromRecord(const CachedAddress& record) {
  return GeocodableAddress(
      basis::Uuid::random(), record.identifier, std::nullopt, std::nullopt, record.title,
      LocationCoordinate2D{record.latitude, record.longitude}, record.geocodingAttempted,
      record.errorMessage,
      record.lastAttemptedAt ? std::optional(basis::Date(*record.lastAttemptedAt)) : std::nullopt);
}

CachedAddress recordFromAddress(const GeocodableAddress& address) {
  CachedAddress record;
  record.identifier = address.identifier();
  record.title = address.title();
  if (const auto& coordinates = address.coordinates()) {
    record.latitude = coordinates->latitude;
    record.longitude = coordinates->longitude;
  }
  record.geocodingAttempted = address.geocodingAttempted();
  record.errorMessage = address.errorMessage();
  if (const auto& date = address.lastAttemptedAt())
    record.lastAttemptedAt = date->secondsSinceReferenceDate();
  return record;
}

basis::Json encodeRecord(const CachedAddress& record) {
  basis::Json object = basis::Json::object();
  object["identifier"] = record.identifier.toStdString();
  object["title"] = record.title.toStdString();
  object["latitude"] = record.latitude;
  object["longitude"] = record.longitude;
  object["geocodingAttempted"] = record.geocodingAttempted;
  if (record.errorMessage) object["errorMessage"] = record.errorMessage->toStdString();
  if (record.lastAttemptedAt) object["lastAttemptedAt"] = *record.lastAttemptedAt;
  return object;
}

} // namespace

DefaultGeocodingCacheManager::DefaultGeocodingCacheManager(
    std::shared_ptr<basis::UserDefaults> userDefaults, QString cacheKey)
    : userDefaults_(std::move(userDefaults)), cacheKey_(std::move(cacheKey)) {}

QList<GeocodableAddress> DefaultGeocodingCacheManager::readCachedAddresses(
    const QStringList& identifiers) const {
  const QSet<QString> wanted(identifiers.begin(), identifiers.end());
  std::optional<QString> failure;
  const auto records = decodeCache(*userDefaults_, cacheKey_, &failure);
  if (failure) {
    logError([&] { return QStringLiteral("Failed to decode cached addresses: ") + *failure; });
    return {};
  }
  QList<GeocodableAddress> addresses;
  for (const CachedAddress& record : records)
    if (wanted.contains(record.identifier)) addresses.append(addressFromRecord(record));
  return addresses;
}

void DefaultGeocodingCacheManager::writeAddresses(const QList<GeocodableAddress>& addresses) const {
  std::optional<QString> failure;
  const auto stored = decodeCache(*userDefaults_, cacheKey_, &failure);
  if (failure)
    logError([&] { return QStringLiteral("Failed to decode existing cache: ") + *failure; });
  // One record per identifier; a stored duplicate keeps its last record.
  QStringList order;
  QHash<QString, CachedAddress> records;
  const auto put = [&](const CachedAddress& record) {
    if (!records.contains(record.identifier)) order.append(record.identifier);
    records.insert(record.identifier, record);
  };
  for (const CachedAddress& record : stored) put(record);
  for (const GeocodableAddress& address : addresses) put(recordFromAddress(address));
  try {
    basis::Json array = basis::Json::array();
    for (const QString& identifier : order)
      array.push_back(encodeRecord(records.value(identifier)));
    userDefaults_->set(cacheKey_, basis::Value(basis::serializeJson(array)));
  } catch (const basis::Exception& error) {
    logError(
        [&] { return QStringLiteral("Failed to save addresses to cache: ") + error.message(); });
  }
}

void DefaultGeocodingCacheManager::removeCache() const {
  userDefaults_->removeObject(cacheKey_);
}

basis::Task<QList<GeocodableAddress>> DefaultGeocodingCacheManager::cachedAddresses(
    QStringList identifiers) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  co_return readCachedAddresses(identifiers);
}

basis::Task<void> DefaultGeocodingCacheManager::cacheAddresses(QList<GeocodableAddress> addresses) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  writeAddresses(addresses);
}

basis::Task<void> DefaultGeocodingCacheManager::clearCache() {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  removeCache();
}

} // namespace zentact
