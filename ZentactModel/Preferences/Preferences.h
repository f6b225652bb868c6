#pragma once
// Preferences: the typed home of the application's general preferences in the standard
// user defaults, and the publication of their changes. This file fixes the format of
// the preference domain: the key enumerations list every key (a case's raw value is
// its user-defaults key, which may differ from the case's name).
//
// Publication: a write through a preference publishes on preferenceDidChange when the
// value read back differs from the old one (synchronously, on the writer's thread).
// Once initialize() ran, changes that other writers make to a key (another process,
// direct user-defaults access, the iCloud mirror) arrive as "userDefaultChanged"
// notifications of the wrappers' value caches and are republished on the main queue.
//
// Threads: any thread; the subjects deliver on the sender's thread.

#include "PreferenceChange.h"
#include "PreferenceEnums.h"

#include "ZentactModel/ContactActions/ContactActionValues.h"

#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"
#include "basis/time/TimeZone.h"
#include "predicate/SortDescriptor.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zentact {

class Preferences {
public:
  enum class PreferenceKeys {
    isAppOffline,
    lastDevicePushToken,
    initialWelcomeDisplayed,
    userStaggerGroup,
    lastSelectedAddressbookUID,
    lastSelectedAddressbookSelectionIdentifier,
    firstTimeAccountExclusionMessage,
    enableDemoMode,
    currentTimeZoneIdentifier,
    lastAppVersion,
    activeContactView,
    showFilterBar,
    insertDateAndTimeAtTop,
    alwaysUseMode,
    showContactProfilePicture,
    showNotesIndicator,
    useAddressBookColorForNames,
    hideFloatingInfoPanelsOnAppDeactivate,
    groupPinnedContacts,
    groupUpcomingEvents,
    upcomingEventGroupingRangeDays,
    includeUpcomingEventBirthdays,
    includeBirthdaysForDeceasedContacts,
    includeUpcomingEventAnniversaries,
    includeUpcomingEventDeathAnniversaries,
    includeUpcomingEventOtherDates,
    sortUsesPhoneticNames,
    showContactActionsInCardView,
    showContactActionsInListView,
    showContactActionsInInfoPanel,
    contactActionSlotsJSON,
    contactActionOverridesJSON,
    contactActionDefaultCallApp,
    contactActionDefaultMessageApp,
    contactActionDefaultEmailApp,
    contactActionDefaultWebBrowserApp,
    meCardUIDs,
    infoPanelPrefs,
    infoPhotoSize,
    infoCardLayout,
    infoPhotoZoomed,
    defaultNameOrder,
    defaultAddressFormat,
    phoneDisplayFormatStyle,
    applyPhoneDisplayFormatWhenEditing,
    autoCompleteTextFields,
    autoCapitalizeTextFields,
    autoDetectAddressInStreetField,
    autoPostCodeMapping,
    showUnsubscribedAddressBooks,
    showHiddenAddressBooks,
    showSourceListAccountIcons,
    defaultContactFont,
    sourceListFont,
    infoPanelFont,
    doviKitAutomaticCaptureEnabled,
    backupInterval,
    backupsToKeep,
    backupFolder,
    backupFolderBookmark,
    backupTime,
    openMapsChoice,
    confirmFieldDeletion,
    checkForBetaReleases,
    updateAfterHours,
    dbVacuumNeeded,
    autoLinkCards
  };
  enum class ListViewPreferenceKeys {
    listViewSort,
    listCustomColumnDict,
    listViewNameSortChoice,
    listViewUsesAlternatingRows
  };
  enum class SmartGroupPreferenceKeys {
    tagListSortChoice,
    showTagCount,
    columnViewSortChoice,
    showLinkedCardsCombined,
    timelineFilter
  };
  enum class ViewPreferenceKeys { sourceListFont };

  // Raw values (user-defaults keys), all cases in declaration order, and the case of
  // an exact key.
  static QString rawValue(PreferenceKeys key);
  static QString rawValue(ListViewPreferenceKeys key);
  static QString rawValue(SmartGroupPreferenceKeys key);
  static QString rawValue(ViewPreferenceKeys key);
  static const QList<PreferenceKeys>& allPreferenceKeys();
  static std::optional<PreferenceKeys> preferenceKey(const QString& rawValue);
  static std::optional<ListViewPreferenceKeys> listViewPreferenceKey(const QString& rawValue);
  static std::optional<SmartGroupPreferenceKeys> smartGroupPreferenceKey(const QString& rawValue);

  static basis::Signal<PreferenceChange<PreferenceKeys>>& preferenceDidChange();
  static basis::Signal<SmartGroupPreferenceKeys>& smartGroupPreferencesDidChange();
  static basis::Signal<ListViewPreferenceKeys>& listViewPreferencesDidChange();
  static basis::Signal<PreferenceChange<ViewPreferenceKeys>>& viewPreferencesDidChange();

  // The general preferences: a getter, a setter that publishes an effective change and
  // the user-defaults key. Reads are served from the value caches.
  static bool isAppOffline();
  static void setIsAppOffline(bool value);
  static QString isAppOfflineKeyName();
  static std::optional<QString> lastDevicePushToken();
  static void setLastDevicePushToken(const std::optional<QString>& value);
  static QString lastDevicePushTokenKeyName();
  static bool initialWelcomeDisplayed();
  static void setInitialWelcomeDisplayed(bool value);
  static QString initialWelcomeDisplayedKeyName();
  static std::int64_t userStaggerGroup();
  static void setUserStaggerGroup(std::int64_t value);
  static QString userStaggerGroupKeyName();
  static std::optional<QString> lastSelectedAddressbookUID();
  static void setLastSelectedAddressbookUID(const std::optional<QString>& value);
  static QString lastSelectedAddressbookUIDKeyName();
  static std::optional<QString> lastSelectedAddressbookSelectionIdentifier();
  static void setLastSelectedAddressbookSelectionIdentifier(const std::optional<QString>& value);
  static QString lastSelectedAddressbookSelectionIdentifierKeyName();
  static bool firstTimeAccountExclusionMessage();
  static void setFirstTimeAccountExclusionMessage(bool value);
  static QString firstTimeAccountExclusionMessageKeyName();
  static QString currentTimeZoneIdentifier();
  static void setCurrentTimeZoneIdentifier(const QString& value);
  static QString currentTimeZoneIdentifierKeyName();
  static std::optional<QString> lastAppVersion();
  static void setLastAppVersion(const std::optional<QString>& value);
  static QString lastAppVersionKeyName();
  static ViewControlSegmentType activeContactView();
  static void setActiveContactView(ViewControlSegmentType value);
  static QString activeContactViewKeyName();
  static bool showFilterBar();
  static void setShowFilterBar(bool value);
  static QString showFilterBarKeyName();
  static bool insertDateAndTimeAtTop();
  static void setInsertDateAndTimeAtTop(bool value);
  static QString insertDateAndTimeAtTopKeyName();
  static AppAppearanceStyle alwaysUseMode();
  static void setAlwaysUseMode(AppAppearanceStyle value);
  static QString alwaysUseModeKeyName();
  static bool showContactProfilePicture();
  static void setShowContactProfilePicture(bool value);
  static QString showContactProfilePictureKeyName();
  static bool showNotesIndicator();
  static void setShowNotesIndicator(bool value);
  static QString showNotesIndicatorKeyName();
  static bool useAddressBookColorForNames();
  static void setUseAddressBookColorForNames(bool value);
  static QString useAddressBookColorForNamesKeyName();
  static bool hideFloatingInfoPanelsOnAppDeactivate();
  static void setHideFloatingInfoPanelsOnAppDeactivate(bool value);
  static QString hideFloatingInfoPanelsOnAppDeactivateKeyName();
  static bool groupPinnedContacts();
  static void setGroupPinnedContacts(bool value);
  static QString groupPinnedContactsKeyName();
  static bool groupUpcomingEvents();
  static void setGroupUpcomingEvents(bool value);
  static QString groupUpcomingEventsKeyName();
  static bool includeUpcomingEventBirthdays();
  static void setIncludeUpcomingEventBirthdays(bool value);
  static QString includeUpcomingEventBirthdaysKeyName();
  static bool includeBirthdaysForDeceasedContacts();
  static void setIncludeBirthdaysForDeceasedContacts(bool value);
  static bool includeUpcomingEventAnniversaries();
  static void setIncludeUpcomingEventAnniversaries(bool value);
  static QString includeUpcomingEventAnniversariesKeyName();
  static bool includeUpcomingEventDeathAnniversaries();
  static void setIncludeUpcomingEventDeathAnniversaries(bool value);
  static QString includeUpcomingEventDeathAnniversariesKeyName();
  static bool includeUpcomingEventOtherDates();
  static void setIncludeUpcomingEventOtherDates(bool value);
  static QString includeUpcomingEventOtherDatesKeyName();
  static bool sortUsesPhoneticNames();
  static void setSortUsesPhoneticNames(bool value);
  static QString sortUsesPhoneticNamesKeyName();
  static std::optional<QStringList> meCardUIDs();
  static void setMeCardUIDs(const std::optional<QStringList>& value);
  static QString meCardUIDsKeyName();
  static std::optional<QStringList> infoPanelPrefs();
  static void setInfoPanelPrefs(const std::optional<QStringList>& value);
  static QString infoPanelPrefsKeyName();
  static InfoPhotoSize infoPhotoSize();
  static void setInfoPhotoSize(InfoPhotoSize value);
  static QString infoPhotoSizeKeyName();
  static InfoCardLayout infoCardLayout();
  static void setInfoCardLayout(InfoCardLayout value);
  static QString infoCardLayoutKeyName();
  static bool infoPhotoZoomed();
  static void setInfoPhotoZoomed(bool value);
  static QString infoPhotoZoomedKeyName();
  static NameOrderType defaultNameOrder();
  static void setDefaultNameOrder(NameOrderType value);
  static QString defaultNameOrderKeyName();
  static std::optional<QString> defaultAddressFormat();
  static void setDefaultAddressFormat(const std::optional<QString>& value);
  static QString defaultAddressFormatKeyName();
  static PhoneDisplayFormatStyle phoneDisplayFormatStyle();
  static void setPhoneDisplayFormatStyle(PhoneDisplayFormatStyle value);
  static QString phoneDisplayFormatStyleKeyName();
  static bool applyPhoneDisplayFormatWhenEditing();
  static void setApplyPhoneDisplayFormatWhenEditing(bool value);
  static QString applyPhoneDisplayFormatWhenEditingKeyName();
  static bool autoCompleteTextFields();
  static void setAutoCompleteTextFields(bool value);
  static QString autoCompleteTextFieldsKeyName();
  static bool autoCapitalizeTextFields();
  static void setAutoCapitalizeTextFields(bool value);
  static QString autoCapitalizeTextFieldsKeyName();
  static bool autoDetectAddressInStreetField();
  static void setAutoDetectAddressInStreetField(bool value);
  static QString autoDetectAddressInStreetFieldKeyName();
  static bool autoPostCodeMapping();
  static void setAutoPostCodeMapping(bool value);
  static QString autoPostCodeMappingKeyName();
  static bool showUnsubscribedAddressBooks();
  static void setShowUnsubscribedAddressBooks(bool value);
  static QString showUnsubscribedAddressBooksKeyName();
  static bool showHiddenAddressBooks();
  static void setShowHiddenAddressBooks(bool value);
  static QString showHiddenAddressBooksKeyName();
  static bool showSourceListAccountIcons();
  static void setShowSourceListAccountIcons(bool value);
  static QString showSourceListAccountIconsKeyName();
  static OpenMapsChoiceType openMapsChoice();
  static void setOpenMapsChoice(OpenMapsChoiceType value);
  static QString openMapsChoiceKeyName();
  static bool confirmFieldDeletion();
  static void setConfirmFieldDeletion(bool value);
  static QString confirmFieldDeletionKeyName();
  static bool checkForBetaReleases();
  static void setCheckForBetaReleases(bool value);
  static QString checkForBetaReleasesKeyName();
  static std::int64_t updateAfterHours();
  static void setUpdateAfterHours(std::int64_t value);
  static QString updateAfterHoursKeyName();
  static bool dbVacuumNeeded();
  static void setDbVacuumNeeded(bool value);
  static QString dbVacuumNeededKeyName();
  static bool autoLinkCards();
  static void setAutoLinkCards(bool value);
  static QString autoLinkCardsKeyName();
  // Second names of the two upcoming-date preferences: the same values and keys.
  static bool groupUpcomingBirthdays() { return groupUpcomingEvents(); }
  static void setGroupUpcomingBirthdays(bool value) { setGroupUpcomingEvents(value); }
  static QString groupUpcomingBirthdaysKeyName() { return groupUpcomingEventsKeyName(); }
  static std::int64_t upcomingEventGroupingRangeDays();
  // Stores a day count outside the allowed ones as 7 (see normalized...).
  static void setUpcomingEventGroupingRangeDays(std::int64_t value);
  static QString upcomingEventGroupingRangeDaysKeyName();
  static std::int64_t upcomingBirthdayGroupingRangeDays() {
    return upcomingEventGroupingRangeDays();
  }
  static void setUpcomingBirthdayGroupingRangeDays(std::int64_t value) {
    setUpcomingEventGroupingRangeDays(value);
  }
  static QString upcomingBirthdayGroupingRangeDaysKeyName() {
    return upcomingEventGroupingRangeDaysKeyName();
  }
  // A day count of 1, 2, 3, 4, 5, 7 or 14 as it is; any other as 7.
  static std::int64_t normalizedUpcomingEventGroupingRangeDays(std::int64_t days);
  static std::int64_t normalizedUpcomingBirthdayGroupingRangeDays(std::int64_t days) {
    return normalizedUpcomingEventGroupingRangeDays(days);
  }
  // The application's time zone over currentTimeZoneIdentifier: the system's current zone
  // while the identifier is empty or names no zone. Writing stores the zone's identifier
  // and publishes under currentTimeZoneIdentifier.
  static basis::TimeZone currentTimeZone();
  static void setCurrentTimeZone(const basis::TimeZone& zone);
  // The fonts of the contact lists, the source list and the info panel, stored as their
  // string form (Fundex/Font/FontStringForm.h). A missing or unreadable stored value
  // reads as the system font of the system size. Changes are published with the string
  // forms as values. Call from the thread that owns the QGuiApplication.
  static std::optional<QFont> defaultContactFont();
  static void setDefaultContactFont(const std::optional<QFont>& value);
  static QString defaultContactFontKeyName();
  static std::optional<QFont> sourceListFont();
  static void setSourceListFont(const std::optional<QFont>& value);
  static QString sourceListFontKeyName();
  static std::optional<QFont> infoPanelFont();
  static void setInfoPanelFont(const std::optional<QFont>& value);
  static QString infoPanelFontKeyName();

  // Backups, read by the backup task; changes go to preferenceDidChange.
  static std::int64_t backupInterval();
  static void setBackupInterval(std::int64_t value);
  static QString backupIntervalKeyName();
  static std::int64_t backupsToKeep();
  static void setBackupsToKeep(std::int64_t value);
  static QString backupsToKeepKeyName();
  static std::optional<QString> backupFolder();
  static void setBackupFolder(const std::optional<QString>& value);
  static QString backupFolderKeyName();
  static std::optional<QByteArray> backupFolderBookmark();
  static void setBackupFolderBookmark(const std::optional<QByteArray>& value);
  static QString backupFolderBookmarkKeyName();
  static std::optional<QString> backupTime();
  static void setBackupTime(const std::optional<QString>& value);
  static QString backupTimeKeyName();

  // The smart-group view settings; an effective change sends its key case alone on
  // smartGroupPreferencesDidChange.
  static TagListSortChoice tagListSortChoice();
  static void setTagListSortChoice(TagListSortChoice value);
  static QString tagListSortChoiceKeyName();
  static bool showTagCount();
  static void setShowTagCount(bool value);
  static QString showTagCountKeyName();
  static std::uint64_t columnViewSortChoice();
  static void setColumnViewSortChoice(std::uint64_t value);
  static QString columnViewSortChoiceKeyName();
  static bool showLinkedCardsCombined();
  static void setShowLinkedCardsCombined(bool value);
  static QString showLinkedCardsCombinedKeyName();
  static std::optional<QStringList> timelineFilter();
  static void setTimelineFilter(const std::optional<QStringList>& value);
  static QString timelineFilterKeyName();

  // The list view's layout; an effective change sends its key case alone on
  // listViewPreferencesDidChange. The sort is stored as the descriptors' text forms
  // (Fundex/NSSortDescriptor/SortDescriptorText.h); a stored value that is no list of
  // texts reads as no descriptor, and none removes the key.
  static std::optional<QList<predicate::SortDescriptor>> listViewSort();
  static void setListViewSort(const std::optional<QList<predicate::SortDescriptor>>& value);
  static QString listViewSortKeyName();
  // An empty dictionary when nothing (or something other than texts) is stored.
  static std::optional<QMap<QString, QString>> listCustomColumnDict();
  static void setListCustomColumnDict(const std::optional<QMap<QString, QString>>& value);
  static QString listCustomColumnDictKeyName();
  static ListViewNameSortChoice listViewNameSortChoice();
  static void setListViewNameSortChoice(ListViewNameSortChoice value);
  static QString listViewNameSortChoiceKeyName();
  static bool listViewUsesAlternatingRows();
  static void setListViewUsesAlternatingRows(bool value);
  static QString listViewUsesAlternatingRowsKeyName();

  // Contact actions: where the actions bar shows (the card view's switch is stored as
  // "showContactActionsInList"), its slots, the default applications and the
  // per-contact overrides. Every stored change goes to preferenceDidChange.
  static bool showContactActionsInCardView();
  static void setShowContactActionsInCardView(bool value);
  static QString showContactActionsInCardViewKeyName();
  static bool showContactActionsInListView();
  static void setShowContactActionsInListView(bool value);
  static QString showContactActionsInListViewKeyName();
  static bool showContactActionsInInfoPanel();
  static void setShowContactActionsInInfoPanel(bool value);
  static QString showContactActionsInInfoPanelKeyName();
  // The slots' JSON text; empty for the default slots.
  static QString contactActionSlotsJSON();
  static void setContactActionSlotsJSON(const QString& value);
  static QString contactActionSlotsJSONKeyName();
  // The overrides' JSON document; empty for none.
  static QString contactActionOverridesJSON();
  static void setContactActionOverridesJSON(const QString& value);
  static QString contactActionOverridesJSONKeyName();
  static QString contactActionDefaultCallApp();
  static void setContactActionDefaultCallApp(const QString& value);
  static QString contactActionDefaultCallAppKeyName();
  static QString contactActionDefaultMessageApp();
  static void setContactActionDefaultMessageApp(const QString& value);
  static QString contactActionDefaultMessageAppKeyName();
  static QString contactActionDefaultEmailApp();
  static void setContactActionDefaultEmailApp(const QString& value);
  static QString contactActionDefaultEmailAppKeyName();
  static QString contactActionDefaultWebBrowserApp();
  static void setContactActionDefaultWebBrowserApp(const QString& value);
  static QString contactActionDefaultWebBrowserAppKeyName();
  // The four default applications as choices, stored in the texts above.
  static ContactActionAppChoice contactActionDefaultCallAppChoice();
  static void setContactActionDefaultCallAppChoice(const ContactActionAppChoice& choice);
  static ContactActionAppChoice contactActionDefaultMessageAppChoice();
  static void setContactActionDefaultMessageAppChoice(const ContactActionAppChoice& choice);
  static ContactActionAppChoice contactActionDefaultEmailAppChoice();
  static void setContactActionDefaultEmailAppChoice(const ContactActionAppChoice& choice);
  static ContactActionAppChoice contactActionDefaultWebBrowserChoice();
  static void setContactActionDefaultWebBrowserChoice(const ContactActionAppChoice& choice);
  // The global slots. Setting the slot list normalises it first; setting a configuration
  // stores its slots as they are.
  static ContactActionSlotConfiguration contactActionConfiguration();
  static void setContactActionConfiguration(const ContactActionSlotConfiguration& configuration);
  static QList<ContactActionSlot> contactActionSlots();
  static void setContactActionSlots(const QList<ContactActionSlot>& slotList);
  // Puts the action into the slot (0…3), emptying the slot that held it; another index
  // writes the slots back unchanged.
  static void assignContactAction(const ContactActionSlot& action, int slot);
  // Shows the bar everywhere again, with the default slots.
  static void restoreDefaultContactActions();
  // The overrides. Writing keeps one record per id; no record stores the empty text.
  static QList<ContactActionOverrideRecord> contactActionOverrideRecords();
  static void setContactActionOverrideRecords(const QList<ContactActionOverrideRecord>& records);
  static bool hasAnyContactActionOverrides();
  // The slots that apply to the card: its override's, whatever they hold, else the
  // global ones. Finding the card's override needs the installed matching
  // (ContactActionOverrides.h) once there is any override.
  static ContactActionEffectiveResolution effectiveContactActionResolution(ContactMO& contact);
  static ContactActionSlotConfiguration effectiveContactActionConfiguration(ContactMO& contact);
  static QList<ContactActionSlot> effectiveContactActionSlots(ContactMO& contact);
  // Writes the card's override; the record's id, or none (nothing written) for a card
  // without a portable identity.
  static std::optional<QUuid> setContactActionOverride(
      const ContactActionSlotConfiguration& configuration, ContactMO& contact);
  static void resetContactActionOverride(ContactMO& contact);
  static void resetContactActionOverride(const QUuid& id);
  static void resetAllContactActionOverrides();
  // After changed syncable records were saved: forgets the remembered matches and, for a
  // sync batch, re-matches the overrides of the changed cards.
  static void reconcileContactActionOverrides(
      const QList<std::shared_ptr<store::ManagedObject>>& syncableObjects, bool isSyncBatch);

  // Access by property name (the case names of the key enumerations, "backupFolder",
  // "showTagCount", …) for the preferences above and the contact-action ones, in their
  // property-list form: Booleans, integers (enumerations as their raw numbers), texts,
  // lists, dictionaries, data; the list-view sort as a list of its texts; an absent value
  // as null. respondsToKey tells whether a name is answered. A value that does not fit
  // the preference (a text for a Boolean that reads as none, say) is refused: nothing
  // is written and false comes back; null clears an optional preference.
  static bool respondsToKey(const QString& name);
  static basis::Value valueForKey(const QString& name);
  static bool setValueForKey(const QString& name, const basis::Value& value);

  // Run once per launch, before the windows load: moves the shared preferences into the
  // group's suite, starts the iCloud mirroring (forcing the cloud's values in until the
  // welcome was shown), and fills the first-run values: the address format from the
  // locale's region, a random stagger group 0…6, and once the new social services in a
  // stored timeline filter (marked done under kTimelineFilterExtendedKey).
  static void assignInitialDefaults();
  inline static const QString kTimelineFilterExtendedKey = QStringLiteral("dxt-act-new-1");

  // The smart-group view settings as one dictionary under their key texts, as a smart
  // group saves them, and putting them back. Restoring reads texts leniently (" NO " is
  // false, "2" the number 2); a value that fits no preference is ignored, and one that
  // is not a list of texts clears the timeline filter.
  static basis::Value::Dictionary snapshotOfValuesForSmartGroupPreferences();
  static void restoreValuesForSmartGroupPreferences(const basis::Value::Dictionary& snapshot);
  // The same for the list view's layout; the sort travels as its texts. Restoring sets
  // the sort, the custom columns (both cleared by a value of another shape) and the name
  // sort, never the alternating rows.
  static basis::Value::Dictionary snapshotOfValuesForListViewPreferences();
  static void restoreValuesForListViewPreferences(const basis::Value::Dictionary& snapshot);

  // The demo mode stores nothing and is always off.
  static bool enableDemoMode() { return false; }

  static Preferences& shared();
  // Registers the observer of outside changes (once per process, on the main thread,
  // with the QGuiApplication made). Reads every preference of this class first, so that
  // its value cache watches the key; warmUp reads the preferences kept elsewhere.
  void initialize(const std::function<void()>& warmUp = {});

  // The outside-change handler: the user information of one "userDefaultChanged"
  // notification.
  static void publishOutsideChange(const basis::Value& userInfo);

  // The change step of a write: publishes when the value read back differs from the
  // old one; true when it published.
  static bool publishWrite(PreferenceKeys key, const std::optional<basis::Value>& oldValue,
                           const std::optional<basis::Value>& readBack);

private:
  static void readEveryPreference();
  Preferences() = default;
  std::optional<basis::ObservationToken> ncObserver_;
};

} // namespace zentact
