// Linked cards: one person kept in several books shares a link ID. The link table maps
// each link ID to its cards' object IDs; merged readers take a value from the card and,
// where it lacks one, from its linked cards, or combine the values of all of them.

#include "ContactMO.h"
#include "FieldDataMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/LinkedContactMap.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "basis/text/Collator.h"

#include <QLocale>

namespace zentact {

namespace {

bool gone(const ContactMO& card) {
  return retainedObjectHasBeenDeleted(card);
}

// A card of this Mac, or of an account that is enabled and not being added.
bool hasUsableAccount(const ContactMO& card) {
  const auto account = card.getRemoteService();
  return !account || account->serviceEnabledAndNotPendingAdditionBool();
}

bool isWritable(ContactMO& card) {
  return card.effectiveAccessWhileSyncing(false) >= kAccessReadWrite;
}

QList<ContactPtr> cardOnly(ContactMO& card) {
  return {std::static_pointer_cast<ContactMO>(card.shared_from_this())};
}

// The raw linked cards, or the card alone when the table has no entry for its link.
QList<ContactPtr> rawLinkedOrSelf(ContactMO& card) {
  const auto context = contextOf(card);
  if (!context) return cardOnly(card);
  return card.rawLinkedContactsUsingContext(context).value_or(cardOnly(card));
}

// Present for the merged-source question: set, and a number only when not 0.
bool isPresentValue(const basis::Value& value) {
  if (value.isNull()) return false;
  if (value.isNumber()) return value.toDouble().value_or(0) != 0;
  return true;
}

} // namespace

void ContactMO::loadLinkedContactsUsingContext(const store::ManagedObjectContextPtr& context) {
  LinkedContactMap table;
  for (const auto& card : Queries::allContactsWithLinkIDSet(std::nullopt, context)
                              .value_or(Queries::List<ContactMO>{})) {
    const auto linkID = card->localLinkID();
    if (!linkID || !hasUsableAccount(*card)) continue;
    table[*linkID].insert(card->objectID());
  }
  withLinkedContactMap([&](LinkedContactMap& map) { map.swap(table); });
}

void ContactMO::setLinkedContacts(const std::optional<QSet<store::ObjectID>>& ids,
                                  const QString& linkID) {
  withLinkedContactMap([&](LinkedContactMap& map) {
    if (ids && !ids->isEmpty())
      map.insert(linkID, *ids);
    else
      map.remove(linkID);
  });
}

std::optional<QList<ContactPtr>> ContactMO::contactsWithLinkID(
    const QString& linkID, const store::ManagedObjectContextPtr& context) {
  auto ids =
      withLinkedContactMap([&](LinkedContactMap& map) -> std::optional<QSet<store::ObjectID>> {
        const auto found = map.constFind(linkID);
        if (found == map.constEnd()) return std::nullopt;
        return *found;
      });
  if (!ids || ids->isEmpty()) return std::nullopt;
  QList<ContactPtr> cards;
  QList<store::ObjectID> stale;
  for (const auto& id : *ids) {
    basis::Error error;
    const auto card = as<ContactMO>(context->existingObject(id, &error));
    if (card)
      cards.append(card);
    else
      stale.append(id);
  }
  if (!stale.isEmpty()) {
    for (const auto& id : stale) ids->remove(id);
    // Stored even when now empty: the next lookup then finds the entry empty.
    withLinkedContactMap([&](LinkedContactMap& map) { map.insert(linkID, *ids); });
  }
  sortLinkedContactsByUID(cards, [](const ContactPtr& c) { return c->uid(); });
  return cards;
}

std::optional<QList<ContactPtr>> ContactMO::rawLinkedContactsUsingContext(
    const store::ManagedObjectContextPtr& context) {
  const auto linkID = localLinkID();
  if (!linkID) return cardOnly(*this);
  return contactsWithLinkID(*linkID, context);
}

QList<ContactPtr> ContactMO::linkedContacts() {
  const auto context = contextOf(*this);
  if (!context) return cardOnly(*this);
  QList<ContactPtr> out;
  for (const auto& card : rawLinkedContactsUsingContext(context).value_or(cardOnly(*this)))
    if (!gone(*card) && hasUsableAccount(*card)) out.append(card);
  return out;
}

qsizetype ContactMO::linkedContactsCount() {
  return localLinkID() ? linkedContacts().size() : 1;
}

QList<ContactPtr> ContactMO::linkedContactsFromServiceWithName(const QString& serviceName) {
  QList<ContactPtr> out;
  for (const auto& card : linkedContacts()) {
    const auto account = card->getRemoteService();
    if (account && account->serviceName() == serviceName) out.append(card);
  }
  return out;
}

QList<ContactPtr> ContactMO::writableLinkedContacts() {
  QList<ContactPtr> out;
  for (const auto& card : linkedContacts())
    if (isWritable(*card)) out.append(card);
  return out;
}

basis::Value ContactMO::anyValueForContacts(const QList<ContactPtr>& contacts, const QString& key) {
  for (const auto& card : contacts) {
    if (gone(*card)) continue;
    basis::Value value = card->value(key);
    if (!value.isNull()) return value;
  }
  return {};
}

std::optional<basis::AttributedString> ContactMO::compositeAttributedStringValueForContacts(
    const QList<ContactPtr>& contacts, const QString& key) {
  QList<basis::AttributedString> values;
  for (const auto& card : contacts) {
    if (gone(*card)) continue;
    if (auto value = card->attributedStringValueForKey(key)) values.append(*value);
  }
  if (values.isEmpty()) return std::nullopt;
  qsizetype base = 0;
  for (qsizetype i = 1; i < values.size(); ++i)
    if (values[i].length() > values[base].length()) base = i;
  basis::AttributedString result = values[base];
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i == base || result.string().contains(values[i].string())) continue;
    result.append(basis::AttributedString(QStringLiteral("\n---\n")));
    result.append(values[i]);
  }
  return result;
}

namespace {

// The union of the cards' tag lists in first-seen order; equal texts once.
QStringList unionOfTagLists(const QList<ContactPtr>& contacts, const QString& key) {
  QStringList tags;
  QSet<QString> seen;
  for (const auto& card : contacts) {
    if (gone(*card)) continue;
    for (const QString& tag : card->tagListValueForKey(key).value_or(QStringList{}))
      if (!seen.contains(tag)) {
        seen.insert(tag);
        tags.append(tag);
      }
  }
  return tags;
}

} // namespace

std::optional<QStringList> ContactMO::compositeTagListValueForContacts(
    const QList<ContactPtr>& contacts, const QString& key) {
  QStringList tags = unionOfTagLists(contacts, key);
  if (tags.isEmpty()) return std::nullopt;
  const auto collator = basis::Collator::caseAndDiacriticInsensitive(QLocale().name());
  std::stable_sort(tags.begin(), tags.end(),
                   [&](const QString& a, const QString& b) { return collator.lessThan(a, b); });
  return tags;
}

std::optional<QStringList> ContactMO::compositeUnsortedTagListValueForContacts(
    const QList<ContactPtr>& contacts, const QString& key) {
  QStringList tags = unionOfTagLists(contacts, key);
  if (tags.isEmpty()) return std::nullopt;
  return tags;
}

MergedContactAttributes ContactMO::mergedAttributesForContacts(const QList<ContactPtr>& contacts) {
  MergedContactAttributes merged;
  merged.content = compositeAttributedStringValueForContacts(contacts, QStringLiteral("content"));
  merged.localContent =
      compositeAttributedStringValueForContacts(contacts, QStringLiteral("localContent"));
  merged.tags = compositeTagListValueForContacts(contacts, QStringLiteral("tags"));
  merged.localTags = compositeTagListValueForContacts(contacts, QStringLiteral("localTags"));
  static const QStringList kScalarKeys = {
      QStringLiteral("classification"), QStringLiteral("contactType"),
      QStringLiteral("gender"),         QStringLiteral("firstName"),
      QStringLiteral("lastName"),       QStringLiteral("middleName"),
      QStringLiteral("nameOrder"),      QStringLiteral("status"),
      QStringLiteral("suffix"),         QStringLiteral("prefix"),
      QStringLiteral("localMark"),      QStringLiteral("localShowDatesInCal")};
  for (const QString& key : kScalarKeys) {
    basis::Value value = anyValueForContacts(contacts, key);
    if (!value.isNull()) merged.values.insert(key, value);
  }
  for (const auto& card : contacts) {
    if (gone(*card)) continue;
    const auto created = dateValue(*card, CommonChildAttribute::createTime());
    if (created && (!merged.createTime || *created < *merged.createTime))
      merged.createTime = created;
    const auto mirror = card->realSyncableInfo();
    const auto modified = mirror ? mirror->dateTimeUserModification() : std::nullopt;
    if (modified && (!merged.lastModTime || *modified > *merged.lastModTime)) {
      merged.lastModTime = modified;
      merged.lastModBy = mirror->lastModBy();
    }
  }
  return merged;
}

basis::Value ContactMO::anyValueForKey(const QString& key, bool merged) {
  basis::Value own = value(key);
  if (!own.isNull() || !merged) return own;
  const auto context = contextOf(*this);
  if (!context) return {};
  const auto raw = rawLinkedContactsUsingContext(context);
  return raw ? anyValueForContacts(*raw, key) : basis::Value();
}

long long ContactMO::anyIntegerValueForKey(const QString& key, bool merged) {
  const auto integerOf = [&](const ContactMO& card) {
    return card.value(key).toInt64().value_or(0);
  };
  const long long own = integerOf(*this);
  if (own != 0 || !merged) return own;
  const auto context = contextOf(*this);
  if (!context) return 0;
  for (const auto& card : rawLinkedContactsUsingContext(context).value_or(QList<ContactPtr>{})) {
    if (gone(*card)) continue;
    if (const long long v = integerOf(*card)) return v;
  }
  return 0;
}

std::optional<basis::AttributedString> ContactMO::anyAttributedStringValueForKey(const QString& key,
                                                                                 bool merged) {
  auto own = attributedStringValueForKey(key);
  if (own || !merged) return own;
  const auto context = contextOf(*this);
  if (!context) return std::nullopt;
  for (const auto& card : rawLinkedContactsUsingContext(context).value_or(QList<ContactPtr>{})) {
    if (gone(*card)) continue;
    if (auto v = card->attributedStringValueForKey(key)) return v;
  }
  return std::nullopt;
}

ContactPtr ContactMO::sourceContactForMergedValueForKey(const QString& key) {
  if (isPresentValue(value(key))) return cardOnly(*this).first();
  const auto context = contextOf(*this);
  if (!context) return nullptr;
  for (const auto& card : rawLinkedContactsUsingContext(context).value_or(QList<ContactPtr>{}))
    if (!gone(*card) && isPresentValue(card->value(key))) return card;
  return nullptr;
}

std::optional<basis::AttributedString> ContactMO::compositeAttributedStringValueForKey(
    const QString& key, bool merged) {
  const auto context = contextOf(*this);
  if (!merged || !context) return attributedStringValueForKey(key);
  const auto raw = rawLinkedContactsUsingContext(context);
  return raw ? compositeAttributedStringValueForContacts(*raw, key) : std::nullopt;
}

std::optional<QStringList> ContactMO::compositeTagListValueForKey(const QString& key, bool merged) {
  const auto context = contextOf(*this);
  if (!merged || !context) return tagListValueForKey(key);
  const auto raw = rawLinkedContactsUsingContext(context);
  return raw ? compositeTagListValueForContacts(*raw, key) : std::nullopt;
}

std::optional<QStringList> ContactMO::compositeUnsortedTagListValueForKey(const QString& key,
                                                                          bool merged) {
  const auto context = contextOf(*this);
  if (!merged || !context) return tagListValueForKey(key);
  const auto raw = rawLinkedContactsUsingContext(context);
  return raw ? compositeUnsortedTagListValueForContacts(*raw, key) : std::nullopt;
}

MergedContactAttributes ContactMO::mergedAttributes() {
  const auto context = contextOf(*this);
  if (!context) return {};
  const auto raw = rawLinkedContactsUsingContext(context);
  return raw ? mergedAttributesForContacts(*raw) : MergedContactAttributes{};
}

void ContactMO::getLastModBy(std::optional<QString>* by, basis::Date* time, bool merged) {
  if (by) *by = std::nullopt;
  std::optional<basis::Date> latest;
  const QList<ContactPtr> cards = merged ? rawLinkedOrSelf(*this) : cardOnly(*this);
  for (const auto& card : cards) {
    if (gone(*card)) continue;
    const auto mirror = card->realSyncableInfo();
    const auto modified = mirror ? mirror->dateTimeUserModification() : std::nullopt;
    if (modified && (!latest || *modified > *latest)) {
      latest = modified;
      if (by) *by = mirror->lastModBy();
    }
  }
  if (time) *time = latest.value_or(basis::Date::distantPast());
}

std::optional<basis::Date> ContactMO::createTimeMerged(bool merged) {
  if (!merged || !contextOf(*this)) return dateValue(*this, CommonChildAttribute::createTime());
  std::optional<basis::Date> earliest;
  for (const auto& card : rawLinkedOrSelf(*this)) {
    if (gone(*card)) continue;
    const auto created = dateValue(*card, CommonChildAttribute::createTime());
    if (created && (!earliest || *created < *earliest)) earliest = created;
  }
  return earliest;
}

bool ContactMO::isEmpty() {
  if (contactTypeInt() == 1) return false;
  qsizetype count = objects(ContactAttribute::fields()).size() +
                    objects(ContactAttribute::attachmentExtras()).size();
  for (const QString& key :
       {ContactAttribute::firstName(), ContactAttribute::middleName(), ContactAttribute::lastName(),
        ContactAttribute::suffix(), ContactAttribute::prefix()})
    count += stringValueOrEmpty(*this, key).size();
  return count == 0;
}

} // namespace zentact
