// The vCard a changed card goes to the server as: made at the push version, fitted to the
// server's quirks (iCloud's whitelisting mark, Google's X-CUSTOM type), and reduced below
// the book's largest card size by dropping non-photo attachments, then note formatting.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardProperty.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Utilities/VCardReader.h"

namespace zentact {

namespace {

constexpr qint64 kDefaultLargestCard = 204800;
const QString kAttachProperty = QStringLiteral("X-OSTREL-ATTACH");
const QString kNotesProperty = QStringLiteral("X-OSTREL-NOTES");

bool hasProperties(const vcard::VCard& card, const QString& name) {
  auto list = card.propertiesWithName(name);
  return list && !list->isEmpty();
}

} // namespace

std::shared_ptr<vcard::VCard> CardDAVSyncTask::vCardForPushContact(
    const std::shared_ptr<ContactMO>& card, int version) {
  VCardReader reader;
  reader.isSyncing = true;
  reader.skipProcessingCategories = !shouldSyncTagsAsCategories();
  return reader.vCardFromContact(card, version, false, false, true, 1, false, m_attachmentDict,
                                 std::nullopt, taskContext());
}

void CardDAVSyncTask::applyGoogleCardDAVCompatibilityToVCard(
    vcard::VCard& vcard, const std::shared_ptr<ContactMO>& card) {
  bool removed = false;
  if (auto list = vcard.propertiesWithName(QStringLiteral("X-CUSTOM")))
    for (const auto& property : *list) {
      auto type = property->parameterWithName(QStringLiteral("TYPE"));
      if (!type || type->values().size() != 1 ||
          type->values().first().compare(QStringLiteral("pref"), Qt::CaseInsensitive) != 0)
        continue;
      property->removeParameterWithName(QStringLiteral("TYPE"));
      removed = true;
    }
  if (removed)
    logDetailed([&] {
      return prefix() +
             QStringLiteral("removing TYPE=pref from Google CardDAV X-CUSTOM payload for %1")
                 .arg(card ? card->titleStr().value_or(QString()) : QString());
    });
}

qint64 CardDAVSyncTask::largestCardSizeForBook(const std::shared_ptr<BookMO>& book) {
  const auto dict =
      addressBookDictForSyncableAddressBook(book ? book->realSyncableInfo() : nullptr);
  const auto value = dict ? dict->value(cardDAVName("max-resource-size")) : basis::Value();
  qint64 limit = value.toInt64().value_or(0);
  if (limit == 0) limit = value.toString().value_or(QString()).trimmed().toLongLong();
  return limit > 0 ? limit : kDefaultLargestCard;
}

std::optional<QByteArray> CardDAVSyncTask::vCardDataForPush(
    const std::shared_ptr<SyncableContactMO>& contact) {
  auto card = contact->realObjectData();
  auto service = taskRemoteService();
  const int version = vCardVersionForContactPush();
  const qint64 limit = largestCardSizeForBook(contact->parentContainer());
  auto vcard = vCardForPushContact(card, version);
  const QString title = card ? card->titleStr().value_or(QString()) : QString();
  if (vcard && service && service->isICloudCardDAV() &&
      vcard->removePropertiesWithName(QStringLiteral("X-APPLE-GUARDIAN-WHITELISTED")))
    logDetailed([&] {
      return prefix() + QStringLiteral("stripping X-APPLE-GUARDIAN-WHITELISTED from %1").arg(title);
    });
  if (vcard && service && service->isGoogleCardDAV())
    applyGoogleCardDAVCompatibilityToVCard(*vcard, card);
  if (!isRemoteTaskContextValid()) return std::nullopt;
  for (;;) {
    QString text;
    if (vcard) {
      vcard::VCardDateFormatter formatter;
      vcard->generate(text, version, formatter);
    }
    const QByteArray data = text.toUtf8();
    if (data.size() < limit) {
      if (data.isEmpty()) {
        logWarn([&] {
          return prefix() + QStringLiteral(
                                "contact vCard could NOT be generated for, check VCF "
                                "data: %1 (%2 kb, vcf str: %3, vCard parsed? %4)")
                                .arg(title)
                                .arg(data.size() / 1024)
                                .arg(text.size())
                                .arg(int(vcard != nullptr));
        });
        logDetailed([&] { return prefix() + QStringLiteral("... vcf: %1").arg(text); });
      } else {
        logDetailed([&] {
          return prefix() + QStringLiteral("contact size looks okay, will push: %1 (%2 kb)")
                                .arg(title)
                                .arg(double(data.size()) / 1024, 0, 'f', 2);
        });
      }
      return data;
    }
    logInfo([&] {
      return prefix() + QStringLiteral(
                            "contact size too big, will strip attachment / notes and "
                            "try again: %1 (%2 kb)")
                            .arg(title)
                            .arg(data.size() / 1024);
    });
    if (hasProperties(*vcard, kAttachProperty)) {
      vcard->removePropertiesWithName(kAttachProperty);
      logInfo(
          [&] { return prefix() + QStringLiteral("stripping attachments from %1").arg(title); });
      addConflict(contact, QStringLiteral("attachment_stripped"), 0);
      for (const auto& attachment : card->attachmentExtras())
        if (attachment && attachment->attachmentTypeInt() != 1)
          ExtraDataMO::deleteExtra(attachment, taskContext(), false, true);
    } else if (hasProperties(*vcard, kNotesProperty)) {
      vcard->removePropertiesWithName(kNotesProperty);
      const auto notes = card->contentStr();
      if (!notes || notes->isEmpty()) {
        logDetailed([&] { return prefix() + QStringLiteral("found NO notes! will not strip..."); });
        return data;
      }
      logInfo([&] { return prefix() + QStringLiteral("stripping rich text from %1").arg(title); });
      addConflict(contact, QStringLiteral("notes_stripped"), 0);
      card->setContentStr(notes);
    } else {
      // Nothing more to drop: the server may still take it, or says why not.
      return data;
    }
    contact->updateInternalModificationDateTo(now(), true, false);
    trackForPendingUIRefresh(contact);
    if (!isRemoteTaskContextValid()) return std::nullopt;
  }
}

} // namespace zentact
