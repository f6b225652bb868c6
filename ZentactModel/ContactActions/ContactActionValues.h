#pragma once
// The values the preferences keep about contact actions: an action (what it acts on and
// what it does), the four slots of the actions bar, the user's default applications,
// and the per-contact overrides with their JSON document. Their JSON forms are stored
// in the user's preferences and must stay readable: never rename a key or a name.
//
// A descriptor keeps its JSON form, checked and reduced to the keys that describe it;
// the contact-action catalog builds on it. Pure values; any thread.

#include "basis/time/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zentact {

class ContactActionDescriptor {
public:
  // From the JSON object {"operation", "target"}; none when the operation or the
  // target is not one this system knows.
  static std::optional<ContactActionDescriptor> fromJSON(const QJsonObject& object);
  QJsonObject toJSON() const;
  const QString& operation() const { return operation_; }

  // Phone field, any label: call.
  static ContactActionDescriptor call();
  // Phone or e-mail: message.
  static ContactActionDescriptor message();
  // E-mail field, any label: send e-mail.
  static ContactActionDescriptor email();
  // E-mail field, any label: invite to a new event.
  static ContactActionDescriptor newEvent();

  bool operator==(const ContactActionDescriptor& other) const = default;

private:
  ContactActionDescriptor(QJsonObject target, QString operation)
      : target_(std::move(target)), operation_(std::move(operation)) {}
  QJsonObject target_;
  QString operation_;
};

using ContactActionSlot = std::optional<ContactActionDescriptor>;

// The actions bar: exactly four slots, an action at most once.
class ContactActionSlotConfiguration {
public:
  static constexpr int slotCount = 4;

  // Keeps the first four entries, empties an entry equal to an earlier one and pads
  // with empty slots.
  explicit ContactActionSlotConfiguration(const QList<ContactActionSlot>& entries);
  // Call, Message, Email, New event.
  static QList<ContactActionSlot> defaultSlots();
  static ContactActionSlotConfiguration defaultConfiguration();

  // Lenient: none, empty text or text that is no JSON array gives the default; an
  // element that is no descriptor becomes an empty slot.
  static ContactActionSlotConfiguration decode(const std::optional<QString>& json);
  static ContactActionSlotConfiguration fromJSON(const QJsonArray& array);
  // One JSON array of the slots (null for an empty one), keys sorted.
  QJsonArray toJSON() const;
  QString encodedJSONString() const;

  // The slot takes the action (or is emptied); another slot holding it is emptied. An
  // index outside 0…3 changes nothing.
  ContactActionSlotConfiguration assigning(const ContactActionSlot& action, int slot) const;

  const QList<ContactActionSlot>& slotList() const { return slots_; }
  bool operator==(const ContactActionSlotConfiguration& other) const = default;

private:
  QList<ContactActionSlot> slots_;
};

// A default application of an action: the system's, an application by its bundle
// identifier, or a service that the action knows by name.
struct ContactActionAppChoice {
  enum class Kind { systemDefault, application, faceTimeAudio, whatsApp, telegram, signal };
  Kind kind = Kind::systemDefault;
  QString bundleIdentifier;

  // The services each preference knows.
  static QList<Kind> callServices() { return {Kind::faceTimeAudio}; }
  static QList<Kind> messageServices() { return {Kind::whatsApp, Kind::telegram, Kind::signal}; }

  // The stored text: trimmed; empty is the system default, a "service:" text of a
  // known service (any case) that service, any other text that application.
  static ContactActionAppChoice fromRawStorageValue(const QString& raw,
                                                    const QList<Kind>& knownServices);
  QString rawStorageValue() const;
  bool operator==(const ContactActionAppChoice& other) const = default;
};

// One contact's own slots, found again through the contact's portable identity.
struct ContactActionOverrideRecord {
  int schemaVersion = 1;
  QUuid id;
  // The contact's portable identity, in its JSON form.
  QJsonObject identity;
  ContactActionSlotConfiguration configuration =
      ContactActionSlotConfiguration::defaultConfiguration();
  basis::Date modifiedAt;
  std::optional<QString> lastKnownDisplayName;
  std::optional<QString> lastKnownBookName;

  // None when a required key is missing or of the wrong type. Names are trimmed; empty
  // ones are absent.
  static std::optional<ContactActionOverrideRecord> fromJSON(const QJsonObject& object);
  QJsonObject toJSON() const;
  bool operator==(const ContactActionOverrideRecord& other) const = default;
};

// The document of every override: at most one record per id.
struct ContactActionOverridesPayload {
  int schemaVersion = 1;
  QList<ContactActionOverrideRecord> records;

  // Keeps the first record of each id.
  ContactActionOverridesPayload(int schemaVersion,
                                const QList<ContactActionOverrideRecord>& records);
  // The empty text when there is no record; else the JSON object with sorted keys.
  QString encodedJSONString() const;
  // Lenient: unreadable text gives no records; unreadable records are dropped.
  static ContactActionOverridesPayload decode(const std::optional<QString>& json);
};

// Which slots apply to a contact: its override's (with that record's id) or the global
// ones (no id).
struct ContactActionEffectiveResolution {
  ContactActionSlotConfiguration configuration;
  std::optional<QUuid> overrideID;
  bool operator==(const ContactActionEffectiveResolution& other) const = default;
};

// The records without those of that id.
QList<ContactActionOverrideRecord> removingContactActionOverride(
    const QUuid& id, const QList<ContactActionOverrideRecord>& records);

} // namespace zentact
