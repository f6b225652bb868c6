#pragma once
// Finding the city, state (or county) and country of a postal code through one of two
// public JSON services: a UK postcode service for Great Britain ("gb" or "United
// Kingdom"), an international postal-code service for every other country; a code
// without a country is looked up as a US ZIP code. Answers, empty ones included, are
// cached per postcode and country code for the life of the object; failures (no answer,
// another status than 200, a body that is no JSON object) are not cached, so the
// question is asked again next time.
//
// Threads: start lookups on the main thread (the cache has no lock of its own). A
// completion runs exactly once: on the main queue after a request, or at once on the
// caller's thread when no request is made. Every message is logged at the warning
// level; no error reaches the caller.

#include "net/session/Transport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

// Up to three keys: "city", "state", "country", each present only when known.
using PostCodeMatch = QMap<QString, QString>;

struct PostCodeLookupSettings {
  // The scheme of both services (loopback tests use "http").
  QString scheme = QStringLiteral("https");
  // Host of the international service.
  QString internationalHost = QStringLiteral("api.zippopotam.us");
  // Host of the UK service, in lowercase: the path rule compares the lowercased host with it.
  QString ukHost = QStringLiteral("api.postcodes.io");
  // None: the network.
  std::shared_ptr<net::Transport> transport;
};

class PostCodeLookup {
public:
  // (query identifier as given, matches or none when the lookup failed)
  using Completion = std::function<void(const std::optional<QString>& queryID,
                                        const std::optional<QList<PostCodeMatch>>& matches)>;

  explicit PostCodeLookup(PostCodeLookupSettings settings = {});
  // Made on first use, with the default settings.
  static PostCodeLookup& shared();

  void lookupCityAndStateFromZIP(const std::optional<QString>& zip,
                                 const std::optional<QString>& countryCode,
                                 const std::optional<QString>& queryID, Completion completion);

  // The UK host for "gb" and "united kingdom" in any case, else the international one.
  QString hostForCode(const std::optional<QString>& countryCode) const;
  // "/postcodes/<code>" for the UK host; else "/<country>/<code>" with the country in
  // lowercase ("us" without one), a US ZIP+4 code cut to its first five characters; each
  // segment percent-encoded.
  QString makePath(const std::optional<QString>& countryCode, const QString& zipCode,
                   const QString& host) const;
  // None when the body was of no use; an empty list when the service knows no such code.
  // A member of an unexpected type counts as absent. The UK answer gives one place: the
  // parish (up to its first comma) or else the district as the city; the district as
  // the state when it differs from the city, else the statistical area's name without
  // its number, and the region when that still repeats the city; "United Kingdom".
  std::optional<QList<PostCodeMatch>> matches(const std::optional<QByteArray>& data,
                                              const QString& host) const;

private:
  PostCodeLookupSettings settings_;
  QHash<QString, QList<PostCodeMatch>> zipcodeCache_;
};

// The UK service's answer as typed records (the lookup reads it member by member). Every
// field is optional; a value of the wrong type fails the whole decoding.
struct PostCodeIOCodes {
  std::optional<QString> adminDistrict, adminCounty, adminWard, parish, parliamentaryConstituency,
      parliamentaryConstituency2024, ccg, ccgID, ced, nuts, lsoa, msoa, lau2, pfa;
};

struct PostCodeIOResult {
  std::optional<QString> postcode;
  std::optional<qint64> quality, eastings, northings;
  std::optional<QString> country, nhsHa;
  std::optional<double> longitude, latitude;
  std::optional<QString> europeanElectoralRegion, primaryCareTrust, region, lsoa, msoa, incode,
      outcode, parliamentaryConstituency, parliamentaryConstituency2024, adminDistrict, parish,
      adminCounty, dateOfIntroduction, adminWard, ced, ccg, nuts, pfa;
  std::optional<PostCodeIOCodes> codes;
};

struct PostCodeIOLookupResponse {
  std::optional<qint64> status;
  std::optional<PostCodeIOResult> result;
};

} // namespace zentact

namespace basis {
class JsonEncoder;
class JsonDecoder;
} // namespace basis

namespace zentact {
void jsonEncode(basis::JsonEncoder& out, const PostCodeIOCodes& value);
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOCodes& value);
void jsonEncode(basis::JsonEncoder& out, const PostCodeIOResult& value);
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOResult& value);
void jsonEncode(basis::JsonEncoder& out, const PostCodeIOLookupResponse& value);
void jsonDecode(const basis::JsonDecoder& in, PostCodeIOLookupResponse& value);
} // namespace zentact
