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

#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"

#include <QList>
#include <QString>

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

  static Preferences& shared();
  // Registers the observer of outside changes (once per process, on the main thread).
  // warmUp reads every preference once so that its value cache watches the key.
  void initialize(const std::function<void()>& warmUp = {});

  // The outside-change handler: the user information of one "userDefaultChanged"
  // notification.
  static void publishOutsideChange(const basis::Value& userInfo);

  // The change step of a write: publishes when the value read back differs from the
  // old one; true when it published.
  static bool publishWrite(PreferenceKeys key, const std::optional<basis::Value>& oldValue,
                           const std::optional<basis::Value>& readBack);

private:
  Preferences() = default;
  std::optional<basis::ObservationToken> ncObserver_;
};

} // namespace zentact
