// Attachments over CardDAV. Before the push, the files of the cards to send are read and
// their photos reduced, so that the vCards inline them (preloadAttachments). After a good
// run, files that cards refer to by URL are downloaded, one at a time, into their local
// files (the attachment pass). Storing files on a CardDAV server is not done; such
// requests only leave their queue.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVImages.h"
#include "basis/url/PercentEncoding.h"
#include "basis/url/Url.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zentact {

namespace {

constexpr double kFileDownloadTimeout = 60;
constexpr long long kURLErrorNotConnectedToInternet = -1009;

const QString kToStore = QStringLiteral("attachmentExtrasToStore");
const QString kToFetch = QStringLiteral("attachmentExtrasToFetch");

bool holds(const QList<store::ManagedObjectPtr>& objects, const store::ManagedObject& object) {
  for (const auto& o : objects)
    if (o && o->objectID() == object.objectID()) return true;
  return false;
}

QString sizeText(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? QStringLiteral("%1 bytes").arg(info.size()) : QStringLiteral("unknown");
}

// The link with the characters a URL may not hold escaped; none when it is still no URL.
bool isFetchableLink(const QString& link) {
  if (!link.startsWith(QStringLiteral("http"))) return false;
  static const auto allowed = basis::UrlCharacterSet::ascii(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
  const auto escaped = basis::percentEncoded(link, allowed);
  if (!escaped) return false;
  const auto url = basis::Url::fromString(*escaped);
  return url && url->scheme() && url->host() && !url->host()->isEmpty();
}

// The largest "max-image-size" the collections state, read as a number or as text.
std::optional<qint64> maxImageSize(const basis::Value& value) {
  if (auto number = value.toInt64()) return *number;
  bool ok = false;
  const qint64 parsed = value.toString().value_or(QString()).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

} // namespace

// ---- Preparing the files of the push

qint64 CardDAVSyncTask::imageBudgetForUserDict(const basis::Value::Dictionary& user) {
  std::optional<qint64> largest;
  if (const auto* collections = user.value(QStringLiteral("collections")).arrayIf())
    for (const auto& entry : *collections)
      if (const auto* dict = entry.dictionaryIf())
        if (auto size = maxImageSize(dict->value(cardDAVName("max-image-size"))))
          largest = std::max(largest.value_or(*size), *size);
  return largest ? *largest * 3 / 4 : CardDAVImageLimits().budget;
}

void CardDAVSyncTask::preloadAttachments() {
  inContext("preloadAttachments", [this] {
    QStringList files;
    QSet<QString> images;
    for (const auto& contact : m_changedSyncableContacts) {
      if (!contact || contact->isDeleted()) continue;
      auto card = contact->realObjectData();
      if (!card || card->isDeleted()) continue;
      for (const auto& attachment : card->attachmentExtras()) {
        if (!attachment || attachment->externalURL()) continue;
        const auto path = attachment->pathForAttachmentByExpandingResourceURLs(false);
        if (!path) continue;
        files.append(*path);
        if (attachment->attachmentTypeInt() == 1) images.insert(*path);
      }
    }
    if (files.isEmpty()) {
      next(&CardDAVSyncTask::sendChangedContact);
      return;
    }
    CardDAVImageLimits limits;
    limits.budget = imageBudgetForUserDict(syncData());
    m_attachmentDict = QMap<QString, QString>();
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    // Reading and re-encoding pictures stays off the context.
    taskGroupPerformAsync([weak, files, images, limits] {
      auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
      if (!task) return;
      QMap<QString, QString> prepared;
      for (const auto& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) continue;
        QByteArray bytes = file.readAll();
        if (images.contains(path)) bytes = reducedImageDataForPush(bytes, limits);
        if (!bytes.isEmpty()) prepared.insert(path, QString::fromLatin1(bytes.toBase64()));
      }
      task->m_attachmentDict = std::move(prepared);
      task->sendChangedContact();
    });
  });
}

// ---- The attachment pass

bool CardDAVSyncTask::haveFilesToSync() {
  auto service = taskRemoteService();
  return service && !(service->objects(kToStore).isEmpty() && service->objects(kToFetch).isEmpty());
}

void CardDAVSyncTask::prepareFileToSync() {
  setFileSyncShouldDequeueCurrentAttachment(true);
  m_fileAttachment.reset();
  m_isPushingFiles = false;
  auto service = taskRemoteService();
  if (service) {
    for (const auto& object : service->objects(kToStore)) {
      auto attachment = std::dynamic_pointer_cast<ContactAttachmentExtraMO>(object);
      if (attachment && !attachment->isDeleted() &&
          holds(attachment->objects(FileAttachmentExtraAttribute::needsToBeStored()), *service)) {
        m_fileAttachment = attachment;
        m_isPushingFiles = true;
        break;
      }
    }
    if (!m_fileAttachment)
      for (const auto& object : service->objects(kToFetch)) {
        auto attachment = std::dynamic_pointer_cast<ContactAttachmentExtraMO>(object);
        auto owner = attachment
                         ? attachment->object(FileAttachmentExtraAttribute::needsToBeFetched())
                         : nullptr;
        if (attachment && !attachment->isDeleted() && owner &&
            owner->objectID() == service->objectID() &&
            !isAttachmentDeferredForCurrentFileSyncPass(attachment)) {
          m_fileAttachment = attachment;
          break;
        }
      }
  }
  m_fileModTime.reset();
  m_externalURL.reset();
  m_localFilePath.reset();
  m_haveFileSavedLocally = false;
  m_fileData.reset();
  if (!m_fileAttachment) return;
  m_fileModTime = m_fileAttachment->value(FileAttachmentExtraAttribute::fileModTime()).toDate();
  m_externalURL = m_fileAttachment->externalURL();
  m_localFilePath = m_fileAttachment->pathForAttachmentByExpandingResourceURLs(true);
  m_haveFileSavedLocally = m_fileAttachment->haveAttachmentOnDisk();
}

void CardDAVSyncTask::fileSync() {
  inContext("fileSync", [this] {
    beginAttachmentFileSyncPass();
    prepareFileToSync();
    if (!m_fileAttachment) {
      finishAttachmentFileSyncPass();
      markAsSynced();
      return;
    }
    logDetailed([&] {
      return prefix() + QStringLiteral("files to sync... (store? %1)").arg(int(m_isPushingFiles));
    });
    const QString local = m_localFilePath.value_or(QString());
    const QString link = m_externalURL.value_or(QString());
    if (m_isPushingFiles) {
      if (m_externalURL) {
        next(&CardDAVSyncTask::fileSyncComplete);
      } else if (m_haveFileSavedLocally) {
        loadFileAndSend();
      } else {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("file is not ready: %1; skipping unsupported store request")
                     .arg(local);
        });
        next(&CardDAVSyncTask::fileSyncComplete);
      }
      return;
    }
    if (m_haveFileSavedLocally) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("already have file: %1; skipping").arg(link); });
      next(&CardDAVSyncTask::fileSyncComplete);
      return;
    }
    if (!isFetchableLink(link) || local.isEmpty()) {
      logDetailed([&] {
        return prefix() + QStringLiteral("skipping invalid attachment URL: %1").arg(link);
      });
      next(&CardDAVSyncTask::fileSyncComplete);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("requesting file: %1").arg(link); });
    next(&CardDAVSyncTask::getFileRequest);
  });
}

void CardDAVSyncTask::loadFileAndSend() {
  logError([&] {
    return prefix() + QStringLiteral("file storing not implemented: %1; skipping")
                          .arg(m_localFilePath.value_or(QString()));
  });
  next(&CardDAVSyncTask::fileSyncComplete);
}

void CardDAVSyncTask::getFileRequest() {
  inContext("getFileRequest", [this] {
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    client_->getFile(m_externalURL.value_or(QString()), m_localFilePath.value_or(QString()),
                     kFileDownloadTimeout, then(&CardDAVSyncTask::getFileResponse),
                     [weak](WebDAVRequestClient*, const std::optional<net::URLRequest>&,
                            const std::optional<basis::Error>& error) {
                       if (auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock()))
                         task->handleFileDownloadFailure(error);
                     });
  });
}

void CardDAVSyncTask::handleFileDownloadFailure(const std::optional<basis::Error>& error) {
  inContext("handleFileDownloadFailure", [this, error] {
    const long long code = error ? error->code() : 0;
    logInfo([&] {
      return prefix() +
             QStringLiteral("file download failed: %1")
                 .arg(error ? error->localizedDescription() : QStringLiteral("(no error)"));
    });
    // Without a connection no other file can come either: the pass stops, and the run
    // ends as a network failure instead of waiting for an end that never comes.
    if (code == kURLErrorNotConnectedToInternet) {
      finishAttachmentFileSyncPass();
      endRun(RemoteServiceState::networkError,
             error ? std::optional<QString>(error->localizedDescription()) : std::nullopt);
      return;
    }
    setFileSyncShouldDequeueCurrentAttachment(false);
    next(&CardDAVSyncTask::fileSyncComplete);
  });
}

void CardDAVSyncTask::getFileResponse() {
  const bool downloaded = client_ && client_->fileDownloadURL();
  if (downloaded) {
    saveFileDataAndBlock(std::nullopt);
    return;
  }
  inContext("getFileResponse", [this] {
    logDetailed([&] {
      return prefix() + QStringLiteral("error fetching file: %1; skipping")
                            .arg(m_externalURL.value_or(QString()));
    });
    setFileSyncShouldDequeueCurrentAttachment(false);
    next(&CardDAVSyncTask::fileSyncComplete);
  });
}

void CardDAVSyncTask::saveFileDataAndBlock(const std::optional<QByteArray>& data) {
  inContext("saveFileDataAndBlock", [this, data] {
    const auto type = m_fileAttachment ? m_fileAttachment->attachmentTypeInt() : 0;
    const bool image = type == 1 || type == 2;
    const QString path = m_localFilePath.value_or(QString());
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    // File work stays off the context: the bytes are written and checked on the queue.
    taskGroupPerformAsync([weak, data, image, path] {
      auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
      if (!task) return;
      bool saved = false;
      QString failure;
      if (data) {
        logDetailed([&] {
          return task->prefix() + QStringLiteral("saving file to location: %1").arg(path);
        });
        QSaveFile file(path);
        saved =
            file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
        if (!saved) failure = file.errorString();
      } else {
        saved = !path.isEmpty() && QFileInfo(path).isFile();
        if (!saved) failure = QStringLiteral("no file at the path");
      }
      if (saved && image && !isValidImageFileAtPath(path)) {
        logError([&] {
          return task->prefix() + QStringLiteral(
                                      "downloaded image is not a valid image file: %1 "
                                      "(size: %2); keeping queued for retry")
                                      .arg(path, sizeText(path));
        });
        QFile::remove(path);
        saved = false;
        failure = QStringLiteral("not an image");
      }
      task->inContext("saveFileDataAndBlock", [task, saved, failure, path] {
        auto attachment = task->m_fileAttachment;
        if (!attachment || retainedObjectHasBeenDeleted(*attachment)) {
          if (QFileInfo::exists(path)) {
            logDetailed([&] {
              return task->prefix() +
                     QStringLiteral("attachment has gone away, deleting attachment: %1").arg(path);
            });
            QFile::remove(path);
          }
        } else if (saved) {
          logDetailed([&] {
            return task->prefix() +
                   QStringLiteral("attachment saved: %1 (size: %2)").arg(path, sizeText(path));
          });
          attachment->noteAttachmentWasSavedToDiskAndTouchParentObject(false, task->taskContext(),
                                                                       true);
        } else {
          logDetailed([&] {
            return task->prefix() +
                   QStringLiteral("error saving attachment: %1; skipping (%2)").arg(path, failure);
          });
        }
        task->setFileSyncShouldDequeueCurrentAttachment(saved);
        task->next(&CardDAVSyncTask::fileSyncComplete);
      });
    });
  });
}

void CardDAVSyncTask::fileSyncComplete() {
  inContext("fileSyncComplete", [this] {
    auto attachment = m_fileAttachment;
    if (!attachment || retainedObjectHasBeenDeleted(*attachment)) {
      next(&CardDAVSyncTask::fileSync);
      return;
    }
    attachment->setValue(FileAttachmentExtraAttribute::localOwnerModTime(),
                         m_fileModTime ? basis::Value(*m_fileModTime) : basis::Value());
    if (!fileSyncShouldDequeueCurrentAttachment()) {
      deferAttachmentForCurrentFileSyncPass(attachment);
    } else if (m_isPushingFiles) {
      if (auto service = taskRemoteService())
        attachment->removeObject(FileAttachmentExtraAttribute::needsToBeStored(), service);
    } else {
      attachment->setObject(FileAttachmentExtraAttribute::needsToBeFetched(), nullptr);
    }
    postPendingObjectsToUIForRefreshImmediately(false);
    next(&CardDAVSyncTask::fileSync);
  });
}

} // namespace zentact
