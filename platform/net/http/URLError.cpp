#include "net/http/URLError.h"

#include "basis/values/Value.h"

namespace net {

namespace {
QString describe(long long code) {
  switch (code) {
    case URLError::Cancelled:
      return QStringLiteral("cancelled");
    case URLError::BadURL:
      return QStringLiteral("bad URL");
    case URLError::TimedOut:
      return QStringLiteral("The request timed out.");
    case URLError::UnsupportedURL:
      return QStringLiteral("unsupported URL");
    case URLError::CannotFindHost:
      return QStringLiteral("A server with the specified hostname could not be found.");
    case URLError::CannotConnectToHost:
      return QStringLiteral("Could not connect to the server.");
    case URLError::NetworkConnectionLost:
      return QStringLiteral("The network connection was lost.");
    case URLError::NotConnectedToInternet:
      return QStringLiteral("The Internet connection appears to be offline.");
    case URLError::UserCancelledAuthentication:
      return QStringLiteral("The authentication was cancelled.");
    case URLError::FileDoesNotExist:
      return QStringLiteral("The file does not exist.");
    case URLError::SecureConnectionFailed:
      return QStringLiteral(
          "An SSL error has occurred and a secure connection to the server cannot be made.");
    case URLError::ServerCertificateHasBadDate:
      return QStringLiteral("The certificate for this server has expired.");
    case URLError::ServerCertificateUntrusted:
      return QStringLiteral("The certificate for this server is invalid.");
    case URLError::ServerCertificateHasUnknownRoot:
      return QStringLiteral(
          "The certificate for this server was signed by an unknown certifying authority.");
    case URLError::ServerCertificateNotYetValid:
      return QStringLiteral("The certificate for this server is not yet valid.");
    case URLError::ClientCertificateRejected:
      return QStringLiteral("The server did not accept the certificate.");
    case URLError::CannotWriteToFile:
      return QStringLiteral("The file could not be written.");
    default:
      return QStringLiteral("An unknown error occurred.");
  }
}
} // namespace

basis::Error makeURLError(long long code, const QString& failingURL) {
  basis::Value info;
  info.insert(QString::fromUtf8(basis::kLocalizedDescriptionKey), describe(code));
  if (!failingURL.isEmpty()) info.insert(QString::fromUtf8(kFailingURLStringKey), failingURL);
  return basis::Error(kURLErrorDomain, code, info);
}

basis::Error makeURLError(long long code, const QString& failingURL, int curl,
                          const QString& curlMessage) {
  basis::Error error = makeURLError(code, failingURL);
  error.userInfo().insert(QString::fromUtf8(kCurlCodeKey), curl);
  if (!curlMessage.isEmpty())
    error.userInfo().insert(QString::fromUtf8(kCurlMessageKey), curlMessage);
  return error;
}

std::optional<int> curlCode(const basis::Error& error) {
  return error.userInfo()[kCurlCodeKey].toInt();
}

} // namespace net
