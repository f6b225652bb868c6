#include "ExtraDataMO.h"

#include "ContactMO.h"
#include "RecordServices.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact {

namespace {

const QString kParentObject = QStringLiteral("parentObject");

// The card's mirror is stamped as modified now by the local user; nothing is saved.
void stampCard(const std::shared_ptr<SyncableContactMO>& mirror) {
  if (mirror) mirror->updateModAndReceivedTimeTo(basis::Date::now(), true, false, false, false);
}

std::shared_ptr<SyncableContactMO> cardMirrorOf(const std::shared_ptr<CommonDataMO>& owner) {
  const auto card = as<ContactMO>(owner);
  return card ? card->realSyncableInfo() : nullptr;
}

bool isAttachmentFile(const store::ManagedObjectPtr& extra) {
  const auto attachment = as<ContactAttachmentExtraMO>(extra);
  return attachment && attachment->isAttachment();
}

QString orNull(const std::optional<QString>& path) {
  return path.value_or(QStringLiteral("(null)"));
}

} // namespace

// --- ExtraObjectProtocol

void ExtraObjectProtocol::setUid(const std::optional<QString>& uid) {
  managedObject().setValue(ExtraDataAttribute::uid(), uid ? basis::Value(*uid) : basis::Value());
}

void ExtraObjectProtocol::assignUID() {
  setUid(generateUUID());
}

bool ExtraObjectProtocol::hasParentObject() const {
  return managedObject().entity().relationship(kParentObject) != nullptr;
}

std::shared_ptr<CommonDataMO> ExtraObjectProtocol::parentObject() const {
  if (!hasParentObject()) return nullptr;
  return as<CommonDataMO>(managedObject().object(kParentObject));
}

void ExtraObjectProtocol::setParentObject(const std::shared_ptr<CommonDataMO>& owner) {
  if (hasParentObject()) managedObject().setObject(kParentObject, owner);
}

basis::Value::Dictionary ExtraObjectProtocol::preservedAttributes() const {
  basis::Value::Dictionary preserved;
  for (const auto& a : managedObject().entity().attributes()) {
    const bool local = a.name.startsWith(QStringLiteral("local")) &&
                       a.name != QStringLiteral("localOwnerModTime") &&
                       a.name != QStringLiteral("localFileModTime");
    if (!local && a.name != ExtraDataAttribute::uid()) continue;
    const basis::Value v = managedObject().value(a.name);
    if (!v.isNull()) preserved.insert(a.name, v);
  }
  return preserved;
}

void ExtraObjectProtocol::applyPreservedAttributes(
    const std::optional<basis::Value::Dictionary>& preserved) {
  if (!preserved) return;
  auto& object = managedObject();
  for (auto it = preserved->cbegin(); it != preserved->cend(); ++it) {
    if (!object.entity().attribute(it.key())) continue;
    if (it.key() == QStringLiteral("acknowledged") && !object.value(it.key()).isNull()) continue;
    object.setValue(it.key(), it.value());
  }
}

QString ExtraObjectProtocol::similarityHash() const {
  const QString name = managedObject().entity().name();
  if (name == QStringLiteral("ContactAttachment") &&
      dynamic_cast<const ContactAttachmentExtraMO*>(&managedObject())) {
    return name + QLatin1Char('.') +
           stringValueOrEmpty(managedObject(), QStringLiteral("fileName")) + QLatin1Char('.') +
           stringValueOrEmpty(managedObject(), QStringLiteral("url"));
  }
  return name;
}

void ExtraObjectProtocol::assignUIDIfNeeded(basis::Value::Dictionary* preserved) {
  if (!uid() && preserved) {
    const QString hash = similarityHash();
    const basis::Value entryValue = preserved->value(hash);
    if (const auto* entry = entryValue.dictionaryIf()) {
      const basis::Value::Dictionary attributes = *entry;
      applyPreservedAttributes(attributes);
      preserved->remove(hash);
    }
  }
  if (!uid()) assignUID();
}

ExtraObjectProtocol* asExtraObject(const store::ManagedObjectPtr& object) {
  return dynamic_cast<ExtraObjectProtocol*>(object.get());
}

bool isExtraObject(const store::ManagedObjectPtr& object) {
  return asExtraObject(object) != nullptr;
}

// --- Making, copying, deleting

QString ExtraDataMO::normalizedExtraEntityNameForIncomingEntityName(const QString& name) {
  if (name == QStringLiteral("Field")) return QStringLiteral("FieldData");
  if (name == QStringLiteral("ContactAttachment")) return QStringLiteral("ContactAttachmentExtra");
  return name;
}

store::ManagedObjectPtr ExtraDataMO::makeExtra(const QString& entityName,
                                               const std::shared_ptr<ContactMO>& card,
                                               bool skipAssigningUID,
                                               const store::ManagedObjectContextPtr& context,
                                               bool skipMarkingParentDirty, bool isSyncing) {
  const QString name = normalizedExtraEntityNameForIncomingEntityName(entityName);
  // Checked before inserting: a refused entity must leave nothing in the context.
  const auto* entity = context->model()->entity(name);
  const auto* fieldData = context->model()->entity(QStringLiteral("FieldData"));
  const auto* attachment = context->model()->entity(QStringLiteral("FileAttachmentExtra"));
  const bool supported = entity && ((fieldData && entity->isKindOf(fieldData)) ||
                                    (attachment && entity->isKindOf(attachment)));
  if (!supported) {
    const bool isExtra =
        entity && !entity->isAbstract() && isExtraObject(store::ManagedObject::create(entity));
    if (isExtra)
      throw std::invalid_argument(
          ("ExtraDataMO makeExtra: Unsupported ExtraObjectProtocol concrete type for entity " +
           entityName + " mapped to " + name + ".")
              .toStdString());
    throw std::invalid_argument(
        ("ExtraDataMO makeExtra: extra does NOT conform to ExtraObjectProtocol for entity " +
         entityName + " mapped to " + name)
            .toStdString());
  }
  auto object = context->insertNewObject(name);
  auto* extra = asExtraObject(object);
  extra->setParentObject(card);
  if (!skipAssigningUID) extra->assignUID();
  if (!skipMarkingParentDirty && !isSyncing && !name.startsWith(QStringLiteral("Local")))
    stampCard(card ? card->realSyncableInfo() : nullptr);
  return object;
}

store::ManagedObjectPtr ExtraDataMO::makeExtraWithExtra(
    const store::ManagedObjectPtr& source, const std::shared_ptr<ContactMO>& card,
    const store::ManagedObjectContextPtr& context, bool skipMarkingParentDirty, bool isSyncing) {
  const QString name = source->entity().name();
  auto copy = makeExtra(name, card, context, skipMarkingParentDirty, isSyncing);
  for (const auto& a : source->entity().attributes())
    if (copy->entity().attribute(a.name)) copy->setValue(a.name, source->value(a.name));
  if (!isAttachmentFile(copy)) return copy;

  const auto sourceAttachment = as<ContactAttachmentExtraMO>(source);
  const std::optional<QString> from =
      sourceAttachment ? sourceAttachment->pathForAttachmentByExpandingResourceURLs(false)
                       : std::nullopt;
  if (!from) return copy;
  const std::optional<QString> to =
      as<ContactAttachmentExtraMO>(copy)->pathForAttachmentByExpandingResourceURLs(false);
  QString failure = QStringLiteral("Unknown error");
  if (to) {
    if (*from == *to) return copy;
    const QFileInfo target(*to);
    if (target.exists() && !target.isDir()) {
      logInfo([&] { return QStringLiteral("makeExtraWithExtra: removing existing file ") + *to; });
      QFile::remove(*to);
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo::exists(folder)) {
      logInfo([&] { return QStringLiteral("makeExtraWithExtra: creating folder ") + folder; });
      if (!QDir().mkpath(folder))
        logError([&] {
          return QStringLiteral("makeExtraWithExtra: unable to create folder ") + folder;
        });
    }
    QFile file(*from);
    if (file.copy(*to)) return copy;
    failure = file.errorString();
  }
  logWarn([&] {
    return QStringLiteral("makeExtraWithExtra: error copying file ") + orNull(from) +
           QStringLiteral(" -> ") + orNull(to) + QStringLiteral(" (") + failure + QLatin1Char(')');
  });
  deleteExtra(copy, context, skipMarkingParentDirty, isSyncing);
  return nullptr;
}

void ExtraDataMO::deleteExtra(const store::ManagedObjectPtr& given,
                              const store::ManagedObjectContextPtr& context,
                              bool skipMarkingParentDirty, bool isSyncing) {
  store::ManagedObjectPtr extra = given;
  store::ManagedObjectContextPtr target = context;
  auto* own = given->managedObjectContext();
  if (own && own != context.get()) {
    if (given->objectID().isTemporaryID()) {
      target = own->shared_from_this();
    } else {
      store::ManagedObjectPtr found;
      try {
        found = context->existingObject(given->objectID());
      } catch (const basis::Exception&) {
        found = nullptr;
      }
      if (found && isExtraObject(found))
        extra = found;
      else
        target = own->shared_from_this();
    }
  }
  if (!target) return;
  auto* protocol = asExtraObject(extra);
  const auto mirror = protocol ? cardMirrorOf(protocol->parentObject()) : nullptr;
  if (isAttachmentFile(extra)) as<ContactAttachmentExtraMO>(extra)->deleteAttachmentOnDisk();
  const QString name = extra->entity().name();
  target->deleteObject(extra);
  target->processPendingChanges();
  if (!skipMarkingParentDirty && !isSyncing && !name.startsWith(QStringLiteral("Local")))
    stampCard(mirror);
}

store::ManagedObjectPtr ExtraObjectHelper::createExtraObjectWithEntityName(
    const QString& name, const store::ManagedObjectContextPtr& context) {
  if (name.isEmpty()) return nullptr;
  auto object = context->insertNewObject(name);
  return isExtraObject(object) ? object : nullptr;
}

std::optional<QString> ExtraObjectHelper::entityNameFor(const store::ManagedObjectPtr& extra) {
  if (!extra) return std::nullopt;
  return extra->entity().name();
}

} // namespace zentact
