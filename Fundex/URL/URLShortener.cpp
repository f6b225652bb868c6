#include "Fundex/URL/URLShortener.h"

#include "Fundex/String/StringBasics.h"
#include "Fundex/String/StringRandom.h"

#include "net/session/URLSession.h"

#include "basis/data/Digest.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/links/LinkDetector.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/time/Clock.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zentact::urls {
namespace {

using Kind = URLShorteningError::Kind;

constexpr auto kDefaultBaseURL = "https://zntc.link";
// The key the service shares with released builds, kept as three pieces; the setting
// "URLShortenerSigningKey" replaces it without a new build.
constexpr char kKeyPiece1[] = "q7Lm2Xv9R";
constexpr char kKeyPiece2[] = "t4Kp8Wz";
constexpr char kKeyPiece3[] = "c1Hn6Bd3Jf";
// Fixed label of the signing scheme; the service uses the same.
constexpr auto kSignatureLabel = "zentact-url";

QString describe(Kind kind, const std::optional<QString>& message) {
  switch (kind) {
    case Kind::rateLimited:
      return message.value_or(QStringLiteral("The URL shortener rate limit has been reached."));
    case Kind::serviceRejected:
      return message.value_or(QStringLiteral("The URL shortener rejected the request."));
    case Kind::requestConstructionFailed:
      return QStringLiteral("Failed to build the URL shortening request.");
    case Kind::unexpectedResponse:
      return QStringLiteral("Received an unexpected response from the URL shortener.");
    case Kind::decodingFailed:
      return QStringLiteral("Unable to decode the URL shortener response.");
  }
  return QString();
}

// The shared key, joined on every call; never logged and never handed out.
QString sharedSecretKey() {
  if (const auto configured =
          basis::UserDefaults::standard()->stringForKey(kShortenerSigningKeyKey)) {
    if (!configured->isEmpty()) return *configured;
  }
  return QString::fromLatin1(kKeyPiece1) + QString::fromLatin1(kKeyPiece2) +
         QString::fromLatin1(kKeyPiece3);
}

QString shortenerSignature(const QMap<QString, QString>& fields) {
  const QString label = QString::fromLatin1(kSignatureLabel);
  QString reversedLabel = label;
  std::reverse(reversedLabel.begin(), reversedLabel.end());
  const QString keyDigest = shortener::sha256Hex(label + QStringLiteral("::") + sharedSecretKey() +
                                                 QStringLiteral("::") + reversedLabel);
  return shortener::sha256Hex(shortener::canonicalText(fields) + QStringLiteral("::") + keyDigest);
}

QMap<QString, QString> canonicalFields(const QString& originalURL, std::int64_t timestamp,
                                       const QString& nonce) {
  return {{QStringLiteral("original_url"), originalURL},
          {QStringLiteral("timestamp"), QString::number(timestamp)},
          {QStringLiteral("nonce"), nonce}};
}

// The service's answer, when its body decodes under the response rules.
struct ShortURLResponse {
  bool success = false;
  std::optional<QString> shortURLString; // present exactly when "data" is
  std::optional<std::vector<QString>> errors;
  std::optional<QString> error;
  std::optional<QString> message;

  std::optional<QString> primaryErrorMessage() const {
    if (errors && !errors->empty() && !errors->front().isEmpty()) return errors->front();
    if (error && !error->isEmpty()) return error;
    if (message && !message->isEmpty()) return message;
    return std::nullopt;
  }
};

std::optional<QString> optionalText(const nlohmann::json& object, const char* key, bool& valid) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    valid = false;
    return std::nullopt;
  }
  return QString::fromStdString(it->get<std::string>());
}

std::optional<ShortURLResponse> decodeResponse(const QByteArray& body) {
  const nlohmann::json json =
      nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto success = json.find("success");
  if (success == json.end() || !success->is_boolean()) return std::nullopt;
  ShortURLResponse response;
  response.success = success->get<bool>();
  bool valid = true;
  if (const auto data = json.find("data"); data != json.end() && !data->is_null()) {
    if (!data->is_object()) return std::nullopt;
    const auto slug = data->find("slug");
    const auto shortURL = data->find("short_url");
    const auto clicks = data->find("click_count");
    if (slug == data->end() || !slug->is_string() || shortURL == data->end() ||
        !shortURL->is_string() || clicks == data->end() || !clicks->is_number_integer()) {
      return std::nullopt;
    }
    response.shortURLString = QString::fromStdString(shortURL->get<std::string>());
  }
  if (const auto errors = json.find("errors"); errors != json.end() && !errors->is_null()) {
    if (!errors->is_array()) return std::nullopt;
    std::vector<QString> texts;
    for (const auto& element : *errors) {
      if (!element.is_string()) return std::nullopt;
      texts.push_back(QString::fromStdString(element.get<std::string>()));
    }
    response.errors = std::move(texts);
  }
  response.error = optionalText(json, "error", valid);
  response.message = optionalText(json, "message", valid);
  if (!valid) return std::nullopt;
  return response;
}

QString evaluate(int status, const QByteArray& body) {
  const auto response = decodeResponse(body);
  const auto message = response ? response->primaryErrorMessage() : std::nullopt;
  switch (status) {
    case 201:
      if (response && response->success && response->shortURLString &&
          !response->shortURLString->isEmpty()) {
        return shortener::normalizedShortURL(*response->shortURLString);
      }
      throw URLShorteningError(Kind::decodingFailed);
    case 401:
    case 422:
      throw URLShorteningError(Kind::serviceRejected, message);
    case 429:
      throw URLShorteningError(Kind::rateLimited, message);
    default:
      if (message) throw URLShorteningError(Kind::serviceRejected, message);
      throw URLShorteningError(Kind::unexpectedResponse);
  }
}

struct Answer {
  QByteArray body;
  std::optional<net::HTTPURLResponse> response;
};

} // namespace

URLShorteningError::URLShorteningError(Kind kind, std::optional<QString> message)
    : Exception(describe(kind, message)), kind_(kind), serviceMessage_(std::move(message)) {}

basis::Task<QString> shortened(basis::Url url, std::shared_ptr<net::Transport> transport) {
  if (shortener::isAlreadyShortened(url)) co_return url.absoluteString();
  const auto base = shortener::baseURL();
  if (!base) throw URLShorteningError(Kind::requestConstructionFailed);
  const basis::Url endpoint = base->appendingPathComponent(QStringLiteral("short_urls"));

  const QString originalURL = url.absoluteString();
  const auto timestamp =
      static_cast<std::int64_t>(std::trunc(basis::Clock::current().now().unixTime()));
  const QString nonce = shortener::shortenerNonce(24);
  const nlohmann::json body = {
      {"data",
       {{"original_url", originalURL.toStdString()},
        {"timestamp", timestamp},
        {"nonce", nonce.toStdString()}}},
      {"signature",
       shortenerSignature(canonicalFields(originalURL, timestamp, nonce)).toStdString()},
  };

  net::URLRequest request(endpoint, 60.0);
  request.setHttpMethod(QStringLiteral("POST"));
  request.setValue(QStringLiteral("application/json"), QStringLiteral("Accept"));
  request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
  request.setHttpBody(QByteArray::fromStdString(body.dump()));

  net::URLSessionConfiguration configuration;
  configuration.transport = std::move(transport);
  net::URLSession session(std::move(configuration), std::make_shared<net::URLSessionDelegate>(),
                          basis::DispatchQueue(QStringLiteral("com.ostrel.urlshortener")));
  const Answer answer =
      co_await basis::withCheckedContinuation<Answer>([&](basis::CheckedContinuation<Answer> c) {
        session
            .dataTask(
                request,
                [c](const QByteArray& data, const std::optional<net::HTTPURLResponse>& response,
                    const std::optional<basis::Error>& error) {
                  if (error) {
                    c.resumeThrowing(std::make_exception_ptr(basis::ErrorException(*error)));
                  } else {
                    c.resume(Answer{data, response});
                  }
                })
            ->resume();
      });
  if (!answer.response) throw URLShorteningError(Kind::unexpectedResponse);
  co_return evaluate(answer.response->statusCode(), answer.body);
}

QString testShortenerSignature(const QString& originalURL, std::int64_t timestamp,
                               const QString& nonce) {
  return shortenerSignature(canonicalFields(originalURL, timestamp, nonce));
}

std::vector<DetectedURL> detect(QStringView text) {
  std::vector<DetectedURL> found;
  for (const auto& link : basis::detectLinks(text)) {
    found.push_back(
        {link.url, link.range, text.mid(link.range.location, link.range.length).toString()});
  }
  return found;
}

namespace shortener {

std::optional<basis::Url> baseURL() {
  const QString text =
      basis::UserDefaults::standard()->stringForKey(kShortenerBaseURLKey).value_or(QString());
  const auto url =
      basis::Url::fromString(text.isEmpty() ? QString::fromLatin1(kDefaultBaseURL) : text);
  if (!url || !url->scheme() || !url->host()) return std::nullopt;
  return url;
}

std::optional<QString> normalizedHost(const basis::Url& url) {
  QString host = url.host().value_or(QString()).toLower();
  if (host.isEmpty()) return std::nullopt;
  if (host.endsWith(u'.')) host.chop(1);
  if (host.startsWith(u"www.")) host.remove(0, 4);
  return host;
}

bool isAlreadyShortened(const basis::Url& url) {
  const auto host = normalizedHost(url);
  const auto base = baseURL();
  if (!host || !base) return false;
  const auto serviceHost = normalizedHost(*base);
  return serviceHost && *serviceHost == *host;
}

QString shortenerNonce(qsizetype length) {
  return strings::randomString(length);
}

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(basis::sha256(text.toUtf8()).toHex());
}

QString canonicalText(const QMap<QString, QString>& fields) {
  QStringList pairs;
  for (auto it = fields.begin(); it != fields.end(); ++it)
    pairs.append(it.key() + u'=' + it.value());
  return pairs.join(u'&');
}

QString normalizedShortURL(const QString& text) {
  const QString trimmed = strings::trimmed(text);
  if (trimmed.isEmpty()) return trimmed;
  const QString lower = trimmed.toLower();
  if (lower.startsWith(u"http://") || lower.startsWith(u"https://")) return trimmed;
  return QStringLiteral("https://") + trimmed;
}

} // namespace shortener

} // namespace zentact::urls
