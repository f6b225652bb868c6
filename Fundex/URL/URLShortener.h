#pragma once
// Turning a long URL into a short link through the URL-shortening service, and finding
// links in free text.
//
// shortened() sends one signed JSON request per call ("POST <base>/short_urls", no
// retry, 60-second time-out): the body carries the URL, the time and a random nonce,
// signed with SHA-256 over a key shared with the service. The service's base address
// and the signing key are settings of the application's defaults, read at every call:
//   "URLShortenerBaseURL"     the service's base address
//   "URLShortenerSigningKey"  the shared key (never logged, never returned by any function)
// Both have built-in defaults. Nothing is kept between calls.
//
// Threads: shortened() is a task bound to no queue; concurrent calls are independent.
// Everything else is pure and may run on any thread.

#include "net/session/Transport.h"

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"
#include "basis/text/TextRange.h"
#include "basis/url/Url.h"

#include <QMap>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zentact::urls {

inline const QString kShortenerBaseURLKey = QStringLiteral("URLShortenerBaseURL");
inline const QString kShortenerSigningKeyKey = QStringLiteral("URLShortenerSigningKey");

class URLShorteningError : public basis::Exception {
public:
  enum class Kind {
    rateLimited,
    serviceRejected,
    requestConstructionFailed,
    unexpectedResponse,
    decodingFailed
  };
  explicit URLShorteningError(Kind kind, std::optional<QString> message = {});
  Kind kind() const { return kind_; }
  // The service's own error text, for rateLimited and serviceRejected.
  const std::optional<QString>& serviceMessage() const { return serviceMessage_; }
  // The service's text when there is one, else the fixed description of the kind.
  QString errorDescription() const { return message(); }

private:
  Kind kind_;
  std::optional<QString> serviceMessage_;
};

struct DetectedURL {
  basis::Url url;
  // UTF-16 range in the searched text.
  basis::TextRange range;
  // The text in that range.
  QString originalString;
};

// The short link for the URL. A URL already on the service's host comes back as its
// absolute text without a request. Throws URLShorteningError (see the evaluation of
// statuses: only 201 with a complete success body succeeds; 401 and 422 are
// serviceRejected, 429 rateLimited; an invalid base address setting is
// requestConstructionFailed), or basis::ErrorException with the transport's URL error
// unchanged. `transport` replaces the network (tests); none uses the real one.
basis::Task<QString> shortened(basis::Url url, std::shared_ptr<net::Transport> transport = {});

// The signature a request with these three field values carries, computed with the
// configured key; for checking the signing step alone. The key itself is never returned.
QString testShortenerSignature(const QString& originalURL, std::int64_t timestamp,
                               const QString& nonce);

// Every link the link detector finds, in text order, with its UTF-16 range.
std::vector<DetectedURL> detect(QStringView text);

// The steps of shortened(), for tests and for callers that check before sending.
namespace shortener {

// The configured base address; none when the setting is not a valid absolute URL.
std::optional<basis::Url> baseURL();
// Lower-cased, one trailing "." and then a leading "www." removed; none without a host.
std::optional<QString> normalizedHost(const basis::Url& url);
// Whether the URL's host is the service's host (scheme, port and path do not matter).
bool isAlreadyShortened(const basis::Url& url);
// `length` letters and digits drawn uniformly from the secure generator.
QString shortenerNonce(qsizetype length);
// SHA-256 of the UTF-8 text as 64 lower-case hex digits.
QString sha256Hex(const QString& text);
// "key=value" pairs sorted by key, joined by "&", values unescaped.
QString canonicalText(const QMap<QString, QString>& fields);
// The trimmed text with "https://" put in front unless it starts with http:// or
// https:// (any case); the empty text when only white space.
QString normalizedShortURL(const QString& text);

} // namespace shortener

} // namespace zentact::urls
