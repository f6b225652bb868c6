// Making and clearing a card's fields: free labels, new fields from texts, dictionaries
// and dates, the authoritative company, clearing for a reload, copies and the mirror of
// a deleted card.

#include "ContactMO.h"
#include "FieldDataMO.h"
#include "FieldKeyPaths.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "basis/time/Calendar.h"
#include "store/model/Model.h"

#include <QSet>

namespace zentact {

namespace {

constexpr std::uint64_t kModifierMask = 0xF000;

// Exchange's fixed offered per field type (full label types).
QList<std::uint64_t> exchangeSlots(std::uint64_t type) {
  switch (type) {
    case 3:
      return {1, 2};
    case 9:
    case 12:
    case 14:
    case 19:
    case 25:
    case 26:
      return {0};
    case 15:
      return {12, 9, 26, 27, 28, 29};
    case 18:
      return {3, 0x1000, 0x2000, 0x1008, 8,      0x1002, 0x2002, 0x4002,
              5, 6,      9,      10,     0x100C, 0x200C, 0x4000};
    case 21:
      return {0x1000, 1};
    default:
      return {};
  }
}

void stampUserChange(ContactMO& card, bool isSyncing) {
  if (isSyncing) return;
  if (const auto mirror = card.realSyncableInfo())
    mirror->updateModAndReceivedTimeTo(std::nullopt, true, false, false, false);
}

// A new field record of the card, or none when the entity gives no field.
FieldPtr makeField(ContactMO& card, bool isSyncing, const store::ManagedObjectContextPtr& context) {
  auto field = as<FieldDataMO>(context->insertNewObject(QStringLiteral("FieldData")));
  if (!field) return nullptr;
  field->setParentObject(std::static_pointer_cast<ContactMO>(card.shared_from_this()));
  field->assignUID();
  stampUserChange(card, isSyncing);
  return field;
}

FieldPtr addField(ContactMO& card, std::uint64_t type, std::uint64_t labelType, bool isSyncing,
                  const store::ManagedObjectContextPtr& context,
                  const std::function<void(FieldDataMO&)>& fill) {
  const long long sort = card.sortOrderForNewFieldOfType(type, false);
  const std::uint64_t pref = sort == 0 && ContactMO::canHaveMultipleFieldsOfType(type) ? 1 : 0;
  const auto field = makeField(card, isSyncing, context);
  if (!field) return nullptr;
  field->setFieldTypeInt(type);
  field->setFieldLabelTypeInt(labelType);
  field->setFieldSortInt(sort);
  field->setFieldPrefInt(pref);
  fill(*field);
  return field;
}

} // namespace

bool ContactMO::getNextAvailableLabelType(std::uint64_t& labelType, std::uint64_t fieldType,
                                          bool skipCurrentLabelType) {
  if (isSingletonContactDescriptorFieldType(fieldType)) {
    if (!fieldsOfType(fieldType, false).isEmpty() || skipCurrentLabelType) return false;
    labelType = 0;
    return true;
  }
  if (getRemoteServiceIfExchange()) {
    QSet<std::uint64_t> used;
    std::uint64_t usedModifiers = 0;
    for (const auto& field : fieldsOfType(fieldType, false)) {
      used.insert(field->fieldLabelTypeInt());
      usedModifiers |= field->fieldLabelTypeInt() & kModifierMask;
    }
    if (skipCurrentLabelType) {
      used.insert(labelType);
      usedModifiers |= labelType & kModifierMask;
    }
    if (fieldType == 0 || fieldType == 4 || fieldType == 7) {
      const QList<std::uint64_t> offered = {0x1000, 0x2000, 0x4000};
      if (offered.contains(labelType) && (labelType & usedModifiers) == 0) return true;
      for (const auto slot : offered)
        if ((slot & usedModifiers) == 0) {
          labelType = slot;
          return true;
        }
      return false;
    }
    const auto offered = exchangeSlots(fieldType);
    if (offered.contains(labelType) && !used.contains(labelType)) return true;
    for (const auto slot : offered)
      if (!used.contains(slot)) {
        labelType = slot;
        return true;
      }
    return false;
  }
  const bool free =
      fieldsOfType(fieldType, labelType, 0, std::nullopt, false).isEmpty() && !skipCurrentLabelType;
  switch (fieldType) {
    case 6:
    case 8:
    case 16:
    case 20:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
      return free;
    case 11:
      return free && labelType != 0;
    case 3:
      if (!(free && labelType != 0)) labelType = 0;
      return true;
    default:
      if (!free) labelType = 0;
      return true;
  }
}

FieldPtr ContactMO::addFieldOfType(std::uint64_t type, std::uint64_t labelType,
                                   const std::optional<QString>& text, bool isSyncing,
                                   const store::ManagedObjectContextPtr& context) {
  if (!text || text->isEmpty()) return nullptr;
  return addField(*this, type, labelType, isSyncing, context,
                  [&](FieldDataMO& field) { field.setFieldString(*text); });
}

FieldPtr ContactMO::addFieldOfType(std::uint64_t type, std::uint64_t labelType,
                                   const std::optional<basis::Value::Dictionary>& dictionary,
                                   bool isSyncing, const store::ManagedObjectContextPtr& context) {
  if (!dictionary || dictionary->isEmpty()) return nullptr;
  return addField(*this, type, labelType, isSyncing, context,
                  [&](FieldDataMO& field) { field.setFieldDictAsDictionary(*dictionary); });
}

FieldPtr ContactMO::addFieldOfTypeFromDate(std::uint64_t type, std::uint64_t labelType,
                                           const std::optional<basis::Date>& date,
                                           const std::optional<basis::TimeZone>& zone,
                                           bool isSyncing,
                                           const store::ManagedObjectContextPtr& context) {
  if (!date) return nullptr;
  const basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  const basis::DateComponents all =
      calendar.components(*date, zone.value_or(basis::TimeZone::universal()));
  basis::DateComponents kept;
  kept.day = all.day;
  kept.month = all.month;
  if (all.year && *all.year >= 1801) kept.year = all.year;
  return addFieldOfType(type, labelType, FieldKeyPaths::dictionaryFromDateComponents(kept),
                        isSyncing, context);
}

bool ContactMO::reconcileImportedOrganizationFieldWithAuthoritativeCompany(
    const std::optional<QString>& company, bool isSyncing,
    const store::ManagedObjectContextPtr& context) {
  const QString trimmed = company ? company->trimmed() : QString();
  if (trimmed.isEmpty()) return false;
  const auto field = preferredFieldOfType(14, false);
  if (!field)
    return addFieldOfType(14, 0, std::optional<QString>(trimmed), isSyncing, context) != nullptr;
  QStringList items = arrayFromStringList(field->fieldString().value_or(QString()));
  if (!items.isEmpty() && items.first().trimmed() == trimmed) return false;
  if (items.isEmpty())
    items.append(trimmed);
  else
    items[0] = trimmed;
  field->setFieldString(stringListFromArray(items));
  return true;
}

void ContactMO::clearContactAndPreserveLocalAttributes(
    bool preserveLocal, bool isSyncing, const store::ManagedObjectContextPtr& context) {
  for (const QString& key :
       {ContactAttribute::content(), ContactAttribute::tags(), ContactAttribute::title(),
        ContactAttribute::firstName(), ContactAttribute::middleName(), ContactAttribute::lastName(),
        ContactAttribute::prefix(), ContactAttribute::suffix()})
    setValue(key, basis::Value());
  for (const QString& key : {ContactAttribute::contactType(), ContactAttribute::gender(),
                             ContactAttribute::nameOrder(), ContactAttribute::status()})
    setValue(key, 0);
  if (!preserveLocal) {
    for (const QString& key : {ContactAttribute::localContent(), ContactAttribute::localTags(),
                               ContactAttribute::localLinkID()})
      setValue(key, basis::Value());
    setValue(ContactAttribute::localMark(), false);
    setValue(ContactAttribute::localShowDatesInCal(), true);
  }
  for (const auto& member : objects(ContactAttribute::fields()))
    if (as<FieldDataMO>(member)) ExtraDataMO::deleteExtra(member, context, false, isSyncing);
}

void ContactMO::deepCopyFromObject(ContactMO& source, bool,
                                   const store::ManagedObjectContextPtr& context, bool isSyncing) {
  static const QSet<QString> kSkipped = {QStringLiteral("lastModTime"),
                                         QStringLiteral("ownerLastModTime"), QStringLiteral("uid"),
                                         QStringLiteral("access")};
  for (const auto& attribute : source.entity().attributes()) {
    const QString& name = attribute.name;
    if (name.startsWith(QStringLiteral("local")) || name.startsWith(QStringLiteral("trans")) ||
        kSkipped.contains(name) || !entity().attribute(name))
      continue;
    setValue(name, source.value(name));
  }
  const auto self = std::static_pointer_cast<ContactMO>(shared_from_this());
  for (const auto& extra : source.allExtrasForRelationships(
           QStringList{ContactAttribute::attachmentExtras(), ContactAttribute::fields()}))
    if (isExtraObject(extra))
      ExtraDataMO::makeExtraWithExtra(extra, self, context, false, isSyncing);
  calcSearchText();
  if (const auto mirror = as<SyncableContactMO>(objectInfo())) {
    mirror->assignUID();
    mirror->updateModAndReceivedTimeTo(std::nullopt, true, isSyncing, false, false);
  }
}

std::shared_ptr<SyncableContactMO> ContactMO::makeFakeDeletedObject(
    const QString& entityName, const std::shared_ptr<BookMO>& book,
    const store::ManagedObjectContextPtr& context, bool isSyncing) {
  auto mirror = as<SyncableContactMO>(context->insertNewObject(entityName));
  if (!mirror) return nullptr;
  mirror->setParentContainer(book);
  mirror->assignFakeUID();
  mirror->updateModAndReceivedTimeTo(std::nullopt, true, isSyncing, isSyncing, false);
  return mirror;
}

} // namespace zentact
