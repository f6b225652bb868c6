#include "ContainerIdentityInfo.h"

#include "BookMO.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "RecordServices.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <QHashFunctions>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <mutex>

using namespace Qt::StringLiterals;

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
  const QString local = QStringLiteral("local");
  identity.serviceName = service ? service->serviceName().value_or(local) : local;
  identity.serviceType = service ? service->serviceTypeInt() : 0;
  identity.serviceUID = service && !service->uid().isEmpty() ? service->uid() : local;
  identity.serviceLogin = service ? service->maskedLogin().value_or(QString()) : QString();
  identity.containerName = book.titleStr().value_or(QString());
  const auto mirror = book.realSyncableInfo();
  identity.containerUID = mirror ? mirror->uid() : QString();
  identity.containerAccessType = book.accessTypeInt();
  if (identity.serviceName == QStringLiteral("WebDAV Subscribe Synchronization")) {
    identity.containerRemoteID = stringValueOrEmpty(*service, QStringLiteral("url")) +
                                 QLatin1Char(':') + identity.serviceLogin;
  } else if (service) {
    if (const auto remote = book.getRemoteObject())
      identity.containerRemoteID = stringValue(*remote, QStringLiteral("remoteID"));
  } else {
    identity.containerRemoteID = QString(u""_s);
  }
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
      {"fastmail.fm", "fastmail.com"}, {"ymail.com", "yahoo.com"},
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
std::optional<qsizetype> ContainerIdentityInfo::bestMatchIndex(
    const QList<ContainerIdentityInfo>& remembered) const {
  if (remembered.isEmpty()) return std::nullopt;
  const Login myLogin = loginOf(*this);
  const QString myName = containerName.toLower();
  const bool myRemoteEmpty = !containerRemoteID || containerRemoteID->isEmpty();
  const auto myRemote = normalizedRemoteIDForComparison();
  std::optional<qsizetype> best;
  int bestScore = 0;
  for (qsizetype index = 0; index < remembered.size(); ++index) {
    const ContainerIdentityInfo& c = remembered[index];
    const Login login = loginOf(c);
    const auto remote = c.normalizedRemoteIDForComparison();
    const bool typeOrName = serviceType == c.serviceType || serviceName == c.serviceName;
    const bool same = sameLogin(myLogin, login);
    if (!myRemoteEmpty && c.containerRemoteID && !c.containerRemoteID->isEmpty() && myRemote &&
        remote && *myRemote == *remote && same && typeOrName)
      return index;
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
      best = index;
    }
  }
  return best;
}

std::optional<ContainerIdentityInfo> ContainerIdentityInfo::findBestMatchInRememberedIdentities(
    const std::optional<QList<ContainerIdentityInfo>>& remembered) const {
  if (!remembered) return std::nullopt;
  const auto index = bestMatchIndex(*remembered);
  return index ? std::optional<ContainerIdentityInfo>((*remembered)[*index]) : std::nullopt;
}

std::optional<ContainerIdentityInfo> ContainerIdentityInfo::fromContainerUID(
    const std::optional<QString>& uid, const store::ManagedObjectContextPtr& context) {
  if (!uid || !context) return std::nullopt;
  const auto mirrors = recordQueries().syncableContainersForUID(*uid, context);
  if (mirrors.isEmpty()) return std::nullopt;
  const auto book = mirrors.first()->realObjectData();
  if (!book) return std::nullopt;
  return fromContainer(*book);
}

ContainerIdentityInfo ContainerIdentityInfo::emptyIdentity() {
  ContainerIdentityInfo identity;
  identity.containerRemoteID = QString(u""_s);
  identity.isEmptyInfo = true;
  return identity;
}

const ContainerIdentityInfo& ContainerIdentityInfo::EmptyIdentity() {
  static const ContainerIdentityInfo empty = emptyIdentity();
  return empty;
}

std::size_t ContainerIdentityInfo::hash() const {
  std::size_t seed = 0;
  seed = qHashMulti(seed, serviceName, serviceUID.toLower(), serviceType, serviceLogin.toLower(),
                    containerUID.toLower());
  return seed;
}

QString ContainerIdentityInfo::description() const {
  return QStringLiteral("ContainerIdentityInfo <") + serviceName + u", "_s +
         QString::number(serviceType) + u", "_s + serviceLogin + u", "_s + containerUID + u", "_s +
         containerName + u", "_s + QString::number(containerSupportedType) + u", "_s +
         QString::number(containerAccessType) + u", "_s + containerRemoteID.value_or(QString()) +
         QLatin1Char('>');
}

namespace {

nlohmann::json toJson(const ContainerIdentityInfo& i) {
  nlohmann::json j = {{"serviceName", i.serviceName.toStdString()},
                      {"serviceType", i.serviceType},
                      {"serviceUID", i.serviceUID.toStdString()},
                      {"serviceLogin", i.serviceLogin.toStdString()},
                      {"containerName", i.containerName.toStdString()},
                      {"containerUID", i.containerUID.toStdString()},
                      {"containerSupportedType", i.containerSupportedType},
                      {"containerAccessType", i.containerAccessType}};
  if (i.containerRemoteID) j["containerRemoteID"] = i.containerRemoteID->toStdString();
  return j;
}

std::optional<ContainerIdentityInfo> fromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  ContainerIdentityInfo i;
  const auto name = text("serviceName"), uid = text("serviceUID"), login = text("serviceLogin"),
             containerName = text("containerName"), containerUID = text("containerUID");
  const auto type = j.find("serviceType");
  if (!name || !uid || !login || !containerName || !containerUID || type == j.end() ||
      !type->is_number_integer())
    return std::nullopt;
  i.serviceName = *name;
  i.serviceUID = *uid;
  i.serviceLogin = *login;
  i.containerName = *containerName;
  i.containerUID = *containerUID;
  i.serviceType = type->get<long long>();
  if (const auto it = j.find("containerSupportedType"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer()) return std::nullopt;
    i.containerSupportedType = it->get<long long>();
  }
  if (const auto it = j.find("containerAccessType"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer() ||
        (it->is_number_integer() && !it->is_number_unsigned() && it->get<long long>() < 0))
      return std::nullopt;
    i.containerAccessType = it->get<std::uint64_t>();
  }
  i.containerRemoteID = QString(u""_s);
  if (const auto it = j.find("containerRemoteID"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    i.containerRemoteID = QString::fromStdString(it->get<std::string>());
  }
  return i;
}

std::optional<nlohmann::json> parse(const QByteArray& data) {
  auto j = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

} // namespace

QByteArray ContainerIdentityInfo::toJSONData() const {
  return QByteArray::fromStdString(toJson(*this).dump());
}

std::optional<ContainerIdentityInfo> ContainerIdentityInfo::fromJSONData(const QByteArray& data) {
  const auto j = parse(data);
  return j ? fromJson(*j) : std::nullopt;
}

std::optional<ContainerIdentityInfo> ContainerIdentityInfo::fromCloudKitData(const QByteArray& data,
                                                                             basis::Error* error) {
  auto identity = fromJSONData(data);
  if (!identity && error)
    *error = basis::Error(QStringLiteral("NSCocoaErrorDomain"), 4864,
                          {{QStringLiteral("NSDebugDescription"),
                            QStringLiteral("The data is not a container identity.")}});
  return identity;
}

std::optional<QString> ContainerIdentityInfo::encodeToJSON() const {
  return QString::fromUtf8(toJSONData());
}

std::optional<ContainerIdentityInfo> ContainerIdentityInfo::decodedFromString(
    const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return fromJSONData(text->toUtf8());
}

std::optional<QByteArray> ContainerIdentityInfo::arrayToData(
    const QList<ContainerIdentityInfo>& identities) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& i : identities) array.push_back(toJson(i));
  return QByteArray::fromStdString(array.dump());
}

QList<ContainerIdentityInfo> ContainerIdentityInfo::arrayFromData(
    const std::optional<QByteArray>& data) {
  if (!data) return {};
  return arrayFromString(QString::fromUtf8(*data)).value_or(QList<ContainerIdentityInfo>());
}

std::optional<QList<ContainerIdentityInfo>> ContainerIdentityInfo::arrayFromString(
    const QString& text) {
  const auto j = parse(text.toUtf8());
  if (!j || !j->is_array()) return std::nullopt;
  QList<ContainerIdentityInfo> out;
  for (const auto& element : *j) {
    auto identity = fromJson(element);
    if (!identity) return std::nullopt;
    out.append(*identity);
  }
  return out;
}

void ContainerIdentityInfo::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = basis::ArchiveRegistry::shared();
    registry.registerClass<ContainerIdentityInfo>(
        QStringLiteral("ContainerIdentityInfo"), {},
        [](const ContainerIdentityInfo& i, basis::KeyedArchiver& a) {
          a.encodeString(QStringLiteral("serviceName"), i.serviceName);
          a.encodeInt64(QStringLiteral("serviceType"), i.serviceType);
          a.encodeString(QStringLiteral("serviceUID"), i.serviceUID);
          a.encodeString(QStringLiteral("serviceLogin"), i.serviceLogin);
          a.encodeString(QStringLiteral("containerName"), i.containerName);
          a.encodeString(QStringLiteral("containerUID"), i.containerUID);
          a.encodeInt64(QStringLiteral("containerSupportedType"), i.containerSupportedType);
          a.encodeInt64(QStringLiteral("containerAccessType"),
                        static_cast<std::int64_t>(i.containerAccessType));
          if (i.containerRemoteID)
            a.encodeString(QStringLiteral("containerRemoteID"), *i.containerRemoteID);
        },
        [](basis::KeyedUnarchiver& u) {
          auto i = std::make_shared<ContainerIdentityInfo>();
          const auto text = [&](const char* key) {
            return u.decodeString(QString::fromLatin1(key)).value_or(QString());
          };
          i->serviceName = text("serviceName");
          i->serviceType = u.decodeInt64(QStringLiteral("serviceType"));
          i->serviceUID = text("serviceUID");
          i->serviceLogin = text("serviceLogin");
          i->containerName = text("containerName");
          i->containerUID = text("containerUID");
          i->containerSupportedType = u.decodeInt64(QStringLiteral("containerSupportedType"));
          i->containerAccessType =
              static_cast<std::uint64_t>(u.decodeInt64(QStringLiteral("containerAccessType")));
          i->containerRemoteID = u.decodeString(QStringLiteral("containerRemoteID"));
          return i;
        });
    // Archives of the subclass and of the module-qualified names read as the same record.
    for (const char* alias : {"SmartGroupContainerInfo", "ZentactModel.ContainerIdentityInfo",
                              "ZentactModel.SmartGroupContainerInfo"})
      registry.addClassNameAlias(QString::fromLatin1(alias),
                                 QStringLiteral("ContainerIdentityInfo"));
  });
}

QList<std::shared_ptr<BookMO>> ContainerIdentityInfo::filterCalendars(
    const std::optional<QList<ContainerIdentityInfo>>& identities,
    const QList<std::shared_ptr<BookMO>>& books) {
  QList<std::shared_ptr<BookMO>> out;
  if (!identities) return out;
  for (const auto& book : books)
    if (fromContainer(*book).findBestMatchInRememberedIdentities(identities)) out.append(book);
  return out;
}

bool ContainerIdentityInfo::haveMatchingContainers(const QList<ContainerIdentityInfo>& a,
                                                   const QList<ContainerIdentityInfo>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& i : b)
    if (!i.findBestMatchInRememberedIdentities(a)) return false;
  for (const auto& i : a)
    if (!i.findBestMatchInRememberedIdentities(b)) return false;
  return true;
}

std::shared_ptr<BookMO> ContainerIdentityInfo::getLocalContainer(
    const store::ManagedObjectContextPtr& context) const {
  if (!context) return nullptr;
  const auto mirrors = recordQueries().syncableContainersForUID(containerUID, context);
  return mirrors.isEmpty() ? nullptr : mirrors.first()->realObjectData();
}

std::shared_ptr<BookMO> ContainerIdentityInfo::getBestMatchingLocalCalendar(
    const QList<std::shared_ptr<BookMO>>& books) const {
  QList<ContainerIdentityInfo> identities;
  for (const auto& book : books) identities.append(fromContainer(*book));
  const auto index = bestMatchIndex(identities);
  return index ? books[*index] : nullptr;
}

} // namespace zentact
