// Related-name fields: resolving "urn:uuid:" references and plain names to cards, and
// the name a field shows.

#include "BookMO.h"
#include "CardServices.h"
#include "ContactMO.h"
#include "FieldDataMO.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Queries/Queries.h"
#include "basis/text/Collator.h"

#include <QRegularExpression>

namespace zentact {

namespace {

const QString kReferencePrefix = QStringLiteral("urn:uuid:");

bool sameCard(const ContactMO& a, const ContactMO& b) {
  return a.childPathToServiceUID() == b.childPathToServiceUID();
}

bool sameCard(const ContactPtr& a, const ContactPtr& b) {
  return a && b && sameCard(*a, *b);
}

std::shared_ptr<BookMO> mirroredBook(const ContactMO& card) {
  const auto mirror = card.realSyncableInfo();
  return mirror ? mirror->parentContainer() : nullptr;
}

std::shared_ptr<RemoteServiceMO> accountOfBook(const std::shared_ptr<BookMO>& book) {
  const auto mirror = book ? book->realSyncableInfo() : nullptr;
  return mirror ? mirror->ownedBy() : nullptr;
}

// "Jane Smith" passes; one word does not.
bool hasTwoWords(const QString& name) {
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));
  return name.trimmed().split(kSpace, Qt::SkipEmptyParts).size() >= 2;
}

bool passesNameCheck(ContactMO& card, const QString& name, const FieldDataMO& field) {
  if (!hasTwoWords(name)) return false;
  const std::uint64_t relation = field.fieldLabelTypeInt() & 0x0FFF;
  const bool anyKind = relation == 0 || relation == 1 || relation == 19;
  if (!anyKind && card.contactTypeInt() != 0) return false;
  const QString title = card.titleStr().value_or(QString()).trimmed();
  const QString wanted = name.trimmed();
  if (title.isEmpty() || wanted.isEmpty()) return false;
  static const basis::Collator kFolding = basis::Collator::caseAndDiacriticInsensitive(u"");
  return kFolding.equal(title, wanted);
}

QString identityKey(ContactMO& card) {
  const QString link = card.localLinkID().value_or(QString()).trimmed();
  if (!link.isEmpty()) return QStringLiteral("link:") + link;
  const auto mirror = card.realSyncableInfo();
  const QString uid = mirror ? mirror->uid().trimmed() : QString();
  const auto book = card.parentContainerDirect();
  const auto bookMirror = book ? book->realSyncableInfo() : nullptr;
  if (!uid.isEmpty() && bookMirror && !bookMirror->uid().isEmpty())
    return QStringLiteral("path:") + uid + u'/' + book->containerPathToServiceUID();
  return QStringLiteral("object:") + card.objectID().uriRepresentation();
}

ContactPtr navigationChoice(const QList<ContactPtr>& candidates, const ContactPtr& parent) {
  QSet<QString> identities;
  QList<ContactPtr> cards;
  for (const auto& candidate : candidates)
    for (const auto& card : candidate->linkedContacts()) {
      if (card.get() == parent.get() ||
          std::any_of(cards.begin(), cards.end(), [&](const auto& c) { return c == card; }))
        continue;
      identities.insert(identityKey(*card));
      cards.append(card);
    }
  if (identities.size() != 1) return nullptr;
  return FieldDataMO::preferredRelatedContactFrom(cards, parent, nullptr);
}

enum class Lookup { identifierOnly, titleEqualsName, anyTitleHit, navigation };

} // namespace

QList<ContactPtr> FieldDataMO::contactsForRelatedIdentifier(
    const QString& identifier, const store::ManagedObjectContextPtr& context) {
  QList<ContactPtr> cards;
  for (const auto& mirror : Queries::syncableChildenForUID(identifier, nullptr, true, context)
                                .value_or(Queries::List<SyncableContactMO>{}))
    if (auto card = mirror->realObjectData()) cards.append(card);
  if (!cards.isEmpty()) return cards;
  for (const auto& remote : Queries::remoteObjectsForRemoteID(identifier, context)
                                .value_or(Queries::List<RemoteObjectMO>{}))
    if (const auto mirror = as<SyncableContactMO>(remote->localObjectDirect()))
      if (auto card = mirror->realObjectData()) cards.append(card);
  return cards;
}

ContactPtr FieldDataMO::preferredRelatedContactFrom(const QList<ContactPtr>& candidates,
                                                    const ContactPtr& parentContact,
                                                    const std::shared_ptr<BookMO>& parentBook) {
  QList<ContactPtr> linked;
  for (const auto& candidate : candidates)
    for (const auto& card : candidate->linkedContacts())
      if (!linked.contains(card)) linked.append(card);
  if (linked.size() == 1 && !sameCard(linked.first(), parentContact)) return linked.first();

  std::shared_ptr<BookMO> book = parentBook;
  if (parentContact)
    if (auto own = parentContact->realParentContainer()) book = own;
  const auto account = book ? book->getRemoteService() : nullptr;

  ContactPtr sameAccount;
  for (const auto& card : linked) {
    const auto cardBook = mirroredBook(*card);
    const bool isParent = sameCard(card, parentContact);
    if ((cardBook && book && cardBook.get() == book.get()) || (!cardBook && !book)) {
      if (!isParent) return card;
    }
    const auto cardAccount = accountOfBook(cardBook);
    if ((!cardAccount && !account) || (cardAccount && account && cardAccount == account)) {
      if (!isParent) sameAccount = card;
    }
  }
  if (sameAccount) return sameAccount;
  for (const auto& card : linked)
    if (!sameCard(card, parentContact)) return card;
  return nullptr;
}

ContactPtr FieldDataMO::relatedContact(const std::optional<QString>& fieldText,
                                       const ContactPtr& parent,
                                       const std::shared_ptr<BookMO>& parentBook,
                                       const store::ManagedObjectContextPtr& context) {
  if (!fieldText || !fieldText->startsWith(kReferencePrefix)) return nullptr;
  const QString identifier = fieldText->mid(kReferencePrefix.size()).section(u':', 0, 0);
  if (identifier.isEmpty()) return nullptr;
  return preferredRelatedContactFrom(contactsForRelatedIdentifier(identifier, context), parent,
                                     parentBook);
}

namespace {

ContactPtr resolve(FieldDataMO& field, Lookup lookup,
                   const store::ManagedObjectContextPtr& context) {
  const auto parent = std::dynamic_pointer_cast<ContactMO>(field.parentObject());
  if (!parent) return nullptr;
  const QString text = field.fieldString().value_or(QString());
  QList<ContactPtr> candidates;
  QString name = text;
  if (text.startsWith(kReferencePrefix)) {
    const QStringList pieces = text.mid(kReferencePrefix.size()).split(u':');
    name = pieces.mid(1).join(u':');
    candidates = FieldDataMO::contactsForRelatedIdentifier(pieces.first(), context);
    if (auto found = FieldDataMO::preferredRelatedContactFrom(candidates, parent, nullptr))
      return found;
  }
  if (lookup == Lookup::identifierOnly)
    return FieldDataMO::preferredRelatedContactFrom(candidates, parent, nullptr);
  if (!name.isEmpty()) {
    for (const auto& hit : cardTitleSearch().contactsMatchingTitle(name, context)) {
      if (!hit || candidates.contains(hit)) continue;
      bool accepted = true;
      if (lookup == Lookup::titleEqualsName) {
        const auto title = hit->titleStr();
        accepted = title && title->compare(name, Qt::CaseInsensitive) == 0;
      } else if (lookup == Lookup::navigation) {
        accepted = passesNameCheck(*hit, name, field);
      }
      if (accepted) candidates.append(hit);
    }
  }
  if (lookup == Lookup::navigation) return navigationChoice(candidates, parent);
  return FieldDataMO::preferredRelatedContactFrom(candidates, parent, nullptr);
}

} // namespace

ContactPtr FieldDataMO::contactFromRelatedFieldWithLookupMode(
    std::uint64_t mode, const store::ManagedObjectContextPtr& context) {
  const Lookup lookup = mode == 1   ? Lookup::titleEqualsName
                        : mode == 2 ? Lookup::anyTitleHit
                                    : Lookup::identifierOnly;
  return resolve(*this, lookup, context);
}

ContactPtr FieldDataMO::contactFromRelatedFieldForNavigationUsingContext(
    const store::ManagedObjectContextPtr& context) {
  return resolve(*this, Lookup::navigation, context);
}

QString FieldDataMO::contactDisplayNameFromRelatedFieldWithDefaultOrder(
    NameOrderType order, bool merged, const store::ManagedObjectContextPtr& context,
    std::uint64_t mode) {
  if (const auto card = contactFromRelatedFieldWithLookupMode(mode, context))
    return contactNameProvider().formattedName(*card, merged, false, order).value_or(QString());
  return storedDisplayNameFromRelatedField();
}

QString FieldDataMO::storedDisplayNameFromRelatedField() const {
  QString text = fieldString().value_or(QString());
  if (text.startsWith(kReferencePrefix)) {
    const QStringList pieces = text.mid(kReferencePrefix.size()).split(u':');
    if (pieces.size() >= 2) text = pieces.mid(1).join(u':');
  }
  return contactNameProvider()
      .formattedName(text, false, NameOrderType::byDefault)
      .value_or(QString());
}

} // namespace zentact
