#pragma once
// Finding an existing account that a newly set-up account duplicates (the same login on
// the same server, the same Microsoft account), and the evidence beyond the login that
// tells two accounts apart. Evidence has a JSON form that other records store beside
// references to books.
//
// Called where the caller may use the account records (their context's queue).

#include "basis/core/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class RemoteServiceMO;

class AccountEvidenceDecodingError : public basis::Exception {
public:
  using basis::Exception::Exception;
};

struct RemoteServiceAccountEvidence {
  std::optional<QString> msalAccountIdentifier;
  std::optional<QString> knownDAVProvider;
  std::optional<QString> serverURL;
  std::optional<QString> principalPath;

  static RemoteServiceAccountEvidence empty() { return {}; }
  // What identifies the account beyond its login, by its service name; values trimmed,
  // blank ones absent.
  static RemoteServiceAccountEvidence capture(const RemoteServiceMO* service);

  // Whether the two evidences can belong to one account. loginsCompatible is asked at
  // most once, and only when needed.
  bool matchesAccountBoundary(const QString& serviceName, const RemoteServiceAccountEvidence& other,
                              const std::function<bool()>& loginsCompatible) const;

  // An object of the present fields.
  QByteArray toJson() const;
  // Missing or null keys are absent; throws AccountEvidenceDecodingError for a value
  // that is not text or for text that is no JSON object.
  static RemoteServiceAccountEvidence fromJson(const QByteArray& json);

  bool operator==(const RemoteServiceAccountEvidence&) const = default;
};

enum class RemoteServiceDuplicateFamily : long long {
  none = 0,
  cardDAV = 1,
  exchange = 2,
  msGraph = 3
};
std::optional<RemoteServiceDuplicateFamily> remoteServiceDuplicateFamilyFromInt(long long value);

class RemoteServiceDuplicateMatch {
public:
  RemoteServiceDuplicateMatch(std::shared_ptr<RemoteServiceMO> newService,
                              std::shared_ptr<RemoteServiceMO> existingService,
                              RemoteServiceDuplicateFamily family)
      : newService_(std::move(newService)),
        existingService_(std::move(existingService)),
        family_(family) {}
  const std::shared_ptr<RemoteServiceMO>& newService() const { return newService_; }
  const std::shared_ptr<RemoteServiceMO>& existingService() const { return existingService_; }
  RemoteServiceDuplicateFamily family() const { return family_; }

private:
  std::shared_ptr<RemoteServiceMO> newService_;
  std::shared_ptr<RemoteServiceMO> existingService_;
  RemoteServiceDuplicateFamily family_;
};

class RemoteServiceDuplicateDetector {
public:
  // The text that must agree between two accounts of one login (every caller gives
  // the login).
  using HashProvider = std::function<std::optional<QString>(const RemoteServiceMO&)>;
  // The first account of the same service name that the new one duplicates, or none.
  static std::optional<RemoteServiceDuplicateMatch> match(
      const std::shared_ptr<RemoteServiceMO>& newService, RemoteServiceDuplicateFamily family,
      const HashProvider& hashProvider);
};

} // namespace zentact
