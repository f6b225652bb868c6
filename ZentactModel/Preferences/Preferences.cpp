#include "Preferences.h"

#include "Fundex/UserDefaults/UserDefaultPublication.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "basis/notify/KeyValueChange.h"
#include "basis/notify/NotificationCenter.h"

#include <QHash>

namespace zentact {

namespace preferencechange_detail {

namespace {
bool absent(const std::optional<basis::Value>& v) {
  return !v || v->isNull();
}
} // namespace

bool hasEffectiveValueChange(const std::optional<basis::Value>& oldValue,
                             const std::optional<basis::Value>& value) {
  if (absent(value)) return !absent(oldValue);
  if (absent(oldValue)) return true;
  return !objectsEqual(*oldValue, *value);
}

bool valuesEqualByLeftKind(const std::optional<basis::Value>& a,
                           const std::optional<basis::Value>& b) {
  if (a && b) {
    if (a->isBool()) return b->isBool() && *a == *b;
    if (a->isString()) return b->isString() && *a == *b;
    if (a->isInteger()) return b->isInteger() && a->toInt64() == b->toInt64();
    if (a->isUnsigned()) return b->isUnsigned() && a->toUInt64() == b->toUInt64();
  }
  // Other kinds: no caller compares them; plain value equality keeps == total.
  return a.has_value() == b.has_value() && (!a || objectsEqual(*a, *b));
}

} // namespace preferencechange_detail

namespace {

// Keys that differ from their case's name.
const QHash<QString, QString>& renamedKeys() {
  static const QHash<QString, QString> renamed = {
      {QStringLiteral("isAppOffline"), QStringLiteral("offline")},
      {QStringLiteral("initialWelcomeDisplayed"), QStringLiteral("welcome4")},
      {QStringLiteral("lastSelectedAddressbookUID"), QStringLiteral("selectedNodeID")},
      {QStringLiteral("lastSelectedAddressbookSelectionIdentifier"),
       QStringLiteral("selectedNodeSelectionIdentifier")},
      {QStringLiteral("lastAppVersion"), QStringLiteral("lastMigrationv2.1")},
      {QStringLiteral("activeContactView"), QStringLiteral("view")},
      {QStringLiteral("showFilterBar"), QStringLiteral("filterBar")},
      {QStringLiteral("showContactProfilePicture"), QStringLiteral("showProfilePic")},
      {QStringLiteral("groupUpcomingEvents"), QStringLiteral("groupUpcomingBirthdays")},
      {QStringLiteral("upcomingEventGroupingRangeDays"),
       QStringLiteral("upcomingBirthdayGroupingRangeDays")},
      {QStringLiteral("showContactActionsInCardView"), QStringLiteral("showContactActionsInList")},
      {QStringLiteral("autoCompleteTextFields"), QStringLiteral("autoComplete")},
      {QStringLiteral("autoCapitalizeTextFields"), QStringLiteral("autoCapitalize")},
      {QStringLiteral("showUnsubscribedAddressBooks"), QStringLiteral("browseBooks")},
      {QStringLiteral("defaultContactFont"), QStringLiteral("contactFont")},
      {QStringLiteral("doviKitAutomaticCaptureEnabled"),
       QStringLiteral("DoviKit.AutomaticCaptureEnabled")}};
  return renamed;
}

// Case names in declaration order.
const QStringList& preferenceCaseNames() {
  static const QStringList names =
      QStringLiteral(
          "isAppOffline lastDevicePushToken initialWelcomeDisplayed userStaggerGroup "
          "lastSelectedAddressbookUID lastSelectedAddressbookSelectionIdentifier "
          "firstTimeAccountExclusionMessage enableDemoMode currentTimeZoneIdentifier "
          "lastAppVersion activeContactView showFilterBar insertDateAndTimeAtTop alwaysUseMode "
          "showContactProfilePicture showNotesIndicator useAddressBookColorForNames "
          "hideFloatingInfoPanelsOnAppDeactivate groupPinnedContacts groupUpcomingEvents "
          "upcomingEventGroupingRangeDays includeUpcomingEventBirthdays "
          "includeBirthdaysForDeceasedContacts includeUpcomingEventAnniversaries "
          "includeUpcomingEventDeathAnniversaries includeUpcomingEventOtherDates "
          "sortUsesPhoneticNames showContactActionsInCardView showContactActionsInListView "
          "showContactActionsInInfoPanel contactActionSlotsJSON contactActionOverridesJSON "
          "contactActionDefaultCallApp contactActionDefaultMessageApp "
          "contactActionDefaultEmailApp contactActionDefaultWebBrowserApp meCardUIDs "
          "infoPanelPrefs infoPhotoSize infoCardLayout infoPhotoZoomed defaultNameOrder "
          "defaultAddressFormat phoneDisplayFormatStyle applyPhoneDisplayFormatWhenEditing "
          "autoCompleteTextFields autoCapitalizeTextFields autoDetectAddressInStreetField "
          "autoPostCodeMapping showUnsubscribedAddressBooks showHiddenAddressBooks "
          "showSourceListAccountIcons defaultContactFont sourceListFont infoPanelFont "
          "doviKitAutomaticCaptureEnabled backupInterval backupsToKeep backupFolder "
          "backupFolderBookmark backupTime openMapsChoice confirmFieldDeletion "
          "checkForBetaReleases updateAfterHours dbVacuumNeeded autoLinkCards")
          .split(QLatin1Char(' '));
  return names;
}

const QStringList kListViewKeys = {
    QStringLiteral("listViewSort"), QStringLiteral("listCustomColumns"),
    QStringLiteral("listNameSort"), QStringLiteral("listViewUsesAlternatingRows")};
const QStringList kSmartGroupKeys = {
    QStringLiteral("tagListSort"), QStringLiteral("tagShowCount"), QStringLiteral("columnViewSort"),
    QStringLiteral("combineLinkedCards"), QStringLiteral("timelineFilter")};
const QString kSourceListFontKey = QStringLiteral("sourceListFont");

template <class E>
std::optional<E> caseOf(const QStringList& keys, const QString& rawValue) {
  const qsizetype index = keys.indexOf(rawValue);
  if (index < 0) return std::nullopt;
  return static_cast<E>(index);
}

const QStringList& preferenceRawValues() {
  static const QStringList keys = [] {
    QStringList out;
    for (const QString& name : preferenceCaseNames()) out.append(renamedKeys().value(name, name));
    return out;
  }();
  return keys;
}

std::optional<basis::Value> entry(const basis::Value::Dictionary& change, const char* key) {
  const auto found = change.constFind(QString::fromLatin1(key));
  if (found == change.cend()) return std::nullopt;
  return *found;
}

} // namespace

QString Preferences::rawValue(PreferenceKeys key) {
  return preferenceRawValues().at(static_cast<qsizetype>(key));
}
QString Preferences::rawValue(ListViewPreferenceKeys key) {
  return kListViewKeys.at(static_cast<qsizetype>(key));
}
QString Preferences::rawValue(SmartGroupPreferenceKeys key) {
  return kSmartGroupKeys.at(static_cast<qsizetype>(key));
}
QString Preferences::rawValue(ViewPreferenceKeys) {
  return kSourceListFontKey;
}

const QList<Preferences::PreferenceKeys>& Preferences::allPreferenceKeys() {
  static const QList<PreferenceKeys> all = [] {
    QList<PreferenceKeys> out;
    for (qsizetype i = 0; i < preferenceCaseNames().size(); ++i)
      out.append(static_cast<PreferenceKeys>(i));
    return out;
  }();
  return all;
}

std::optional<Preferences::PreferenceKeys> Preferences::preferenceKey(const QString& rawValue) {
  return caseOf<PreferenceKeys>(preferenceRawValues(), rawValue);
}
std::optional<Preferences::ListViewPreferenceKeys> Preferences::listViewPreferenceKey(
    const QString& rawValue) {
  return caseOf<ListViewPreferenceKeys>(kListViewKeys, rawValue);
}
std::optional<Preferences::SmartGroupPreferenceKeys> Preferences::smartGroupPreferenceKey(
    const QString& rawValue) {
  return caseOf<SmartGroupPreferenceKeys>(kSmartGroupKeys, rawValue);
}

basis::Signal<PreferenceChange<Preferences::PreferenceKeys>>& Preferences::preferenceDidChange() {
  static basis::Signal<PreferenceChange<PreferenceKeys>> subject;
  return subject;
}
basis::Signal<Preferences::SmartGroupPreferenceKeys>&
Preferences::smartGroupPreferencesDidChange() {
  static basis::Signal<SmartGroupPreferenceKeys> subject;
  return subject;
}
basis::Signal<Preferences::ListViewPreferenceKeys>& Preferences::listViewPreferencesDidChange() {
  static basis::Signal<ListViewPreferenceKeys> subject;
  return subject;
}
basis::Signal<PreferenceChange<Preferences::ViewPreferenceKeys>>&
Preferences::viewPreferencesDidChange() {
  static basis::Signal<PreferenceChange<ViewPreferenceKeys>> subject;
  return subject;
}

Preferences& Preferences::shared() {
  static Preferences* instance = new Preferences(); // lives for the process
  return *instance;
}

void Preferences::initialize(const std::function<void()>& warmUp) {
  readEveryPreference();
  if (warmUp) warmUp();
  ncObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(kUserDefaultChangedNotification), nullptr, basis::DispatchQueue::main(),
      [](const basis::Notification& n) { publishOutsideChange(n.userInfo); });
}

void Preferences::publishOutsideChange(const basis::Value& userInfo) {
  const auto* info = userInfo.dictionaryIf();
  if (!info) return;
  const auto* key = info->value(QStringLiteral("key")).stringIf();
  if (!key) return;
  if (const auto found = preferenceKey(*key)) {
    const basis::Value::Dictionary change =
        info->value(QStringLiteral("change")).toDictionary().value_or(basis::Value::Dictionary{});
    preferenceDidChange().send({*found, entry(change, basis::kKeyValueChangeOldKey),
                                entry(change, basis::kKeyValueChangeNewKey)});
  }
  if (const auto listKey = listViewPreferenceKey(*key))
    listViewPreferencesDidChange().send(*listKey);
  if (*key == kSourceListFontKey)
    viewPreferencesDidChange().send(
        {ViewPreferenceKeys::sourceListFont, std::nullopt, std::nullopt});
}

bool Preferences::publishWrite(PreferenceKeys key, const std::optional<basis::Value>& oldValue,
                               const std::optional<basis::Value>& readBack) {
  const bool same = oldValue.has_value() == readBack.has_value() &&
                    (!oldValue || objectsEqual(*oldValue, *readBack));
  if (same) return false;
  preferenceDidChange().send({key, oldValue, readBack});
  return true;
}

} // namespace zentact
