#pragma once
// basis::Bundle: a folder of resources with an info dictionary and localized string
// tables.
//
// Layout of a bundle folder:
//   <bundle>/Info.plist                        info dictionary (or Resources/Info.plist)
//   <bundle>/Resources/                        resources, when the folder exists; a flat
//                                              bundle keeps them in <bundle> itself
//   <resources>/<lang>.lproj/<Table>.strings   string tables ("Base.lproj" too)
//
// The main bundle is the installation folder: $ZENTACT_BUNDLE_ROOT when set, else the
// parent of the folder of the running program (<prefix>/bin/zentact -> <prefix>). Its
// info dictionary falls back to the application's identity ("com.ostrel.zentact",
// name, version, build) for the keys its Info.plist does not set. Module resource
// bundles ("Extensions_Fundex.bundle") are found by moduleBundle().
//
// Localisation: the localization used is the first of preferredLocalizations(), chosen
// from the user's languages (Locale::preferredLanguages()); a string missing
// from its table is looked up in "Base", then in "en", then the given value (or the key
// when the value is empty) is the answer.
//
// Thread-safety: a Bundle is a shared handle; every method may be called from any
// thread. String tables and the info dictionary are read on first use and kept (under
// a lock); files changed later are not re-read.

#include "basis/url/Url.h"
#include "basis/values/Value.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace basis {

class Bundle {
public:
  // None when the path is not an existing folder.
  static std::optional<Bundle> fromPath(const QString& path);
  // Made once per process, on first use.
  static const Bundle& main();
  // The folder holding the shared library (or program) whose code contains `address`
  // (pass the address of any function of the library); none when it cannot be told.
  static std::optional<Bundle> forCodeAddress(const void* address);
  // The first existing folder named `bundleName` in: the main bundle's resources, the
  // resources of the bundle of the code at `codeAddress`, the main bundle's folder.
  // None when there is none. `bundleName` must be a single file name.
  static std::optional<Bundle> moduleBundle(const QString& bundleName, const void* codeAddress);

  QString bundlePath() const;
  // <bundle>/Resources when it exists, else the bundle folder.
  QString resourcePath() const;

  // A dictionary Value; empty when the bundle has no readable Info.plist (the main
  // bundle: the application's identity).
  const Value& infoDictionary() const;
  // Null when absent.
  Value objectForInfoDictionaryKey(const QString& key) const;
  // "CFBundleIdentifier"; none when absent or not text.
  std::optional<QString> bundleIdentifier() const;

  // The file <name>[.<type>] in <resources>[/<subdirectory>]: first outside any
  // localization, then in the preferred localizations' folders; with a localization
  // given, only in that one's folder. None when absent, or when a name, type or folder
  // holds ".." or starts with "/" (they never leave the bundle).
  std::optional<QString> pathForResource(const QString& name, const QString& type = {},
                                         const QString& subdirectory = {},
                                         const QString& localization = {}) const;
  std::optional<Url> urlForResource(const QString& name, const QString& type = {},
                                    const QString& subdirectory = {},
                                    const QString& localization = {}) const;

  // Names of the <lang>.lproj folders, sorted.
  QStringList localizations() const;
  // The best of localizations() for the user's languages (one entry), else "en", else
  // "Base"; empty when the bundle has no localizations.
  QStringList preferredLocalizations() const;
  // The choice behind preferredLocalizations(): for each preferred language in order
  // ("de-AT", "pt_BR.UTF-8"), an exact match, else its language alone ("de").
  static QStringList preferredLocalizations(const QStringList& available,
                                            const QStringList& preferredLanguages);

  // The text for `key` in <Table>.strings ("Localizable" when `table` is empty), see
  // the lookup order above.
  QString localizedString(const QString& key, const QString& value = {},
                          const QString& table = {}) const;
  // One localization's table as written; none when the file is absent or unreadable.
  std::optional<QMap<QString, QString>> stringsTable(const QString& table,
                                                     const QString& localization) const;

  bool operator==(const Bundle& other) const { return bundlePath() == other.bundlePath(); }

private:
  struct State;
  explicit Bundle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

} // namespace basis
