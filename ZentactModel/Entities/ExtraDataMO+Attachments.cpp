// Attaching files and links to a card, and the watches of files that appear later.

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/StateFolders.h"
#include "basis/time/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact {

namespace {

constexpr double kLookInterval = 1.0;
constexpr double kNeverAppearedAfter = 30.0;
constexpr double kUnchangedFor = 120.0;

using AttachmentPtr = std::shared_ptr<ContactAttachmentExtraMO>;

basis::Date now() {
  return basis::Clock::current().now();
}

std::optional<basis::Date> modificationTime(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  return basis::Date::fromUnix(double(info.lastModified().toMSecsSinceEpoch()) / 1000.0);
}

basis::Value dateOrNull(const std::optional<basis::Date>& date) {
  return date ? basis::Value(*date) : basis::Value();
}

bool isUnder(const QString& path, const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  return !clean.isEmpty() && QDir::cleanPath(path).startsWith(clean + u'/');
}

QString temporarySupportFolder() {
  return DBController::shared()->temporarySupportFolder;
}

bool isTemporaryPath(const QString& path) {
  return isUnder(path, temporarySupportFolder()) || isUnder(path, basis::temporaryFolder()) ||
         isUnder(path, QDir::tempPath());
}

// Only a folder of the store's own may be cleaned up: the system's temporary directory
// is shared with everything else the user runs.
bool mayRemoveTemporaryFile(const QString& path) {
  const QString own = QDir::cleanPath(temporarySupportFolder());
  return own != QDir::cleanPath(QDir::tempPath()) && isUnder(path, own);
}

bool isGone(const store::ManagedObject& record) {
  return record.isDeleted() || !record.managedObjectContext();
}

// Makes room for a copy at the target: a file in the way is removed, a missing folder
// created (failures are logged; the copy is tried anyway).
void prepareTarget(const QString& target, const QString& who) {
  const QFileInfo info(target);
  if (info.exists() && !info.isDir()) {
    logInfo([&] { return who + QStringLiteral(": removing existing file at path: ") + target; });
    QFile::remove(target);
  }
  const QString folder = info.absolutePath();
  if (!QFileInfo::exists(folder)) {
    logInfo([&] { return who + QStringLiteral(": Creating folder(s) for path ") + target; });
    if (!QDir().mkpath(folder))
      logError([&] {
        return who + QStringLiteral(": Unable to create folders for ") + target +
               QStringLiteral(": could not create ") + folder;
      });
  }
}

// The watch of a temporary file: one look a second on the context's queue.
struct TempFileCheck {
  AttachmentPtr attachment;
  basis::Date start;
  std::optional<basis::Date> lastModification;
  store::ManagedObjectContextPtr context;
  bool isSyncing = false;
  bool compressImage = false;
};

void checkAttachedTempFile(TempFileCheck check);

void scheduleTempFileCheck(TempFileCheck check) {
  const auto queue = check.context->queue();
  queue.asyncAfter(kLookInterval, [check = std::move(check)] { checkAttachedTempFile(check); });
}

void checkAttachedTempFile(TempFileCheck check) {
  auto& record = *check.attachment;
  if (isGone(record)) return;
  const QString path =
      stringValue(record, FileAttachmentExtraAttribute::localFilePath()).value_or(QString());
  const auto current = path.isEmpty() ? std::nullopt : modificationTime(path);
  if (!current) {
    if (now().timeIntervalSince(check.start) > kNeverAppearedAfter) {
      logWarn([&] {
        return QStringLiteral("checkAttachedTempFile: file never appeared ") + path +
               QStringLiteral("... deleting");
      });
      ExtraDataMO::deleteExtra(check.attachment, check.context, false, check.isSyncing);
      return;
    }
    scheduleTempFileCheck(std::move(check));
    return;
  }
  if (check.lastModification && *current == *check.lastModification) {
    if (now().timeIntervalSince(*current) > kUnchangedFor) {
      logDetailed([&] {
        return QStringLiteral(
                   "checkAttachedTempFile: source hasn't changed in a while, "
                   "deleting it ") +
               path;
      });
      if (mayRemoveTemporaryFile(path)) QFile::remove(path);
      record.setValue(FileAttachmentExtraAttribute::localFilePath(), basis::Value());
      return;
    }
    scheduleTempFileCheck(std::move(check));
    return;
  }
  const auto target = record.pathForAttachmentByExpandingResourceURLs(false);
  if (target) {
    prepareTarget(*target, QStringLiteral("checkAttachedTempFile"));
    QFile source(path);
    if (!source.copy(*target)) {
      logWarn([&] {
        return QStringLiteral("checkAttachedTempFile: error attaching file ") + path +
               QStringLiteral(" (") + source.errorString() + u')';
      });
      ExtraDataMO::deleteExtra(check.attachment, check.context, false, check.isSyncing);
      return;
    }
  }
  logDetailed(
      [&] { return QStringLiteral("checkAttachedTempFile: attaching temporary file ") + path; });
  record.setValue(FileAttachmentExtraAttribute::fileModTime(),
                  dateOrNull(target ? modificationTime(*target) : std::nullopt));
  record.noteAttachmentWasSavedToDiskAndTouchParentObject(true, check.context, check.isSyncing);
  check.lastModification = current;
  scheduleTempFileCheck(std::move(check));
}

// The wait for a global file: it ends when the file exists or after 30 seconds, and
// never deletes the record.
struct GlobalFileCheck {
  AttachmentPtr attachment;
  basis::Date start;
  store::ManagedObjectContextPtr context;
  bool isSyncing = false;
};

void checkAttachedGlobalFile(GlobalFileCheck check);

void scheduleGlobalFileCheck(GlobalFileCheck check) {
  const auto queue = check.context->queue();
  queue.asyncAfter(kLookInterval, [check = std::move(check)] { checkAttachedGlobalFile(check); });
}

void checkAttachedGlobalFile(GlobalFileCheck check) {
  auto& record = *check.attachment;
  if (isGone(record)) return;
  const auto path = FileAttachmentExtraMO::pathForGlobalFileURL(record.externalURL());
  const auto modified = path ? modificationTime(*path) : std::nullopt;
  if (!modified) {
    if (now().timeIntervalSince(check.start) > kNeverAppearedAfter) {
      logWarn([&] {
        return QStringLiteral("checkAttachedGlobalFile: file never appeared ") +
               path.value_or(QStringLiteral("(null)")) + QStringLiteral("...");
      });
      return;
    }
    scheduleGlobalFileCheck(std::move(check));
    return;
  }
  logDetailed([&] { return QStringLiteral("checkAttachedGlobalFile: file appeared ") + *path; });
  record.setValue(FileAttachmentExtraAttribute::fileModTime(), *modified);
  record.noteAttachmentWasSavedToDiskAndTouchParentObject(false, check.context, check.isSyncing);
}

} // namespace

AttachmentPtr ExtraDataMO::findOrCreateLocalAttachmentAtPath(
    const QString& path, const std::shared_ptr<ContactMO>& card, bool checkOnTempFiles,
    bool compressImage, const store::ManagedObjectContextPtr& context, bool isSyncing) {
  const QString resources = QDir::cleanPath(basis::Bundle::main().resourcePath());
  if (!resources.isEmpty() && path.startsWith(resources + u'/')) {
    QString relative = path.mid(resources.size());
    if (relative.startsWith(u'/')) relative.remove(0, 1);
    return findOrCreateExternalResourceAttachmentFromURL(
        FileAttachmentExtraMO::kResourceScheme + relative, card, checkOnTempFiles, false, context,
        isSyncing);
  }

  AttachmentPtr record;
  for (const auto& attachment : card->attachmentExtras()) {
    if (stringValue(*attachment, FileAttachmentExtraAttribute::localFilePath()) == path) {
      logDetailed([&] {
        return QStringLiteral("attachLocalFile: existing attachment found at path ") + path;
      });
      record = attachment;
      break;
    }
  }
  if (!record) {
    record = as<ContactAttachmentExtraMO>(
        makeExtra(ModelTypeString::ContactAttachmentExtra(), card, context, false, isSyncing));
    if (!record) return nullptr;
    record->assignUID();
    record->setValue(FileAttachmentExtraAttribute::localFilePath(), path);
    record->setValue(FileAttachmentExtraAttribute::fileName(), QFileInfo(path).fileName());
  }

  QString source = path;
  const bool temporary = isTemporaryPath(path);
  if (temporary && !checkOnTempFiles) {
    record->setValue(FileAttachmentExtraAttribute::localFilePath(), basis::Value());
  } else if (temporary && !QFileInfo::exists(path)) {
    const QFileInfo info(path);
    const QString shorter =
        info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    if (shorter != path && QFileInfo::exists(shorter)) {
      source = shorter;
      record->setValue(FileAttachmentExtraAttribute::localFilePath(), shorter);
    }
  }

  const auto target = record->pathForAttachmentByExpandingResourceURLs(false);
  QString failure;
  if (target) {
    prepareTarget(*target, QStringLiteral("attachLocalFile"));
    QFile file(source);
    if (file.copy(*target)) {
      logDetailed([&] {
        return QStringLiteral("attachLocalFile: success: ") + source + QStringLiteral(" => ") +
               *target;
      });
      record->setValue(FileAttachmentExtraAttribute::fileModTime(),
                       dateOrNull(modificationTime(*target)));
      record->noteAttachmentWasSavedToDiskAndTouchParentObject(true, context, isSyncing);
      if (temporary && checkOnTempFiles)
        scheduleTempFileCheck(
            {record, now(), modificationTime(source), context, isSyncing, compressImage});
      return record;
    }
    failure = file.errorString();
  }
  if (failure.isEmpty()) failure = QStringLiteral("Unknown error");
  if (temporary) {
    logDetailed([&] {
      return QStringLiteral("attachLocalFile: error attaching temporary file ") + source +
             QStringLiteral(" (") + failure + QStringLiteral(")... will try later");
    });
    if (checkOnTempFiles)
      scheduleTempFileCheck({record, now(), std::nullopt, context, isSyncing, compressImage});
    return record;
  }
  logWarn([&] {
    return QStringLiteral("attachLocalFile: error attaching file ") + source +
           QStringLiteral(" to path: ") + target.value_or(QStringLiteral("(null)")) +
           QStringLiteral(" (") + failure + u')';
  });
  deleteExtra(record, context, false, isSyncing);
  return nullptr;
}

AttachmentPtr ExtraDataMO::findOrCreateExternalResourceAttachmentFromURL(
    const QString& url, const std::shared_ptr<ContactMO>& card, bool checkOnFile,
    bool skipAssigningUID, const store::ManagedObjectContextPtr& context, bool isSyncing) {
  return externalResourceAttachmentFromURL(url, card, checkOnFile, skipAssigningUID, context,
                                           isSyncing, false);
}

AttachmentPtr ExtraDataMO::externalResourceAttachmentFromURL(
    const QString& url, const std::shared_ptr<ContactMO>& card, bool checkOnFile,
    bool skipAssigningUID, const store::ManagedObjectContextPtr& context, bool isSyncing,
    bool referenceOnly) {
  for (const auto& attachment : card->attachmentExtras())
    if (attachment->externalURL() == url) return attachment;
  auto record =
      as<ContactAttachmentExtraMO>(makeExtra(ModelTypeString::ContactAttachmentExtra(), card,
                                             skipAssigningUID, context, referenceOnly, isSyncing));
  if (!record) return nullptr;
  record->setExternalURL(url);
  if (referenceOnly) return record;
  if (url.startsWith(FileAttachmentExtraMO::kResourceScheme)) {
    record->setValue(FileAttachmentExtraAttribute::fileModTime(), now());
    return record;
  }
  const auto path = FileAttachmentExtraMO::pathForGlobalFileURL(url);
  if (!path) return record;
  if (const auto modified = modificationTime(*path)) {
    logDetailed([&] { return QStringLiteral("attachGlobalFile: success: ") + *path; });
    record->setValue(FileAttachmentExtraAttribute::fileModTime(), *modified);
    record->noteAttachmentWasSavedToDiskAndTouchParentObject(false, context, isSyncing);
    return record;
  }
  if (checkOnFile) scheduleGlobalFileCheck({record, now(), context, isSyncing});
  return record;
}

} // namespace zentact
