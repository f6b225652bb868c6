// The Google Geocoding web service step: one GET per resolution, only with an API key.
// The key travels in the query and never appears in a log line.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "net/session/URLSession.h"

#include "basis/text/CaseMapping.h"
#include "basis/url/UrlComponents.h"
#include "basis/values/JsonCoding.h"

#include <limits>

namespace zentact {

using namespace address;

namespace {

using LogType = Logwell::LogType;

// Accepts the endpoint's extra certificates (a test server's); every other chain keeps
// the system's verdict.
class TrustingDelegate final : public net::URLSessionDelegate {
public:
  explicit TrustingDelegate(QList<QByteArray> trusted) : trusted_(std::move(trusted)) {}
  bool wantsServerTrustChallenges() const override { return true; }
  void didReceiveChallenge(net::URLSessionTask&, const net::AuthenticationChallenge& challenge,
                           net::ChallengeCompletion completion) override {
    const auto& trust = challenge.protectionSpace.serverTrust;
    if (trust && !trust->certificateChain.isEmpty() &&
        trusted_.contains(trust->leafCertificateSha256())) {
      completion(net::ChallengeDisposition::UseCredential,
                 net::Credential::trustCertificate(trust->leafCertificateSha256()));
      return;
    }
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
  }

private:
  const QList<QByteArray> trusted_;
};

struct GoogleLines {
  QString buildFailed = QStringLiteral("Google geocode failed to build URL for address: ");
  QString error = QStringLiteral("Google geocode error: ");
  QString httpFailure = QStringLiteral("Google geocode HTTP failure: status=");
  QString status = QStringLiteral("Google geocode status=");
  QString message = QStringLiteral(" message=");
  QString ok = QStringLiteral("OK");
  QString regionType = QStringLiteral("administrative_area_level_1");
};

const GoogleLines& lines() {
  static const GoogleLines l;
  return l;
}

std::optional<basis::Url> geocodeURL(const GoogleGeocodingEndpoint& endpoint,
                                     const QString& address, const QString& key,
                                     const std::optional<QString>& countryCodeHint,
                                     const std::optional<basis::Locale>& locale) {
  QList<basis::UrlQueryItem> items = {{QStringLiteral("address"), address},
                                      {QStringLiteral("key"), key}};
  if (countryCodeHint) {
    const QString region = basis::toLower(trimmed(*countryCodeHint));
    if (!region.isEmpty()) items.append({QStringLiteral("region"), region});
  }
  if (locale && !locale->identifier().isEmpty())
    items.append({QStringLiteral("language"), locale->identifier()});
  basis::UrlComponents components;
  if (!components.setScheme(endpoint.scheme)) return std::nullopt;
  components.setHost(endpoint.host);
  if (endpoint.port && !components.setPort(endpoint.port)) return std::nullopt;
  components.setPath(QStringLiteral("/maps/api/geocode/json"));
  components.setQueryItems(items);
  return components.url();
}

} // namespace

// Found by argument-dependent lookup from the JSON decoder.
void jsonDecode(const basis::JsonDecoder& in, AddressResolutionService::GoogleAddressComponent& c) {
  c.longName = in.get<QString>("long_name");
  c.shortName = in.get<QString>("short_name");
  c.types = in.get<QList<QString>>("types");
}

void jsonDecode(const basis::JsonDecoder& in, AddressResolutionService::GoogleGeocodeResult& r) {
  r.addressComponents =
      in.get<QList<AddressResolutionService::GoogleAddressComponent>>("address_components");
  r.formattedAddress = in.getIfPresent<QString>("formatted_address");
}

AddressResolutionService::GoogleGeocodeResponse
AddressResolutionService::decodeGoogleGeocodeResponse(const QByteArray& utf8) {
  GoogleGeocodeResponse response;
  try {
    const basis::Json json = basis::parseJson(utf8);
    if (!json.is_object())
      throw basis::CodingException(QString(), QStringLiteral("expected an object"));
    const basis::JsonDecoder in(json);
    response.results = in.get<QList<GoogleGeocodeResult>>("results");
    response.status = in.get<QString>("status");
    response.errorMessage = in.getIfPresent<QString>("error_message");
  } catch (const basis::Exception& e) {
    throw decodingFailure(e.message());
  }
  return response;
}

std::optional<AddressResolutionService::GoogleGeocodeResult>
AddressResolutionService::bestGoogleResult(const QList<GoogleGeocodeResult>& results,
                                           const QString& originalText) {
  if (results.isEmpty()) return std::nullopt;
  const TokenSet query = tokenSet(trimmed(originalText));
  if (query.isEmpty()) return results.first();
  double best = std::numeric_limits<double>::min();
  std::optional<GoogleGeocodeResult> chosen;
  for (const GoogleGeocodeResult& result : results) {
    TokenSet words;
    if (result.formattedAddress) words = tokenSet(*result.formattedAddress);
    for (const GoogleAddressComponent& component : result.addressComponents) {
      words.insert(normalizedToken(component.longName));
      words.insert(normalizedToken(component.shortName));
    }
    words.remove(QString());
    if (words.isEmpty()) continue;
    const double score = similarityScore(query, words);
    if (score > best) {
      best = score;
      chosen = result;
    }
  }
  if (!chosen) return results.first();
  return chosen;
}

std::optional<AddressComponents> AddressResolutionService::mapGoogleComponents(
    const QList<GoogleAddressComponent>& components,
    const std::optional<QString>& countryCodeHint) {
  if (components.isEmpty()) return std::nullopt;
  std::optional<QString> number, route, subpremise, premise, locality, postalTown, sublocality,
      county, district, neighbourhood, regionLong, regionShort, postalCode, postalSuffix,
      countryLong, countryShort;
  const std::pair<const char*, std::optional<QString>*> slotTable[] = {
      {"street_number", &number},
      {"route", &route},
      {"subpremise", &subpremise},
      {"premise", &premise},
      {"locality", &locality},
      {"postal_town", &postalTown},
      {"administrative_area_level_2", &county},
      {"administrative_area_level_3", &district},
      {"neighborhood", &neighbourhood},
      {"postal_code", &postalCode},
      {"postal_code_suffix", &postalSuffix}};
  for (const GoogleAddressComponent& component : components) {
    const auto has = [&](const char* type) {
      return component.types.contains(QLatin1String(type));
    };
    for (const auto& [type, slot] : slotTable)
      if (has(type)) *slot = component.longName;
    if (has("sublocality") || has("sublocality_level_1")) sublocality = component.longName;
    if (has("administrative_area_level_1")) {
      regionLong = component.longName;
      regionShort = component.shortName;
    }
    if (has("country")) {
      countryLong = component.longName;
      countryShort = component.shortName;
    }
  }

  AddressComponents result;
  const auto nonEmpty = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
  QStringList lineParts;
  const bool numberLast = shouldPlaceStreetNumberSuffix(countryShort, countryLong, countryCodeHint);
  const std::optional<QString>* parts[] = {&number, &route};
  if (numberLast) std::swap(parts[0], parts[1]);
  for (const auto* part : parts)
    if (nonEmpty(*part)) lineParts.append(**part);
  QString line = lineParts.join(QLatin1Char(' '));
  QStringList extras;
  if (nonEmpty(subpremise)) extras.append(*subpremise);
  if (nonEmpty(premise)) extras.append(*premise);
  if (line.isEmpty())
    line = extras.join(QStringLiteral(", "));
  else if (!extras.isEmpty())
    line += QStringLiteral(", ") + extras.join(QStringLiteral(", "));
  if (!line.isEmpty())
    result.insert(CONTACT_ADDRESS_STREET,
                  reorderedStreetIfNeeded(line, countryShort, countryLong, countryCodeHint));

  for (const auto* slot :
       {&locality, &postalTown, &sublocality, &district, &county, &neighbourhood}) {
    if (!*slot) continue;
    if (!(*slot)->isEmpty()) result.insert(CONTACT_ADDRESS_CITY, **slot);
    break;
  }
  if (postalCode)
    result.insert(CONTACT_ADDRESS_POSTAL_CODE, nonEmpty(postalSuffix)
                                                   ? *postalCode + QLatin1Char('-') + *postalSuffix
                                                   : *postalCode);
  const std::optional<QString> stateCandidate = isBlank(regionShort) ? regionLong : regionShort;
  if (const auto region =
          postalRegion(stateCandidate, county, countryShort, countryLong, countryCodeHint))
    result.insert(CONTACT_ADDRESS_STATE, *region);
  if (nonEmpty(countryLong))
    result.insert(CONTACT_ADDRESS_COUNTRY, *countryLong);
  else if (nonEmpty(countryShort))
    result.insert(CONTACT_ADDRESS_COUNTRY, *countryShort);
  if (result.isEmpty()) return std::nullopt;
  return result;
}

basis::Task<std::optional<AddressResolutionService::GoogleResolution>>
AddressResolutionService::resolveUsingGoogle(QString text, std::optional<QString> countryCodeHint,
                                             std::optional<basis::Locale> locale) {
  const GoogleLines& l = lines();
  const auto key = googleAPIKey();
  if (!key || key->isEmpty()) co_return std::nullopt;
  const QString address = trimmed(text);
  if (address.isEmpty()) co_return std::nullopt;

  const GoogleGeocodingEndpoint endpoint = googleGeocodingEndpoint();
  const auto url = geocodeURL(endpoint, address, *key, countryCodeHint, locale);
  if (!url) {
    logAsync(l.buildFailed + truncatedLogValue(address, 160), LogType::error);
    co_return std::nullopt;
  }
  net::URLRequest request(*url, 20.0);
  std::unique_ptr<net::URLSession> ownSession;
  if (!endpoint.trustedServerCertificates.isEmpty())
    ownSession = std::make_unique<net::URLSession>(
        net::URLSessionConfiguration{},
        std::make_shared<TrustingDelegate>(endpoint.trustedServerCertificates),
        basis::DispatchQueue(QString::fromUtf8("com.quarnel.AddressResolutionService.google")));
  net::URLSession& session = ownSession ? *ownSession : net::URLSession::shared();

  GoogleGeocodeResponse response;
  try {
    const net::DataResponse reply = co_await session.data(std::move(request));
    const int status = reply.response.statusCode();
    if (status < 200 || status > 299) {
      logAsync(l.httpFailure + QString::number(status), LogType::error);
      co_return std::nullopt;
    }
    response = decodeGoogleGeocodeResponse(reply.body);
  } catch (const basis::CancellationError&) {
    co_return std::nullopt;
  } catch (const basis::ErrorException& e) {
    if (e.error().code() != -999)
      logAsync(l.error + e.error().localizedDescription(), LogType::error);
    co_return std::nullopt;
  } catch (const basis::Exception& e) {
    logAsync(l.error + e.message(), LogType::error);
    co_return std::nullopt;
  }

  if (response.status != l.ok) {
    QString line = l.status + response.status;
    if (response.errorMessage && !response.errorMessage->isEmpty())
      line += l.message + *response.errorMessage;
    logAsync(line, LogType::warn);
    co_return std::nullopt;
  }
  const auto best = bestGoogleResult(response.results, address);
  if (!best) co_return std::nullopt;
  auto components = mapGoogleComponents(best->addressComponents, countryCodeHint);
  if (!components) co_return std::nullopt;
  QStringList regionNames;
  for (const GoogleAddressComponent& component : best->addressComponents)
    if (component.types.contains(l.regionType)) {
      regionNames.append(component.longName);
      regionNames.append(component.shortName);
    }
  co_return GoogleResolution{std::move(*components), std::move(regionNames)};
}

} // namespace zentact
