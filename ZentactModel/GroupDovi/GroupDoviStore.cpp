#include "GroupDoviStore.h"

#include "GroupDoviNameFields.h"
#include "GroupDoviStoreError.h"
#include "GroupDoviStoreSupport.h"
#include "GroupDoviTemplateCompiler.h"

#include "ZentactModel/Store/DBController.h"

#include "basis/bundle/Bundle.h"
#include "basis/text/Collator.h"
#include "basis/time/Locale.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace zentact {

namespace {

using Kind = GroupDoviStoreError::Kind;
using namespace groupdovistore;

const QString kTemplateEntity = QStringLiteral("GroupDoviTemplate");
const QString kPlaceholderEntity = QStringLiteral("GroupDoviPlaceholder");

// The stored key trimmed and resolved; invalidPlaceholderKey with the key as stored.
GroupDoviTokenID storedToken(const GroupDoviPlaceholderMO& placeholder) {
  const QString key = stringOf(placeholder, "tokenKey");
  const std::optional<GroupDoviTokenID> token = GroupDoviTemplateCompiler::tokenID(key.trimmed());
  if (!token) {
    throw GroupDoviStoreError(Kind::invalidPlaceholderKey, key);
  }
  return *token;
}

GroupDoviPlaceholderValueType storedValueType(const GroupDoviPlaceholderMO& placeholder,
                                              const QString& errorKey) {
  const auto type = groupDoviFromRaw<GroupDoviPlaceholderValueType>(
      placeholder.value(QStringLiteral("valueType")).toInt64().value_or(-1));
  if (!type) {
    throw GroupDoviStoreError(Kind::invalidPlaceholderDefaultValue, errorKey);
  }
  return *type;
}

// A blank or absent stored default is no fallback; any other is decoded untrimmed.
std::optional<GroupDoviValue> storedFallback(const GroupDoviPlaceholderMO& placeholder,
                                             GroupDoviPlaceholderValueType type,
                                             const QString& errorKey) {
  const std::optional<QString> text = placeholder.value(QStringLiteral("defaultValue")).toString();
  if (!text || text->trimmed().isEmpty()) {
    return std::nullopt;
  }
  try {
    return GroupDoviValueCodec::decode(*text, type);
  } catch (const GroupDoviValueCodecError&) {
    throw GroupDoviStoreError(Kind::invalidPlaceholderDefaultValue, errorKey);
  }
}

GroupDoviMissingValueBehavior storedBehavior(const GroupDoviPlaceholderMO& placeholder,
                                             const std::optional<GroupDoviValue>& fallback) {
  if (placeholder.value(QStringLiteral("isRequired")).toBool().value_or(false)) {
    return GroupDoviMissingValueBehavior::skipContact;
  }
  return fallback ? GroupDoviMissingValueBehavior::useFallback
                  : GroupDoviMissingValueBehavior::leaveBlank;
}

} // namespace

struct GroupDoviStore::ValidatedPlaceholder {
  std::optional<basis::Uuid> uuid;
  QString key;
  QString displayName;
  GroupDoviPlaceholderValueType valueType;
  std::optional<QString> defaultValue;
  bool isRequired = false;
  std::int32_t sortOrder = 0;
  std::optional<QByteArray> alternateNameFieldsData;
};

struct GroupDoviStore::ValidatedTemplate {
  QString title;
  QString subjectTemplate;
  QString bodyTemplate;
  std::int16_t syntaxVersion = 1;
  QList<ValidatedPlaceholder> placeholders;
  std::int32_t sortOrder = 0;
  std::optional<QByteArray> reuseData;
};

std::unique_ptr<GroupDoviStore> GroupDoviStore::makeProductionStore() {
  const std::shared_ptr<DBController> controller = DBController::shared();
  if (!controller->persistentStore()) {
    throw basis::Exception(QStringLiteral("Group Dovi needs the open database"));
  }
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, controller->persistentStore());
  context->setName(QStringLiteral("Group Dovi"));
  controller->configurePersistentHistoryAuthor(context);
  context->setAutomaticallyMergesChangesFromParent(true);
  return std::make_unique<GroupDoviStore>(context);
}

GroupDoviStore::GroupDoviStore(store::ManagedObjectContextPtr context,
                               std::optional<basis::Uuid> dispatchSessionID)
    : context_(std::move(context)),
      dispatchSessionID_(dispatchSessionID.value_or(processSessionID())) {
  if (!context_ ||
      context_->concurrencyType() != store::ManagedObjectContext::ConcurrencyType::MainQueue) {
    throw GroupDoviStoreError(Kind::contextRequiresMainQueue);
  }
  context_->setMergePolicy(store::ManagedObjectContext::MergePolicy::Error);
}

const basis::Uuid& GroupDoviStore::processSessionID() {
  static const basis::Uuid session = basis::Uuid::random();
  return session;
}

void GroupDoviStore::requireNoUnsavedChanges() const {
  if (context_->hasChanges()) {
    throw GroupDoviStoreError(Kind::contextHasUncommittedChanges);
  }
}

void GroupDoviStore::checkObject(const store::ManagedObject& object) const {
  if (object.managedObjectContext() != context_.get()) {
    throw GroupDoviStoreError(Kind::objectBelongsToDifferentContext);
  }
  if (object.isDeleted()) {
    throw GroupDoviStoreError(Kind::managedObjectWasDeleted);
  }
}

void GroupDoviStore::saveIfChanged() {
  if (!context_->hasChanges()) {
    return;
  }
  basis::Error error;
  if (!context_->save(&error)) {
    context_->rollback();
    throw basis::ErrorException(error);
  }
}

store::ManagedObjectPtr GroupDoviStore::insert(const QString& entityName) {
  if (!context_->model()->entity(entityName)) {
    throw GroupDoviStoreError(Kind::missingEntity, entityName);
  }
  return context_->insertNewObject(entityName);
}

QList<std::shared_ptr<GroupDoviTemplateMO>> GroupDoviStore::fetchTemplates() {
  QList<std::shared_ptr<GroupDoviTemplateMO>> templates;
  for (const store::ManagedObjectPtr& object :
       context_->fetch(GroupDoviTemplateMO::fetchRequest())) {
    templates.append(std::static_pointer_cast<GroupDoviTemplateMO>(object));
  }
  const basis::Collator collator = basis::Collator::standard(basis::Locale::current().identifier());
  std::stable_sort(templates.begin(), templates.end(), [&](const auto& a, const auto& b) {
    const std::int64_t sa = integerOf(*a, "sortOrder");
    const std::int64_t sb = integerOf(*b, "sortOrder");
    if (sa != sb) {
      return sa < sb;
    }
    if (const int titles = collator.compare(stringOf(*a, "title"), stringOf(*b, "title"))) {
      return titles < 0;
    }
    return stringOf(*a, "uuid") < stringOf(*b, "uuid");
  });
  return templates;
}

QList<std::shared_ptr<GroupDoviPlaceholderMO>> GroupDoviStore::placeholders(
    const GroupDoviTemplateMO& templateObject) const {
  QList<std::shared_ptr<GroupDoviPlaceholderMO>> rows;
  for (const store::ManagedObjectPtr& object :
       templateObject.objects(QStringLiteral("placeholders"))) {
    rows.append(std::static_pointer_cast<GroupDoviPlaceholderMO>(object));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const std::int64_t sa = integerOf(*a, "sortOrder");
    const std::int64_t sb = integerOf(*b, "sortOrder");
    if (sa != sb) {
      return sa < sb;
    }
    const QString ka = stringOf(*a, "tokenKey");
    const QString kb = stringOf(*b, "tokenKey");
    if (ka != kb) {
      return ka < kb;
    }
    return stringOf(*a, "uuid") < stringOf(*b, "uuid");
  });
  return rows;
}

GroupDoviStore::ValidatedTemplate GroupDoviStore::validated(
    const GroupDoviTemplateDraft& draft) const {
  ValidatedTemplate result;
  result.title = draft.title.trimmed();
  if (result.title.isEmpty()) {
    throw GroupDoviStoreError(Kind::emptyTemplateTitle);
  }
  result.subjectTemplate = draft.subjectTemplate;
  result.bodyTemplate = draft.bodyTemplate;
  result.syntaxVersion = std::int16_t(draft.syntaxVersion);
  result.sortOrder = draft.sortOrder;
  QSet<QString> keys;
  QSet<basis::Uuid> identities;
  for (const GroupDoviFieldPolicyDraft& field : draft.fieldPolicies) {
    const QString key = field.token.sourceKey();
    if (GroupDoviTemplateCompiler::tokenID(key) != field.token) {
      throw GroupDoviStoreError(Kind::invalidPlaceholderKey, key);
    }
    if (keys.contains(key)) {
      throw GroupDoviStoreError(Kind::duplicatePlaceholderKey, key);
    }
    keys.insert(key);
    if (field.uuid) {
      if (identities.contains(*field.uuid)) {
        throw GroupDoviStoreError(Kind::duplicatePlaceholderIdentifier, *field.uuid);
      }
      identities.insert(*field.uuid);
    }
    ValidatedPlaceholder placeholder;
    placeholder.uuid = field.uuid;
    placeholder.key = key;
    placeholder.valueType = field.valueType;
    placeholder.sortOrder = field.sortOrder;
    placeholder.alternateNameFieldsData =
        GroupDoviNameFields::storedData(field.alternateNameFields, field.token);
    const bool isCustom = field.token.kind() == GroupDoviTokenID::Kind::custom;
    if (isCustom) {
      placeholder.displayName = field.displayName.value_or(QString()).trimmed();
      if (placeholder.displayName.isEmpty()) {
        throw GroupDoviStoreError(Kind::emptyPlaceholderDisplayName, key);
      }
    }
    switch (field.behavior) {
      case GroupDoviMissingValueBehavior::useFallback:
        if (!field.fallback || field.fallback->valueType() != field.valueType) {
          throw GroupDoviStoreError(Kind::invalidPlaceholderDefaultValue, key);
        }
        placeholder.defaultValue = GroupDoviValueCodec::encode(*field.fallback);
        break;
      case GroupDoviMissingValueBehavior::skipContact:
        placeholder.isRequired = true;
        break;
      case GroupDoviMissingValueBehavior::leaveBlank:
        if (!isCustom && field.alternateNameFields.isEmpty()) {
          continue; // filled the default way: no row
        }
        break;
    }
    result.placeholders.append(placeholder);
  }
  result.reuseData = GroupDoviTemplateReuse::storedData(draft.reuse);
  return result;
}

void GroupDoviStore::writeTemplate(GroupDoviTemplateMO& object, const ValidatedTemplate& draft) {
  object.setValue(QStringLiteral("title"), draft.title);
  object.setValue(QStringLiteral("subjectTemplate"), draft.subjectTemplate);
  object.setValue(QStringLiteral("bodyTemplate"), draft.bodyTemplate);
  object.setValue(QStringLiteral("syntaxVersion"), int(draft.syntaxVersion));
  object.setValue(QStringLiteral("sortOrder"), int(draft.sortOrder));
  object.setValue(QStringLiteral("reuseData"),
                  draft.reuseData ? basis::Value(*draft.reuseData) : basis::Value());
}

void GroupDoviStore::writePlaceholder(GroupDoviPlaceholderMO& object,
                                      const ValidatedPlaceholder& placeholder,
                                      const basis::Uuid& uuid,
                                      const std::shared_ptr<GroupDoviTemplateMO>& owner) {
  object.setValue(QStringLiteral("uuid"), uuid.toString());
  object.setValue(QStringLiteral("tokenKey"), placeholder.key);
  object.setValue(QStringLiteral("displayName"), placeholder.displayName);
  object.setPlaceholderValueType(placeholder.valueType);
  object.setValue(QStringLiteral("defaultValue"), placeholder.defaultValue
                                                      ? basis::Value(*placeholder.defaultValue)
                                                      : basis::Value());
  object.setValue(QStringLiteral("isRequired"), placeholder.isRequired);
  object.setValue(QStringLiteral("sortOrder"), int(placeholder.sortOrder));
  object.setValue(QStringLiteral("alternateNameFieldsData"),
                  placeholder.alternateNameFieldsData
                      ? basis::Value(*placeholder.alternateNameFieldsData)
                      : basis::Value());
  object.setObject(QStringLiteral("template"), owner);
}

std::shared_ptr<GroupDoviTemplateMO> GroupDoviStore::createTemplate(
    const GroupDoviTemplateDraft& draft, basis::Date now) {
  const ValidatedTemplate valid = validated(draft);
  requireNoUnsavedChanges();
  return rollingBack(context_, [&] {
    auto object = std::static_pointer_cast<GroupDoviTemplateMO>(insert(kTemplateEntity));
    object->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    writeTemplate(*object, valid);
    object->setValue(QStringLiteral("createdAt"), now);
    object->setValue(QStringLiteral("modifiedAt"), now);
    for (const ValidatedPlaceholder& placeholder : valid.placeholders) {
      auto row = std::static_pointer_cast<GroupDoviPlaceholderMO>(insert(kPlaceholderEntity));
      writePlaceholder(*row, placeholder, placeholder.uuid.value_or(basis::Uuid::random()), object);
    }
    saveIfChanged();
    return object;
  });
}

void GroupDoviStore::updateTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject,
                                    const GroupDoviTemplateDraft& draft,
                                    std::optional<basis::Date> expectedModifiedAt,
                                    basis::Date now) {
  requireNoUnsavedChanges();
  checkObject(*templateObject);
  if (expectedModifiedAt &&
      templateObject->value(QStringLiteral("modifiedAt")).toDate() != *expectedModifiedAt) {
    throw GroupDoviStoreError(Kind::templateModifiedSinceComposition);
  }
  const ValidatedTemplate valid = validated(draft);
  QHash<basis::Uuid, std::shared_ptr<GroupDoviPlaceholderMO>> current;
  QSet<basis::Uuid> used;
  for (const auto& row : placeholders(*templateObject)) {
    const std::optional<basis::Uuid> uuid = uuidOf(*row, "uuid");
    if (!uuid) {
      continue;
    }
    if (current.contains(*uuid)) {
      throw GroupDoviStoreError(Kind::duplicatePlaceholderIdentifier, *uuid);
    }
    current.insert(*uuid, row);
    used.insert(*uuid);
  }
  for (const ValidatedPlaceholder& placeholder : valid.placeholders) {
    if (placeholder.uuid) {
      used.insert(*placeholder.uuid);
    }
  }
  rollingBack(context_, [&] {
    writeTemplate(*templateObject, valid);
    templateObject->setValue(QStringLiteral("modifiedAt"), now);
    for (const ValidatedPlaceholder& placeholder : valid.placeholders) {
      basis::Uuid uuid;
      if (placeholder.uuid) {
        uuid = *placeholder.uuid;
      } else {
        do {
          uuid = basis::Uuid::random();
        } while (used.contains(uuid));
        used.insert(uuid);
      }
      std::shared_ptr<GroupDoviPlaceholderMO> row = current.take(uuid);
      if (!row) {
        row = std::static_pointer_cast<GroupDoviPlaceholderMO>(insert(kPlaceholderEntity));
      }
      writePlaceholder(*row, placeholder, uuid, templateObject);
    }
    for (const auto& unused : std::as_const(current)) {
      context_->deleteObject(unused);
    }
    saveIfChanged();
  });
}

std::shared_ptr<GroupDoviTemplateMO> GroupDoviStore::duplicateTemplate(
    const std::shared_ptr<GroupDoviTemplateMO>& templateObject, const std::optional<QString>& title,
    basis::Date now) {
  requireNoUnsavedChanges();
  checkObject(*templateObject);
  const std::int64_t syntax = integerOf(*templateObject, "syntaxVersion");
  if (syntax != 1) {
    throw GroupDoviStoreError(Kind::unsupportedSyntaxVersion, std::int16_t(syntax));
  }
  GroupDoviTemplateDraft draft;
  draft.title =
      title.value_or(basis::Bundle::main()
                         .localizedString(QStringLiteral("%@ (Copy)"))
                         .replace(QStringLiteral("%@"), stringOf(*templateObject, "title")));
  draft.subjectTemplate = stringOf(*templateObject, "subjectTemplate");
  draft.bodyTemplate = stringOf(*templateObject, "bodyTemplate");
  for (const auto& row : placeholders(*templateObject)) {
    const QString storedKey = stringOf(*row, "tokenKey");
    const GroupDoviPlaceholderValueType type = storedValueType(*row, storedKey);
    const GroupDoviTokenID token = storedToken(*row);
    std::optional<GroupDoviValue> fallback = storedFallback(*row, type, storedKey);
    std::optional<QString> displayName;
    if (token.kind() == GroupDoviTokenID::Kind::custom) {
      displayName = stringOf(*row, "displayName");
    }
    const GroupDoviMissingValueBehavior behavior = storedBehavior(*row, fallback);
    const auto sortOrder = std::int32_t(integerOf(*row, "sortOrder"));
    draft.fieldPolicies.append({std::nullopt, token, displayName, type, behavior,
                                std::move(fallback), sortOrder, row->alternateNameFields()});
  }
  const std::int64_t sortOrder = integerOf(*templateObject, "sortOrder");
  draft.sortOrder = sortOrder >= std::numeric_limits<std::int32_t>::max()
                        ? std::numeric_limits<std::int32_t>::max()
                        : std::int32_t(sortOrder + 1);
  draft.reuse = templateObject->reuse();
  return createTemplate(draft, now);
}

void GroupDoviStore::deleteTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject) {
  requireNoUnsavedChanges();
  checkObject(*templateObject);
  rollingBack(context_, [&] {
    context_->deleteObject(templateObject);
    saveIfChanged();
  });
}

QList<GroupDoviTokenPolicy> GroupDoviStore::tokenPolicies(
    const std::shared_ptr<GroupDoviTemplateMO>& templateObject) {
  checkObject(*templateObject);
  QList<GroupDoviTokenPolicy> policies;
  QSet<QString> keys;
  for (const auto& row : placeholders(*templateObject)) {
    const GroupDoviTokenID token = storedToken(*row);
    const QString key = token.sourceKey();
    if (keys.contains(key)) {
      throw GroupDoviStoreError(Kind::duplicatePlaceholderKey, key);
    }
    keys.insert(key);
    const GroupDoviPlaceholderValueType type = storedValueType(*row, key);
    std::optional<GroupDoviValue> fallback = storedFallback(*row, type, key);
    const GroupDoviMissingValueBehavior behavior = storedBehavior(*row, fallback);
    policies.append({token, type, behavior, std::move(fallback), row->alternateNameFields()});
  }
  return policies;
}

} // namespace zentact
