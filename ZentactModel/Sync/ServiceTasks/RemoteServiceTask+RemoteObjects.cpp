// Remote objects (the server identities of synced records): made and looked up in the task
// context with guards against stale and cross-context objects and the per-account letter
// case rule; the lookup of an inbox notice by its remote URL; and the bookkeeping of one
// attachment file-sync pass.

#include "RemoteServiceTask.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

namespace zentact {

namespace {

QString idsText(const QStringList& ids) {
  return QStringLiteral("(") + ids.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The text of an attribute the attachment's entity may not have (an empty text then).
QString optionalText(const store::ManagedObject& object, const QString& key) {
  try {
    return object.value(key).toString().value_or(QString());
  } catch (const std::exception&) {
    return {};
  }
}

QString contextName(const store::ManagedObjectContext* context) {
  return QString::number(reinterpret_cast<quintptr>(context), 16);
}

} // namespace

std::shared_ptr<RemoteObjectMO> RemoteServiceTask::makeRemoteObjectForID(const QString& remoteID) {
  auto context = taskContext();
  if (!context) return nullptr;
  auto object = std::dynamic_pointer_cast<RemoteObjectMO>(
      context->insertNewObject(QStringLiteral("RemoteObject")));
  object->setValue(QStringLiteral("remoteID"), basis::Value(remoteID));
  object->setObject(RemoteObjectAttribute::theRemoteService(), taskRemoteService());
  return object;
}

std::optional<QList<std::shared_ptr<RemoteObjectMO>>> RemoteServiceTask::remoteObjectsForIDs(
    const QStringList& ids, const std::shared_ptr<BookMO>& containedIn,
    bool canIgnoreCaseInsensitiveSearch, const store::ManagedObjectContextPtr& context) {
  if (containedIn) {
    if (retainedObjectHasBeenDeleted(*containedIn)) {
      logWarn([&] {
        return logPrefix() +
               QStringLiteral(": refusing remote-object lookup for deleted container %1")
                   .arg(containedIn->objectID().uriRepresentation());
      });
      return std::nullopt;
    }
    if (containedIn->managedObjectContext() != context.get()) {
      logWarn([&] {
        return logPrefix() + QStringLiteral(
                                 ": refusing remote-object lookup for cross-context container %1 "
                                 "(container context: %2, query context: %3)")
                                 .arg(containedIn->objectID().uriRepresentation(),
                                      contextName(containedIn->managedObjectContext()),
                                      contextName(context.get()));
      });
      return std::nullopt;
    }
  }
  ServicePtr service = containedIn ? containedIn->getRemoteService() : taskRemoteService();
  if (!service || service->isDeleted() || service->managedObjectContext() != context.get())
    service = remoteServiceUsingContext(context);
  if (!service || service->isDeleted()) {
    logWarn([&] {
      return logPrefix() + QStringLiteral(
                               ": unable to resolve remote service on query context while "
                               "looking up remote objects for IDs %1")
                               .arg(idsText(ids));
    });
    return std::nullopt;
  }
  // Only servers known to change the letter case of identifiers are searched without it.
  const bool ignoreCase = canIgnoreCaseInsensitiveSearch ||
                          !(service->isUnknownCardDAV() || service->isExchangeOrOffice365());
  if (service->managedObjectContext() != context.get()) {
    logWarn([&] {
      return logPrefix() +
             QStringLiteral(
                 ": resolved remote service %1 on unexpected context %2 while "
                 "looking up remote objects for IDs %3")
                 .arg(service->uid(), contextName(service->managedObjectContext()), idsText(ids));
    });
    return std::nullopt;
  }
  return Queries::remoteObjectsForRemoteIDs(ids, service, containedIn, ignoreCase, context);
}

std::shared_ptr<RemoteObjectMO> RemoteServiceTask::remoteObjectForID(
    const std::optional<QString>& id, const std::shared_ptr<BookMO>& containedIn,
    bool canIgnoreCaseInsensitiveSearch, const store::ManagedObjectContextPtr& context) {
  const auto found = remoteObjectsForIDs(id ? QStringList{*id} : QStringList{}, containedIn,
                                         canIgnoreCaseInsensitiveSearch, context);
  return found && !found->isEmpty() ? found->first() : nullptr;
}

std::shared_ptr<RemoteObjectMO> RemoteServiceTask::remoteObjectForAlternativeID(
    const QString& alternativeID, const std::shared_ptr<BookMO>& containedIn,
    const store::ManagedObjectContextPtr& context) {
  const auto found =
      Queries::remoteObjectsForAlternativeRemoteID(alternativeID, containedIn, context);
  return found && !found->isEmpty() ? found->first() : nullptr;
}

std::optional<QList<std::shared_ptr<RemoteObjectMO>>>
RemoteServiceTask::remoteObjectsWithRemoteIDPrefix(const QString& prefix,
                                                   const std::shared_ptr<BookMO>& containedIn,
                                                   const store::ManagedObjectContextPtr& context) {
  if (prefix.isEmpty()) return std::nullopt;
  return Queries::remoteObjectsWithRemoteIDPrefix(prefix, containedIn, context);
}

void RemoteServiceTask::deleteRemoteObject(const std::shared_ptr<RemoteObjectMO>& object,
                                           bool propagateChanges,
                                           const store::ManagedObjectContextPtr& context) {
  if (!object || retainedObjectHasBeenDeleted(*object)) return;
  try {
    object->managedObjectContext()->deleteObject(object);
  } catch (const std::exception& e) {
    logError([&] {
      return QStringLiteral("failed to delete remoteObj: %1").arg(QString::fromUtf8(e.what()));
    });
    throw;
  }
  if (propagateChanges && context) context->processPendingChanges();
}

std::shared_ptr<NotificationMO> RemoteServiceTask::getExistingNotificationWithRemoteURL(
    const QString& url) {
  if (url.isEmpty()) return nullptr;
  auto service = taskRemoteService();
  if (!service) return nullptr;
  for (const auto& object : service->objects(QStringLiteral("notifications"))) {
    auto notice = std::dynamic_pointer_cast<NotificationMO>(object);
    if (notice && notice->value(QStringLiteral("remoteURL")).toString() == url) return notice;
  }
  return nullptr;
}

QString RemoteServiceTask::attachmentFileSyncKey(const store::ManagedObjectPtr& attachment) {
  if (!attachment) return QStringLiteral("(null-attachment)");
  const QString uid = optionalText(*attachment, QStringLiteral("uid"));
  if (!uid.isEmpty()) return uid;
  // The attachment's external address is its "url" attribute.
  const QString url = optionalText(*attachment, QStringLiteral("url"));
  if (!url.isEmpty()) return url;
  const QString uri = attachment->objectID().uriRepresentation();
  if (!uri.isEmpty()) return uri;
  return QString::number(reinterpret_cast<quintptr>(attachment.get()), 16);
}

void RemoteServiceTask::beginAttachmentFileSyncPass() {
  if (fileSyncInProgress_) return;
  fileSyncInProgress_ = true;
  fileSyncShouldDequeue_ = true;
  if (fileSyncDeferredAttachmentUIDs_) fileSyncDeferredAttachmentUIDs_->clear();
}

void RemoteServiceTask::finishAttachmentFileSyncPass() {
  fileSyncInProgress_ = false;
  fileSyncShouldDequeue_ = true;
  if (fileSyncDeferredAttachmentUIDs_) fileSyncDeferredAttachmentUIDs_->clear();
}

bool RemoteServiceTask::isAttachmentDeferredForCurrentFileSyncPass(
    const store::ManagedObjectPtr& attachment) const {
  return fileSyncDeferredAttachmentUIDs_ && !fileSyncDeferredAttachmentUIDs_->isEmpty() &&
         fileSyncDeferredAttachmentUIDs_->contains(attachmentFileSyncKey(attachment));
}

void RemoteServiceTask::deferAttachmentForCurrentFileSyncPass(
    const store::ManagedObjectPtr& attachment) {
  if (!fileSyncDeferredAttachmentUIDs_) fileSyncDeferredAttachmentUIDs_.emplace();
  fileSyncDeferredAttachmentUIDs_->insert(attachmentFileSyncKey(attachment));
}

} // namespace zentact
