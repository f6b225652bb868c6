// The account's sync data, and how server hrefs and local identities meet.

#include "CardDAVSyncTask.h"

#include "CardDAVSyncTaskSupport.h"
#include "GoogleLabelOptions.h"
#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/url/Url.h"

#include <QUrl>

namespace zentact {

namespace {

const QString kAddressBookType = cardDAVName("addressbook");
const QString kHomeSetKey = cardDAVName("addressbook-home-set");

bool isValidEmail(const QString& text) {
  const QString t = text.trimmed();
  const auto at = t.indexOf(u'@');
  return at > 0 && at == t.lastIndexOf(u'@') && t.indexOf(u'.', at) > at + 1 && !t.contains(u' ') &&
         !t.endsWith(u'.');
}

} // namespace

// ---- Sync data

std::optional<QString> CardDAVSyncTask::syncString(const QString& key) {
  return syncData().value(key).toString();
}

QString CardDAVSyncTask::principalPath() {
  return syncString(QStringLiteral("current-user-principal")).value_or(QString());
}

std::optional<QString> CardDAVSyncTask::meCardHREF() {
  if (auto card = syncString(calendarServerName("me-card")); card && !card->isEmpty()) return card;
  return syncString(cardDAVName("principal-address"));
}

QString CardDAVSyncTask::remoteIDForAddressBookDict(const basis::Value::Dictionary& dict) {
  return dict.value(QStringLiteral("href")).toString().value_or(QString());
}

basis::Value::Array CardDAVSyncTask::addressBookDictsFromUserDict(
    const basis::Value::Dictionary& user) {
  basis::Value::Array books;
  if (const auto* collections = user.value(QStringLiteral("collections")).arrayIf())
    for (const auto& entry : *collections)
      if (const auto* dict = entry.dictionaryIf();
          dict && dict->value(QStringLiteral("resourcetype")).toString() == kAddressBookType)
        books.append(entry);
  return books;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTask::addressBookDictWithRemoteID(
    const QString& remoteID, const basis::Value::Dictionary& user) {
  if (const auto* collections = user.value(QStringLiteral("collections")).arrayIf())
    for (const auto& entry : *collections)
      if (const auto* dict = entry.dictionaryIf();
          dict && remoteIDForAddressBookDict(*dict) == remoteID)
        return *dict;
  return std::nullopt;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTask::addressBookDictForSyncableAddressBook(
    const std::shared_ptr<SyncableBookMO>& book) {
  if (!book) return std::nullopt;
  auto remote = book->remoteObject();
  if (!remote) return std::nullopt;
  return addressBookDictWithRemoteID(remote->remoteID().value_or(QString()), syncData());
}

void CardDAVSyncTask::storeAddressBookDict(const basis::Value::Dictionary& dict) {
  auto& data = syncData();
  auto collections =
      data.value(QStringLiteral("collections")).toArray().value_or(basis::Value::Array());
  const QString href = remoteIDForAddressBookDict(dict);
  bool replaced = false;
  for (auto& entry : collections)
    if (const auto* existing = entry.dictionaryIf();
        existing && remoteIDForAddressBookDict(*existing) == href) {
      entry = dict;
      replaced = true;
      break;
    }
  if (!replaced) collections.append(dict);
  data.insert(QStringLiteral("collections"), collections);
}

std::optional<QString> CardDAVSyncTask::collectionTypeFromResponseDict(
    const basis::Value::Dictionary& response, std::optional<QString>* sharing,
    std::optional<QString>* familySharing) {
  if (sharing) sharing->reset();
  if (familySharing) familySharing->reset();
  basis::Value types;
  if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&types, QStringLiteral("resourcetype"),
                                                        response) != 200)
    return std::nullopt;
  bool collection = false;
  bool addressBook = false;
  std::optional<QString> other;
  for (const auto& value : types.toArray().value_or(basis::Value::Array())) {
    const QString name = value.toString().value_or(QString());
    if (name == u"collection")
      collection = true;
    else if (name == kAddressBookType)
      addressBook = true;
    else if (name == calendarServerName("shared") || name == calendarServerName("shared-owner") ||
             name == fruuxName("shared-addressbook")) {
      if (sharing) *sharing = name;
    } else if (name == calendarServerName("family-shared")) {
      if (familySharing) *familySharing = name;
    } else {
      other = name;
    }
  }
  if (addressBook) return kAddressBookType;
  if (collection) return other;
  return std::nullopt;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTask::collectionDictFromResponseDict(
    const basis::Value::Dictionary& response, bool haveExisting) {
  const QString href =
      response.value(QStringLiteral("href")).toString().value_or(QString()).trimmed();
  std::optional<QString> sharing;
  std::optional<QString> family;
  const auto type = collectionTypeFromResponseDict(response, &sharing, &family);
  // A change of a known collection may leave out its type: its entry keeps the type it
  // has. A new entry without a type would have no kind.
  if ((!type && !haveExisting) || type == u"principal") return std::nullopt;
  basis::Value::Dictionary dict;
  if (type) dict.insert(QStringLiteral("resourcetype"), *type);
  dict.insert(QStringLiteral("href"), href.endsWith(u'/') ? href : href + u'/');
  if (sharing) dict.insert(QStringLiteral("sharing"), *sharing);
  if (family) dict.insert(QStringLiteral("family-sharing"), *family);
  const QStringList found = client_ ? client_->foundProperties() : m_propertiesToFetch;
  for (const auto& property : found.isEmpty() ? m_propertiesToFetch : found) {
    if (property == u"resourcetype") continue;
    basis::Value value;
    if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, property, response) == 200 &&
        !value.isNull())
      dict.insert(property, value);
  }
  if (!dict.contains(QStringLiteral("displayname"))) {
    QString last = href;
    while (last.endsWith(u'/')) last.chop(1);
    dict.insert(QStringLiteral("displayname"),
                stringByRemovingPercentEscapes(last.mid(last.lastIndexOf(u'/') + 1)));
  }
  return dict;
}

QStringList CardDAVSyncTask::homeSetPaths() {
  QStringList paths;
  const auto value = syncData().value(kHomeSetKey);
  if (const auto* list = value.arrayIf()) {
    for (const auto& entry : *list)
      if (auto text = entry.toString()) paths.append(*text);
  } else if (auto text = value.toString()) {
    paths.append(*text);
  }
  return paths;
}

// ---- Paths

QString CardDAVSyncTask::serviceURLFromPath(const QString& path) {
  QString url = path;
  if (!path.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
    url = m_cachedServiceURL.value_or(QString()) + path;
  if (!url.endsWith(u'/') && url != u"/") url += u'/';
  return url;
}

QString CardDAVSyncTask::URLFromPath(const QString& rawPath, bool isCollection) {
  QString url = rawPath.trimmed();
  if (!url.startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) {
    const auto homes = homeSetPaths();
    const QString home = homes.isEmpty() ? QString() : homes.first().trimmed();
    if (home.startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) {
      const QUrl parsed(home);
      url = CardDAVSyncTaskSupport::urlForDomain(
          parsed.host(), url, static_cast<quint16>(std::max(0, parsed.port())),
          m_useUserSuppliedPort || m_portScanning, m_cachedServiceUsingSSL);
    } else {
      url = m_cachedServiceURL.value_or(QString()).trimmed() + url;
    }
  }
  if (isCollection && !url.endsWith(u'/') && url != u"/") url += u'/';
  return url;
}

std::optional<QString> CardDAVSyncTask::normalizedHomeSetPathFromString(const QString& text) {
  QString path = text.trimmed();
  if (path.isEmpty()) return std::nullopt;
  if (!path.startsWith(QStringLiteral("http")) && !path.startsWith(u'/')) path.prepend(u'/');
  if (!path.endsWith(u'/') && !path.contains(u'?')) path += u'/';
  return path;
}

QString CardDAVSyncTask::path(const QString& urlOrPath) {
  const QUrl parsed(urlOrPath);
  if (parsed.isValid() && !parsed.scheme().isEmpty()) return parsed.path();
  return urlOrPath;
}

QString CardDAVSyncTask::hrefForAddressBook(const std::shared_ptr<BookMO>& book) {
  auto syncable = book ? book->realSyncableInfo() : nullptr;
  if (auto dict = addressBookDictForSyncableAddressBook(syncable)) {
    const QString href = remoteIDForAddressBookDict(*dict);
    if (!href.isEmpty()) return href;
  }
  const auto homes = homeSetPaths();
  QString home = path(homes.isEmpty() ? QString() : homes.first().trimmed());
  if (!home.endsWith(u'/')) home += u'/';
  return home +
         stringByAddingPercentEscapes(syncable ? syncable->uid() : QString()).value_or(QString()) +
         u'/';
}

QString CardDAVSyncTask::hrefForSyncableContact(const std::shared_ptr<SyncableObjectMO>& contact,
                                                const std::optional<QString>& extension,
                                                const std::optional<QString>& overrideRemoteID) {
  auto child = std::dynamic_pointer_cast<SyncableContactMO>(contact);
  QString href = hrefForAddressBook(child ? child->parentContainer() : nullptr);
  if (!href.endsWith(u'/')) href += u'/';
  QString last = overrideRemoteID.value_or(QString());
  if (last.isEmpty()) {
    if (auto remote = contact ? contact->remoteObject() : nullptr)
      last = remote->remoteID().value_or(QString());
  }
  if (last.isEmpty()) {
    last = stringByAddingPercentEscapes(contact ? contact->uid() : QString()).value_or(QString());
    if (extension && !extension->isEmpty() && !isFullContactCardDAV()) last += u'.' + *extension;
  }
  return href + last;
}

QString CardDAVSyncTask::uidFromHREF(const QString& href) {
  QString text = stringByRemovingPercentEscapes(href);
  if (const auto q = text.lastIndexOf(u'?'); q >= 0) text = text.left(q);
  while (text.endsWith(u'/')) text.chop(1);
  QString last = text.mid(text.lastIndexOf(u'/') + 1);
  if (const auto dot = last.lastIndexOf(u'.'); dot > 0) last = last.left(dot);
  return last;
}

bool CardDAVSyncTask::isLiveSyncableContact(const std::shared_ptr<SyncableObjectMO>& contact) {
  auto child = std::dynamic_pointer_cast<SyncableContactMO>(contact);
  if (!child || child->isDeleted()) return false;
  auto card = child->realObjectData();
  return card && !card->isDeleted();
}

CardDAVSyncTask::BookIndex& CardDAVSyncTask::bookIndex(const std::shared_ptr<BookMO>& book) {
  if (!bookIndex_ || bookIndex_->book != book) {
    bookIndex_ = BookIndex{book, {}, {}};
    for (const auto& record : Queries::allSyncableObjectsInContainer(book, true, taskContext())
                                  .value_or(Queries::List<SyncableContactMO>()))
      indexCard(record);
  }
  return *bookIndex_;
}

void CardDAVSyncTask::indexCard(const std::shared_ptr<SyncableContactMO>& record) {
  if (!bookIndex_ || !record || record->isDeleted()) return;
  if (auto remote = record->remoteObject(); remote && !remote->isDeleted())
    if (auto id = remote->remoteID(); id && !id->isEmpty())
      bookIndex_->byRemoteID.insert(*id, record);
  auto& list = bookIndex_->byUID[record->uid()];
  if (!list.contains(record)) list.append(record);
}

std::shared_ptr<SyncableContactMO> CardDAVSyncTask::syncableContactFromHREF(
    const QString& href, const std::shared_ptr<BookMO>& book,
    const std::optional<QString>& fallbackUID, QList<std::shared_ptr<SyncableContactMO>>* matches) {
  const QString remoteID = CardDAVSyncTaskSupport::remoteIDForContactHREF(href);
  auto& index = bookIndex(book);
  std::shared_ptr<SyncableContactMO> byHREF = index.byRemoteID.value(remoteID);
  // The index may hold a record whose mapping changed since; the record decides.
  if (byHREF && (byHREF->isDeleted() || !byHREF->remoteObject() ||
                 byHREF->remoteObject()->remoteID() != remoteID))
    byHREF = nullptr;
  const QString fallback = fallbackUID.value_or(uidFromHREF(href));
  if (byHREF && !(matches && fallbackUID && *fallbackUID != byHREF->uid())) {
    if (matches) matches->clear();
    return byHREF;
  }
  // Mirrors that still have a card come first, as the store's own lookup orders them.
  QList<std::shared_ptr<SyncableContactMO>> found;
  for (const auto& record : index.byUID.value(fallback))
    if (!record->isDeleted() && record->uid() == fallback && record->parentContainer() == book)
      found.append(record);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a->realObjectData() != nullptr && b->realObjectData() == nullptr;
  });
  if (!matches) {
    if (found.isEmpty()) return nullptr;
    logDetailed([&] {
      return prefix() +
             QStringLiteral("contact found by using child UID: %1").arg(found.first()->uid());
    });
    return found.first();
  }
  matches->clear();
  for (const auto& match : found)
    if (isLiveSyncableContact(match)) matches->append(match);
  if (byHREF) return byHREF;
  std::shared_ptr<SyncableContactMO> answer = matches->isEmpty() ? nullptr : matches->first();
  if (!answer && uidFromHREF(href) != fallback && book)
    answer = book->childWithUID(uidFromHREF(href), taskContext());
  if (!answer && !found.isEmpty()) answer = found.first();
  if (answer)
    logDetailed([&] {
      return prefix() + QStringLiteral("contact found by using child UID: %1").arg(answer->uid());
    });
  return answer;
}

std::optional<QString> CardDAVSyncTask::bestUserAddressFromSet(
    const QStringList& addresses, const QStringList& omit, const std::optional<QString>& login) {
  auto first = [&](const std::function<bool(const QString&)>& test) -> std::optional<QString> {
    for (const auto& address : addresses)
      if (test(address)) return address;
    return std::nullopt;
  };
  auto mailto = [](const QString& a) {
    return a.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
  };
  std::optional<QString> found;
  if (login) {
    const QString who = *login;
    found = first([&](const QString& a) { return mailto(a) && !who.isEmpty() && a.contains(who); });
    if (!found) found = first(mailto);
    if (!found) found = first(isValidEmail);
  }
  if (!found)
    found = first([](const QString& a) {
      return a.startsWith(QStringLiteral("urn:uuid:")) ||
             a.startsWith(QStringLiteral("urn:x-uid:"));
    });
  if (!found) found = first(mailto);
  if (!found) found = first(isValidEmail);
  if (!found) found = first([](const QString& a) { return a.startsWith(u'/'); });
  if (!found) return std::nullopt;
  for (const auto& skip : omit)
    if (skip.compare(*found, Qt::CaseInsensitive) == 0) return std::nullopt;
  if (mailto(*found)) return found->mid(7);
  return found;
}

std::shared_ptr<RemoteObjectMO> CardDAVSyncTask::makeRemoteObjectForAddressBookID(
    const QString& remoteID) {
  auto remote = makeRemoteObjectForID(remoteID);
  if (remote) remote->setRemoteAccessInt(4);
  return remote;
}

std::shared_ptr<RemoteObjectMO> CardDAVSyncTask::makeRemoteObjectForContact(
    const std::optional<QString>& etag, const QString& href) {
  auto remote = makeRemoteObjectForID(CardDAVSyncTaskSupport::remoteIDForContactHREF(href));
  if (remote) {
    remote->setDynContactETag(etag);
    remote->setRemoteAccessInt(5);
  }
  return remote;
}

void CardDAVSyncTask::appendToDAVHeader(const std::optional<QString>& header) {
  QSet<QString> tokens;
  for (const auto& token :
       syncString(QStringLiteral("dav")).value_or(QString()).split(u',', Qt::SkipEmptyParts))
    tokens.insert(token);
  if (header) {
    QString compact = *header;
    compact.remove(u' ');
    for (const auto& token : compact.split(u',', Qt::SkipEmptyParts)) tokens.insert(token);
  }
  QStringList sorted(tokens.begin(), tokens.end());
  sorted.sort();
  syncData().insert(QStringLiteral("dav"), sorted.join(u','));
}

bool CardDAVSyncTask::hostIsLocalNetworkCardDAV(const std::optional<QString>& rawHost) {
  if (!rawHost || rawHost->isEmpty()) return false;
  const QString host = rawHost->toLower();
  if (host == u"localhost" || host.endsWith(QStringLiteral(".local"))) return true;
  const auto parts = host.split(u'.');
  if (parts.size() != 4) return false;
  int octets[4];
  for (int i = 0; i < 4; ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part.size() > 3) return false;
    for (const QChar c : part)
      if (!c.isDigit() || c.unicode() > 127) return false;
    octets[i] = part.toInt();
    if (octets[i] > 255) return false;
  }
  return octets[0] == 10 || octets[0] == 127 || (octets[0] == 169 && octets[1] == 254) ||
         (octets[0] == 192 && octets[1] == 168) ||
         (octets[0] == 172 && octets[1] >= 16 && octets[1] <= 31);
}

std::optional<QString> CardDAVSyncTask::authorizationDomainForURL(const basis::Url& url) {
  const auto host = url.host();
  if (!host) return std::nullopt;
  // "127.0.0.1" would otherwise become "0.0.1", which no host lies inside.
  const auto parts = host->split(u'.');
  const bool ipv4 =
      parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        return !part.isEmpty() && part.size() <= 3 &&
               std::all_of(part.begin(), part.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
      });
  if (ipv4 || host->contains(u':')) return host;
  return urlDomain(url);
}

static QString serverHost(const std::optional<QString>& domain, const std::optional<QString>& url) {
  if (domain) return *domain;
  return url.value_or(QString());
}

bool CardDAVSyncTask::isFullContactCardDAV() {
  return serverHost(m_serviceDomain, m_cachedServiceURL)
      .contains(cardDAVServiceHosts().fullContactHost, Qt::CaseInsensitive);
}

bool CardDAVSyncTask::isLionServerCardDAV() {
  return syncString(QStringLiteral("server")) == QStringLiteral("LionServer");
}

bool CardDAVSyncTask::isICalServerCardDAV() {
  const auto server = syncString(QStringLiteral("server"));
  return server == QStringLiteral("iCalServer") || server == QStringLiteral("LionServer");
}

bool CardDAVSyncTask::shouldSyncTagsAsCategories() {
  auto service = taskRemoteService();
  if (!service || googleContactLabelsEnabled(*service)) return false;
  return !CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(service.get());
}

bool CardDAVSyncTask::serverSupportsCollectionRenaming() {
  const QString host = serverHost(m_serviceDomain, m_cachedServiceURL);
  if (host.contains(cardDAVServiceHosts().fruuxDAVHost, Qt::CaseInsensitive)) return true;
  for (const auto& domain : {kICloudDomain, kICloudChinaDomain}) {
    const QUrl parsed(host);
    const QString name = parsed.host().isEmpty() ? host : parsed.host();
    if (name.compare(domain, Qt::CaseInsensitive) == 0 ||
        host.contains(u'.' + domain, Qt::CaseInsensitive))
      return false;
  }
  const auto server = syncString(QStringLiteral("server"));
  if (server == QStringLiteral("Kerio")) return true;
  if (server == QStringLiteral("iCalServer") || server == QStringLiteral("LionServer"))
    return false;
  return syncString(QStringLiteral("dav"))
      .value_or(QString())
      .contains(QStringLiteral("extended-mkcol"));
}

} // namespace zentact
