#include "PostCodeLookup.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/text/CharacterSet.h"
#include "basis/url/PercentEncoding.h"
#include "basis/values/JsonCoding.h"
#include "net/session/URLSession.h"

namespace zentact {

namespace {

const QString kCity = QStringLiteral("city");
const QString kState = QStringLiteral("state");
const QString kCountry = QStringLiteral("country");

// Keys of the international service's answer.
const char* const kZippoCountry = "country";
const char* const kZippoPlaces = "places";
const char* const kZippoPlaceName = "place name";
const char* const kZippoPlaceState = "state";
const char* const kZippoPlaceStateAbbrev = "state abbreviation";

QString trimmedText(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

std::optional<QString> stringAt(const basis::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

template <typename Visit>
void forEachCodesField(auto& c, Visit&& visit) {
  visit("admin_district", c.adminDistrict);
  visit("admin_county", c.adminCounty);
  visit("admin_ward", c.adminWard);
  visit("parish", c.parish);
  visit("parliamentary_constituency", c.parliamentaryConstituency);
  visit("parliamentary_constituency_2024", c.parliamentaryConstituency2024);
  visit("ccg", c.ccg);
  visit("ccg_id", c.ccgID);
  visit("ced", c.ced);
  visit("nuts", c.nuts);
  visit("lsoa", c.lsoa);
  visit("msoa", c.msoa);
  visit("lau2", c.lau2);
  visit("pfa", c.pfa);
}

template <typename Visit>
void forEachResultField(auto& r, Visit&& visit) {
  visit("postcode", r.postcode);
  visit("quality", r.quality);
  visit("eastings", r.eastings);
  visit("northings", r.northings);
  visit("country", r.country);
  visit("nhs_ha", r.nhsHa);
  visit("longitude", r.longitude);
  visit("latitude", r.latitude);
  visit("european_electoral_region", r.europeanElectoralRegion);
  visit("primary_care_trust", r.primaryCareTrust);
  visit("region", r.region);
  visit("lsoa", r.lsoa);
  visit("msoa", r.msoa);
  visit("incode", r.incode);
  visit("outcode", r.outcode);
  visit("parliamentary_constituency", r.parliamentaryConstituency);
  visit("parliamentary_constituency_2024", r.parliamentaryConstituency2024);
  visit("admin_district", r.adminDistrict);
  visit("parish", r.parish);
  visit("admin_county", r.adminCounty);
  visit("date_of_introduction", r.dateOfIntroduction);
  visit("admin_ward", r.adminWard);
  visit("ced", r.ced);
  visit("ccg", r.ccg);
  visit("nuts", r.nuts);
  visit("pfa", r.pfa);
  visit("codes", r.codes);
}

auto encoder(basis::JsonEncoder& out) {
  return [&out](const char* key, const auto& field) { out.setIfPresent(key, field); };
}

auto decoder(const basis::JsonDecoder& in) {
  return [&in](const char* key, auto& field) {
    field = in.getIfPresent<typename std::decay_t<decltype(field)>::value_type>(key);
  };
}

// One place from the UK service's result. The parish names the place best; a district
// that only repeats it is no state, so the statistical area ("Leeds 111") or the region
// stands in.
PostCodeMatch ukPlace(const basis::Json& result) {
  const auto nonEmpty = [&](const char* key) {
    auto text = stringAt(result, key);
    return text && !text->isEmpty() ? text : std::nullopt;
  };
  std::optional<QString> parish = nonEmpty("parish");
  if (parish) parish = trimmedText(parish->section(u',', 0, 0));
  const std::optional<QString> district = nonEmpty("admin_district");
  const std::optional<QString> city = parish && !parish->isEmpty() ? parish : district;
  PostCodeMatch match;
  if (city) match.insert(kCity, *city);
  if (district && city) {
    QString state = *district;
    if (*city == *district) {
      if (const auto msoa = nonEmpty("msoa"))
        state = msoa->size() >= 4 ? trimmedText(msoa->chopped(3)) : *msoa;
    }
    if (!state.isEmpty()) match.insert(kState, state);
  }
  if (match.contains(kState) && match.value(kState) == match.value(kCity))
    if (const auto region = nonEmpty("region")) match.insert(kState, *region);
  match.insert(kCountry, QStringLiteral("United Kingdom"));
  return match;
}

} // namespace

void jsonEncode(basis::JsonEncoder& out, const PostCodeIOCodes& value) {
  forEachCodesField(value, encoder(out));
}
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOCodes& value) {
  forEachCodesField(value, decoder(in));
}
void jsonEncode(basis::JsonEncoder& out, const PostCodeIOResult& value) {
  forEachResultField(value, encoder(out));
}
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOResult& value) {
  forEachResultField(value, decoder(in));
}
void jsonEncode(basis::JsonEncoder& out, const PostCodeIOLookupResponse& value) {
  out.setIfPresent("status", value.status);
  out.setIfPresent("result", value.result);
}
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOLookupResponse& value) {
  value.status = in.getIfPresent<qint64>("status");
  value.result = in.getIfPresent<PostCodeIOResult>("result");
}

PostCodeLookup::PostCodeLookup(PostCodeLookupSettings settings) : settings_(std::move(settings)) {}

PostCodeLookup& PostCodeLookup::shared() {
  static PostCodeLookup lookup;
  return lookup;
}

void PostCodeLookup::lookupCityAndStateFromZIP(const std::optional<QString>& zip,
                                               const std::optional<QString>& countryCode,
                                               const std::optional<QString>& queryID,
                                               Completion completion) {
  if (!zip) {
    completion(queryID, std::nullopt);
    return;
  }
  const QString z = trimmedText(*zip);
  const std::optional<QString> k =
      countryCode ? std::optional<QString>(trimmedText(*countryCode)) : std::nullopt;
  const QString cacheKey = z + QLatin1Char('-') + k.value_or(QStringLiteral("(null)"));
  if (const auto cached = zipcodeCache_.constFind(cacheKey); cached != zipcodeCache_.constEnd()) {
    logWarn([&] {
      return QStringLiteral("PostCode lookup, returning cached results for ZIP: ") + z +
             QStringLiteral(", Country: ") + k.value_or(QStringLiteral("(null)"));
    });
    completion(queryID, *cached);
    return;
  }
  const QString host = hostForCode(k);
  const auto url = basis::Url::fromString(settings_.scheme + QStringLiteral("://") + host +
                                          makePath(k, z, host));
  if (!url) {
    completion(queryID, std::nullopt);
    return;
  }

  net::URLSessionConfiguration configuration;
  configuration.transport = settings_.transport;
  // A session per request, held by its own completion until the answer is handled.
  auto holder = std::make_shared<std::shared_ptr<net::URLSession>>(
      std::make_shared<net::URLSession>(configuration, std::make_shared<net::URLSessionDelegate>(),
                                        basis::DispatchQueue::main()));
  auto task = (*holder)->dataTask(
      net::URLRequest(*url),
      [this, holder, queryID, host, cacheKey, completion](
          const QByteArray& body, const std::optional<net::HTTPURLResponse>& response,
          const std::optional<basis::Error>& error) {
        // The session cannot be destroyed inside its own callback.
        basis::DispatchQueue::main().async(
            [session = std::move(*holder)] { session->finishTasksAndInvalidate(); });
        if (error) {
          logWarn([&] {
            return QStringLiteral("PostCode lookup failed: ") + error->localizedDescription();
          });
          completion(queryID, std::nullopt);
          return;
        }
        const int status = response ? response->statusCode() : -1;
        if (status != 200) {
          logWarn([&] {
            return QStringLiteral("PostCode lookup received HTTP ") + QString::number(status);
          });
          completion(queryID, std::nullopt);
          return;
        }
        auto found = matches(body, host);
        if (found) zipcodeCache_.insert(cacheKey, *found);
        completion(queryID, found);
      });
  task->resume();
}

namespace {

// The code and country come from a card: each is exactly one path segment, so a "/", "..",
// "?" or "#" in them is escaped and cannot reach another resource of the service.
QString pathSegment(const QString& text) {
  static const basis::UrlCharacterSet allowed =
      basis::UrlCharacterSet::urlPathAllowed().removing("/.");
  return basis::percentEncoded(text, allowed).value_or(QString());
}

} // namespace

QString PostCodeLookup::hostForCode(const std::optional<QString>& countryCode) const {
  const QString lowered = countryCode.value_or(QStringLiteral("us")).toLower();
  return lowered == QLatin1String("gb") || lowered == QLatin1String("united kingdom")
             ? settings_.ukHost
             : settings_.internationalHost;
}

QString PostCodeLookup::makePath(const std::optional<QString>& countryCode, const QString& zipCode,
                                 const QString& host) const {
  const QString country = countryCode ? countryCode->toLower() : QStringLiteral("us");
  if (host.toLower() == settings_.ukHost)
    return QStringLiteral("/postcodes/") + pathSegment(zipCode);
  const QString code =
      country == QLatin1String("us") && zipCode.size() == 10 ? zipCode.left(5) : zipCode;
  return QLatin1Char('/') + pathSegment(country) + QLatin1Char('/') + pathSegment(code);
}

std::optional<QList<PostCodeMatch>> PostCodeLookup::matches(const std::optional<QByteArray>& data,
                                                            const QString& host) const {
  if (!data) {
    logWarn([] { return QStringLiteral("PostCode lookup: no data provided to parse"); });
    return std::nullopt;
  }
  QList<PostCodeMatch> list;
  const bool international = host == settings_.internationalHost;
  if (!international && host != settings_.ukHost) return list;
  basis::Json json;
  try {
    json = basis::parseJson(*data);
  } catch (const basis::Exception& error) {
    logWarn(
        [&] { return QStringLiteral("PostCode lookup JSON parsing error: ") + error.message(); });
    return std::nullopt;
  }
  if (!json.is_object() || json.empty()) {
    logWarn([] {
      return QStringLiteral("PostCode lookup JSON data is not a dictionary or is empty.");
    });
    return std::nullopt;
  }
  if (international) {
    const auto countryName = stringAt(json, kZippoCountry);
    const auto places = json.find(kZippoPlaces);
    if (places == json.end() || !places->is_array()) return list;
    for (const basis::Json& place : *places) {
      if (!place.is_object()) return QList<PostCodeMatch>();
      PostCodeMatch match;
      if (const auto city = stringAt(place, kZippoPlaceName)) match.insert(kCity, *city);
      const auto abbreviation = stringAt(place, kZippoPlaceStateAbbrev);
      if (abbreviation && !abbreviation->isEmpty()) {
        match.insert(kState, *abbreviation);
      } else if (const auto state = stringAt(place, kZippoPlaceState)) {
        match.insert(kState, *state);
      }
      if (countryName) match.insert(kCountry, *countryName);
      list.append(match);
    }
    return list;
  }
  const auto result = json.find("result");
  if (result == json.end() || !result->is_object() || result->empty()) return list;
  list.append(ukPlace(*result));
  return list;
}

} // namespace zentact
