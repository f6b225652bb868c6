// Tags as group cards, both ways: after a pull the server's group cards become the tags
// of their members; before a push the tags of a book's cards become its group cards.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardProperty.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"

namespace zentact {

namespace {

constexpr std::uint64_t kMemberFieldType = 10;
const QString kMemberPrefix = QStringLiteral("urn:uuid:");
const QString kListSeparator = QStringLiteral("|&|");

QString lastNameOf(const std::shared_ptr<ContactMO>& card) {
  return card->value(ContactAttribute::lastName()).toString().value_or(QString());
}

QSet<QString> tagSet(const std::optional<QStringList>& tags) {
  const auto list = tags.value_or(QStringList());
  return QSet<QString>(list.begin(), list.end());
}

QStringList sortedList(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

} // namespace

bool CardDAVSyncTask::groupTitleMatchesCommaSeparatedLastName(const QString& title,
                                                              const std::optional<QString>& last) {
  if (!last) return false;
  const auto values = last->split(kListSeparator);
  const auto parts = title.split(u',');
  if (values.size() <= 1 || values.size() != parts.size()) return false;
  for (qsizetype i = 0; i < values.size(); ++i)
    if (values[i].trimmed().compare(parts[i].trimmed(), Qt::CaseInsensitive) != 0) return false;
  return true;
}

QString CardDAVSyncTask::effectiveGroupTagNameForGroupContact(
    const std::shared_ptr<ContactMO>& card) {
  if (!card) return QString();
  const QString title = card->titleStr().value_or(QString()).trimmed();
  const QString lastRaw = lastNameOf(card);
  const QString last = lastRaw.trimmed();
  if (!title.isEmpty() && title.compare(last, Qt::CaseInsensitive) == 0) return title;
  const QString joined = lastRaw.split(kListSeparator).join(QStringLiteral(", ")).trimmed();
  if (groupTitleMatchesCommaSeparatedLastName(title, lastRaw)) return title;
  if (!title.isEmpty() && !joined.isEmpty()) {
    if (title.compare(joined, Qt::CaseInsensitive) == 0) return title;
    if (title.endsWith(u':')) return title + u' ' + joined;
    if (joined.endsWith(u':')) return joined + u' ' + title;
  }
  if (title.contains(u':')) return title;
  if (joined.contains(u':')) return joined;
  if (!title.isEmpty() && !joined.isEmpty()) return QStringLiteral("%1: %2").arg(title, joined);
  return title.isEmpty() ? joined : title;
}

bool CardDAVSyncTask::groupVCardHasUsableName(const vcard::VCard& card) {
  if (auto names = card.propertiesWithName(QStringLiteral("FN")))
    for (const auto& property : *names)
      if (!property->textValue().trimmed().isEmpty()) return true;
  if (auto names = card.propertiesWithName(QStringLiteral("N"))) {
    for (const auto& property : *names) {
      if (auto value = std::dynamic_pointer_cast<vcard::VCardNValue>(property->value())) {
        for (const auto* list : {&value->first(), &value->middle(), &value->last(),
                                 &value->prefix(), &value->suffix()})
          for (const auto& part : *list)
            if (!part.trimmed().isEmpty()) return true;
      } else if (!property->textValue().trimmed().isEmpty()) {
        return true;
      }
    }
  }
  return false;
}

void CardDAVSyncTask::notePulledGroupDeletion() {
  groupMembershipsChanged = true;
  // A group gone during a Google re-seed: the account is read once more after this run.
  if (m_reseedingGoogleContactGroups && !m_readingGoogleGroupsBeforeReseed)
    m_addressbookHasMoreDataToSync = true;
}

void CardDAVSyncTask::processGroupChanges() {
  inContext("processGroupChanges", [this] {
    projectGroupChangesKeepingExistingTags(false);
    if (isRemoteTaskContextValid()) next(&CardDAVSyncTask::endOfSync);
  });
}

void CardDAVSyncTask::projectGroupChangesKeepingExistingTags(bool keep) {
  auto service = taskRemoteService();
  auto context = taskContext();
  if (!service || !context) return;
  const auto books = service->containersOwnedByService();
  const auto groups =
      Queries::groupContactsFromContainers(books, context).value_or(Queries::List<ContactMO>());
  logDetailed([&] {
    return prefix() +
           QStringLiteral(
               "processGroupChanges, contacts of type groups changed: %1, all groupedContacts: %2")
               .arg(sortedList(m_groupUIDsUpdatedDuringSync).join(u','))
               .arg(groups.size());
  });
  QMap<QString, QSet<QString>> map;
  QSet<QString> nameless;
  for (const auto& group : groups) {
    const QString name = effectiveGroupTagNameForGroupContact(group);
    const auto members = group->fieldsOfType(kMemberFieldType, false);
    const bool named = !name.trimmed().isEmpty();
    if (!named)
      logInfo([&] {
        return prefix() + QStringLiteral(
                              "ignoring nameless grouped contact (%1) with %2 member(s) during "
                              "pull reconciliation")
                              .arg(group->uid())
                              .arg(members.size());
      });
    for (const auto& field : members) {
      const QString text = field->fieldString().value_or(QString());
      if (text.size() <= 9) continue;
      const QString member = text.mid(9);
      if (named)
        map[member].insert(name);
      else
        nameless.insert(member);
    }
  }
  const auto now = this->now();
  auto apply = [&](const std::shared_ptr<ContactMO>& card,
                   const std::shared_ptr<SyncableContactMO>& record, const QSet<QString>& tags) {
    card->setTagListValue(
        tags.isEmpty() ? std::nullopt : std::optional<QStringList>(sortedList(tags)),
        QStringLiteral("tags"));
    card->calcSearchText();
    record->updateInternalModificationDateTo(now, true, false);
    trackForPendingUIRefresh(record);
  };
  for (const auto& card : Queries::contactsWithTagsFromContainers(books, context)
                              .value_or(Queries::List<ContactMO>())) {
    auto record = card->realSyncableInfo();
    if (!record) continue;
    const QString uid = record->uid();
    const QSet<QString> current = tagSet(card->tagsUnarchived());
    if (map.contains(uid)) {
      const QSet<QString> groupTags = map.take(uid);
      QSet<QString> fresh = groupTags;
      if (keep || nameless.contains(uid)) {
        fresh.unite(current);
        if (keep && !groupTags.contains(current))
          record->setSyncedDateTime(basis::Date::distantPast());
      }
      if (!keep && m_contactUIDsWithUpdatedCategories.contains(uid) && !current.isEmpty() &&
          m_groupUIDsUpdatedDuringSync.isEmpty()) {
        logDetailed([&] {
          return prefix() + QStringLiteral(
                                "ignoring taking tags grouped contact, no groups updated, while "
                                "contact (%1)'s tags changed during sync")
                                .arg(uid);
        });
        record->setSyncedDateTime(basis::Date::distantPast());
      } else if (fresh != current) {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("taking tags from grouped contacts: %1 (%2) => %3 (old: %4)")
                     .arg(card->titleStr().value_or(QString()), uid, sortedList(fresh).join(u','),
                          sortedList(current).join(u','));
        });
        apply(card, record, fresh);
      }
    } else if (!current.isEmpty()) {
      if (keep) {
        record->setSyncedDateTime(basis::Date::distantPast());
      } else if (nameless.contains(uid)) {
        logInfo([&] {
          return prefix() +
                 QStringLiteral(
                     "preserving tags for contact (%1) referenced by nameless grouped contact")
                     .arg(uid);
        });
      } else {
        logDetailed([&] {
          return prefix() + QStringLiteral(
                                "Contact (%1) is not a member of any existing group, found with "
                                "tags (%2), clearing")
                                .arg(uid, sortedList(current).join(u','));
        });
        apply(card, record, {});
      }
    }
    postPendingObjectsToUIForRefreshImmediately(false);
  }
  if (!map.isEmpty()) logDetailed([&] { return prefix() + QStringLiteral("processNewTags"); });
  while (isRemoteTaskContextValid() && !map.isEmpty()) {
    const QString uid = map.firstKey();
    const QSet<QString> tags = map.take(uid);
    for (const auto& record : Queries::syncableChildenForUID(uid, nullptr, true, context)
                                  .value_or(Queries::List<SyncableContactMO>())) {
      auto book = record->parentContainer();
      auto container = book ? book->realSyncableInfo() : nullptr;
      auto card = record->realObjectData();
      if (!container || container->ownedBy() != service || !card) continue;
      logDetailed([&] {
        return prefix() + QStringLiteral("saving new tags into contact: %1 (%2)")
                              .arg(card->titleStr().value_or(QString()), uid);
      });
      apply(card, record, tags);
      break;
    }
    postPendingObjectsToUIForRefreshImmediately(false);
  }
}

// ---- Group cards for tags

void CardDAVSyncTask::updateGroupVCardsForTaggedContactsInAddressBook(
    const std::shared_ptr<BookMO>& book) {
  auto service = taskRemoteService();
  auto context = taskContext();
  if (!service || !CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(service.get())) return;
  if (!lastSuccessfulSyncCompletionTime()) {
    logDetailed([&] {
      return prefix() +
             QStringLiteral("skipping adding synthesized group changes during initial sync");
    });
    return;
  }
  QList<std::shared_ptr<ContactMO>> groups =
      Queries::groupContactsFromContainer(book, context).value_or(Queries::List<ContactMO>());
  QSet<QString> known;
  QSet<QString> deleted;
  if (!groups.isEmpty()) {
    for (const auto& record : Queries::allSyncableObjectsInContainer(book, false, context)
                                  .value_or(Queries::List<SyncableContactMO>())) {
      auto card = record->realObjectData();
      if (card && card->contactTypeInt() != 2 && !record->uid().isEmpty())
        known.insert((kMemberPrefix + record->uid()).toLower());
    }
    for (const auto& record : m_changedSyncableContacts)
      if (record && !record->realObjectData() && record->parentContainer() == book &&
          !record->uid().isEmpty())
        deleted.insert((kMemberPrefix + record->uid()).toLower());
  }
  const auto tagged =
      Queries::contactsWithTagsFromContainer(book, context).value_or(Queries::List<ContactMO>());
  const QStringList ambiguousNames = reconcileStoredCommaGroupTags(groups, tagged);
  QMap<QString, QSet<QString>> tagMap;
  for (const auto& card : tagged) {
    auto record = card->realSyncableInfo();
    if (!record) continue;
    for (const auto& tag : card->tagsUnarchived().value_or(QStringList())) {
      if (tag.trimmed().isEmpty()) {
        logInfo([&] {
          return prefix() +
                 QStringLiteral("ignoring blank tag on contact (%1) during group vCard synthesis")
                     .arg(card->titleStr().value_or(QString()));
        });
        continue;
      }
      tagMap[tag].insert(kMemberPrefix + record->uid());
    }
  }
  QMap<QString, QSet<QString>> doneMap;
  auto queue = [&](const std::shared_ptr<ContactMO>& group) {
    auto record = group->realSyncableInfo();
    if (!record) return;
    const auto at = now();
    record->setDateTimeUserModification(at);
    record->updateInternalModificationDateTo(at, true, false);
    m_changedSyncableContacts.prepend(record);
  };
  auto setMembers = [&](const std::shared_ptr<ContactMO>& group, const QSet<QString>& members) {
    for (const auto& field : group->fieldsOfType(kMemberFieldType, false))
      ExtraDataMO::deleteExtra(field, context, false, true);
    for (const auto& member : sortedList(members))
      group->addFieldOfType(kMemberFieldType, 0, member, true, context);
  };
  for (const auto& group : groups) {
    QString name = effectiveGroupTagNameForGroupContact(group);
    if (ambiguousNames.contains(name)) {
      // Which cards the group meant cannot be told: the server's copy comes back instead.
      logInfo([&] {
        return prefix() + QStringLiteral(
                              "preserving ambiguous comma-group membership and "
                              "requesting its server copy: %1 (%2)")
                              .arg(name, group->uid());
      });
      if (auto record = group->realSyncableInfo(); record && record->remoteObject())
        fetchNeededForSyncableContact(record);
      tagMap.remove(name);
      continue;
    }
    const QString title = group->titleStr().value_or(QString()).trimmed();
    const QString last = lastNameOf(group).trimmed();
    const bool splitNamed = !title.isEmpty() && !last.isEmpty() &&
                            name.compare(title, Qt::CaseInsensitive) != 0 &&
                            !title.contains(u':') && !last.contains(u':');
    const auto fields = group->fieldsOfType(kMemberFieldType, false);
    if (name.trimmed().isEmpty()) {
      logInfo([&] {
        return prefix() + QStringLiteral(
                              "preserving nameless contact group (%1) with %2 member(s) during "
                              "group vCard synthesis")
                              .arg(group->uid())
                              .arg(fields.size());
      });
      continue;
    }
    QSet<QString> current;
    for (const auto& field : fields)
      if (auto text = field->fieldString(); text && !text->isEmpty()) current.insert(*text);
    std::optional<QSet<QString>> found;
    std::optional<QString> matchedKey;
    bool ambiguous = false;
    if (tagMap.contains(name)) {
      found = tagMap.value(name);
      matchedKey = name;
    } else if (doneMap.contains(name)) {
      found = doneMap.value(name);
    } else {
      QStringList doneKeys;
      for (const auto& key : doneMap.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0) doneKeys.append(key);
      QStringList tagKeys;
      for (const auto& key : tagMap.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0) tagKeys.append(key);
      if (doneKeys.size() > 1 || (doneKeys.size() == 1 && !tagKeys.isEmpty()) ||
          tagKeys.size() > 1) {
        ambiguous = true;
      } else if (doneKeys.size() == 1) {
        found = doneMap.value(doneKeys.first());
        name = doneKeys.first();
      } else if (tagKeys.size() == 1) {
        logInfo([&] {
          return prefix() + QStringLiteral("recovered group tag name '%1' -> '%2' (members: %3)")
                                .arg(name, tagKeys.first())
                                .arg(current.size());
        });
        name = tagKeys.first();
        found = tagMap.value(name);
        matchedKey = name;
      }
    }
    if (!found && !ambiguous && !current.isEmpty()) {
      // A tag named as an older rule named the group: it ends with the group's last names
      // and starts with its title.
      const QString suffix =
          last.isEmpty()
              ? QString()
              : QStringLiteral(": ") + last.split(kListSeparator).join(QStringLiteral(", "));
      QStringList candidates;
      for (const auto* map : {&tagMap, &doneMap})
        for (const auto& key : map->keys()) {
          const bool qualifies = key.compare(name, Qt::CaseInsensitive) == 0 ||
                                 (!suffix.isEmpty() && key.endsWith(suffix, Qt::CaseInsensitive));
          if (!qualifies) continue;
          if (key != name && title.isEmpty())
            ambiguous = true;
          else if (title.isEmpty() || key.startsWith(title, Qt::CaseInsensitive))
            candidates.append(key);
        }
      if (!ambiguous && candidates.size() == 1) {
        logInfo([&] {
          return prefix() + QStringLiteral("recovered group tag name '%1' -> '%2' (members: %3)")
                                .arg(name, candidates.first())
                                .arg(current.size());
        });
        name = candidates.first();
        if (tagMap.contains(name)) {
          found = tagMap.value(name);
          matchedKey = name;
        } else {
          found = doneMap.value(name);
        }
      } else if (candidates.size() > 1) {
        ambiguous = true;
      }
    }
    QSet<QString> members = found.value_or(QSet<QString>());
    qsizetype unresolved = 0;
    for (const auto& member : current)
      if (!known.contains(member.toLower()) && !deleted.contains(member.toLower())) {
        members.insert(member);
        ++unresolved;
      }
    if (unresolved > 0)
      logInfo([&] {
        return prefix() + QStringLiteral(
                              "preserving %1 unresolved member(s) in contact group '%2' (%3) "
                              "during group vCard synthesis")
                              .arg(unresolved)
                              .arg(name, group->uid());
      });
    if (found && !name.isEmpty() && group->effectiveAccessWhileSyncing(true) >= AccessType(3) &&
        title.compare(name, Qt::CaseInsensitive) != 0) {
      logInfo([&] {
        return prefix() + QStringLiteral("normalizing group name '%1' -> '%2' (%3)")
                              .arg(title, name, group->uid());
      });
      group->setTitleStr(name);
      group->setValue(ContactAttribute::lastName(), name);
      queue(group);
    }
    if (members != current) {
      if (!found && (ambiguous || splitNamed)) {
        logInfo([&] {
          return prefix() + QStringLiteral(
                                "skipping membership update for unmatched group '%1' (%2) with %3 "
                                "members (ambiguous name recovery; preventing potential data loss)")
                                .arg(name, group->uid())
                                .arg(fields.size());
        });
      } else {
        if (members.isEmpty())
          logDetailed([&] {
            return prefix() + QStringLiteral(
                                  "clearing members for contact group '%1' (%2) after "
                                  "confirmed local tag changes or deletions (previous "
                                  "members: %3)")
                                  .arg(name, group->uid())
                                  .arg(fields.size());
          });
        else
          logDetailed([&] {
            return prefix() + QStringLiteral("update contact group: %1, updated members: %2")
                                  .arg(name, sortedList(members).join(u','));
          });
        setMembers(group, members);
        queue(group);
      }
    }
    if (matchedKey) doneMap.insert(*matchedKey, tagMap.take(*matchedKey));
  }
  for (auto it = tagMap.begin(); it != tagMap.end(); ++it) {
    if (it.key().trimmed().isEmpty()) {
      logInfo(
          [&] { return prefix() + QStringLiteral("skipping creation of blank contact group"); });
      continue;
    }
    auto group = CommonDataMO::makeContactInBook(book, context, true, false);
    group->setContactTypeInt(2);
    group->setTitleStr(it.key());
    group->setValue(ContactAttribute::lastName(), it.key());
    setMembers(group, it.value());
    logDetailed([&] {
      return prefix() + QStringLiteral("create new contact group: %1 (%2) with total members: %3")
                            .arg(it.key(), group->realSyncableInfo()->uid())
                            .arg(it.value().size());
    });
    queue(group);
  }
}

// ---- Repairs: tags an older group-name rule left on cards, and member references to a
// card whose UID the server changed when it took it

QStringList CardDAVSyncTask::reconcileStoredCommaGroupTags(
    const QList<std::shared_ptr<ContactMO>>& groups,
    const QList<std::shared_ptr<ContactMO>>& contacts) {
  QStringList ambiguous;
  if (groups.isEmpty() || contacts.isEmpty()) return ambiguous;
  QSet<QString> names;
  QList<QString> effective;
  for (const auto& group : groups) {
    effective.append(effectiveGroupTagNameForGroupContact(group));
    names.insert(effective.last());
  }
  QMap<QString, QStringList> renames;
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const auto& group = groups[i];
    const QString& name = effective[i];
    const QString title = group->titleStr().value_or(QString()).trimmed();
    const QString last = lastNameOf(group);
    if (title.isEmpty() || last.isEmpty()) continue;
    if (title.contains(u':') || last.contains(u':') ||
        !groupTitleMatchesCommaSeparatedLastName(title, last))
      continue;
    const QString legacy = title + QStringLiteral(": ") + last.trimmed();
    if (!names.contains(legacy)) {
      if (!renames[legacy].contains(name)) renames[legacy].append(name);
      continue;
    }
    // Another group answers to the old name: a card tagged with it but not with this
    // group's name may mean either.
    QSet<QString> members;
    for (const auto& field : group->fieldsOfType(kMemberFieldType, false))
      members.insert(field->fieldString().value_or(QString()).toLower());
    for (const auto& card : contacts) {
      auto record = card->realSyncableInfo();
      if (!record || !members.contains((kMemberPrefix + record->uid()).toLower())) continue;
      const auto tags = card->tagsUnarchived().value_or(QStringList());
      if (tags.contains(legacy) && !tags.contains(name)) {
        ambiguous << name << legacy;
        break;
      }
    }
  }
  if (renames.isEmpty()) return ambiguous;
  for (const auto& card : contacts) {
    const auto old = card->tagsUnarchived().value_or(QStringList());
    QStringList fresh;
    bool replaced = false;
    for (const auto& tag : old) {
      QString mapped = tag;
      if (auto it = renames.constFind(tag); it != renames.constEnd() && it->size() == 1) {
        mapped = it->first();
        replaced = true;
      }
      if (!fresh.contains(mapped)) fresh.append(mapped);
    }
    if (!replaced) continue;
    card->setTagListValue(fresh, QStringLiteral("tags"));
    card->calcSearchText();
    auto record = card->realSyncableInfo();
    if (record) {
      record->updateInternalModificationDateTo(now(), true, false);
      trackForPendingUIRefresh(record);
    }
    logInfo([&] {
      return QStringLiteral(
                 "CardDAVSyncTask: reconciled stored comma-group tags for %1 (%2): %3 "
                 "-> %4")
          .arg(card->titleStr().value_or(QString()), record ? record->uid() : QString(),
               old.join(QStringLiteral(", ")), fresh.join(QStringLiteral(", ")));
    });
  }
  return ambiguous;
}

bool CardDAVSyncTask::fixupGroupChangesForTags(const QStringList& tags, const QString& oldUID,
                                               const QString& newUID) {
  if (tags.isEmpty()) return false;
  bool changed = false;
  for (const auto& record : m_changedSyncableContacts) {
    if (!record || record->isDeleted()) continue;
    auto card = record->realObjectData();
    if (!card || card->contactTypeInt() != 2 ||
        !tags.contains(card->titleStr().value_or(QString())))
      continue;
    bool rewritten = false;
    for (const auto& field : card->fieldsOfType(kMemberFieldType, false))
      if (field->fieldString().value_or(QString()).endsWith(oldUID)) {
        field->setFieldString(kMemberPrefix + newUID);
        rewritten = true;
      }
    if (rewritten) {
      record->updateInternalModificationDateTo(now(), true, false);
      trackForPendingUIRefresh(record);
      changed = true;
    }
    postPendingObjectsToUIForRefreshImmediately(false);
  }
  postPendingObjectsToUIForRefreshImmediately(false);
  return changed;
}

void CardDAVSyncTask::adoptUIDFromAddMemberLocation(
    const std::shared_ptr<SyncableContactMO>& contact, const QString& newUID) {
  const QString oldUID = contact->uid();
  if (newUID.isEmpty() || newUID == oldUID) return;
  logInfo([&] {
    return prefix() + QStringLiteral(
                          "add-member changed UID from %1 -> %2, fixing pending "
                          "grouped contacts' memberships")
                          .arg(oldUID, newUID);
  });
  // The old UID stays behind as a deleted card, so that what referred to it goes too.
  auto placeholder = ContactMO::makeFakeDeletedObject(
      ModelTypeString::SyncableContact(), contact->parentContainer(), taskContext(), true);
  if (placeholder) placeholder->setUid(oldUID);
  auto props = contact->xPropsDict();
  props.insert(QStringLiteral("GoogleContactOldUID"), oldUID);
  contact->setXPropsDict(props);
  contact->setUid(newUID);
  contact->updateInternalModificationDateTo(now(), true, false);
  if (placeholder) trackForPendingUIRefresh(placeholder);
  trackForPendingUIRefresh(contact);
  auto card = contact->realObjectData();
  const auto tags = card ? card->tagsUnarchived().value_or(QStringList()) : QStringList();
  if (fixupGroupChangesForTags(tags, oldUID, newUID))
    logDetailed([&] { return prefix() + QStringLiteral("did update..."); });
  else
    logInfo([&] { return prefix() + QStringLiteral("nothing to update..."); });
}

} // namespace zentact
