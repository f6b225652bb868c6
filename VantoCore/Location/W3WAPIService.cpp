#include "VantoCore/Location/W3WAPIService.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Security/SecurityHelper.h"

#include "net/session/URLSession.h"

#include "basis/data/Base64.h"
#include "basis/data/Digest.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/text/Regex.h"
#include "basis/time/Clock.h"
#include "basis/url/PercentEncoding.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zentact {

namespace {

constexpr auto kDefaultBaseURL = "https://w3w.ostrel.com";

// The secret shared with the proxy, scrambled with SecurityHelper's byte.
constexpr unsigned char kObfuscatedPrivateKey[64] = {
    0xE9, 0xC2, 0xF4, 0xD3, 0xD4, 0xC7, 0xE6, 0xEF, 0x9B, 0xD6, 0xFD, 0x09, 0x02, 0xD7, 0xF4, 0x0C,
    0x03, 0xDB, 0xE5, 0xB2, 0xB3, 0x02, 0xE7, 0xF5, 0xE6, 0x08, 0xE5, 0xAC, 0xDF, 0x0B, 0x14, 0xE8,
    0x14, 0x1E, 0xEB, 0x0D, 0x10, 0xED, 0xFB, 0xB8, 0x1F, 0xF4, 0x18, 0x1B, 0xEE, 0xC1, 0xFD, 0xF2,
    0x13, 0xC2, 0x31, 0xF9, 0x08, 0x17, 0x04, 0x15, 0xFC, 0x22, 0x0B, 0x1A, 0x12, 0x05, 0x15, 0x34,
};

QString baseURLPath() {
  QString base = QString::fromLatin1(kDefaultBaseURL);
  if (const auto configured = basis::UserDefaults::standard()->stringForKey(kW3WProxyBaseURLKey);
      configured && !configured->isEmpty())
    base = *configured;
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}

QString signingSecret() {
  if (const auto configured = basis::UserDefaults::standard()->stringForKey(kW3WProxySigningKeyKey);
      configured && !configured->isEmpty())
    return *configured;
  return SecurityHelper::shared().deobfuscate(QByteArray(
      reinterpret_cast<const char*>(kObfuscatedPrivateKey), sizeof kObfuscatedPrivateKey));
}

// The words as one query value: everything but the unreserved characters escaped, so an
// address cannot add query fields or change the path.
std::optional<QString> encodedWords(const QString& words) {
  static const basis::UrlCharacterSet unreserved = basis::UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
  return basis::percentEncoded(words, unreserved);
}

struct DecodeError {
  QString message;
};

double number(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end())
    throw DecodeError{
        QStringLiteral("The data is missing the key \"%1\".").arg(QLatin1String(key))};
  if (!it->is_number())
    throw DecodeError{
        QStringLiteral("The value of \"%1\" is not a number.").arg(QLatin1String(key))};
  return it->get<double>();
}

QString text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end())
    throw DecodeError{
        QStringLiteral("The data is missing the key \"%1\".").arg(QLatin1String(key))};
  if (!it->is_string())
    throw DecodeError{QStringLiteral("The value of \"%1\" is not text.").arg(QLatin1String(key))};
  return QString::fromStdString(it->get<std::string>());
}

const nlohmann::json& object(const nlohmann::json& parent, const char* key) {
  const auto it = parent.find(key);
  if (it == parent.end())
    throw DecodeError{
        QStringLiteral("The data is missing the key \"%1\".").arg(QLatin1String(key))};
  if (!it->is_object())
    throw DecodeError{
        QStringLiteral("The value of \"%1\" is not an object.").arg(QLatin1String(key))};
  return *it;
}

nlohmann::json parsed(const QByteArray& body) {
  nlohmann::json json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (json.is_discarded()) throw DecodeError{QStringLiteral("The data isn't valid JSON.")};
  if (!json.is_object()) throw DecodeError{QStringLiteral("The data is not an object.")};
  return json;
}

// The coordinate record: every key is required.
LocationCoordinate2D decodeCoordinate(const QByteArray& body) {
  const nlohmann::json json = parsed(body);
  text(json, "country");
  const auto& square = object(json, "square");
  for (const char* corner : {"southwest", "northeast"}) {
    number(object(square, corner), "lng");
    number(object(square, corner), "lat");
  }
  text(json, "nearestPlace");
  const auto& coordinates = object(json, "coordinates");
  const double longitude = number(coordinates, "lng");
  const double latitude = number(coordinates, "lat");
  text(json, "words");
  text(json, "language");
  text(json, "map");
  return {latitude, longitude};
}

W3WAPIError answerFor(const QByteArray& body) {
  QString coordinateError;
  try {
    decodeCoordinate(body);
  } catch (const DecodeError& error) {
    coordinateError = error.message;
  }
  try {
    const nlohmann::json json = parsed(body);
    const auto& error = object(json, "error");
    const QString code = text(error, "code");
    return W3WAPIError(W3WAPIError::Kind::apiError, text(error, "message"), code);
  } catch (const DecodeError&) {
    return W3WAPIError(W3WAPIError::Kind::parsingError,
                       QStringLiteral("Failed to parse response: ") + coordinateError);
  }
}

struct Answer {
  QByteArray body;
};

basis::Task<Answer> send(net::URLRequest request, std::shared_ptr<net::Transport> transport) {
  net::URLSessionConfiguration configuration;
  configuration.transport = std::move(transport);
  net::URLSession session(std::move(configuration), std::make_shared<net::URLSessionDelegate>(),
                          basis::DispatchQueue(QStringLiteral("com.ostrel.w3w")));
  co_return co_await basis::withCheckedContinuation<Answer>(
      [&](basis::CheckedContinuation<Answer> c) {
        session
            .dataTask(request,
                      [c](const QByteArray& data, const std::optional<net::HTTPURLResponse>&,
                          const std::optional<basis::Error>& error) {
                        if (error)
                          c.resumeThrowing(std::make_exception_ptr(basis::ErrorException(*error)));
                        else
                          c.resume(Answer{data});
                      })
            ->resume();
      });
}

} // namespace

W3WAPIError::W3WAPIError(Kind kind, QString description, QString code)
    : Exception(std::move(description)), kind_(kind), code_(std::move(code)) {}

W3WAPIService& W3WAPIService::shared() {
  static W3WAPIService service;
  return service;
}

std::optional<QString> W3WAPIService::extractW3WLocation(const QString& input) {
  QStringView text(input);
  while (text.startsWith(u'/')) text = text.mid(1);
  while (text.endsWith(u'/')) text.chop(1);
  static const QString dots =
      QStringLiteral("[.\uFF61\u3002\uFF65\u30FB\uFE12\u17D4\u0589\u0964\u06D4\u1362]");
  static const QString pattern = QStringLiteral("(?:\\w+") + dots + QStringLiteral("\\w+") + dots +
                                 QStringLiteral("\\w+)|(?:\\w+(?:[ \u00A0]\\w+){1,3}") + dots +
                                 QStringLiteral("\\w+(?:[ \u00A0]\\w+){1,3}") + dots +
                                 QStringLiteral("\\w+(?:[ \u00A0]\\w+){1,3})");
  std::optional<basis::Regex> regex;
  try {
    regex.emplace(pattern);
  } catch (const basis::RegexError& error) {
    logWarn([&] { return QStringLiteral("W3W regex failed: ") + error.message(); });
    return std::nullopt;
  }
  const auto match = regex->firstMatch(text);
  if (!match) return std::nullopt;
  const QString found = match->captured(text);
  logDetailed([&] {
    return QStringLiteral("W3W: Extracted '") + found + QStringLiteral("' from '") + input + u'\'';
  });
  return found;
}

void W3WAPIService::signLambdaRequest(net::URLRequest& request, const QString& secret) {
  const auto seconds = static_cast<long long>(std::trunc(basis::Clock::current().now().unixTime()));
  const QByteArray timestamp = QByteArray::number(seconds);
  const QByteArray signature = basis::base64Encode(basis::hmacSha256(secret.toUtf8(), timestamp));
  request.addValue(QString::fromLatin1(signature + ':' + timestamp),
                   QStringLiteral("Authorization"));
}

namespace {
// The signed request for the words; throws invalidURL when no URL can be made.
// (Kept out of the coroutine: GCC cannot copy QStringLiteral's arrays into its frame.)
net::URLRequest signedRequest(const QString& words) {
  const auto encoded = encodedWords(words.trimmed());
  const auto url = encoded
                       ? basis::Url::fromString(baseURLPath() + QStringLiteral("/?w3w=") + *encoded)
                       : std::nullopt;
  if (!url)
    throw W3WAPIError(W3WAPIError::Kind::invalidURL,
                      QStringLiteral("Invalid URL or words encoding"));
  net::URLRequest request(*url, 60.0);
  request.setHttpMethod(QStringLiteral("GET"));
  W3WAPIService::signLambdaRequest(request, signingSecret());
  return request;
}

LocationCoordinate2D coordinateOrThrow(const QByteArray& body) {
  try {
    return decodeCoordinate(body);
  } catch (const DecodeError&) {
    throw answerFor(body);
  }
}
} // namespace

basis::Task<LocationCoordinate2D> W3WAPIService::convertToCoordinates(
    QString words, std::shared_ptr<net::Transport> transport) const {
  // Awaited as a named task: GCC 12 may destroy temporaries of an awaited expression twice.
  basis::Task<Answer> exchange = send(signedRequest(words), std::move(transport));
  const Answer answer = co_await exchange;
  co_return coordinateOrThrow(answer.body);
}

} // namespace zentact
