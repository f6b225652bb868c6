#include "RemoteServiceDuplicates.h"

#include "AccountServices.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zentact {

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

bool isBlank(const std::optional<QString>& text) {
  return !trimmedOrNone(text);
}

bool equalIgnoringCase(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a.value_or(QString()).compare(b.value_or(QString()), Qt::CaseInsensitive) == 0;
}

struct EvidenceKey {
  const char* name;
  std::optional<QString> RemoteServiceAccountEvidence::*field;
};
const EvidenceKey kEvidenceKeys[] = {
    {"msalAccountIdentifier", &RemoteServiceAccountEvidence::msalAccountIdentifier},
    {"knownDAVProvider", &RemoteServiceAccountEvidence::knownDAVProvider},
    {"serverURL", &RemoteServiceAccountEvidence::serverURL},
    {"principalPath", &RemoteServiceAccountEvidence::principalPath}};

} // namespace

RemoteServiceAccountEvidence RemoteServiceAccountEvidence::capture(const RemoteServiceMO* service) {
  RemoteServiceAccountEvidence evidence;
  if (!service || retainedObjectHasBeenDeleted(*service)) return evidence;
  const QString name = service->serviceName().value_or(QString());
  if (name == kMSGraphServiceName) {
    evidence.msalAccountIdentifier = trimmedOrNone(service->msalAccountIdentifier());
  } else if (name == kCardDAVServiceName) {
    evidence.knownDAVProvider = trimmedOrNone(requiredAccountInfo().cardDAVServerType(*service));
    if (!evidence.knownDAVProvider) {
      evidence.serverURL = trimmedOrNone(service->url());
      evidence.principalPath = trimmedOrNone(accountCardDAVInfo().principalPath(*service, false));
    }
  } else if (name == kExchangeServiceName || name == kBonjourSubscribeServiceName) {
    evidence.serverURL = trimmedOrNone(service->url());
  }
  return evidence;
}

bool RemoteServiceAccountEvidence::matchesAccountBoundary(
    const QString& serviceName, const RemoteServiceAccountEvidence& other,
    const std::function<bool()>& loginsCompatible) const {
  if (serviceName == kMSGraphServiceName) {
    const auto mine = trimmedOrNone(msalAccountIdentifier);
    const auto theirs = trimmedOrNone(other.msalAccountIdentifier);
    if (mine && theirs) return *mine == *theirs;
  }
  if (!loginsCompatible()) return false;
  if (serviceName == kCardDAVServiceName) {
    if (!equalIgnoringCase(knownDAVProvider, other.knownDAVProvider)) return false;
    if (!isBlank(knownDAVProvider)) return true;
    return equalIgnoringCase(serverURL, other.serverURL) &&
           equalIgnoringCase(principalPath, other.principalPath);
  }
  if (serviceName == kExchangeServiceName) return equalIgnoringCase(serverURL, other.serverURL);
  if (serviceName == kBonjourSubscribeServiceName) {
    const auto mine = trimmedOrNone(serverURL);
    const auto theirs = trimmedOrNone(other.serverURL);
    if (!mine || !theirs) return true;
    return equalIgnoringCase(mine, theirs);
  }
  return true;
}

QByteArray RemoteServiceAccountEvidence::toJson() const {
  QJsonObject object;
  for (const EvidenceKey& key : kEvidenceKeys) {
    if (const auto& value = this->*key.field) object.insert(QLatin1String(key.name), *value);
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

RemoteServiceAccountEvidence RemoteServiceAccountEvidence::fromJson(const QByteArray& json) {
  const QJsonDocument document = QJsonDocument::fromJson(json);
  if (!document.isObject())
    throw AccountEvidenceDecodingError(QStringLiteral("Account evidence is no JSON object"));
  const QJsonObject object = document.object();
  RemoteServiceAccountEvidence evidence;
  for (const EvidenceKey& key : kEvidenceKeys) {
    const QJsonValue value = object.value(QLatin1String(key.name));
    if (value.isUndefined() || value.isNull()) continue;
    if (!value.isString())
      throw AccountEvidenceDecodingError(QStringLiteral("Account evidence value is not text: ") +
                                         QLatin1String(key.name));
    evidence.*key.field = value.toString();
  }
  return evidence;
}

std::optional<RemoteServiceDuplicateFamily> remoteServiceDuplicateFamilyFromInt(long long value) {
  if (value < 0 || value > 3) return std::nullopt;
  return static_cast<RemoteServiceDuplicateFamily>(value);
}

std::optional<RemoteServiceDuplicateMatch> RemoteServiceDuplicateDetector::match(
    const std::shared_ptr<RemoteServiceMO>& newService, RemoteServiceDuplicateFamily family,
    const HashProvider& hashProvider) {
  if (!newService || retainedObjectHasBeenDeleted(*newService)) return std::nullopt;
  const auto context = contextOf(*newService);
  const auto serviceName = newService->serviceName();
  if (!context || !serviceName) return std::nullopt;
  const std::optional<QString> newHash = hashProvider(*newService);
  for (const auto& candidate : accountQueries().remoteServicesForName(*serviceName, context)) {
    if (!candidate || candidate == newService || retainedObjectHasBeenDeleted(*candidate)) continue;
    const std::optional<QString> candidateHash = hashProvider(*candidate);
    const auto candidateEvidence = RemoteServiceAccountEvidence::capture(candidate.get());
    const auto newEvidence = RemoteServiceAccountEvidence::capture(newService.get());
    const bool duplicate = candidateEvidence.matchesAccountBoundary(*serviceName, newEvidence, [&] {
      return candidateHash && newHash && candidateHash->compare(*newHash, Qt::CaseInsensitive) == 0;
    });
    if (!duplicate) continue;
    logDetailed([&] {
      const auto shown = [](const std::optional<QString>& hash, const RemoteServiceMO& service) {
        return hash ? *hash : service.msalAccountIdentifier().value_or(QString());
      };
      return QStringLiteral("Duplicate remote service found [") + shown(candidateHash, *candidate) +
             QStringLiteral("] ==> [") + shown(newHash, *newService) + QStringLiteral("]");
    });
    return RemoteServiceDuplicateMatch(newService, candidate, family);
  }
  return std::nullopt;
}

} // namespace zentact
