#pragma once
// Three-word location addresses (one.two.three): recognising one inside a text, and
// turning it into a coordinate through the maker's signing proxy of the three-word
// location service.
//
// Each conversion sends one GET "<base>/?w3w=<words>" (the words percent-encoded, 60-second
// time-out) signed with the header "Authorization: <Base64 HMAC-SHA256>:<unix seconds>"
// over a secret shared with the proxy. Both are settings of the application's defaults,
// read at every call, with built-in defaults:
//   "W3WProxyBaseURL"     the proxy's base address
//   "W3WProxySigningKey"  the shared secret (never logged, never returned)
// The built-in secret is kept scrambled (SecurityHelper) and rebuilt per request.
//
// Threads: convertToCoordinates() is a task bound to no queue; any number may run at
// once. extractW3WLocation() is pure and may run on any thread.

#include "VantoCore/Location/Coordinate.h"

#include "net/http/URLRequest.h"
#include "net/session/Transport.h"

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"

#include <QString>
#include <memory>
#include <optional>

namespace zentact {

inline const QString kW3WProxyBaseURLKey = QStringLiteral("W3WProxyBaseURL");
inline const QString kW3WProxySigningKeyKey = QStringLiteral("W3WProxySigningKey");

class W3WAPIError : public basis::Exception {
public:
  enum class Kind { apiError, parsingError, invalidURL, noData };
  W3WAPIError(Kind kind, QString description, QString code = {});
  Kind kind() const { return kind_; }
  // The proxy's error code, for apiError.
  const QString& code() const { return code_; }
  QString errorDescription() const { return message(); }

private:
  Kind kind_;
  QString code_;
};

class W3WAPIService {
public:
  static W3WAPIService& shared();

  // The coordinate of the address. Throws W3WAPIError, or basis::ErrorException with the
  // transport's URL error unchanged. `transport` replaces the network (tests).
  basis::Task<LocationCoordinate2D> convertToCoordinates(
      QString words, std::shared_ptr<net::Transport> transport = {}) const;

  // The first three-word address in the text (slashes at both ends ignored), or none.
  static std::optional<QString> extractW3WLocation(const QString& text);

  // Adds "Authorization: <Base64 HMAC-SHA256 of the unix seconds>:<unix seconds>" (added
  // to an existing value, comma-joined).
  static void signLambdaRequest(net::URLRequest& request, const QString& secret);

private:
  W3WAPIService() = default;
};

} // namespace zentact
