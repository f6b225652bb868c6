// The general preferences: one cached wrapper per key in the standard user defaults,
// made on first use, and the write step that publishes an effective change.

#include "PreferenceWrappers.h"

#include "Fundex/Font/FontStringForm.h"

#include <QSet>

namespace zentact {

namespace {

using K = Preferences::PreferenceKeys;

using namespace preferences_detail;

UserDefault<bool>& isAppOfflineWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::isAppOffline), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultNullable<QString>& lastDevicePushTokenWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::lastDevicePushToken),
                                              std::nullopt, cached<QString>(false));
  return wrapper;
}
UserDefault<bool>& initialWelcomeDisplayedWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::initialWelcomeDisplayed), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<std::int64_t>& userStaggerGroupWrapper() {
  static UserDefault<std::int64_t> wrapper(Preferences::rawValue(K::userStaggerGroup), -1,
                                           cached<std::int64_t>(false));
  return wrapper;
}
UserDefaultNullable<QString>& lastSelectedAddressbookUIDWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::lastSelectedAddressbookUID),
                                              std::nullopt, cached<QString>(false));
  return wrapper;
}
UserDefaultNullable<QString>& lastSelectedAddressbookSelectionIdentifierWrapper() {
  static UserDefaultNullable<QString> wrapper(
      Preferences::rawValue(K::lastSelectedAddressbookSelectionIdentifier), std::nullopt,
      cached<QString>(false));
  return wrapper;
}
UserDefault<bool>& firstTimeAccountExclusionMessageWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::firstTimeAccountExclusionMessage),
                                   false, cached<bool>(false));
  return wrapper;
}
UserDefault<QString>& currentTimeZoneIdentifierWrapper() {
  static UserDefault<QString> wrapper(Preferences::rawValue(K::currentTimeZoneIdentifier),
                                      QString(), cached<QString>(false));
  return wrapper;
}
UserDefaultNullable<QString>& lastAppVersionWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::lastAppVersion),
                                              std::nullopt, cached<QString>(false));
  return wrapper;
}
UserDefaultIntEnum<ViewControlSegmentType>& activeContactViewWrapper() {
  static UserDefaultIntEnum<ViewControlSegmentType> wrapper(
      Preferences::rawValue(K::activeContactView), ViewControlSegmentType::columnView,
      cachedEnum<ViewControlSegmentType, false>(false));
  return wrapper;
}
UserDefault<bool>& showFilterBarWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showFilterBar), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& insertDateAndTimeAtTopWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::insertDateAndTimeAtTop), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultIntEnum<AppAppearanceStyle>& alwaysUseModeWrapper() {
  static UserDefaultIntEnum<AppAppearanceStyle> wrapper(
      Preferences::rawValue(K::alwaysUseMode), AppAppearanceStyle::followSystem,
      cachedEnum<AppAppearanceStyle, false>(false));
  return wrapper;
}
UserDefault<bool>& showContactProfilePictureWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showContactProfilePicture), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& showNotesIndicatorWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showNotesIndicator), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& useAddressBookColorForNamesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::useAddressBookColorForNames), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& hideFloatingInfoPanelsOnAppDeactivateWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::hideFloatingInfoPanelsOnAppDeactivate),
                                   false, cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& groupPinnedContactsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::groupPinnedContacts), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& groupUpcomingEventsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::groupUpcomingEvents), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& includeUpcomingEventBirthdaysWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::includeUpcomingEventBirthdays), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& includeBirthdaysForDeceasedContactsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::includeBirthdaysForDeceasedContacts),
                                   false, cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& includeUpcomingEventAnniversariesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::includeUpcomingEventAnniversaries),
                                   true, cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& includeUpcomingEventDeathAnniversariesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::includeUpcomingEventDeathAnniversaries),
                                   false, cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& includeUpcomingEventOtherDatesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::includeUpcomingEventOtherDates), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& sortUsesPhoneticNamesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::sortUsesPhoneticNames), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultNullable<QStringList>& meCardUIDsWrapper() {
  static UserDefaultNullable<QStringList> wrapper(Preferences::rawValue(K::meCardUIDs),
                                                  std::nullopt, cached<QStringList>(false));
  return wrapper;
}
UserDefaultNullable<QStringList>& infoPanelPrefsWrapper() {
  static UserDefaultNullable<QStringList> wrapper(Preferences::rawValue(K::infoPanelPrefs),
                                                  std::nullopt, cached<QStringList>(false));
  return wrapper;
}
UserDefaultIntEnum<InfoPhotoSize>& infoPhotoSizeWrapper() {
  static UserDefaultIntEnum<InfoPhotoSize> wrapper(Preferences::rawValue(K::infoPhotoSize),
                                                   InfoPhotoSize::small,
                                                   cachedEnum<InfoPhotoSize, false>(false));
  return wrapper;
}
UserDefaultIntEnum<InfoCardLayout>& infoCardLayoutWrapper() {
  static UserDefaultIntEnum<InfoCardLayout> wrapper(Preferences::rawValue(K::infoCardLayout),
                                                    InfoCardLayout::stacked,
                                                    cachedEnum<InfoCardLayout, false>(false));
  return wrapper;
}
UserDefault<bool>& infoPhotoZoomedWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::infoPhotoZoomed), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultUIntEnum<NameOrderType>& defaultNameOrderWrapper() {
  static UserDefaultUIntEnum<NameOrderType> wrapper(Preferences::rawValue(K::defaultNameOrder),
                                                    NameOrderType::firstLast,
                                                    cachedEnum<NameOrderType, true>(false));
  return wrapper;
}
UserDefaultNullable<QString>& defaultAddressFormatWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::defaultAddressFormat),
                                              std::nullopt, cached<QString>(false));
  return wrapper;
}
UserDefaultUIntEnum<PhoneDisplayFormatStyle>& phoneDisplayFormatStyleWrapper() {
  static UserDefaultUIntEnum<PhoneDisplayFormatStyle> wrapper(
      Preferences::rawValue(K::phoneDisplayFormatStyle), PhoneDisplayFormatStyle::minimal,
      cachedEnum<PhoneDisplayFormatStyle, true>(false));
  return wrapper;
}
UserDefault<bool>& applyPhoneDisplayFormatWhenEditingWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::applyPhoneDisplayFormatWhenEditing),
                                   false, cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& autoCompleteTextFieldsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::autoCompleteTextFields), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& autoCapitalizeTextFieldsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::autoCapitalizeTextFields), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& autoDetectAddressInStreetFieldWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::autoDetectAddressInStreetField), true,
                                   cached<bool>(true));
  return wrapper;
}
UserDefault<bool>& autoPostCodeMappingWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::autoPostCodeMapping), true,
                                   cached<bool>(true));
  return wrapper;
}
UserDefault<bool>& showUnsubscribedAddressBooksWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showUnsubscribedAddressBooks), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& showHiddenAddressBooksWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showHiddenAddressBooks), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& showSourceListAccountIconsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::showSourceListAccountIcons), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultIntEnum<OpenMapsChoiceType>& openMapsChoiceWrapper() {
  static UserDefaultIntEnum<OpenMapsChoiceType> wrapper(
      Preferences::rawValue(K::openMapsChoice), OpenMapsChoiceType::appleMaps,
      cachedEnum<OpenMapsChoiceType, false>(true));
  return wrapper;
}
UserDefault<bool>& confirmFieldDeletionWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::confirmFieldDeletion), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& checkForBetaReleasesWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::checkForBetaReleases), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<std::int64_t>& updateAfterHoursWrapper() {
  static UserDefault<std::int64_t> wrapper(Preferences::rawValue(K::updateAfterHours), 0,
                                           cached<std::int64_t>(false));
  return wrapper;
}
UserDefault<bool>& dbVacuumNeededWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::dbVacuumNeeded), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<bool>& autoLinkCardsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(K::autoLinkCards), true,
                                   cached<bool>(true));
  return wrapper;
}
UserDefaultOptions<QFont> fontOptions() {
  UserDefaultOptions<QFont> options = cached<QFont>(false);
  options.storeAsHashable = [](const QFont& font) {
    return basis::Value(fonts::stringRepresentation(font));
  };
  options.readFromNullableHashable = [](const basis::Value& stored) {
    const QString* text = stored.stringIf();
    if (!text || text->isEmpty()) return fonts::systemFont(fonts::systemFontSize());
    return fonts::fontWithStringRepresentation(*text);
  };
  return options;
}

UserDefaultNullable<QFont>& fontWrapper(K key) {
  static UserDefaultNullable<QFont> contact(Preferences::rawValue(K::defaultContactFont),
                                            fonts::systemFont(13), fontOptions());
  static UserDefaultNullable<QFont> sourceList(Preferences::rawValue(K::sourceListFont),
                                               fonts::systemFont(13), fontOptions());
  static UserDefaultNullable<QFont> infoPanel(Preferences::rawValue(K::infoPanelFont),
                                              fonts::systemFont(13), fontOptions());
  if (key == K::defaultContactFont) return contact;
  if (key == K::sourceListFont) return sourceList;
  return infoPanel;
}

std::optional<basis::Value> publishedFont(const std::optional<QFont>& font) {
  if (!font) return std::nullopt;
  return basis::Value(fonts::stringRepresentation(*font));
}

// Fonts compare as fonts: two fonts may differ and still share a string form.
void writeFont(K key, const std::optional<QFont>& font) {
  auto& wrapper = fontWrapper(key);
  const std::optional<QFont> oldValue = wrapper.wrappedValue();
  wrapper.setWrappedValue(font);
  const std::optional<QFont> readBack = wrapper.wrappedValue();
  if (oldValue == readBack) return;
  Preferences::preferenceDidChange().send({key, publishedFont(oldValue), publishedFont(readBack)});
}

UserDefault<std::int64_t>& upcomingEventGroupingRangeDaysWrapper() {
  static UserDefault<std::int64_t> wrapper(Preferences::rawValue(K::upcomingEventGroupingRangeDays),
                                           7, cached<std::int64_t>(false));
  return wrapper;
}

} // namespace

bool Preferences::isAppOffline() {
  return isAppOfflineWrapper().wrappedValue();
}
void Preferences::setIsAppOffline(bool value) {
  writeAndPublish(isAppOfflineWrapper(), K::isAppOffline, value);
}
QString Preferences::isAppOfflineKeyName() {
  return rawValue(K::isAppOffline);
}
std::optional<QString> Preferences::lastDevicePushToken() {
  return lastDevicePushTokenWrapper().wrappedValue();
}
void Preferences::setLastDevicePushToken(const std::optional<QString>& value) {
  writeAndPublish(lastDevicePushTokenWrapper(), K::lastDevicePushToken, value);
}
QString Preferences::lastDevicePushTokenKeyName() {
  return rawValue(K::lastDevicePushToken);
}
bool Preferences::initialWelcomeDisplayed() {
  return initialWelcomeDisplayedWrapper().wrappedValue();
}
void Preferences::setInitialWelcomeDisplayed(bool value) {
  writeAndPublish(initialWelcomeDisplayedWrapper(), K::initialWelcomeDisplayed, value);
}
QString Preferences::initialWelcomeDisplayedKeyName() {
  return rawValue(K::initialWelcomeDisplayed);
}
std::int64_t Preferences::userStaggerGroup() {
  return userStaggerGroupWrapper().wrappedValue();
}
void Preferences::setUserStaggerGroup(std::int64_t value) {
  writeAndPublish(userStaggerGroupWrapper(), K::userStaggerGroup, value);
}
QString Preferences::userStaggerGroupKeyName() {
  return rawValue(K::userStaggerGroup);
}
std::optional<QString> Preferences::lastSelectedAddressbookUID() {
  return lastSelectedAddressbookUIDWrapper().wrappedValue();
}
void Preferences::setLastSelectedAddressbookUID(const std::optional<QString>& value) {
  writeAndPublish(lastSelectedAddressbookUIDWrapper(), K::lastSelectedAddressbookUID, value);
}
QString Preferences::lastSelectedAddressbookUIDKeyName() {
  return rawValue(K::lastSelectedAddressbookUID);
}
std::optional<QString> Preferences::lastSelectedAddressbookSelectionIdentifier() {
  return lastSelectedAddressbookSelectionIdentifierWrapper().wrappedValue();
}
void Preferences::setLastSelectedAddressbookSelectionIdentifier(
    const std::optional<QString>& value) {
  writeAndPublish(lastSelectedAddressbookSelectionIdentifierWrapper(),
                  K::lastSelectedAddressbookSelectionIdentifier, value);
}
QString Preferences::lastSelectedAddressbookSelectionIdentifierKeyName() {
  return rawValue(K::lastSelectedAddressbookSelectionIdentifier);
}
bool Preferences::firstTimeAccountExclusionMessage() {
  return firstTimeAccountExclusionMessageWrapper().wrappedValue();
}
void Preferences::setFirstTimeAccountExclusionMessage(bool value) {
  writeAndPublish(firstTimeAccountExclusionMessageWrapper(), K::firstTimeAccountExclusionMessage,
                  value);
}
QString Preferences::firstTimeAccountExclusionMessageKeyName() {
  return rawValue(K::firstTimeAccountExclusionMessage);
}
QString Preferences::currentTimeZoneIdentifier() {
  return currentTimeZoneIdentifierWrapper().wrappedValue();
}
void Preferences::setCurrentTimeZoneIdentifier(const QString& value) {
  writeAndPublish(currentTimeZoneIdentifierWrapper(), K::currentTimeZoneIdentifier, value);
}
QString Preferences::currentTimeZoneIdentifierKeyName() {
  return rawValue(K::currentTimeZoneIdentifier);
}
std::optional<QString> Preferences::lastAppVersion() {
  return lastAppVersionWrapper().wrappedValue();
}
void Preferences::setLastAppVersion(const std::optional<QString>& value) {
  writeAndPublish(lastAppVersionWrapper(), K::lastAppVersion, value);
}
QString Preferences::lastAppVersionKeyName() {
  return rawValue(K::lastAppVersion);
}
ViewControlSegmentType Preferences::activeContactView() {
  return activeContactViewWrapper().wrappedValue();
}
void Preferences::setActiveContactView(ViewControlSegmentType value) {
  writeAndPublish(activeContactViewWrapper(), K::activeContactView, value);
}
QString Preferences::activeContactViewKeyName() {
  return rawValue(K::activeContactView);
}
bool Preferences::showFilterBar() {
  return showFilterBarWrapper().wrappedValue();
}
void Preferences::setShowFilterBar(bool value) {
  writeAndPublish(showFilterBarWrapper(), K::showFilterBar, value);
}
QString Preferences::showFilterBarKeyName() {
  return rawValue(K::showFilterBar);
}
bool Preferences::insertDateAndTimeAtTop() {
  return insertDateAndTimeAtTopWrapper().wrappedValue();
}
void Preferences::setInsertDateAndTimeAtTop(bool value) {
  writeAndPublish(insertDateAndTimeAtTopWrapper(), K::insertDateAndTimeAtTop, value);
}
QString Preferences::insertDateAndTimeAtTopKeyName() {
  return rawValue(K::insertDateAndTimeAtTop);
}
AppAppearanceStyle Preferences::alwaysUseMode() {
  return alwaysUseModeWrapper().wrappedValue();
}
void Preferences::setAlwaysUseMode(AppAppearanceStyle value) {
  writeAndPublish(alwaysUseModeWrapper(), K::alwaysUseMode, value);
}
QString Preferences::alwaysUseModeKeyName() {
  return rawValue(K::alwaysUseMode);
}
bool Preferences::showContactProfilePicture() {
  return showContactProfilePictureWrapper().wrappedValue();
}
void Preferences::setShowContactProfilePicture(bool value) {
  writeAndPublish(showContactProfilePictureWrapper(), K::showContactProfilePicture, value);
}
QString Preferences::showContactProfilePictureKeyName() {
  return rawValue(K::showContactProfilePicture);
}
bool Preferences::showNotesIndicator() {
  return showNotesIndicatorWrapper().wrappedValue();
}
void Preferences::setShowNotesIndicator(bool value) {
  writeAndPublish(showNotesIndicatorWrapper(), K::showNotesIndicator, value);
}
QString Preferences::showNotesIndicatorKeyName() {
  return rawValue(K::showNotesIndicator);
}
bool Preferences::useAddressBookColorForNames() {
  return useAddressBookColorForNamesWrapper().wrappedValue();
}
void Preferences::setUseAddressBookColorForNames(bool value) {
  writeAndPublish(useAddressBookColorForNamesWrapper(), K::useAddressBookColorForNames, value);
}
QString Preferences::useAddressBookColorForNamesKeyName() {
  return rawValue(K::useAddressBookColorForNames);
}
bool Preferences::hideFloatingInfoPanelsOnAppDeactivate() {
  return hideFloatingInfoPanelsOnAppDeactivateWrapper().wrappedValue();
}
void Preferences::setHideFloatingInfoPanelsOnAppDeactivate(bool value) {
  writeAndPublish(hideFloatingInfoPanelsOnAppDeactivateWrapper(),
                  K::hideFloatingInfoPanelsOnAppDeactivate, value);
}
QString Preferences::hideFloatingInfoPanelsOnAppDeactivateKeyName() {
  return rawValue(K::hideFloatingInfoPanelsOnAppDeactivate);
}
bool Preferences::groupPinnedContacts() {
  return groupPinnedContactsWrapper().wrappedValue();
}
void Preferences::setGroupPinnedContacts(bool value) {
  writeAndPublish(groupPinnedContactsWrapper(), K::groupPinnedContacts, value);
}
QString Preferences::groupPinnedContactsKeyName() {
  return rawValue(K::groupPinnedContacts);
}
bool Preferences::groupUpcomingEvents() {
  return groupUpcomingEventsWrapper().wrappedValue();
}
void Preferences::setGroupUpcomingEvents(bool value) {
  writeAndPublish(groupUpcomingEventsWrapper(), K::groupUpcomingEvents, value);
}
QString Preferences::groupUpcomingEventsKeyName() {
  return rawValue(K::groupUpcomingEvents);
}
bool Preferences::includeUpcomingEventBirthdays() {
  return includeUpcomingEventBirthdaysWrapper().wrappedValue();
}
void Preferences::setIncludeUpcomingEventBirthdays(bool value) {
  writeAndPublish(includeUpcomingEventBirthdaysWrapper(), K::includeUpcomingEventBirthdays, value);
}
QString Preferences::includeUpcomingEventBirthdaysKeyName() {
  return rawValue(K::includeUpcomingEventBirthdays);
}
bool Preferences::includeBirthdaysForDeceasedContacts() {
  return includeBirthdaysForDeceasedContactsWrapper().wrappedValue();
}
void Preferences::setIncludeBirthdaysForDeceasedContacts(bool value) {
  writeAndPublish(includeBirthdaysForDeceasedContactsWrapper(),
                  K::includeBirthdaysForDeceasedContacts, value);
}
bool Preferences::includeUpcomingEventAnniversaries() {
  return includeUpcomingEventAnniversariesWrapper().wrappedValue();
}
void Preferences::setIncludeUpcomingEventAnniversaries(bool value) {
  writeAndPublish(includeUpcomingEventAnniversariesWrapper(), K::includeUpcomingEventAnniversaries,
                  value);
}
QString Preferences::includeUpcomingEventAnniversariesKeyName() {
  return rawValue(K::includeUpcomingEventAnniversaries);
}
bool Preferences::includeUpcomingEventDeathAnniversaries() {
  return includeUpcomingEventDeathAnniversariesWrapper().wrappedValue();
}
void Preferences::setIncludeUpcomingEventDeathAnniversaries(bool value) {
  writeAndPublish(includeUpcomingEventDeathAnniversariesWrapper(),
                  K::includeUpcomingEventDeathAnniversaries, value);
}
QString Preferences::includeUpcomingEventDeathAnniversariesKeyName() {
  return rawValue(K::includeUpcomingEventDeathAnniversaries);
}
bool Preferences::includeUpcomingEventOtherDates() {
  return includeUpcomingEventOtherDatesWrapper().wrappedValue();
}
void Preferences::setIncludeUpcomingEventOtherDates(bool value) {
  writeAndPublish(includeUpcomingEventOtherDatesWrapper(), K::includeUpcomingEventOtherDates,
                  value);
}
QString Preferences::includeUpcomingEventOtherDatesKeyName() {
  return rawValue(K::includeUpcomingEventOtherDates);
}
bool Preferences::sortUsesPhoneticNames() {
  return sortUsesPhoneticNamesWrapper().wrappedValue();
}
void Preferences::setSortUsesPhoneticNames(bool value) {
  writeAndPublish(sortUsesPhoneticNamesWrapper(), K::sortUsesPhoneticNames, value);
}
QString Preferences::sortUsesPhoneticNamesKeyName() {
  return rawValue(K::sortUsesPhoneticNames);
}
std::optional<QStringList> Preferences::meCardUIDs() {
  return meCardUIDsWrapper().wrappedValue();
}
void Preferences::setMeCardUIDs(const std::optional<QStringList>& value) {
  writeAndPublish(meCardUIDsWrapper(), K::meCardUIDs, value);
}
QString Preferences::meCardUIDsKeyName() {
  return rawValue(K::meCardUIDs);
}
std::optional<QStringList> Preferences::infoPanelPrefs() {
  return infoPanelPrefsWrapper().wrappedValue();
}
void Preferences::setInfoPanelPrefs(const std::optional<QStringList>& value) {
  writeAndPublish(infoPanelPrefsWrapper(), K::infoPanelPrefs, value);
}
QString Preferences::infoPanelPrefsKeyName() {
  return rawValue(K::infoPanelPrefs);
}
InfoPhotoSize Preferences::infoPhotoSize() {
  return infoPhotoSizeWrapper().wrappedValue();
}
void Preferences::setInfoPhotoSize(InfoPhotoSize value) {
  writeAndPublish(infoPhotoSizeWrapper(), K::infoPhotoSize, value);
}
QString Preferences::infoPhotoSizeKeyName() {
  return rawValue(K::infoPhotoSize);
}
InfoCardLayout Preferences::infoCardLayout() {
  return infoCardLayoutWrapper().wrappedValue();
}
void Preferences::setInfoCardLayout(InfoCardLayout value) {
  writeAndPublish(infoCardLayoutWrapper(), K::infoCardLayout, value);
}
QString Preferences::infoCardLayoutKeyName() {
  return rawValue(K::infoCardLayout);
}
bool Preferences::infoPhotoZoomed() {
  return infoPhotoZoomedWrapper().wrappedValue();
}
void Preferences::setInfoPhotoZoomed(bool value) {
  writeAndPublish(infoPhotoZoomedWrapper(), K::infoPhotoZoomed, value);
}
QString Preferences::infoPhotoZoomedKeyName() {
  return rawValue(K::infoPhotoZoomed);
}
NameOrderType Preferences::defaultNameOrder() {
  return defaultNameOrderWrapper().wrappedValue();
}
void Preferences::setDefaultNameOrder(NameOrderType value) {
  writeAndPublish(defaultNameOrderWrapper(), K::defaultNameOrder, value);
}
QString Preferences::defaultNameOrderKeyName() {
  return rawValue(K::defaultNameOrder);
}
std::optional<QString> Preferences::defaultAddressFormat() {
  return defaultAddressFormatWrapper().wrappedValue();
}
void Preferences::setDefaultAddressFormat(const std::optional<QString>& value) {
  writeAndPublish(defaultAddressFormatWrapper(), K::defaultAddressFormat, value);
}
QString Preferences::defaultAddressFormatKeyName() {
  return rawValue(K::defaultAddressFormat);
}
PhoneDisplayFormatStyle Preferences::phoneDisplayFormatStyle() {
  return phoneDisplayFormatStyleWrapper().wrappedValue();
}
void Preferences::setPhoneDisplayFormatStyle(PhoneDisplayFormatStyle value) {
  writeAndPublish(phoneDisplayFormatStyleWrapper(), K::phoneDisplayFormatStyle, value);
}
QString Preferences::phoneDisplayFormatStyleKeyName() {
  return rawValue(K::phoneDisplayFormatStyle);
}
bool Preferences::applyPhoneDisplayFormatWhenEditing() {
  return applyPhoneDisplayFormatWhenEditingWrapper().wrappedValue();
}
void Preferences::setApplyPhoneDisplayFormatWhenEditing(bool value) {
  writeAndPublish(applyPhoneDisplayFormatWhenEditingWrapper(),
                  K::applyPhoneDisplayFormatWhenEditing, value);
}
QString Preferences::applyPhoneDisplayFormatWhenEditingKeyName() {
  return rawValue(K::applyPhoneDisplayFormatWhenEditing);
}
bool Preferences::autoCompleteTextFields() {
  return autoCompleteTextFieldsWrapper().wrappedValue();
}
void Preferences::setAutoCompleteTextFields(bool value) {
  writeAndPublish(autoCompleteTextFieldsWrapper(), K::autoCompleteTextFields, value);
}
QString Preferences::autoCompleteTextFieldsKeyName() {
  return rawValue(K::autoCompleteTextFields);
}
bool Preferences::autoCapitalizeTextFields() {
  return autoCapitalizeTextFieldsWrapper().wrappedValue();
}
void Preferences::setAutoCapitalizeTextFields(bool value) {
  writeAndPublish(autoCapitalizeTextFieldsWrapper(), K::autoCapitalizeTextFields, value);
}
QString Preferences::autoCapitalizeTextFieldsKeyName() {
  return rawValue(K::autoCapitalizeTextFields);
}
bool Preferences::autoDetectAddressInStreetField() {
  return autoDetectAddressInStreetFieldWrapper().wrappedValue();
}
void Preferences::setAutoDetectAddressInStreetField(bool value) {
  writeAndPublish(autoDetectAddressInStreetFieldWrapper(), K::autoDetectAddressInStreetField,
                  value);
}
QString Preferences::autoDetectAddressInStreetFieldKeyName() {
  return rawValue(K::autoDetectAddressInStreetField);
}
bool Preferences::autoPostCodeMapping() {
  return autoPostCodeMappingWrapper().wrappedValue();
}
void Preferences::setAutoPostCodeMapping(bool value) {
  writeAndPublish(autoPostCodeMappingWrapper(), K::autoPostCodeMapping, value);
}
QString Preferences::autoPostCodeMappingKeyName() {
  return rawValue(K::autoPostCodeMapping);
}
bool Preferences::showUnsubscribedAddressBooks() {
  return showUnsubscribedAddressBooksWrapper().wrappedValue();
}
void Preferences::setShowUnsubscribedAddressBooks(bool value) {
  writeAndPublish(showUnsubscribedAddressBooksWrapper(), K::showUnsubscribedAddressBooks, value);
}
QString Preferences::showUnsubscribedAddressBooksKeyName() {
  return rawValue(K::showUnsubscribedAddressBooks);
}
bool Preferences::showHiddenAddressBooks() {
  return showHiddenAddressBooksWrapper().wrappedValue();
}
void Preferences::setShowHiddenAddressBooks(bool value) {
  writeAndPublish(showHiddenAddressBooksWrapper(), K::showHiddenAddressBooks, value);
}
QString Preferences::showHiddenAddressBooksKeyName() {
  return rawValue(K::showHiddenAddressBooks);
}
bool Preferences::showSourceListAccountIcons() {
  return showSourceListAccountIconsWrapper().wrappedValue();
}
void Preferences::setShowSourceListAccountIcons(bool value) {
  writeAndPublish(showSourceListAccountIconsWrapper(), K::showSourceListAccountIcons, value);
}
QString Preferences::showSourceListAccountIconsKeyName() {
  return rawValue(K::showSourceListAccountIcons);
}
OpenMapsChoiceType Preferences::openMapsChoice() {
  return openMapsChoiceWrapper().wrappedValue();
}
void Preferences::setOpenMapsChoice(OpenMapsChoiceType value) {
  writeAndPublish(openMapsChoiceWrapper(), K::openMapsChoice, value);
}
QString Preferences::openMapsChoiceKeyName() {
  return rawValue(K::openMapsChoice);
}
bool Preferences::confirmFieldDeletion() {
  return confirmFieldDeletionWrapper().wrappedValue();
}
void Preferences::setConfirmFieldDeletion(bool value) {
  writeAndPublish(confirmFieldDeletionWrapper(), K::confirmFieldDeletion, value);
}
QString Preferences::confirmFieldDeletionKeyName() {
  return rawValue(K::confirmFieldDeletion);
}
bool Preferences::checkForBetaReleases() {
  return checkForBetaReleasesWrapper().wrappedValue();
}
void Preferences::setCheckForBetaReleases(bool value) {
  writeAndPublish(checkForBetaReleasesWrapper(), K::checkForBetaReleases, value);
}
QString Preferences::checkForBetaReleasesKeyName() {
  return rawValue(K::checkForBetaReleases);
}
std::int64_t Preferences::updateAfterHours() {
  return updateAfterHoursWrapper().wrappedValue();
}
void Preferences::setUpdateAfterHours(std::int64_t value) {
  writeAndPublish(updateAfterHoursWrapper(), K::updateAfterHours, value);
}
QString Preferences::updateAfterHoursKeyName() {
  return rawValue(K::updateAfterHours);
}
bool Preferences::dbVacuumNeeded() {
  return dbVacuumNeededWrapper().wrappedValue();
}
void Preferences::setDbVacuumNeeded(bool value) {
  writeAndPublish(dbVacuumNeededWrapper(), K::dbVacuumNeeded, value);
}
QString Preferences::dbVacuumNeededKeyName() {
  return rawValue(K::dbVacuumNeeded);
}
bool Preferences::autoLinkCards() {
  return autoLinkCardsWrapper().wrappedValue();
}
void Preferences::setAutoLinkCards(bool value) {
  writeAndPublish(autoLinkCardsWrapper(), K::autoLinkCards, value);
}
QString Preferences::autoLinkCardsKeyName() {
  return rawValue(K::autoLinkCards);
}

std::optional<QFont> Preferences::defaultContactFont() {
  return fontWrapper(K::defaultContactFont).wrappedValue();
}
void Preferences::setDefaultContactFont(const std::optional<QFont>& value) {
  writeFont(K::defaultContactFont, value);
}
QString Preferences::defaultContactFontKeyName() {
  return rawValue(K::defaultContactFont);
}
std::optional<QFont> Preferences::sourceListFont() {
  return fontWrapper(K::sourceListFont).wrappedValue();
}
void Preferences::setSourceListFont(const std::optional<QFont>& value) {
  writeFont(K::sourceListFont, value);
}
QString Preferences::sourceListFontKeyName() {
  return rawValue(K::sourceListFont);
}
std::optional<QFont> Preferences::infoPanelFont() {
  return fontWrapper(K::infoPanelFont).wrappedValue();
}
void Preferences::setInfoPanelFont(const std::optional<QFont>& value) {
  writeFont(K::infoPanelFont, value);
}
QString Preferences::infoPanelFontKeyName() {
  return rawValue(K::infoPanelFont);
}

void Preferences::readEveryPreference() {
  static_cast<void>(isAppOffline());
  static_cast<void>(lastDevicePushToken());
  static_cast<void>(initialWelcomeDisplayed());
  static_cast<void>(userStaggerGroup());
  static_cast<void>(lastSelectedAddressbookUID());
  static_cast<void>(lastSelectedAddressbookSelectionIdentifier());
  static_cast<void>(firstTimeAccountExclusionMessage());
  static_cast<void>(currentTimeZoneIdentifier());
  static_cast<void>(lastAppVersion());
  static_cast<void>(activeContactView());
  static_cast<void>(showFilterBar());
  static_cast<void>(insertDateAndTimeAtTop());
  static_cast<void>(alwaysUseMode());
  static_cast<void>(showContactProfilePicture());
  static_cast<void>(showNotesIndicator());
  static_cast<void>(useAddressBookColorForNames());
  static_cast<void>(hideFloatingInfoPanelsOnAppDeactivate());
  static_cast<void>(groupPinnedContacts());
  static_cast<void>(groupUpcomingEvents());
  static_cast<void>(includeUpcomingEventBirthdays());
  static_cast<void>(includeBirthdaysForDeceasedContacts());
  static_cast<void>(includeUpcomingEventAnniversaries());
  static_cast<void>(includeUpcomingEventDeathAnniversaries());
  static_cast<void>(includeUpcomingEventOtherDates());
  static_cast<void>(sortUsesPhoneticNames());
  static_cast<void>(meCardUIDs());
  static_cast<void>(infoPanelPrefs());
  static_cast<void>(infoPhotoSize());
  static_cast<void>(infoCardLayout());
  static_cast<void>(infoPhotoZoomed());
  static_cast<void>(defaultNameOrder());
  static_cast<void>(defaultAddressFormat());
  static_cast<void>(phoneDisplayFormatStyle());
  static_cast<void>(applyPhoneDisplayFormatWhenEditing());
  static_cast<void>(autoCompleteTextFields());
  static_cast<void>(autoCapitalizeTextFields());
  static_cast<void>(autoDetectAddressInStreetField());
  static_cast<void>(autoPostCodeMapping());
  static_cast<void>(showUnsubscribedAddressBooks());
  static_cast<void>(showHiddenAddressBooks());
  static_cast<void>(showSourceListAccountIcons());
  static_cast<void>(openMapsChoice());
  static_cast<void>(confirmFieldDeletion());
  static_cast<void>(checkForBetaReleases());
  static_cast<void>(updateAfterHours());
  static_cast<void>(dbVacuumNeeded());
  static_cast<void>(autoLinkCards());
  static_cast<void>(showContactActionsInCardView());
  static_cast<void>(showContactActionsInListView());
  static_cast<void>(showContactActionsInInfoPanel());
  static_cast<void>(contactActionSlotsJSON());
  static_cast<void>(contactActionOverridesJSON());
  static_cast<void>(contactActionDefaultCallApp());
  static_cast<void>(contactActionDefaultMessageApp());
  static_cast<void>(contactActionDefaultEmailApp());
  static_cast<void>(contactActionDefaultWebBrowserApp());
  static_cast<void>(backupInterval());
  static_cast<void>(backupsToKeep());
  static_cast<void>(backupFolder());
  static_cast<void>(backupFolderBookmark());
  static_cast<void>(backupTime());
  static_cast<void>(upcomingEventGroupingRangeDays());
  static_cast<void>(defaultContactFont());
  static_cast<void>(sourceListFont());
  static_cast<void>(infoPanelFont());
}

basis::TimeZone Preferences::currentTimeZone() {
  const QString identifier = currentTimeZoneIdentifier();
  if (identifier.isEmpty()) return basis::TimeZone::system();
  return basis::TimeZone::withIdentifier(identifier).value_or(basis::TimeZone::system());
}

void Preferences::setCurrentTimeZone(const basis::TimeZone& zone) {
  setCurrentTimeZoneIdentifier(zone.identifier());
}

std::int64_t Preferences::upcomingEventGroupingRangeDays() {
  return upcomingEventGroupingRangeDaysWrapper().wrappedValue();
}

void Preferences::setUpcomingEventGroupingRangeDays(std::int64_t value) {
  auto& wrapper = upcomingEventGroupingRangeDaysWrapper();
  std::int64_t oldValue = wrapper.wrappedValue();
  wrapper.setWrappedValue(value);
  // A rejected count is replaced by 7 and only the step from the rejected count to 7 is
  // published, so listeners never see a count outside the allowed ones as the new value.
  for (;;) {
    const std::int64_t stored = wrapper.wrappedValue();
    const std::int64_t normalized = normalizedUpcomingEventGroupingRangeDays(stored);
    if (normalized == stored) {
      publishWrite(K::upcomingEventGroupingRangeDays, published(oldValue), published(stored));
      return;
    }
    wrapper.setWrappedValue(normalized);
    oldValue = stored;
  }
}

QString Preferences::upcomingEventGroupingRangeDaysKeyName() {
  return rawValue(K::upcomingEventGroupingRangeDays);
}

std::int64_t Preferences::normalizedUpcomingEventGroupingRangeDays(std::int64_t days) {
  static const QSet<std::int64_t> allowed = {1, 2, 3, 4, 5, 7, 14};
  return allowed.contains(days) ? days : 7;
}

} // namespace zentact
