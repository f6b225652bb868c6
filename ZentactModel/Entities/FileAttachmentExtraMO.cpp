// Card attachments: where their files live, whether the current file is on disk, and
// the bookkeeping once a file was saved or removed.

#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SharedAttachmentFetcher.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/bundle/Bundle.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact {

namespace {

const QString kFileModTime = FileAttachmentExtraAttribute::fileModTime();
const QString kLocalFileModTime = FileAttachmentExtraAttribute::localFileModTime();

bool isCloudDocumentLink(const QString& link) {
  return link.startsWith(QStringLiteral("https://") + FileAttachmentExtraMO::kDriveHost) ||
         link.startsWith(QStringLiteral("https://") + FileAttachmentExtraMO::kDocsHost);
}

// The file of a resource link inside the resource folder; none for a link that would
// leave it (absolute, "..", or anything that resolves outside).
std::optional<QString> resourcePathForLink(const QString& link) {
  const QString relative = link.mid(FileAttachmentExtraMO::kResourceScheme.size());
  if (relative.isEmpty() || relative.startsWith(u'/') ||
      relative.split(u'/').contains(QStringLiteral("..")))
    return std::nullopt;
  const QString folder = QDir::cleanPath(basis::Bundle::main().resourcePath());
  if (folder.isEmpty()) return std::nullopt;
  const QString path = QDir::cleanPath(folder + u'/' + relative);
  if (!path.startsWith(folder + u'/')) return std::nullopt;
  return path;
}

// A uid becomes part of a file name: a separator or ".." would steer the path.
bool isSafeUID(const QString& uid) {
  return !uid.contains(u'/') && !uid.contains(QStringLiteral(".."));
}

void flushPublisherCacheLater(const std::optional<QString>& uid) {
  if (!uid) return;
  const auto peers = recordServices().peers;
  if (!peers) return;
  basis::DispatchQueue::main().async([peers, uid = *uid] { peers->flushBonjourCache(uid); });
}

std::shared_ptr<SyncableContactMO> cardMirrorOf(const std::shared_ptr<CommonDataMO>& owner) {
  if (const auto card = as<ContactMO>(owner)) return card->realSyncableInfo();
  return owner ? as<SyncableContactMO>(owner->objectInfo()) : nullptr;
}

} // namespace

void FileAttachmentExtraMO::setExternalURL(const std::optional<QString>& url) {
  setValue(FileAttachmentExtraAttribute::fileURL(), url ? basis::Value(*url) : basis::Value());
}

void FileAttachmentExtraMO::setDynAttachmentID(const std::optional<QString>& identifier) {
  setValue(FileAttachmentExtraAttribute::url(),
           identifier ? basis::Value(*identifier) : basis::Value());
}

void ContactAttachmentExtraMO::setAttachmentTypeInt(std::uint64_t type) {
  setValue(ContactAttachmentExtraAttribute::attachmentType(), std::int64_t(type));
}

std::optional<QString> FileAttachmentExtraMO::attachmentStoreFolder(bool createDirectory) {
  const auto controller = DBController::shared();
  const auto folder =
      DBController::resolveSupportPath(SupportPathType::attachments, controller->dbStorageMode(),
                                       appName(), createDirectory, nullptr);
  if (!folder || folder->isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> FileAttachmentExtraMO::pathForGlobalFileURL(
    const std::optional<QString>& url, bool createDirectory) {
  if (!url) return std::nullopt;
  const auto folder = attachmentStoreFolder(createDirectory);
  if (!folder) return std::nullopt;
  QString name = *url;
  if (name.startsWith(QStringLiteral("http://")))
    name.remove(0, 7);
  else if (name.startsWith(QStringLiteral("https://")))
    name.remove(0, 8);
  name.replace(u'/', u'-').replace(u':', u'-');
  // Long links keep their start and their end, which tell them apart best.
  if (name.size() > 200) name.remove(100, name.size() - 200);
  name = name.trimmed();
  // "." and ".." would name the folder or its parent.
  if (name.isEmpty() || name == u"." || name == u"..") return std::nullopt;
  return *folder + u'/' + name;
}

std::optional<QString> FileAttachmentExtraMO::pathForAttachmentByExpandingResourceURLs(
    bool expand, bool forOpeningLink) {
  if (const auto link = externalURL()) {
    if (link->startsWith(kResourceScheme))
      return expand ? resourcePathForLink(*link) : std::nullopt;
    if (isCloudDocumentLink(*link)) return forOpeningLink ? link : std::nullopt;
    QString cleaned = *link;
    cleaned.remove(u'\r');
    return pathForGlobalFileURL(cleaned);
  }
  const auto name = fileName();
  if (!name) return std::nullopt;
  const auto own = uid();
  if (own && !isSafeUID(*own)) return std::nullopt;
  const auto global = pathForGlobalFileURL(name);
  if (!global) return std::nullopt;
  const qsizetype slash = global->lastIndexOf(u'/');
  const qsizetype dot = global->lastIndexOf(u'.');
  const bool hasExtension = dot > slash + 1;
  const QString stem = hasExtension ? global->left(dot) : *global;
  const QString extension = hasExtension ? global->mid(dot + 1) : QString();
  QString path = stem + u'-' + own.value_or(QStringLiteral("(null)"));
  if (!extension.isEmpty()) path += u'.' + extension;
  return path;
}

std::optional<QString> attachmentFileNameOf(const store::ManagedObject& attachment) {
  const QString& kDocsHost = FileAttachmentExtraMO::kDocsHost;
  const QString& kDriveHost = FileAttachmentExtraMO::kDriveHost;
  const auto fileName = [&] { return stringValue(attachment, QStringLiteral("fileName")); };
  if (auto link = stringValue(attachment, QStringLiteral("fileURL"))) {
    link->remove(u'\r');
    if (const auto url = basis::Url::fromString(*link)) {
      if (auto name = fileName()) return name;
      if (link->contains(kDocsHost) || link->contains(kDriveHost)) return url->absoluteString();
      const QString last = url->lastPathComponent();
      return last.isEmpty() ? std::nullopt : std::optional<QString>(last);
    }
  }
  return fileName();
}

bool FileAttachmentExtraMO::haveAttachmentOnDisk() {
  const auto modified = dateValue(*this, kFileModTime);
  const auto local = dateValue(*this, kLocalFileModTime);
  if (modified && local && *modified == *local) return true;
  const auto path = pathForAttachmentByExpandingResourceURLs(false);
  if (!path) return true;
  if (local) return false;
  if (isFileAttachment()) return false;
  if (!QFileInfo::exists(*path)) return false;
  setValue(kLocalFileModTime, modified ? basis::Value(*modified) : basis::Value());
  return true;
}

void FileAttachmentExtraMO::noteAttachmentWasSavedToDiskAndTouchParentObject(
    bool touch, const store::ManagedObjectContextPtr& context, bool isSyncing) {
  setValue(kLocalFileModTime, value(kFileModTime));
  logDetailed([] { return QStringLiteral("noteAttachmentWasSavedToDisk"); });
  const auto mirror = cardMirrorOf(parentObject());
  if (touch) {
    if (mirror) {
      const basis::Date now = basis::Clock::current().now();
      if (isSyncing)
        mirror->updateInternalModificationDateTo(now, true, !mirror->objectID().isTemporaryID());
      else
        mirror->updateModAndReceivedTimeTo(now, true, false, false, false);
    }
    flushPublisherCacheLater(uid());
    if (context) context->processPendingChanges();
    if (isSyncing) return;
  } else if (isSyncing) {
    if (uid() && mirror) mirror->informUIOfChange();
    return;
  }
  // Not syncing, the task manager hears of the change only from the main-queue context:
  // its save and its delegate belong to the main thread, and a private context's changes
  // reach the main context when that context saves.
  if (!context || context->queue() != basis::DispatchQueue::main()) return;
  if (SyncableObjectMO::isEditInProgress()) return;
  const auto& tasks = recordServices().taskManager;
  if (!tasks) return;
  if (mirror && mirror->objectID().isTemporaryID()) tasks->saveDBIfPossibleByForce(true, true);
  if (mirror) tasks->informDelegateObjectUpdatedOutsideOfSync(mirror);
}

void FileAttachmentExtraMO::deleteAttachmentOnDisk() {
  if (!dateValue(*this, kLocalFileModTime) || !isFileAttachment()) return;
  if (const auto path = pathForAttachmentByExpandingResourceURLs(false)) {
    logInfo(
        [&] { return QStringLiteral("deleteAttachmentOnDisk: removing file at path: ") + *path; });
    QFile::remove(*path);
  }
  flushPublisherCacheLater(uid());
}

bool ContactAttachmentExtraMO::isAttachment() const {
  return entity().name() == ModelTypeString::ContactAttachmentExtra();
}

bool ContactAttachmentExtraMO::isUniqueAttachment() const {
  if (fileName()) return true;
  if (dynAttachmentID()) return true;
  const auto link = externalURL();
  const auto url = link ? basis::Url::fromString(*link) : std::nullopt;
  const auto domain = url ? urlDomain(*url) : std::nullopt;
  if (!domain) return false;
  const auto card = as<ContactMO>(parentObject());
  const auto mirror = card ? as<SyncableContactMO>(card->objectInfo()) : nullptr;
  const auto book = mirror ? mirror->parentContainer() : nullptr;
  const auto bookMirror = book ? as<SyncableBookMO>(book->objectInfo()) : nullptr;
  const auto account = bookMirror ? bookMirror->ownedBy() : nullptr;
  const auto server = account ? account->url() : std::nullopt;
  const auto serverURL = server ? basis::Url::fromString(*server) : std::nullopt;
  const auto serverDomain = serverURL ? urlDomain(*serverURL) : std::nullopt;
  return serverDomain && serverDomain->compare(*domain, Qt::CaseInsensitive) == 0;
}

void ContactAttachmentExtraMO::downloadGlobalFileIfNeeded() {
  SharedAttachmentFetcher::shared().fetchExternallyHostedAttachment(*this);
}

} // namespace zentact
