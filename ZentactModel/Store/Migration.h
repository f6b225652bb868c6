#pragma once
// The versions of the store's model "ContactsDataModel" and the store utilities built
// on them: finding a store file's version, loading a version's model, chaining
// migration steps, migrating a store through temporary stores, destroying and replacing
// store files.
//
// The 27 versions exist as names and order. A version's model is the descriptor
// "<version name>.json" in the model directory "ContactsDataModel.momd" of the model's
// resource bundle; only the last two versions ship a descriptor (the current one only
// adds entities to its predecessor), so the older ones answer "not found" (logged) and
// have no migration steps: stores of older versions are brought up to date by the
// store's own inference when they open (see DBController).
//
// Pure apart from the file system and the log; any thread.

#include "basis/core/Error.h"
#include "store/model/Model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

enum class DBVersion {
  version1,
  version2,
  version3,
  version4,
  version5,
  version6,
  version7,
  version8,
  version9,
  version10,
  version11,
  version12,
  version13,
  version14,
  version15,
  version16,
  version17,
  version18,
  version19,
  version20,
  version21,
  version22,
  version23,
  version24,
  version25,
  version26,
  version27
};

inline constexpr int kDBVersionCount = 27;
inline constexpr DBVersion kLatestDBVersion = DBVersion::version27;

// Every version, oldest first.
const QList<DBVersion>& allDBVersions();
// The position in allDBVersions() (0 for version1).
int versionIndex(DBVersion version);
// The model name: "ContactsDataModel_1_8_16".
QString versionName(DBVersion version);
// "version26", as log lines show a version.
QString versionCaseName(DBVersion version);
// The name less its first "_"-separated part: "1_8_15", "1.0".
QString versionSuffix(DBVersion version);
std::optional<DBVersion> versionFromName(const QString& name);
// "0" is version1; blank is none; otherwise the exact (untrimmed) suffix.
std::optional<DBVersion> versionMatchingSuffix(const QString& suffix);
// version1 ... version13 have a successor; version14 and later none.
std::optional<DBVersion> successor(DBVersion version);

// "ContactsDataModel.momd".
QString modelDirectoryName();
// The folder of the model directory (the model library's resource bundle). Tests and
// tools may point it elsewhere; an empty path restores the default.
QString modelDirectoryPath();
void setModelDirectoryPath(const QString& path);

// The descriptor of a version; none (logged) when it is missing.
std::optional<QString> modelURL(DBVersion version);
// None when the descriptor is missing or cannot be read (logged).
store::ModelPtr managedObjectModel(DBVersion version);
// Whether a store's metadata was written with this model (its version hash).
bool isModelCompatible(const store::Model& model, const basis::Value& storeMetadata);
// The oldest version whose model matches the store at the path; none when the file is
// no store or no version matches.
std::optional<DBVersion> versionOfStore(const QString& storePath);

// One step: the models of a version and its successor (mapping is inferred by the store).
struct MigrationStep {
  store::ModelPtr source;
  store::ModelPtr destination;
};
// From the version to the target along successors; empty when a model is missing or the
// chain ends first.
QList<MigrationStep> migrationSteps(DBVersion from, DBVersion to);

// Progress of migrateStore: told the number of steps, then once as each step starts.
struct MigrationProgressCallbacks {
  std::function<void(int totalSteps)> begin;
  std::function<void(int stepIndex)> stepStarted;
};

// Migrates the store at `source` step by step through temporary stores and replaces the
// store at `target` with the result. A store whose version is not found is left alone.
// A failed step or replacement logs an error and stops with both stores untouched (the
// temporary stores are removed); only after a successful replacement, with deleteSource
// and a target other than the source, is the source destroyed. False on any failure.
bool migrateStore(const QString& source, const QString& target, DBVersion targetVersion,
                  bool deleteSource, const MigrationProgressCallbacks& progress = {});

// Removes a store file and its companions; a failure is reported on standard output
// ("failed to destroy persistent store at <path> <error>") and not to the caller.
void destroyStore(const QString& path);
// Replaces the store at `destination` with a copy of the one at `source` (the store's
// backup copy, so readers see the old or the new store). False and the error on failure.
[[nodiscard]] bool replaceStore(const QString& destination, const QString& source,
                                basis::Error* error = nullptr);

// A new path in the process's temporary folder with a fresh UUID as its name; nothing is
// created.
QString temporaryURL();
// The user's documents folder, created when missing.
QString documentsURL();

} // namespace zentact
