#pragma once
// Preference and file helpers of the application: registering the default preferences,
// reading and writing groups of preferences, keeping fonts and sort orders as short texts,
// MIME types of file names, free file names, folders outside the sandbox and ordering
// files youngest first.
//
// Sort order text: one text per descriptor, the key alone for an ascending "compare:"
// order, else "key 1|0" and, for another comparison, " selector".
//
// Font text: the stored form of Fundex's font helpers (a weight code for the system font,
// else the font's name, then "/" and the size when it is not the standard one).
//
// The defaults cache (decoded fonts and sort orders) is a plain dictionary without a
// lock: use the cache operations from the main thread only (fonts need the
// application's QGuiApplication anyway). The rest keeps no state.

#include "basis/defaults/UserDefaults.h"
#include "basis/values/Value.h"
#include "predicate/SortDescriptor.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace zentact {

inline const QString kNilDefault = QStringLiteral("<null>");

namespace DefaultsHelpers {

// A preference decoded from its text form once.
using CachedDefault = std::variant<QList<predicate::SortDescriptor>, QFont>;

// Registers the bundle's "UserDefaults.plist" with the given entries over it, then
// starts an empty cache.
void setupDefaults(const std::optional<basis::Value::Dictionary>& extra);
// None before setupDefaults().
QHash<QString, CachedDefault>* cache();

// Each key to its stored value, or to kNilDefault.
basis::Value::Dictionary defaultsForKeys(const basis::UserDefaults& defaults,
                                         const QStringList& keys);
// Writes the listed keys that have an entry (kNilDefault removes); equal values are
// not written again, unlisted keys are left alone.
void setDefaultsForKeys(basis::UserDefaults& defaults, const basis::Value::Dictionary& values,
                        const QStringList& keys);
void resetDefaultsForKeys(basis::UserDefaults& defaults, const std::optional<QStringList>& keys);

// None for no descriptor.
std::optional<QStringList> arrayRepresentationOfSortDescriptors(
    const QList<predicate::SortDescriptor>& descriptors);
void setSortDescriptorsForKey(basis::UserDefaults& defaults,
                              const std::optional<QList<predicate::SortDescriptor>>& descriptors,
                              const QString& key);

// The cached font, else the font the stored text names (the system font at the
// standard size for none), then cached.
QFont fontForKey(const basis::UserDefaults& defaults, const QString& key);
// Caches the font and stores its text; none removes both.
void setFontForKey(basis::UserDefaults& defaults, const std::optional<QFont>& font,
                   const QString& key);

} // namespace DefaultsHelpers

namespace FileNameHelpers {

// "image/emoji" for .emoji; "text/plain" when the extension names no type; none when
// the type has no MIME type.
std::optional<QString> mimeTypeForFileName(const QString& fileName);
bool isImageFileType(const QString& fileName);
bool isICSFileType(const QString& fileName);
bool isVCFFileType(const QString& fileName);
// "name", "name-1", ... "name-999" (extension kept): the first not among the used names
// (any case) and not in the folder.
std::optional<QString> uniqueFileNameInFolder(const QString& fileName, const QString& folder,
                                              const std::optional<QStringList>& usedFileNames);
std::optional<QString> uniqueTemporaryPath(const QString& path);

} // namespace FileNameHelpers

inline constexpr unsigned kUserDomainMask = 1;
inline constexpr unsigned kLocalDomainMask = 2;
inline constexpr unsigned kNetworkDomainMask = 4;
inline constexpr unsigned kSystemDomainMask = 8;

// Folder paths for the directory code in the domains, from the user's real home folder.
std::optional<QStringList> searchPathForDirectoriesInDomainsOutsideSandbox(int directory,
                                                                           unsigned domainMask);
// <0 when name1 is younger (created, then modified, later), >0 when name2 is, else 0.
int youngestFirst(const QString& name1, const QString& name2, const QString& folder);

} // namespace zentact
