// iCloud keeps a card in the file named by its percent-encoded UID. A card recorded under
// the Base64 form of its UID gets 404 for every change; the push then checks the card's
// canonical file (it must hold this card and be claimed by no other card of the book)
// before it moves the record there and sends the change again.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "Vcardine/VCard.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncResourceIdentity.h"
#include "basis/url/PercentEncoding.h"
#include "basis/url/Url.h"

#include <QStringDecoder>

namespace zentact {

namespace {

std::optional<QString> identityOf(const basis::Url& url) {
  auto identity = DAVLiveSyncResourceIdentity::make(url, false);
  return identity ? std::optional<QString>(identity->canonicalValue()) : std::nullopt;
}

} // namespace

QString CardDAVSyncTask::canonicalICloudContactFilenameForUID(const QString& uid) {
  static const auto allowed = basis::UrlCharacterSet::urlPathAllowed().removing("/%;?#");
  return basis::percentEncoded(uid + QStringLiteral(".vcf"), allowed).value_or(QString());
}

std::optional<QString> CardDAVSyncTask::canonicalICloudContactFilenameFor(
    const std::shared_ptr<SyncableContactMO>& record) {
  auto service = taskRemoteService();
  if (!service || !service->isICloudCardDAV()) return std::nullopt;
  if (!record || retainedObjectHasBeenDeleted(*record) || !record->realObjectData())
    return std::nullopt;
  const QString uid = record->uid();
  auto remote = record->remoteObject();
  const auto remoteID = remote ? remote->remoteID() : std::nullopt;
  if (uid.isEmpty() || !remoteID) return std::nullopt;
  const QString base64 = QString::fromLatin1(uid.toUtf8().toBase64()) + QStringLiteral(".vcf");
  if (*remoteID != base64) return std::nullopt;
  const QString canonical = canonicalICloudContactFilenameForUID(uid);
  return canonical.isEmpty() ? std::nullopt : std::optional<QString>(canonical);
}

void CardDAVSyncTask::verifyCanonicalICloudContact(
    const std::shared_ptr<SyncableContactMO>& record, const QString& urlString,
    const std::shared_ptr<CardDAVRequestClient>& client, std::function<void(bool)> completion) {
  auto context = taskContext();
  auto remote = record ? record->remoteObject() : nullptr;
  auto book = record ? record->parentContainer() : nullptr;
  const QString uid = record ? record->uid() : QString();
  const auto remoteID = remote ? remote->remoteID() : std::nullopt;
  const auto url = basis::Url::fromString(urlString);
  const auto expected = url ? identityOf(*url) : std::nullopt;
  if (!context || !remote || !book || uid.isEmpty() || !remoteID || !expected || !client) {
    completion(false);
    return;
  }
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  std::weak_ptr<store::ManagedObjectContext> weakContext = context;
  auto answered = [weak, weakContext, record, remote, book, uid, remoteID, url, expected, client,
                   completion] {
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
    if (!task) return;
    const auto response = client->response();
    const auto body = client->responseData();
    task->inContext(
        "verifyCanonicalICloudContact", [task, weakContext, record, remote, book, uid, remoteID,
                                         url, expected, response, body, completion] {
          if (task->taskContext() != weakContext.lock() || !task->isRemoteTaskContextValid())
            return;
          // The card or its book changed while the request was out: start over next run.
          if (retainedObjectHasBeenDeleted(*record) || !record->realObjectData() ||
              record->remoteObject() != remote || record->parentContainer() != book ||
              record->uid() != uid || remote->remoteID() != remoteID) {
            task->endRun(RemoteServiceState::networkError);
            return;
          }
          const long long status =
              task->resultStatus(nullptr, nullptr, nullptr, false, true, false, false, false);
          if (status == 0) return;
          if (status == 408 || status == 429 || status == 502) {
            task->endRun(RemoteServiceState::networkError);
            return;
          }
          completion(status == 200 && task->canonicalICloudAnswerIsTheCard(
                                          record, book, uid, *url, *expected, response, body));
        });
  };
  client->get(
      urlString, std::nullopt, answered,
      [weak, weakContext, completion](WebDAVRequestClient*, const std::optional<net::URLRequest>&,
                                      const std::optional<basis::Error>& error) {
        auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
        if (!task) return;
        task->handleFailure(error, [task, weakContext, completion](bool ended) {
          if (!ended && task->taskContext() == weakContext.lock() &&
              task->isRemoteTaskContextValid())
            completion(false);
        });
      });
}

bool CardDAVSyncTask::canonicalICloudAnswerIsTheCard(
    const std::shared_ptr<SyncableContactMO>& record, const std::shared_ptr<BookMO>& book,
    const QString& uid, const basis::Url& url, const QString& expected,
    const std::optional<net::HTTPURLResponse>& response, const std::optional<QByteArray>& body) {
  // The answer came from the canonical address, not from a redirect elsewhere.
  if (!response || identityOf(response->url()) != expected) return false;
  if (!body) return false;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(*body);
  if (decoder.hasError()) return false;
  const auto cards = vcard::VCard::vCardsFromString(text);
  if (!cards || cards->size() != 1 || cards->first()->uid() != uid) return false;
  int live = 0;
  bool ownIsTheLiveOne = false;
  const auto records = Queries::allSyncableObjectsInContainer(book, true, taskContext())
                           .value_or(Queries::List<SyncableContactMO>());
  for (const auto& other : records) {
    if (!other) continue;
    if (!other->isDeleted() && other->realObjectData() && other->uid() == uid) {
      ++live;
      ownIsTheLiveOne = other == record;
    }
    if (other == record) continue;
    // No other card may claim the canonical file already.
    auto otherRemote = other->remoteObject();
    const auto otherID = otherRemote ? otherRemote->remoteID() : std::nullopt;
    if (!otherID) continue;
    if (auto resolved = basis::Url::fromString(*otherID, url))
      if (identityOf(basis::Url::fromString(resolved->absoluteString()).value_or(*resolved)) ==
          expected)
        return false;
  }
  return live == 1 && ownIsTheLiveOne;
}

bool CardDAVSyncTask::retryChangeAtCanonicalICloudFilename(
    long long status, const std::optional<QString>& etag, const basis::Value& errors,
    const std::optional<net::HTTPURLResponse>& response) {
  auto contact = m_changedSyncableContacts.isEmpty() ? nullptr : m_changedSyncableContacts.last();
  const auto filename = canonicalICloudContactFilenameFor(contact);
  if (!filename) return false;
  const QString href = hrefForSyncableContact(contact, QStringLiteral("vcf"), *filename);
  m_retryingLastContact = true;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  verifyCanonicalICloudContact(
      contact, URLFromPath(href, false), client_,
      [weak, contact, filename, href, status, etag, errors, response](bool verified) {
        auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
        if (!task || task->m_changedSyncableContacts.isEmpty() ||
            task->m_changedSyncableContacts.last() != contact)
          return;
        auto remote = contact->remoteObject();
        if (!verified || !remote) {
          task->finishContactResponse(status, etag, errors, response);
          return;
        }
        logInfo([&] {
          auto card = contact->realObjectData();
          return task->prefix() +
                 QStringLiteral(
                     "retrying an iCloud contact at its verified address: %1 (%2), old "
                     "filename: %3, new filename: %4")
                     .arg(card ? card->titleStr().value_or(QString()) : QString(), contact->uid(),
                          remote->remoteID().value_or(QString()), *filename);
        });
        remote->setRemoteID(*filename);
        task->sendContactChange(contact, remote, href);
      });
  return true;
}

} // namespace zentact
