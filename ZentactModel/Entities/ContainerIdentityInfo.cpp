#include "ContainerIdentityInfo.h"

#include "BookMO.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include <QUrl>

namespace zentact {

namespace {

struct Login {
  QString local;
  std::optional<QString> domain;
};

Login loginOf(const ContainerIdentityInfo& identity) {
  auto [local, domain] = ContainerIdentityInfo::splitLogin(identity.serviceLogin);
  return {local, domain};
}

bool sameLogin(const Login& a, const Login& b) {
  if (a.local != b.local) return false;
  if (a.local.isEmpty()) return a.domain == b.domain;
  if (!a.domain || !b.domain) return !a.domain && !b.domain;
  return ContainerIdentityInfo::canonicalLoginDomain(*a.domain) ==
         ContainerIdentityInfo::canonicalLoginDomain(*b.domain);
}

bool exactLogin(const Login& a, const Login& b) {
  return a.local == b.local && a.domain == b.domain;
}

bool equalIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "p", one or more digits, "-": the numbered first label of a server's host name.
bool isNumberedPodLabel(const QString& label) {
  if (!label.startsWith(QLatin1Char('p'))) return false;
  qsizetype i = 1;
  while (i < label.size() && label[i].isDigit() && label[i].unicode() < 128) ++i;
  return i > 1 && i < label.size() && label[i] == QLatin1Char('-');
}

} // namespace

ContainerIdentityInfo ContainerIdentityInfo::fromContainer(BookMO& book) {
  ContainerIdentityInfo identity;
  const auto service = book.getRemoteService();
  identity.serviceName =
      service ? service->serviceName().value_or(QString()) : QStringLiteral("local");
  identity.serviceType = service ? service->serviceTypeInt() : 0;
  identity.serviceUID = service ? service->uid() : QStringLiteral("local");
  identity.serviceLogin = service ? service->maskedLogin().value_or(QString()) : QString();
  identity.containerName = book.titleStr().value_or(QString());
  const auto mirror = book.realSyncableInfo();
  identity.containerUID = mirror ? mirror->uid() : QString();
  identity.containerAccessType = book.accessTypeInt();
  if (const auto remote = book.getRemoteObject())
    identity.containerRemoteID = stringValue(*remote, QStringLiteral("remoteID"));
  return identity;
}

bool ContainerIdentityInfo::isEqualToIdentity(const ContainerIdentityInfo& other) const {
  return equalIgnoringCase(containerUID, other.containerUID) &&
         equalIgnoringCase(serviceUID, other.serviceUID) && serviceType == other.serviceType &&
         serviceName == other.serviceName && serviceLogin.toLower() == other.serviceLogin.toLower();
}

std::pair<QString, std::optional<QString>> ContainerIdentityInfo::splitLogin(const QString& login) {
  const QString lower = login.toLower();
  const qsizetype at = lower.indexOf(QLatin1Char('@'));
  if (at < 0) return {lower, std::nullopt};
  const QString domain = lower.mid(at + 1);
  return {lower.left(at), domain.isEmpty() ? std::nullopt : std::optional<QString>(domain)};
}

QString ContainerIdentityInfo::canonicalLoginDomain(const QString& domain) {
  static const QList<std::pair<const char*, const char*>> kAliases = {
      {"me.com", "icloud.com"},        {"mac.com", "icloud.com"},   {"googlemail.com", "gmail.com"},
      {"hotmail.com", "outlook.com"},  {"live.com", "outlook.com"}, {"msn.com", "outlook.com"},
      {"fastdovi.fm", "fastdovi.com"}, {"ymail.com", "yahoo.com"},
  };
  for (const auto& [alias, canonical] : kAliases)
    if (domain == QLatin1String(alias)) return QString::fromLatin1(canonical);
  return domain;
}

std::optional<QString> ContainerIdentityInfo::normalizedRemoteIDForComparison() const {
  if (!containerRemoteID || containerRemoteID->isEmpty()) return std::nullopt;
  if (serviceName != QStringLiteral("WebDAV Subscribe Synchronization") && serviceType != 18)
    return containerRemoteID;
  QUrl url(*containerRemoteID, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return containerRemoteID;
  QStringList labels = url.host().toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (labels.size() < 2 || !isNumberedPodLabel(labels.first())) return containerRemoteID;
  labels.removeFirst();
  url.setHost(labels.join(QLatin1Char('.')));
  const QString text = url.toString();
  return text.isEmpty() ? containerRemoteID : std::optional<QString>(text);
}

// Scores, first rule that holds: an equal non-empty remote ID with the same login and
// the same service type or name ends the search; 400 same account (uid, type, exact
// login) and book uid; 300 same login, type or name, book uid; 200 same account uid,
// login, book name, supported type and access; 100 the same without the account uid.
// Every scored rule needs the remote IDs to agree (one missing, or both equal). A later
// candidate wins only with a higher score.
std::optional<ContainerIdentityInfo> ContainerIdentityInfo::findBestMatchInRememberedIdentities(
    const std::optional<QList<ContainerIdentityInfo>>& remembered) const {
  if (!remembered || remembered->isEmpty()) return std::nullopt;
  const Login myLogin = loginOf(*this);
  const QString myName = containerName.toLower();
  const bool myRemoteEmpty = !containerRemoteID || containerRemoteID->isEmpty();
  const auto myRemote = normalizedRemoteIDForComparison();
  const ContainerIdentityInfo* best = nullptr;
  int bestScore = 0;
  for (const ContainerIdentityInfo& c : *remembered) {
    const Login login = loginOf(c);
    const auto remote = c.normalizedRemoteIDForComparison();
    const bool typeOrName = serviceType == c.serviceType || serviceName == c.serviceName;
    const bool same = sameLogin(myLogin, login);
    if (!myRemoteEmpty && c.containerRemoteID && !c.containerRemoteID->isEmpty() && myRemote &&
        remote && *myRemote == *remote && same && typeOrName)
      return c;
    const bool remotesAgree = !myRemote || !remote || *myRemote == *remote;
    if (!remotesAgree) continue;
    const bool sameContainerUID = equalIgnoringCase(containerUID, c.containerUID);
    const bool sameBookShape = myName == c.containerName.toLower() &&
                               containerSupportedType == c.containerSupportedType &&
                               containerAccessType == c.containerAccessType;
    int score = 0;
    if (equalIgnoringCase(serviceUID, c.serviceUID) && serviceType == c.serviceType &&
        exactLogin(myLogin, login) && sameContainerUID)
      score = 400;
    else if (same && typeOrName && sameContainerUID)
      score = 300;
    else if (equalIgnoringCase(serviceUID, c.serviceUID) && typeOrName && same && sameBookShape)
      score = 200;
    else if (same && typeOrName && sameBookShape)
      score = 100;
    if (score > bestScore) {
      bestScore = score;
      best = &c;
    }
  }
  return best ? std::optional<ContainerIdentityInfo>(*best) : std::nullopt;
}

} // namespace zentact
