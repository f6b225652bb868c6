// Group cards that earlier versions kept on Google CardDAV servers: once Google contact
// labels are on, they are described for the label reconciliation, which migrates their
// memberships, and offered for deletion from the server.

#include "CardDAVSyncTask.h"

#include "GoogleLabelOptions.h"
#include "GoogleLegacyContactGroup.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"

#include <QUrl>
#include <QUuid>

namespace zentact {

namespace {

constexpr std::uint64_t kMemberFieldType = 10;
const QString kMemberPrefix = QStringLiteral("urn:uuid:");

// A UUID in its textual form becomes its canonical upper-case form; anything else stays.
QString normalizedIdentifier(const QString& text) {
  if (text.size() == 36)
    if (const QUuid uuid = QUuid::fromString(text); !uuid.isNull())
      return uuid.toString(QUuid::WithoutBraces).toUpper();
  return text;
}

} // namespace

bool isGoogleCardDAVContactURL(const std::optional<QString>& url) {
  if (!url) return false;
  const QUrl parsed(*url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  if (parsed.scheme().toLower() != u"https" ||
      parsed.host().toLower() != cardDAVServiceHosts().googleAPIHost.toLower() ||
      (parsed.port() != -1 && parsed.port() != 443) || !parsed.userName().isEmpty() ||
      !parsed.password().isEmpty() || parsed.hasQuery() || parsed.hasFragment())
    return false;
  const auto parts = parsed.path(QUrl::FullyEncoded).split(u'/');
  return parts.size() == 8 && parts[0].isEmpty() && parts[1] == u"carddav" && parts[2] == u"v1" &&
         parts[3] == u"principals" && !parts[4].isEmpty() && parts[5] == u"lists" &&
         !parts[6].isEmpty() && !parts[7].isEmpty();
}

bool isStrongGoogleEntityTag(const std::optional<QString>& tag) {
  if (!tag) return false;
  const QByteArray bytes = tag->toUtf8();
  if (bytes.size() <= 1 || bytes.front() != '"' || bytes.back() != '"') return false;
  for (qsizetype i = 1; i + 1 < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!(byte == 0x21 || (byte >= 0x23 && byte <= 0x7E) || byte >= 0x80)) return false;
  }
  return true;
}

bool CardDAVSyncTask::googleLabelMode() {
  auto service = taskRemoteService();
  return m_readingGoogleGroupsBeforeReseed || (service && googleContactLabelsEnabled(*service));
}

std::optional<QString> CardDAVSyncTask::googleLegacyGroupURLForContact(
    const std::shared_ptr<SyncableContactMO>& record) {
  auto remote = record ? record->remoteObject() : nullptr;
  auto book = record ? record->parentContainer() : nullptr;
  auto container = book ? book->realSyncableInfo() : nullptr;
  auto bookRemote = container ? container->remoteObject() : nullptr;
  if (!remote || !remote->remoteID() || !bookRemote || !bookRemote->remoteID()) return std::nullopt;
  const QString href = hrefForSyncableContact(record, std::nullopt, std::nullopt);
  if (href.isEmpty()) return std::nullopt;
  QString url = URLFromPath(href, false);
  // Outside a run no server URL is cached yet: the account's own one is the base.
  if (!url.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
    if (auto service = taskRemoteService())
      url.prepend(service->url().value_or(QString()).trimmed());
  return url;
}

QList<GoogleLegacyContactGroup> CardDAVSyncTask::googleLegacyContactGroups() {
  QList<GoogleLegacyContactGroup> groups;
  auto service = taskRemoteService();
  if (!service || !googleContactLabelsEnabled(*service)) return groups;
  QHash<QString, QSet<QString>> files;
  QList<std::shared_ptr<ContactMO>> groupCards;
  for (const auto& book : service->containersOwnedByService()) {
    const auto records = Queries::allSyncableObjectsInContainer(book, false, taskContext());
    for (const auto& record : records.value_or(QList<std::shared_ptr<SyncableContactMO>>())) {
      auto card = record ? record->realObjectData() : nullptr;
      if (!card || card->isDeleted()) continue;
      auto remote = record->remoteObject();
      if (card->contactTypeInt() == 2) {
        if (remote) remote->setGoogleLegacyGroupCard(true);
        groupCards.append(card);
        continue;
      }
      QString file = remote ? remote->remoteID().value_or(QString()).section(u'/', -1) : QString();
      if (file.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)) file.chop(4);
      if (file.isEmpty()) continue;
      for (const auto& identifier :
           {record->xPropsDict().value(QStringLiteral("GoogleContactOldUID")).toString(),
            std::optional<QString>(record->uid()), std::optional<QString>(file)})
        if (identifier && !identifier->isEmpty())
          files[normalizedIdentifier(*identifier)].insert(file);
    }
  }
  for (const auto& card : groupCards)
    if (auto group = googleLegacyContactGroup(card, files)) groups.append(*group);
  return groups;
}

std::optional<GoogleLegacyContactGroup> CardDAVSyncTask::googleLegacyContactGroup(
    const std::shared_ptr<ContactMO>& card, const QHash<QString, QSet<QString>>& files) {
  auto record = card ? card->realSyncableInfo() : nullptr;
  if (!record || record->uid().isEmpty()) return std::nullopt;
  GoogleLegacyContactGroup group;
  group.groupUID = record->uid();
  group.name = effectiveGroupTagNameForGroupContact(card);
  if (group.name.isEmpty()) return std::nullopt;
  bool eligible = true;
  for (const auto& field : card->fieldsOfType(kMemberFieldType, false)) {
    const auto text = field ? field->fieldString() : std::nullopt;
    if (!text || !text->startsWith(kMemberPrefix, Qt::CaseInsensitive) ||
        text->size() <= kMemberPrefix.size()) {
      eligible = false;
      continue;
    }
    const QString reference = text->mid(kMemberPrefix.size());
    group.originalMemberUIDs.insert(reference);
    const auto found = files.value(normalizedIdentifier(reference));
    if (found.size() == 1) {
      group.memberUIDs.insert(*found.begin());
    } else {
      group.memberUIDs.insert(reference);
      eligible = false;
    }
  }
  group.href = googleLegacyGroupURLForContact(record);
  if (auto remote = record->remoteObject()) group.eTag = remote->dynContactETag();
  group.isEligibleForCleanup = eligible && isGoogleCardDAVContactURL(group.href) &&
                               isStrongGoogleEntityTag(group.eTag) &&
                               card->effectiveAccessWhileSyncing(true) >= AccessType(3);
  return group;
}

} // namespace zentact
