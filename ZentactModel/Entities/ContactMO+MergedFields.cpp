// Field and attachment queries of a card, alone or merged over its linked cards, and the
// choice of its preferred field of a type.

#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "FieldDataMO.h"

#include "ZentactModel/Store/ContextExtras.h"
#include "basis/text/Normalization.h"

#include <algorithm>

namespace zentact {

namespace {

template <class T>
QList<std::shared_ptr<T>> membersAs(const store::ManagedObject& object, const QString& key) {
  QList<std::shared_ptr<T>> out;
  for (const auto& member : object.objects(key))
    if (auto typed = std::dynamic_pointer_cast<T>(member)) out.append(typed);
  return out;
}

// Type, label proper, modifier bits and custom label; `anyLabelForSingletons` lets the
// one-value descriptor types pass whatever their label type.
bool fieldMatches(const FieldDataMO& field, std::uint64_t type, std::uint64_t labelType,
                  std::uint64_t modifier, const std::optional<QString>& label,
                  bool anyLabelForSingletons) {
  if (field.fieldTypeInt() != type) return false;
  const std::uint64_t fieldLabelType = field.fieldLabelTypeInt();
  const bool labelPasses =
      labelType == 4095 || (fieldLabelType & 0x0FFF) == labelType ||
      (anyLabelForSingletons && ContactMO::isSingletonContactDescriptorFieldType(type));
  if (!labelPasses) return false;
  if (modifier != 0 && (fieldLabelType & modifier) == 0) return false;
  if (label && field.fieldLabel() != label) return false;
  return true;
}

// The ordering key of a candidate for the preferred field.
struct PreferenceKey {
  std::uint64_t rank = 0;
  std::optional<store::ObjectID> parent;
  long long sort = 0;
  QString identity;
};

PreferenceKey preferenceKey(const FieldDataMO& field, std::uint64_t offset, bool singleton) {
  PreferenceKey key;
  const std::uint64_t pref = field.fieldPrefInt();
  key.rank = (pref == 0 ? 100 : pref) + offset;
  if (singleton) {
    if (const auto parent = field.parentObject()) key.parent = parent->objectID();
  }
  key.sort = field.fieldSortInt();
  const auto uid = field.uid();
  key.identity = uid && !uid->isEmpty() ? *uid : field.objectID().uriRepresentation();
  return key;
}

bool replacesChoice(const PreferenceKey& candidate, const PreferenceKey& choice) {
  if (candidate.rank != choice.rank) return candidate.rank < choice.rank;
  if (!candidate.parent || !choice.parent || !(*candidate.parent == *choice.parent)) return false;
  if (candidate.sort != choice.sort) return candidate.sort < choice.sort;
  return basis::normalized(candidate.identity, basis::NormalizationForm::NFC) <
         basis::normalized(choice.identity, basis::NormalizationForm::NFC);
}

} // namespace

bool ContactMO::canHaveMultipleFieldsOfType(std::uint64_t fieldType) {
  switch (fieldType) {
    case 0:
    case 3:
    case 4:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
    case 18:
    case 21:
    case 29:
    case 100:
    case 300:
      return true;
    default:
      return false;
  }
}

bool ContactMO::isSingletonContactDescriptorFieldType(std::uint64_t fieldType) {
  return fieldType == 12 || fieldType == 14 || fieldType == 16 || fieldType == 19;
}

QList<FieldPtr> ContactMO::fields() const {
  return membersAs<FieldDataMO>(*this, ContactAttribute::fields());
}

QList<AttachmentPtr> ContactMO::attachmentExtras() const {
  return membersAs<ContactAttachmentExtraMO>(*this, ContactAttribute::attachmentExtras());
}

QList<FieldPtr> ContactMO::mergedFieldsForContacts(
    const std::optional<QList<ContactPtr>>& contacts) {
  QList<FieldPtr> out;
  for (const auto& card : contacts.value_or(QList<ContactPtr>{}))
    if (!retainedObjectHasBeenDeleted(*card)) out.append(card->fields());
  return out;
}

QList<AttachmentPtr> ContactMO::mergedAttachmentsForContacts(
    const std::optional<QList<ContactPtr>>& contacts) {
  QList<AttachmentPtr> out;
  for (const auto& card : contacts.value_or(QList<ContactPtr>{}))
    if (!retainedObjectHasBeenDeleted(*card)) out.append(card->attachmentExtras());
  return out;
}

QList<FieldPtr> ContactMO::mergedFields() {
  const auto context = contextOf(*this);
  if (!context) return {};
  return mergedFieldsForContacts(rawLinkedContactsUsingContext(context));
}

QList<AttachmentPtr> ContactMO::mergedAttachments() {
  const auto context = contextOf(*this);
  if (!context) return {};
  return mergedAttachmentsForContacts(rawLinkedContactsUsingContext(context));
}

FieldPtr ContactMO::preferredFieldOfType(std::uint64_t type, std::uint64_t labelType,
                                         std::uint64_t modifier,
                                         const std::optional<QString>& label, bool merged) {
  QList<std::pair<FieldPtr, std::uint64_t>> candidates;
  QSet<QString> ownUIDs;
  for (const auto& field : fields()) {
    candidates.append({field, 0});
    if (merged && !retainedObjectHasBeenDeleted(*field))
      if (const auto uid = field->uid()) ownUIDs.insert(*uid);
  }
  if (merged) {
    for (const auto& field : mergedFields()) {
      const auto uid = field->uid();
      if (uid && ownUIDs.contains(*uid)) continue;
      candidates.append({field, 100});
    }
  }
  const bool singleton = isSingletonContactDescriptorFieldType(type);
  FieldPtr choice;
  PreferenceKey choiceKey;
  for (const auto& [field, offset] : candidates) {
    if (!fieldMatches(*field, type, labelType, modifier, label, true)) continue;
    PreferenceKey key = preferenceKey(*field, offset, singleton);
    if (!choice || replacesChoice(key, choiceKey)) {
      choice = field;
      choiceKey = std::move(key);
    }
  }
  return choice;
}

QList<FieldPtr> ContactMO::fieldsOfType(std::uint64_t type, std::uint64_t labelType,
                                        std::uint64_t modifier, const std::optional<QString>& label,
                                        bool merged) {
  QList<FieldPtr> out;
  for (const auto& field : merged ? mergedFields() : fields())
    if (fieldMatches(*field, type, labelType, modifier, label, false)) out.append(field);
  if (merged)
    out = ExtraDataMO::uniqueFields(out, std::static_pointer_cast<ContactMO>(shared_from_this()),
                                    false);
  std::stable_sort(out.begin(), out.end(), [](const FieldPtr& a, const FieldPtr& b) {
    return a->fieldSortInt() < b->fieldSortInt();
  });
  return out;
}

long long ContactMO::sortOrderForNewFieldOfType(std::uint64_t type, bool merged) {
  long long next = 0;
  for (const auto& field : merged ? mergedFields() : fields())
    if (field->fieldTypeInt() == type) next = std::max(next, field->fieldSortInt() + 1);
  return next;
}

QList<AttachmentPtr> ContactMO::attachmentsOfType(std::uint64_t kind, bool merged) {
  QList<AttachmentPtr> out;
  for (const auto& attachment : merged ? mergedAttachments() : attachmentExtras())
    if (attachment->attachmentTypeInt() == kind) out.append(attachment);
  if (merged)
    out = ExtraDataMO::uniqueAttachments(
        out, std::static_pointer_cast<ContactMO>(shared_from_this()), false);
  return out;
}

AttachmentPtr ContactMO::photoAttachmentMerged(bool merged) {
  if (contactTypeInt() == 1) {
    const auto logos = attachmentsOfType(2, merged);
    if (!logos.isEmpty()) return logos.first();
  }
  const auto photos = attachmentsOfType(1, merged);
  return photos.isEmpty() ? nullptr : photos.first();
}

} // namespace zentact
