#pragma once
// SharedPreferences: the preferences every process of the application group reads,
// kept in the group's user-defaults suite (groupContainerIdentifier) rather than the
// application's own domain. No value is cached, so a value another process of the group
// wrote is what the next read returns. When the suite cannot be opened the preferences
// live in the standard domain instead.
//
// A write that changes the value read back publishes one SharedPreferenceChange on
// preferenceDidChange, synchronously on the writer's thread; writing an equal value
// publishes nothing. A read, write, re-read and publish is not atomic: a write by
// another thread or process in between is reported as the new value.
//
// The key texts are the stored format (some differ from the property names); never
// rename them. Threads: any thread.

#include "basis/notify/Signal.h"
#include "basis/values/Value.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace basis {
class UserDefaults;
}

namespace zentact {

// The logging level, stored as its number. Every integer reads back as stored; the
// logging set-up treats a number outside off…lowLevel as detailed.
enum class LoggingLevel : std::int64_t {
  off = -2,
  error = -1,
  warn = 0,
  info = 1,
  detailed = 2,
  verbose = 3,
  lowLevel = 4
};

class SharedPreferences {
public:
  enum class SharedPreferenceKeys {
    initialSyncPerformed,
    logLevel,
    reportAnalytics,
    reportCrashes,
    confirmSharedChanges,
    preferredVCardVersion,
    vCardExportNotes,
    vCardExportAttachments,
    meCardPrivateFields,
    customLabelHistory,
    popularContacts,
    defaultAddressBookUID,
    convertHTMLToPlainText,
    activeSmartGroupUID,
    unfilteredExcludedCollectionUIDs,
    unfilteredAddressbookLegacyUIDs,
    unfilteredAddressbookIdentities,
    unfilteredSmartGroupPreferences,
    contactsExcludedCollectionIDs,
    automationActivityAccessEnabled
  };

  // One changed preference: the values before and after the write (absent when an
  // optional preference is absent), in their property-list form.
  struct SharedPreferenceChange {
    SharedPreferenceKeys preferenceKey;
    std::optional<basis::Value> oldValue;
    std::optional<basis::Value> value;
    // Same key and equal new values; the old values take no part. Values compare as the
    // first kind both have of Boolean, text, signed or unsigned integer, list of texts,
    // dictionary, any value; an absent value equals only an absent one.
    bool operator==(const SharedPreferenceChange& other) const;
  };

  // "Q7MX2KD5TL.com.ostrel.zentact": the application group's identifier.
  static QString groupContainerIdentifier();
  static SharedPreferences& shared();

  // The key text of a case; the case of an exact key text; every case in order.
  static QString rawValue(SharedPreferenceKeys key);
  static std::optional<SharedPreferenceKeys> sharedPreferenceKey(const QString& rawValue);
  static const QList<SharedPreferenceKeys>& allCases();

  static basis::Signal<SharedPreferenceChange>& preferenceDidChange();

  static bool initialSyncPerformed();
  static void setInitialSyncPerformed(bool value);
  static QString initialSyncPerformedKeyName();
  static LoggingLevel logLevel();
  static void setLogLevel(LoggingLevel value);
  static QString logLevelKeyName();
  static bool reportAnalytics();
  static void setReportAnalytics(bool value);
  static QString reportAnalyticsKeyName();
  static bool reportCrashes();
  static void setReportCrashes(bool value);
  static QString reportCrashesKeyName();
  static bool confirmSharedChanges();
  static void setConfirmSharedChanges(bool value);
  static QString confirmSharedChangesKeyName();
  static std::int64_t preferredVCardVersion();
  static void setPreferredVCardVersion(std::int64_t value);
  static QString preferredVCardVersionKeyName();
  static bool vCardExportNotes();
  static void setVCardExportNotes(bool value);
  static QString vCardExportNotesKeyName();
  static bool vCardExportAttachments();
  static void setVCardExportAttachments(bool value);
  static QString vCardExportAttachmentsKeyName();
  static std::optional<QStringList> meCardPrivateFields();
  static void setMeCardPrivateFields(const std::optional<QStringList>& value);
  static QString meCardPrivateFieldsKeyName();
  // Keyed by the key path of the field type; a stored value of another shape is absent.
  static std::optional<QMap<QString, QStringList>> customLabelHistory();
  static void setCustomLabelHistory(const std::optional<QMap<QString, QStringList>>& value);
  static QString customLabelHistoryKeyName();
  static std::optional<QStringList> popularContacts();
  static void setPopularContacts(const std::optional<QStringList>& value);
  static QString popularContactsKeyName();
  static std::optional<QString> defaultAddressBookUID();
  static void setDefaultAddressBookUID(const std::optional<QString>& value);
  static QString defaultAddressBookUIDKeyName();
  static bool convertHTMLToPlainText();
  static void setConvertHTMLToPlainText(bool value);
  static QString convertHTMLToPlainTextKeyName();
  static std::optional<QString> activeSmartGroupUID();
  static void setActiveSmartGroupUID(const std::optional<QString>& value);
  static QString activeSmartGroupUIDKeyName();
  static std::optional<QStringList> unfilteredExcludedCollectionUIDs();
  static void setUnfilteredExcludedCollectionUIDs(const std::optional<QStringList>& value);
  static QString unfilteredExcludedCollectionUIDsKeyName();
  static std::optional<QStringList> unfilteredAddressbookLegacyUIDs();
  static void setUnfilteredAddressbookLegacyUIDs(const std::optional<QStringList>& value);
  static QString unfilteredAddressbookLegacyUIDsKeyName();
  static std::optional<QString> unfilteredAddressbookIdentities();
  static void setUnfilteredAddressbookIdentities(const std::optional<QString>& value);
  static QString unfilteredAddressbookIdentitiesKeyName();
  static std::optional<basis::Value::Dictionary> unfilteredSmartGroupPreferences();
  static void setUnfilteredSmartGroupPreferences(
      const std::optional<basis::Value::Dictionary>& value);
  static QString unfilteredSmartGroupPreferencesKeyName();
  static std::optional<QStringList> contactsExcludedCollectionIDs();
  static void setContactsExcludedCollectionIDs(const std::optional<QStringList>& value);
  static bool automationActivityAccessEnabled();
  static void setAutomationActivityAccessEnabled(bool value);

  // Access by property name (the case names), in property-list form: Booleans,
  // integers (logLevel too), texts, lists, dictionaries, null for an absent value. A
  // value that does not fit is refused (false, nothing written); null clears an
  // optional preference.
  static bool respondsToKey(const QString& name);
  static basis::Value valueForKey(const QString& name);
  static bool setValueForKey(const QString& name, const basis::Value& value);

  // Copies the values the application kept in its own domain into the group's suite.
  // The application's form, run at launch: the eight promoted keys replace the suite's
  // values once, then every key is copied once, each pass marking itself done in the
  // suite. The gap-filling form only fills keys the suite lacks and marks nothing. Both
  // copy the stored objects as they are, publish nothing and leave the originals; both
  // do nothing when the suite cannot be opened.
  static void migrateToAppGroupSuiteFromHostIfNeeded();
  static void migrateToAppGroupSuiteIfNeeded();
  static void promoteAppControllerPreferences(const basis::UserDefaults& from,
                                              basis::UserDefaults& to, bool overwrite);
  static void copySharedPreferences(const basis::UserDefaults& from, basis::UserDefaults& to);
  static void fillMissingSharedPreferences(const basis::UserDefaults& from,
                                           basis::UserDefaults& to);

  inline static const QString kDidMigrateFromStandardKey =
      QStringLiteral("SharedPreferences.AppGroupMigration.didMigrateFromStandard.v1");
  inline static const QString kPromotedAppControllerPrefsKey =
      QStringLiteral("SharedPreferences.AppGroupMigration.promotedAppControllerPrefs.v2");

private:
  SharedPreferences() = default;
};

} // namespace zentact
