#pragma once
// net::URLError: the codes of the URL error domain that the session reports, and
// the errors it makes. Every transport failure of a task is one of these; where
// libcurl saw the failure, its code and message travel in the user info under
// kCurlCodeKey and kCurlMessageKey (they never hold credentials, cookies or bodies).

#include "basis/core/Error.h"

#include <QString>
#include <optional>

namespace net {

inline const QString kURLErrorDomain = QStringLiteral("NSURLErrorDomain");
// User-info keys.
inline constexpr const char* kFailingURLStringKey = "NSErrorFailingURLStringKey";
inline constexpr const char* kCurlCodeKey = "CurlCode";
inline constexpr const char* kCurlMessageKey = "CurlMessage";

namespace URLError {
enum Code : long long {
  Unknown = -1,
  Cancelled = -999,
  BadURL = -1000,
  TimedOut = -1001,
  UnsupportedURL = -1002,
  CannotFindHost = -1003,
  CannotConnectToHost = -1004,
  NetworkConnectionLost = -1005,
  NotConnectedToInternet = -1009,
  UserCancelledAuthentication = -1012,
  FileDoesNotExist = -1100,
  SecureConnectionFailed = -1200,
  ServerCertificateHasBadDate = -1201,
  ServerCertificateUntrusted = -1202,
  ServerCertificateHasUnknownRoot = -1203,
  ServerCertificateNotYetValid = -1204,
  ClientCertificateRejected = -1205,
  CannotWriteToFile = -3003,
};
}

// An error of the URL domain with its standard description and the failing URL.
basis::Error makeURLError(long long code, const QString& failingURL = {});
// The same, with the libcurl code and message that led to it.
basis::Error makeURLError(long long code, const QString& failingURL, int curlCode,
                          const QString& curlMessage);

// The libcurl code kept in an error's user info, if any.
std::optional<int> curlCode(const basis::Error& error);

} // namespace net
