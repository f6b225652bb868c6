// The people search of a CardDAV account: a principal-property-search report over the
// server's principal collection, sent on a request client of the lookup's own, so that
// a search may run while a sync runs and its failures never end the sync.

#include "CardDAVSyncTask.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/DirectoryService/DirectoryLookup.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

#include <QUrl>

namespace zentact {

namespace {

const QString kPrincipalCollectionSetKey = QStringLiteral("principal-collection-set");
const QString kPrincipalSearchPropertySetKey = QStringLiteral("principal-search-property-set");
const QString kDisplayNameKey = QStringLiteral("displayname");

// The one principal collection of the saved server data; none for none or several.
std::optional<QString> principalCollection(const basis::Value::Dictionary& data) {
  const auto set = data.value(kPrincipalCollectionSetKey);
  if (const auto* text = set.stringIf()) return *text;
  if (const auto* list = set.arrayIf(); list && list->size() == 1) return (*list)[0].toString();
  return std::nullopt;
}

// The texts of a string or of an array of strings.
QStringList texts(const basis::Value& value) {
  QStringList out;
  if (const auto* list = value.arrayIf()) {
    for (const auto& entry : *list)
      if (auto text = entry.toString()) out.append(*text);
  } else if (auto text = value.toString()) {
    out.append(*text);
  }
  return out;
}

// A principal's addresses: its CalendarServer address set, else its SabreDAV address.
QStringList principalAddresses(const basis::Value::Dictionary& response) {
  basis::Value value;
  if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(
          &value, calendarServerName("email-address-set"), response) == 200)
    return texts(value);
  value = basis::Value();
  if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, sabreDAVName("email-address"),
                                                        response) == 200)
    if (auto text = value.toString()) return {*text};
  return {};
}

} // namespace

std::optional<QString> CardDAVSyncTask::directoryURLForPath(
    const QString& path, const basis::Value::Dictionary& data,
    const std::optional<QString>& serviceURL) {
  const QString trimmed = path.trimmed();
  QString url;
  if (trimmed.startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) {
    url = trimmed;
  } else {
    const auto homes = texts(data.value(cardDAVName("addressbook-home-set")));
    const QString home = homes.isEmpty() ? QString() : homes.first().trimmed();
    if (home.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
      url = QUrl(home).resolved(QUrl(trimmed)).toString();
    else if (serviceURL && !serviceURL->trimmed().isEmpty())
      url = serviceURL->trimmed() + trimmed;
    else
      return std::nullopt;
  }
  if (!url.endsWith(u'/')) url += u'/';
  return url;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTask::directoryMatches(
    const basis::Value::Dictionary& results, const QString& searchString,
    const QStringList& ownAddresses) {
  basis::Value::Dictionary matches;
  if (results.value(QStringLiteral("status")).toInt64().value_or(0) != 207) return std::nullopt;
  const auto* responses = results.value(QStringLiteral("multistatus")).arrayIf();
  if (!responses) return std::nullopt;
  for (const auto& entry : *responses) {
    const auto* response = entry.dictionaryIf();
    if (!response) continue;
    basis::Value nameValue;
    if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&nameValue, kDisplayNameKey, *response) !=
        200)
      continue;
    const auto name = nameValue.toString();
    if (!name) continue;
    const auto address =
        bestUserAddressFromSet(principalAddresses(*response), ownAddresses, QString());
    if (!address) continue;
    const bool nameMatches = name->startsWith(searchString, Qt::CaseInsensitive);
    if (!nameMatches && !address->startsWith(searchString, Qt::CaseInsensitive)) continue;
    const auto key = directoryMatchKey(*name, *address, !nameMatches);
    if (!key) continue;
    basis::Value::Dictionary match;
    match.insert(QStringLiteral("email"), basis::Value(*address));
    match.insert(QStringLiteral("name"), basis::Value(*name));
    match.insert(QStringLiteral("href"), response->value(QStringLiteral("href")));
    matches.insert(*key, basis::Value(std::move(match)));
  }
  if (matches.isEmpty()) return std::nullopt;
  return matches;
}

bool CardDAVSyncTask::performDirectoryLookup(const std::shared_ptr<DirectoryLookup>& base) {
  auto lookup = std::dynamic_pointer_cast<CardDAVDirectoryLookup>(base);
  auto service = mainRemoteService();
  if (!lookup || !service || service->isICloudCardDAV()) return false;
  const auto data = appropriateSyncDataForService(*service, false);
  const auto collection = principalCollection(data);
  const QStringList searchProperties = texts(data.value(kPrincipalSearchPropertySetKey));
  if (!collection || searchProperties.isEmpty()) return false;
  const auto url = directoryURLForPath(*collection, data, service->url());
  if (!url) return false;

  if (lookup->lookupWebdav) cancelDirectoryLookup(lookup);
  auto client = std::make_shared<CardDAVRequestClient>();
  client->testOnlyNetworkBoundary = testOnlyNetworkBoundary;
  client->testOnlyMutationAuthority = testOnlyMutationAuthority;
  client->testOnlyRequestTrace = testOnlyRequestTrace;
  client->transport = testOnlyTransport;
  client->userAgent = createUserAgentFor(service.get());
  client->setName(QStringLiteral("Directory"));
  client->setDelegate(std::static_pointer_cast<CardDAVSyncTask>(shared_from_this()));
  client->logging = true;
  // Answers are read on the main thread, where the account's own addresses are.
  client->setResponseQueue(basis::DispatchQueue::main());
  if (auto parsed = basis::Url::fromString(*url))
    client->authorizationDomain = authorizationDomainForURL(*parsed);
  lookup->lookupWebdav = client;
  logDetailed([&] { return prefix() + QStringLiteral("directoryLookup"); });

  std::weak_ptr<ServiceTask> weakTask = weak_from_this();
  std::weak_ptr<CardDAVDirectoryLookup> weakLookup = lookup;
  auto finish = [weakTask, weakLookup](bool succeeded) {
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weakTask.lock());
    auto found = weakLookup.lock();
    if (!found) return;
    if (!task) {
      found->lookupFinished(std::nullopt);
      return;
    }
    if (succeeded)
      task->directoryLookupSuccess(found);
    else
      task->directoryLookupFailure(found);
  };
  client->principalPropertySearchReport(
      *url, lookup->searchString(), searchProperties,
      {kDisplayNameKey, sabreDAVName("email-address"), calendarServerName("email-address-set")},
      [finish] { finish(true); },
      [finish](WebDAVRequestClient*, const std::optional<net::URLRequest>&,
               const std::optional<basis::Error>&) { finish(false); });
  return true;
}

void CardDAVSyncTask::cancelDirectoryLookup(const std::shared_ptr<DirectoryLookup>& base) {
  auto lookup = std::dynamic_pointer_cast<CardDAVDirectoryLookup>(base);
  if (!lookup || !lookup->lookupWebdav) return;
  lookup->lookupWebdav->terminate();
}

void CardDAVSyncTask::directoryLookupSuccess(
    const std::shared_ptr<CardDAVDirectoryLookup>& lookup) {
  auto client = std::dynamic_pointer_cast<CardDAVRequestClient>(lookup->lookupWebdav);
  const auto results = client ? client->unprocessedResultFromLastRequest() : std::nullopt;
  std::optional<basis::Value::Dictionary> matches;
  if (results) {
    QStringList own;
    if (auto service = mainRemoteService()) {
      const auto data = appropriateSyncDataForService(*service, false);
      own = texts(data.value(calendarServerName("email-address-set")));
      if (own.isEmpty()) own = texts(data.value(sabreDAVName("email-address")));
    }
    matches = directoryMatches(*results, lookup->searchString(), own);
  }
  finishDirectoryLookup(
      lookup, matches ? std::optional<basis::Value>(basis::Value(*matches)) : std::nullopt);
}

void CardDAVSyncTask::directoryLookupFailure(
    const std::shared_ptr<CardDAVDirectoryLookup>& lookup) {
  logDetailed([&] { return prefix() + QStringLiteral("directoryLookupFailure"); });
  finishDirectoryLookup(lookup, std::nullopt);
}

void CardDAVSyncTask::finishDirectoryLookup(const std::shared_ptr<CardDAVDirectoryLookup>& lookup,
                                            const std::optional<basis::Value>& results) {
  // The client is ended on a later turn: this call comes from inside its completion.
  TaskManager::performBlockAsync([lookup, results] {
    lookup->lookupFinished(results);
    if (auto client = lookup->lookupWebdav) client->terminate();
  });
}

} // namespace zentact
