// The contact-action preferences: the bar's switches, its slots, the default
// applications and the per-contact overrides.

#include "PreferenceWrappers.h"

#include "ZentactModel/ContactActions/ContactActionOverrides.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"

#include <mutex>

namespace zentact {

namespace {

using namespace preferences_detail;
using K = Preferences::PreferenceKeys;
using Records = QList<ContactActionOverrideRecord>;
using Choice = ContactActionAppChoice;

UserDefault<bool>& switchWrapper(K key) {
  static UserDefault<bool> cardView(Preferences::rawValue(K::showContactActionsInCardView), true,
                                    cached<bool>(false));
  static UserDefault<bool> listView(Preferences::rawValue(K::showContactActionsInListView), true,
                                    cached<bool>(false));
  static UserDefault<bool> infoPanel(Preferences::rawValue(K::showContactActionsInInfoPanel), true,
                                     cached<bool>(false));
  if (key == K::showContactActionsInCardView) return cardView;
  if (key == K::showContactActionsInListView) return listView;
  return infoPanel;
}

UserDefault<QString>& textWrapper(K key) {
  static UserDefault<QString> slotsText(Preferences::rawValue(K::contactActionSlotsJSON), QString(),
                                        cached<QString>(false));
  static UserDefault<QString> overrides(Preferences::rawValue(K::contactActionOverridesJSON),
                                        QString(), cached<QString>(false));
  static UserDefault<QString> call(Preferences::rawValue(K::contactActionDefaultCallApp), QString(),
                                   cached<QString>(false));
  static UserDefault<QString> message(Preferences::rawValue(K::contactActionDefaultMessageApp),
                                      QString(), cached<QString>(false));
  static UserDefault<QString> email(Preferences::rawValue(K::contactActionDefaultEmailApp),
                                    QString(), cached<QString>(false));
  static UserDefault<QString> browser(Preferences::rawValue(K::contactActionDefaultWebBrowserApp),
                                      QString(), cached<QString>(false));
  switch (key) {
    case K::contactActionSlotsJSON:
      return slotsText;
    case K::contactActionOverridesJSON:
      return overrides;
    case K::contactActionDefaultCallApp:
      return call;
    case K::contactActionDefaultMessageApp:
      return message;
    case K::contactActionDefaultEmailApp:
      return email;
    default:
      return browser;
  }
}

bool readSwitch(K key) {
  return switchWrapper(key).wrappedValue();
}
void writeSwitch(K key, bool value) {
  writeAndPublish(switchWrapper(key), key, value);
}
QString readText(K key) {
  return textWrapper(key).wrappedValue();
}
void writeText(K key, const QString& value) {
  writeAndPublish(textWrapper(key), key, value);
}

// The read-compute-write of the overrides document, one caller at a time.
std::recursive_mutex& overridesUpdate() {
  static std::recursive_mutex mutex;
  return mutex;
}

} // namespace

bool Preferences::showContactActionsInCardView() {
  return readSwitch(K::showContactActionsInCardView);
}
void Preferences::setShowContactActionsInCardView(bool value) {
  writeSwitch(K::showContactActionsInCardView, value);
}
QString Preferences::showContactActionsInCardViewKeyName() {
  return rawValue(K::showContactActionsInCardView);
}
bool Preferences::showContactActionsInListView() {
  return readSwitch(K::showContactActionsInListView);
}
void Preferences::setShowContactActionsInListView(bool value) {
  writeSwitch(K::showContactActionsInListView, value);
}
QString Preferences::showContactActionsInListViewKeyName() {
  return rawValue(K::showContactActionsInListView);
}
bool Preferences::showContactActionsInInfoPanel() {
  return readSwitch(K::showContactActionsInInfoPanel);
}
void Preferences::setShowContactActionsInInfoPanel(bool value) {
  writeSwitch(K::showContactActionsInInfoPanel, value);
}
QString Preferences::showContactActionsInInfoPanelKeyName() {
  return rawValue(K::showContactActionsInInfoPanel);
}
QString Preferences::contactActionSlotsJSON() {
  return readText(K::contactActionSlotsJSON);
}
void Preferences::setContactActionSlotsJSON(const QString& value) {
  writeText(K::contactActionSlotsJSON, value);
}
QString Preferences::contactActionSlotsJSONKeyName() {
  return rawValue(K::contactActionSlotsJSON);
}
QString Preferences::contactActionOverridesJSON() {
  return readText(K::contactActionOverridesJSON);
}
void Preferences::setContactActionOverridesJSON(const QString& value) {
  writeText(K::contactActionOverridesJSON, value);
}
QString Preferences::contactActionOverridesJSONKeyName() {
  return rawValue(K::contactActionOverridesJSON);
}
QString Preferences::contactActionDefaultCallApp() {
  return readText(K::contactActionDefaultCallApp);
}
void Preferences::setContactActionDefaultCallApp(const QString& value) {
  writeText(K::contactActionDefaultCallApp, value);
}
QString Preferences::contactActionDefaultCallAppKeyName() {
  return rawValue(K::contactActionDefaultCallApp);
}
QString Preferences::contactActionDefaultMessageApp() {
  return readText(K::contactActionDefaultMessageApp);
}
void Preferences::setContactActionDefaultMessageApp(const QString& value) {
  writeText(K::contactActionDefaultMessageApp, value);
}
QString Preferences::contactActionDefaultMessageAppKeyName() {
  return rawValue(K::contactActionDefaultMessageApp);
}
QString Preferences::contactActionDefaultEmailApp() {
  return readText(K::contactActionDefaultEmailApp);
}
void Preferences::setContactActionDefaultEmailApp(const QString& value) {
  writeText(K::contactActionDefaultEmailApp, value);
}
QString Preferences::contactActionDefaultEmailAppKeyName() {
  return rawValue(K::contactActionDefaultEmailApp);
}
QString Preferences::contactActionDefaultWebBrowserApp() {
  return readText(K::contactActionDefaultWebBrowserApp);
}
void Preferences::setContactActionDefaultWebBrowserApp(const QString& value) {
  writeText(K::contactActionDefaultWebBrowserApp, value);
}
QString Preferences::contactActionDefaultWebBrowserAppKeyName() {
  return rawValue(K::contactActionDefaultWebBrowserApp);
}

Choice Preferences::contactActionDefaultCallAppChoice() {
  return Choice::fromRawStorageValue(contactActionDefaultCallApp(), Choice::callServices());
}
void Preferences::setContactActionDefaultCallAppChoice(const Choice& choice) {
  setContactActionDefaultCallApp(choice.rawStorageValue());
}
Choice Preferences::contactActionDefaultMessageAppChoice() {
  return Choice::fromRawStorageValue(contactActionDefaultMessageApp(), Choice::messageServices());
}
void Preferences::setContactActionDefaultMessageAppChoice(const Choice& choice) {
  setContactActionDefaultMessageApp(choice.rawStorageValue());
}
Choice Preferences::contactActionDefaultEmailAppChoice() {
  return Choice::fromRawStorageValue(contactActionDefaultEmailApp(), {});
}
void Preferences::setContactActionDefaultEmailAppChoice(const Choice& choice) {
  setContactActionDefaultEmailApp(choice.rawStorageValue());
}
Choice Preferences::contactActionDefaultWebBrowserChoice() {
  return Choice::fromRawStorageValue(contactActionDefaultWebBrowserApp(), {});
}
void Preferences::setContactActionDefaultWebBrowserChoice(const Choice& choice) {
  setContactActionDefaultWebBrowserApp(choice.rawStorageValue());
}

ContactActionSlotConfiguration Preferences::contactActionConfiguration() {
  return ContactActionSlotConfiguration::decode(contactActionSlotsJSON());
}
void Preferences::setContactActionConfiguration(
    const ContactActionSlotConfiguration& configuration) {
  setContactActionSlotsJSON(configuration.encodedJSONString());
}
QList<ContactActionSlot> Preferences::contactActionSlots() {
  return contactActionConfiguration().slotList();
}
void Preferences::setContactActionSlots(const QList<ContactActionSlot>& slotList) {
  setContactActionConfiguration(ContactActionSlotConfiguration(slotList));
}

void Preferences::assignContactAction(const ContactActionSlot& action, int slot) {
  setContactActionConfiguration(contactActionConfiguration().assigning(action, slot));
}

void Preferences::restoreDefaultContactActions() {
  setShowContactActionsInCardView(true);
  setShowContactActionsInListView(true);
  setShowContactActionsInInfoPanel(true);
  setContactActionSlotsJSON(QString());
}

Records Preferences::contactActionOverrideRecords() {
  const QString text = contactActionOverridesJSON();
  auto& cache = ContactActionOverrideCache::shared();
  std::lock_guard lock(cache.lock());
  return cache.records(text);
}

void Preferences::setContactActionOverrideRecords(const Records& records) {
  setContactActionOverridesJSON(ContactActionOverridesPayload(1, records).encodedJSONString());
}

bool Preferences::hasAnyContactActionOverrides() {
  return !contactActionOverrideRecords().isEmpty();
}

ContactActionEffectiveResolution Preferences::effectiveContactActionResolution(ContactMO& contact) {
  if (const auto record = ContactActionOverrideCache::shared().matchingRecord(
          contact, contactActionOverridesJSON()))
    return {record->configuration, record->id};
  return {contactActionConfiguration(), std::nullopt};
}

ContactActionSlotConfiguration Preferences::effectiveContactActionConfiguration(
    ContactMO& contact) {
  return effectiveContactActionResolution(contact).configuration;
}

QList<ContactActionSlot> Preferences::effectiveContactActionSlots(ContactMO& contact) {
  return effectiveContactActionConfiguration(contact).slotList();
}

std::optional<QUuid> Preferences::setContactActionOverride(
    const ContactActionSlotConfiguration& configuration, ContactMO& contact) {
  std::lock_guard lock(overridesUpdate());
  const Records records = contactActionOverrideRecords();
  const auto updated = contactActionOverrideMatching().upserting(
      configuration, contact, records, defaultNameOrder(), basis::Date::now());
  if (!updated) return std::nullopt;
  setContactActionOverrideRecords(updated->first);
  return updated->second;
}

void Preferences::resetContactActionOverride(ContactMO& contact) {
  std::lock_guard lock(overridesUpdate());
  const Records records = contactActionOverrideRecords();
  if (records.isEmpty()) return;
  const Records kept = contactActionOverrideMatching().removingMatch(contact, records);
  if (kept != records) setContactActionOverrideRecords(kept);
}

void Preferences::resetContactActionOverride(const QUuid& id) {
  std::lock_guard lock(overridesUpdate());
  const Records records = contactActionOverrideRecords();
  if (records.isEmpty()) return;
  const Records kept = removingContactActionOverride(id, records);
  if (kept != records) setContactActionOverrideRecords(kept);
}

void Preferences::resetAllContactActionOverrides() {
  std::lock_guard lock(overridesUpdate());
  if (!contactActionOverridesJSON().isEmpty()) setContactActionOverridesJSON(QString());
}

void Preferences::reconcileContactActionOverrides(
    const QList<std::shared_ptr<store::ManagedObject>>& syncableObjects, bool isSyncBatch) {
  std::lock_guard lock(overridesUpdate());
  if (contactActionOverrideRecords().isEmpty()) return;
  ContactActionOverrideCache::shared().invalidate();
  if (!isSyncBatch) return;
  QList<std::shared_ptr<SyncableContactMO>> changed;
  for (const auto& object : syncableObjects)
    if (auto contact = std::dynamic_pointer_cast<SyncableContactMO>(object))
      changed.append(contact);
  if (changed.isEmpty()) return;
  const auto [records, didChange] =
      contactActionOverrideMatching().reconcilingPublishedSyncableContacts(
          changed, contactActionOverrideRecords(), true);
  if (didChange) setContactActionOverrideRecords(records);
}

} // namespace zentact
