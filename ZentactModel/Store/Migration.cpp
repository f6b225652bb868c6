#include "ZentactModel/Store/Migration.h"

#include "ZentactModel/Entities/RecordClasses.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/bundle/Bundle.h"
#include "basis/data/Uuid.h"
#include "basis/defaults/StateFolders.h"
#include "store/PersistentStore.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace zentact {

namespace {

const char* const kSuffixes[kDBVersionCount] = {
    "1.0",   "1_2",   "1_3",    "1_4",    "1_5",    "1_6",    "1_7",    "1_7_1",  "1_7_2",
    "1_7_3", "1_8_0", "1_8_1",  "1_8_2",  "1_8_3",  "1_8_4",  "1_8_5",  "1_8_6",  "1_8_7",
    "1_8_8", "1_8_9", "1_8_10", "1_8_11", "1_8_12", "1_8_13", "1_8_14", "1_8_15", "1_8_16"};

std::mutex& directoryMutex() {
  static std::mutex mutex;
  return mutex;
}
QString& directoryOverride() {
  static QString path;
  return path;
}

void modelLocator() {}

} // namespace

const QList<DBVersion>& allDBVersions() {
  static const QList<DBVersion> versions = [] {
    QList<DBVersion> list;
    for (int i = 0; i < kDBVersionCount; ++i) list.append(static_cast<DBVersion>(i));
    return list;
  }();
  return versions;
}

int versionIndex(DBVersion version) {
  return static_cast<int>(version);
}

QString versionName(DBVersion version) {
  return QStringLiteral("ContactsDataModel_") + QLatin1String(kSuffixes[versionIndex(version)]);
}

QString versionCaseName(DBVersion version) {
  return QStringLiteral("version") + QString::number(versionIndex(version) + 1);
}

QString versionSuffix(DBVersion version) {
  QStringList parts = versionName(version).split(QLatin1Char('_'));
  parts.removeFirst();
  return parts.join(QLatin1Char('_'));
}

std::optional<DBVersion> versionFromName(const QString& name) {
  for (DBVersion v : allDBVersions())
    if (versionName(v) == name) return v;
  return std::nullopt;
}

std::optional<DBVersion> versionMatchingSuffix(const QString& suffix) {
  if (suffix == QLatin1String("0")) return DBVersion::version1;
  if (suffix.trimmed().isEmpty()) return std::nullopt;
  for (DBVersion v : allDBVersions())
    if (versionSuffix(v) == suffix) return v;
  return std::nullopt;
}

std::optional<DBVersion> successor(DBVersion version) {
  if (version >= DBVersion::version14) return std::nullopt;
  return static_cast<DBVersion>(versionIndex(version) + 1);
}

QString modelDirectoryName() {
  return QStringLiteral("ContactsDataModel.momd");
}

QString modelDirectoryPath() {
  {
    std::lock_guard lock(directoryMutex());
    if (!directoryOverride().isEmpty()) return directoryOverride();
  }
  // The model library's resource bundle lies beside the library.
  const auto bundle = basis::Bundle::moduleBundle(QStringLiteral("ZentactModel.bundle"),
                                                  reinterpret_cast<const void*>(&modelLocator));
  return bundle ? bundle->bundlePath() + QLatin1Char('/') + modelDirectoryName() : QString();
}

void setModelDirectoryPath(const QString& path) {
  std::lock_guard lock(directoryMutex());
  directoryOverride() = path;
}

std::optional<QString> modelURL(DBVersion version) {
  const QString folder = modelDirectoryPath();
  const QString path = folder + QLatin1Char('/') + versionName(version) + QLatin1String(".json");
  if (!folder.isEmpty() && QFileInfo(path).isFile()) return path;
  logError([&] {
    return QStringLiteral("DBController: model version ") + versionCaseName(version) +
           QStringLiteral(" not found");
  });
  return std::nullopt;
}

store::ModelPtr managedObjectModel(DBVersion version) {
  const auto url = modelURL(version);
  if (!url) return nullptr;
  // Objects of every store opened with the model come back as their record classes.
  registerRecordClasses();
  try {
    return store::Model::fromFile(*url);
  } catch (const basis::Exception& e) {
    logError([&] {
      return QStringLiteral("cannot open model at ") + *url + QLatin1String(": ") + e.message();
    });
    return nullptr;
  }
}

bool isModelCompatible(const store::Model& model, const basis::Value& storeMetadata) {
  return storeMetadata[store::kModelVersionHashKey].toString() == model.versionHash();
}

std::optional<DBVersion> versionOfStore(const QString& storePath) {
  basis::Value metadata;
  try {
    metadata = store::PersistentStore::metadataForStore(storePath);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
  for (DBVersion v : allDBVersions()) {
    const QString folder = modelDirectoryPath();
    // Versions without a descriptor cannot match; skip them without a log line each.
    if (!QFileInfo(folder + QLatin1Char('/') + versionName(v) + QLatin1String(".json")).isFile())
      continue;
    if (const auto model = managedObjectModel(v); model && isModelCompatible(*model, metadata))
      return v;
  }
  return std::nullopt;
}

QList<MigrationStep> migrationSteps(DBVersion from, DBVersion to) {
  QList<MigrationStep> steps;
  DBVersion current = from;
  while (current != to) {
    const auto next = successor(current);
    if (!next) break;
    auto source = managedObjectModel(current);
    auto destination = managedObjectModel(*next);
    if (!source || !destination) {
      logInfo([&] {
        return QStringLiteral("couldn't find mapping object model for ") + versionName(current);
      });
      break;
    }
    steps.append({std::move(source), std::move(destination)});
    current = *next;
  }
  return steps;
}

bool migrateStore(const QString& source, const QString& target, DBVersion targetVersion,
                  bool deleteSource, const MigrationProgressCallbacks& progress) {
  const auto sourceVersion = versionOfStore(source);
  if (!sourceVersion) return false;
  const QList<MigrationStep> steps = migrationSteps(*sourceVersion, targetVersion);
  if (progress.begin) progress.begin(int(steps.size()));
  QString current = source;
  const auto dropTemporary = [&] {
    if (current != source) destroyStore(current);
  };
  for (qsizetype i = 0; i < steps.size(); ++i) {
    if (progress.stepStarted) progress.stepStarted(int(i));
    const QString destination = temporaryURL();
    // The store copies the current store to the destination and brings the copy to the
    // next model; what cannot be inferred is refused and leaves no destination behind.
    try {
      store::PersistentStore::migrateStore(current, destination, steps[i].destination);
    } catch (const basis::ErrorException& e) {
      logError(
          [&] { return QStringLiteral("DBController: migration step failed: ") + e.message(); });
      destroyStore(destination);
      dropTemporary();
      return false;
    }
    dropTemporary();
    current = destination;
  }
  basis::Error error;
  if (current != target && !replaceStore(target, current, &error)) {
    logError([&] {
      return QStringLiteral("DBController: replacing the migrated store failed: ") +
             error.localizedDescription();
    });
    dropTemporary();
    return false;
  }
  dropTemporary();
  if (deleteSource && target != source) destroyStore(source);
  return true;
}

void destroyStore(const QString& path) {
  basis::Error error;
  if (!store::PersistentStore::destroyStore(path, &error)) {
    std::printf("failed to destroy persistent store at %s %s\n", qPrintable(path),
                qPrintable(error.localizedDescription()));
  }
}

bool replaceStore(const QString& destination, const QString& source, basis::Error* error) {
  try {
    store::PersistentStore::replaceStore(destination, source);
    return true;
  } catch (const basis::ErrorException& e) {
    if (error) *error = e.error();
  } catch (const basis::Exception& e) {
    if (error)
      *error = basis::Error::withDescription(
          QString::fromLatin1(store::kCocoaErrorDomain),
          store::errorCode(store::StoreErrorCondition::OperationFailed), e.message());
  }
  return false;
}

QString temporaryURL() {
  return QDir::tempPath() + QLatin1Char('/') + basis::Uuid::random().toString();
}

QString documentsURL() {
  QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (path.isEmpty()) path = basis::dataRoot() + QStringLiteral("/Documents");
  QDir().mkpath(path);
  return path;
}

} // namespace zentact
