#include "SharedPreferences.h"

#include "PreferenceAccessors.h"
#include "PreferenceWrappers.h"

#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/DBController.h"

#include <QHash>

#include <map>
#include <memory>
#include <mutex>

namespace zentact {

namespace {

using K = SharedPreferences::SharedPreferenceKeys;
using preferences_detail::published;

const QStringList& keyTexts() {
  static const QStringList texts = {QStringLiteral("initialSync"),
                                    QStringLiteral("logLevel"),
                                    QStringLiteral("reportAnalytics"),
                                    QStringLiteral("reportCrashes"),
                                    QStringLiteral("confirmSharedChanges"),
                                    QStringLiteral("vcardVersion"),
                                    QStringLiteral("vcardNotes"),
                                    QStringLiteral("vcardAttachments"),
                                    QStringLiteral("meCardPrivate"),
                                    QStringLiteral("customLabelHistory"),
                                    QStringLiteral("popularContacts"),
                                    QStringLiteral("defaultAddressBook"),
                                    QStringLiteral("convertHTMLToPlainText"),
                                    QStringLiteral("smartGroup"),
                                    QStringLiteral("unfilteredExcludedCollectionUIDs"),
                                    QStringLiteral("unfilteredBookUIDs"),
                                    QStringLiteral("unfilteredAddressbookIdentities"),
                                    QStringLiteral("unfilteredPrefs"),
                                    QStringLiteral("Contacts.ExcludedCollectionIDs"),
                                    QStringLiteral("Automation.ActivityAccessEnabled")};
  return texts;
}

// No value cache: every read asks the suite.
template <class T>
UserDefaultOptions<T> inSuite(bool iCloud) {
  UserDefaultOptions<T> options;
  options.suiteName = SharedPreferences::groupContainerIdentifier();
  options.iCloud = iCloud;
  return options;
}

// One wrapper per key, made on its first use.
template <class W, class Default, class Options>
W& wrapperOf(K key, const Default& defaultValue, const Options& options) {
  static std::mutex mutex;
  static std::map<K, std::unique_ptr<W>> made;
  std::lock_guard lock(mutex);
  auto& slot = made[key];
  if (!slot) slot = std::make_unique<W>(SharedPreferences::rawValue(key), defaultValue, options);
  return *slot;
}

UserDefault<bool>& flag(K key, bool defaultValue, bool iCloud = false) {
  return wrapperOf<UserDefault<bool>>(key, defaultValue, inSuite<bool>(iCloud));
}
UserDefault<std::int64_t>& integer(K key, std::int64_t defaultValue, bool iCloud = false) {
  return wrapperOf<UserDefault<std::int64_t>>(key, defaultValue, inSuite<std::int64_t>(iCloud));
}
template <class T>
UserDefaultNullable<T>& nullable(K key) {
  return wrapperOf<UserDefaultNullable<T>>(key, std::optional<T>(), inSuite<T>(false));
}

template <class W, class T>
void write(W& wrapper, K key, const T& value) {
  const auto oldValue = wrapper.wrappedValue();
  wrapper.setWrappedValue(value);
  const auto readBack = wrapper.wrappedValue();
  if (readBack == oldValue) return;
  SharedPreferences::preferenceDidChange().send({key, published(oldValue), published(readBack)});
}

std::optional<QMap<QString, QStringList>> labelHistory(
    const std::optional<basis::Value::Dictionary>& stored) {
  if (!stored) return std::nullopt;
  QMap<QString, QStringList> history;
  for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
    const auto labels = userDefaultExactValue<QStringList>(it.value());
    if (!labels) return std::nullopt;
    history.insert(it.key(), *labels);
  }
  return history;
}

std::optional<basis::Value::Dictionary> storedLabelHistory(
    const std::optional<QMap<QString, QStringList>>& history) {
  if (!history) return std::nullopt;
  basis::Value::Dictionary stored;
  for (auto it = history->cbegin(); it != history->cend(); ++it)
    stored.insert(it.key(), userDefaultStoredValue(it.value()));
  return stored;
}

bool isStringList(const basis::Value& v) {
  return userDefaultExactValue<QStringList>(v).has_value();
}

// The first kind both values have decides.
bool sharedValuesEqual(const basis::Value& a, const basis::Value& b) {
  if (a.isBool() && b.isBool()) return a == b;
  if (a.isString() && b.isString()) return a == b;
  if (a.isInteger() && b.isInteger()) return a.toInt64() == b.toInt64();
  if (a.isUnsigned() && b.isUnsigned()) return a.toUInt64() == b.toUInt64();
  if (isStringList(a) && isStringList(b)) return a == b;
  return objectsEqual(a, b);
}

} // namespace

bool SharedPreferences::SharedPreferenceChange::operator==(
    const SharedPreferenceChange& other) const {
  if (preferenceKey != other.preferenceKey) return false;
  if (!value || !other.value) return !value && !other.value;
  return sharedValuesEqual(*value, *other.value);
}

QString SharedPreferences::groupContainerIdentifier() {
  return kGroupContainerIdentifier;
}

SharedPreferences& SharedPreferences::shared() {
  static SharedPreferences* instance = new SharedPreferences(); // lives for the process
  return *instance;
}

QString SharedPreferences::rawValue(SharedPreferenceKeys key) {
  return keyTexts().at(static_cast<qsizetype>(key));
}

std::optional<SharedPreferences::SharedPreferenceKeys> SharedPreferences::sharedPreferenceKey(
    const QString& rawValue) {
  const qsizetype index = keyTexts().indexOf(rawValue);
  if (index < 0) return std::nullopt;
  return static_cast<SharedPreferenceKeys>(index);
}

const QList<SharedPreferences::SharedPreferenceKeys>& SharedPreferences::allCases() {
  static const QList<SharedPreferenceKeys> all = [] {
    QList<SharedPreferenceKeys> out;
    for (qsizetype i = 0; i < keyTexts().size(); ++i)
      out.append(static_cast<SharedPreferenceKeys>(i));
    return out;
  }();
  return all;
}

basis::Signal<SharedPreferences::SharedPreferenceChange>& SharedPreferences::preferenceDidChange() {
  static basis::Signal<SharedPreferenceChange> subject;
  return subject;
}

bool SharedPreferences::initialSyncPerformed() {
  return flag(K::initialSyncPerformed, false).wrappedValue();
}
void SharedPreferences::setInitialSyncPerformed(bool value) {
  write(flag(K::initialSyncPerformed, false), K::initialSyncPerformed, value);
}
QString SharedPreferences::initialSyncPerformedKeyName() {
  return rawValue(K::initialSyncPerformed);
}
LoggingLevel SharedPreferences::logLevel() {
  return static_cast<LoggingLevel>(integer(K::logLevel, 2).wrappedValue());
}
void SharedPreferences::setLogLevel(LoggingLevel value) {
  write(integer(K::logLevel, 2), K::logLevel, static_cast<std::int64_t>(value));
}
QString SharedPreferences::logLevelKeyName() {
  return rawValue(K::logLevel);
}
bool SharedPreferences::reportAnalytics() {
  return flag(K::reportAnalytics, false).wrappedValue();
}
void SharedPreferences::setReportAnalytics(bool value) {
  write(flag(K::reportAnalytics, false), K::reportAnalytics, value);
}
QString SharedPreferences::reportAnalyticsKeyName() {
  return rawValue(K::reportAnalytics);
}
bool SharedPreferences::reportCrashes() {
  return flag(K::reportCrashes, true).wrappedValue();
}
void SharedPreferences::setReportCrashes(bool value) {
  write(flag(K::reportCrashes, true), K::reportCrashes, value);
}
QString SharedPreferences::reportCrashesKeyName() {
  return rawValue(K::reportCrashes);
}
bool SharedPreferences::confirmSharedChanges() {
  return flag(K::confirmSharedChanges, false, true).wrappedValue();
}
void SharedPreferences::setConfirmSharedChanges(bool value) {
  write(flag(K::confirmSharedChanges, false, true), K::confirmSharedChanges, value);
}
QString SharedPreferences::confirmSharedChangesKeyName() {
  return rawValue(K::confirmSharedChanges);
}
std::int64_t SharedPreferences::preferredVCardVersion() {
  return integer(K::preferredVCardVersion, 3, true).wrappedValue();
}
void SharedPreferences::setPreferredVCardVersion(std::int64_t value) {
  write(integer(K::preferredVCardVersion, 3, true), K::preferredVCardVersion, value);
}
QString SharedPreferences::preferredVCardVersionKeyName() {
  return rawValue(K::preferredVCardVersion);
}
bool SharedPreferences::vCardExportNotes() {
  return flag(K::vCardExportNotes, true, true).wrappedValue();
}
void SharedPreferences::setVCardExportNotes(bool value) {
  write(flag(K::vCardExportNotes, true, true), K::vCardExportNotes, value);
}
QString SharedPreferences::vCardExportNotesKeyName() {
  return rawValue(K::vCardExportNotes);
}
bool SharedPreferences::vCardExportAttachments() {
  return flag(K::vCardExportAttachments, true, true).wrappedValue();
}
void SharedPreferences::setVCardExportAttachments(bool value) {
  write(flag(K::vCardExportAttachments, true, true), K::vCardExportAttachments, value);
}
QString SharedPreferences::vCardExportAttachmentsKeyName() {
  return rawValue(K::vCardExportAttachments);
}
std::optional<QStringList> SharedPreferences::meCardPrivateFields() {
  return nullable<QStringList>(K::meCardPrivateFields).wrappedValue();
}
void SharedPreferences::setMeCardPrivateFields(const std::optional<QStringList>& value) {
  write(nullable<QStringList>(K::meCardPrivateFields), K::meCardPrivateFields, value);
}
QString SharedPreferences::meCardPrivateFieldsKeyName() {
  return rawValue(K::meCardPrivateFields);
}
std::optional<QMap<QString, QStringList>> SharedPreferences::customLabelHistory() {
  return labelHistory(nullable<basis::Value::Dictionary>(K::customLabelHistory).wrappedValue());
}
void SharedPreferences::setCustomLabelHistory(
    const std::optional<QMap<QString, QStringList>>& value) {
  write(nullable<basis::Value::Dictionary>(K::customLabelHistory), K::customLabelHistory,
        storedLabelHistory(value));
}
QString SharedPreferences::customLabelHistoryKeyName() {
  return rawValue(K::customLabelHistory);
}
std::optional<QStringList> SharedPreferences::popularContacts() {
  return nullable<QStringList>(K::popularContacts).wrappedValue();
}
void SharedPreferences::setPopularContacts(const std::optional<QStringList>& value) {
  write(nullable<QStringList>(K::popularContacts), K::popularContacts, value);
}
QString SharedPreferences::popularContactsKeyName() {
  return rawValue(K::popularContacts);
}
std::optional<QString> SharedPreferences::defaultAddressBookUID() {
  return nullable<QString>(K::defaultAddressBookUID).wrappedValue();
}
void SharedPreferences::setDefaultAddressBookUID(const std::optional<QString>& value) {
  write(nullable<QString>(K::defaultAddressBookUID), K::defaultAddressBookUID, value);
}
QString SharedPreferences::defaultAddressBookUIDKeyName() {
  return rawValue(K::defaultAddressBookUID);
}
bool SharedPreferences::convertHTMLToPlainText() {
  return flag(K::convertHTMLToPlainText, true, true).wrappedValue();
}
void SharedPreferences::setConvertHTMLToPlainText(bool value) {
  write(flag(K::convertHTMLToPlainText, true, true), K::convertHTMLToPlainText, value);
}
QString SharedPreferences::convertHTMLToPlainTextKeyName() {
  return rawValue(K::convertHTMLToPlainText);
}
std::optional<QString> SharedPreferences::activeSmartGroupUID() {
  return nullable<QString>(K::activeSmartGroupUID).wrappedValue();
}
void SharedPreferences::setActiveSmartGroupUID(const std::optional<QString>& value) {
  write(nullable<QString>(K::activeSmartGroupUID), K::activeSmartGroupUID, value);
}
QString SharedPreferences::activeSmartGroupUIDKeyName() {
  return rawValue(K::activeSmartGroupUID);
}
std::optional<QStringList> SharedPreferences::unfilteredExcludedCollectionUIDs() {
  return nullable<QStringList>(K::unfilteredExcludedCollectionUIDs).wrappedValue();
}
void SharedPreferences::setUnfilteredExcludedCollectionUIDs(
    const std::optional<QStringList>& value) {
  write(nullable<QStringList>(K::unfilteredExcludedCollectionUIDs),
        K::unfilteredExcludedCollectionUIDs, value);
}
QString SharedPreferences::unfilteredExcludedCollectionUIDsKeyName() {
  return rawValue(K::unfilteredExcludedCollectionUIDs);
}
std::optional<QStringList> SharedPreferences::unfilteredAddressbookLegacyUIDs() {
  return nullable<QStringList>(K::unfilteredAddressbookLegacyUIDs).wrappedValue();
}
void SharedPreferences::setUnfilteredAddressbookLegacyUIDs(
    const std::optional<QStringList>& value) {
  write(nullable<QStringList>(K::unfilteredAddressbookLegacyUIDs),
        K::unfilteredAddressbookLegacyUIDs, value);
}
QString SharedPreferences::unfilteredAddressbookLegacyUIDsKeyName() {
  return rawValue(K::unfilteredAddressbookLegacyUIDs);
}
std::optional<QString> SharedPreferences::unfilteredAddressbookIdentities() {
  return nullable<QString>(K::unfilteredAddressbookIdentities).wrappedValue();
}
void SharedPreferences::setUnfilteredAddressbookIdentities(const std::optional<QString>& value) {
  write(nullable<QString>(K::unfilteredAddressbookIdentities), K::unfilteredAddressbookIdentities,
        value);
}
QString SharedPreferences::unfilteredAddressbookIdentitiesKeyName() {
  return rawValue(K::unfilteredAddressbookIdentities);
}
std::optional<basis::Value::Dictionary> SharedPreferences::unfilteredSmartGroupPreferences() {
  return nullable<basis::Value::Dictionary>(K::unfilteredSmartGroupPreferences).wrappedValue();
}
void SharedPreferences::setUnfilteredSmartGroupPreferences(
    const std::optional<basis::Value::Dictionary>& value) {
  write(nullable<basis::Value::Dictionary>(K::unfilteredSmartGroupPreferences),
        K::unfilteredSmartGroupPreferences, value);
}
QString SharedPreferences::unfilteredSmartGroupPreferencesKeyName() {
  return rawValue(K::unfilteredSmartGroupPreferences);
}
std::optional<QStringList> SharedPreferences::contactsExcludedCollectionIDs() {
  return nullable<QStringList>(K::contactsExcludedCollectionIDs).wrappedValue();
}
void SharedPreferences::setContactsExcludedCollectionIDs(const std::optional<QStringList>& value) {
  write(nullable<QStringList>(K::contactsExcludedCollectionIDs), K::contactsExcludedCollectionIDs,
        value);
}
bool SharedPreferences::automationActivityAccessEnabled() {
  return flag(K::automationActivityAccessEnabled, true).wrappedValue();
}
void SharedPreferences::setAutomationActivityAccessEnabled(bool value) {
  write(flag(K::automationActivityAccessEnabled, true), K::automationActivityAccessEnabled, value);
}

namespace {

using namespace preferences_detail;
using SP = SharedPreferences;

Accessor logLevelAccessor() {
  return {[] { return basis::Value(static_cast<long long>(SP::logLevel())); },
          [](const basis::Value& v) {
            const auto level = typedUserDefaultScalarValue<std::int64_t>(v);
            if (level) SP::setLogLevel(static_cast<LoggingLevel>(*level));
            return level.has_value();
          }};
}

Accessor labelHistoryAccessor() {
  return {[] { return asValue(storedLabelHistory(SP::customLabelHistory())); },
          [](const basis::Value& v) {
            if (v.isNull()) {
              SP::setCustomLabelHistory(std::nullopt);
              return true;
            }
            const auto history = labelHistory(v.toDictionary());
            if (history) SP::setCustomLabelHistory(history);
            return history.has_value();
          }};
}

const QHash<QString, Accessor>& accessors() {
  static const QHash<QString, Accessor> table = {
      {QStringLiteral("initialSyncPerformed"),
       scalar(&SP::initialSyncPerformed, &SP::setInitialSyncPerformed)},
      {QStringLiteral("logLevel"), logLevelAccessor()},
      {QStringLiteral("reportAnalytics"), scalar(&SP::reportAnalytics, &SP::setReportAnalytics)},
      {QStringLiteral("reportCrashes"), scalar(&SP::reportCrashes, &SP::setReportCrashes)},
      {QStringLiteral("confirmSharedChanges"),
       scalar(&SP::confirmSharedChanges, &SP::setConfirmSharedChanges)},
      {QStringLiteral("preferredVCardVersion"),
       scalar(&SP::preferredVCardVersion, &SP::setPreferredVCardVersion)},
      {QStringLiteral("vCardExportNotes"), scalar(&SP::vCardExportNotes, &SP::setVCardExportNotes)},
      {QStringLiteral("vCardExportAttachments"),
       scalar(&SP::vCardExportAttachments, &SP::setVCardExportAttachments)},
      {QStringLiteral("meCardPrivateFields"),
       optional(&SP::meCardPrivateFields, &SP::setMeCardPrivateFields)},
      {QStringLiteral("customLabelHistory"), labelHistoryAccessor()},
      {QStringLiteral("popularContacts"), optional(&SP::popularContacts, &SP::setPopularContacts)},
      {QStringLiteral("defaultAddressBookUID"),
       optional(&SP::defaultAddressBookUID, &SP::setDefaultAddressBookUID)},
      {QStringLiteral("convertHTMLToPlainText"),
       scalar(&SP::convertHTMLToPlainText, &SP::setConvertHTMLToPlainText)},
      {QStringLiteral("activeSmartGroupUID"),
       optional(&SP::activeSmartGroupUID, &SP::setActiveSmartGroupUID)},
      {QStringLiteral("unfilteredExcludedCollectionUIDs"),
       optional(&SP::unfilteredExcludedCollectionUIDs, &SP::setUnfilteredExcludedCollectionUIDs)},
      {QStringLiteral("unfilteredAddressbookLegacyUIDs"),
       optional(&SP::unfilteredAddressbookLegacyUIDs, &SP::setUnfilteredAddressbookLegacyUIDs)},
      {QStringLiteral("unfilteredAddressbookIdentities"),
       optional(&SP::unfilteredAddressbookIdentities, &SP::setUnfilteredAddressbookIdentities)},
      {QStringLiteral("unfilteredSmartGroupPreferences"),
       optional(&SP::unfilteredSmartGroupPreferences, &SP::setUnfilteredSmartGroupPreferences)},
      {QStringLiteral("contactsExcludedCollectionIDs"),
       optional(&SP::contactsExcludedCollectionIDs, &SP::setContactsExcludedCollectionIDs)},
      {QStringLiteral("automationActivityAccessEnabled"),
       scalar(&SP::automationActivityAccessEnabled, &SP::setAutomationActivityAccessEnabled)},
  };
  return table;
}

const QList<K> kPromotedKeys = {K::confirmSharedChanges, K::preferredVCardVersion,
                                K::vCardExportNotes,     K::vCardExportAttachments,
                                K::meCardPrivateFields,  K::customLabelHistory,
                                K::popularContacts,      K::defaultAddressBookUID};

// The group's suite as the wrappers find it; nullptr when it cannot be opened.
std::shared_ptr<basis::UserDefaults> groupSuite() {
  return UserDefaultsStoreIsolation::userDefaults(SharedPreferences::groupContainerIdentifier());
}

std::shared_ptr<basis::UserDefaults> standardDomain() {
  return effectiveUserDefaults(std::nullopt);
}

// Copies the stored object of the key; with onlyIntoEmpty, only where the suite has none.
void copyKey(const basis::UserDefaults& from, basis::UserDefaults& to, K key, bool onlyIntoEmpty) {
  const QString text = SharedPreferences::rawValue(key);
  if (onlyIntoEmpty && !to.objectForKey(text).isNull()) return;
  const basis::Value object = from.objectForKey(text);
  if (!object.isNull()) to.set(text, object);
}

} // namespace

bool SharedPreferences::respondsToKey(const QString& name) {
  return accessors().contains(name);
}

basis::Value SharedPreferences::valueForKey(const QString& name) {
  const auto found = accessors().constFind(name);
  return found == accessors().cend() ? basis::Value() : found->get();
}

bool SharedPreferences::setValueForKey(const QString& name, const basis::Value& value) {
  const auto found = accessors().constFind(name);
  return found != accessors().cend() && found->set(value);
}

void SharedPreferences::promoteAppControllerPreferences(const basis::UserDefaults& from,
                                                        basis::UserDefaults& to, bool overwrite) {
  if (to.boolForKey(kPromotedAppControllerPrefsKey)) return;
  for (K key : kPromotedKeys) copyKey(from, to, key, !overwrite);
  if (overwrite) to.set(kPromotedAppControllerPrefsKey, true);
}

void SharedPreferences::copySharedPreferences(const basis::UserDefaults& from,
                                              basis::UserDefaults& to) {
  for (K key : allCases()) copyKey(from, to, key, false);
}

void SharedPreferences::fillMissingSharedPreferences(const basis::UserDefaults& from,
                                                     basis::UserDefaults& to) {
  for (K key : allCases()) copyKey(from, to, key, true);
}

void SharedPreferences::migrateToAppGroupSuiteFromHostIfNeeded() {
  const auto suite = groupSuite();
  if (!suite) return;
  const auto standard = standardDomain();
  promoteAppControllerPreferences(*standard, *suite, true);
  if (suite->boolForKey(kDidMigrateFromStandardKey)) return;
  copySharedPreferences(*standard, *suite);
  suite->set(kDidMigrateFromStandardKey, true);
}

void SharedPreferences::migrateToAppGroupSuiteIfNeeded() {
  const auto suite = groupSuite();
  if (!suite) return;
  const auto standard = standardDomain();
  promoteAppControllerPreferences(*standard, *suite, false);
  if (!suite->boolForKey(kDidMigrateFromStandardKey))
    fillMissingSharedPreferences(*standard, *suite);
}

} // namespace zentact
