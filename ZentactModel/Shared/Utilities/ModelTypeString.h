#pragma once
// The entity names of the store's model, once: as text constants (ModelTypeString) and
// as typed values split into the generic entities (SharedModelType) and the contact
// ones (ContactModelType). A name equals its entity's name exactly, case included.
//
// Pure; any thread.

#include <QString>

#include <optional>

namespace zentact {

enum class SharedModelType {
  CommonData,
  CommonContainer,
  CommonChild,
  CommonGroup,
  SmartGroup,
  CalendarTimeBlockingRule,
  SyncableObject,
  SyncableContainer,
  SyncableChild,
  UnpublishedContainer,
  Notification,
  RemoteService,
  BonjourPublisher,
  FileAttachmentExtra,
  ServiceAutomation,
  RemoteObject,
  Label
};

enum class ContactModelType {
  BookGroup,
  BookSmartGroup,
  Book,
  Contact,
  FieldData,
  ContactAttachmentExtra,
  SyncableBook,
  SyncableContact
};

QString rawValue(SharedModelType type);
QString rawValue(ContactModelType type);
// Exact, case-sensitive match of the raw value; none for any other text.
std::optional<SharedModelType> sharedModelTypeFromRawValue(const QString& text);
std::optional<ContactModelType> contactModelTypeFromRawValue(const QString& text);

struct ModelTypeString {
  static QString CommonData() { return rawValue(SharedModelType::CommonData); }
  static QString CommonContainer() { return rawValue(SharedModelType::CommonContainer); }
  static QString CommonChild() { return rawValue(SharedModelType::CommonChild); }
  static QString CommonGroup() { return rawValue(SharedModelType::CommonGroup); }
  static QString SmartGroup() { return rawValue(SharedModelType::SmartGroup); }
  static QString CalendarTimeBlockingRule() {
    return rawValue(SharedModelType::CalendarTimeBlockingRule);
  }
  static QString SyncableContainer() { return rawValue(SharedModelType::SyncableContainer); }
  static QString SyncableObject() { return rawValue(SharedModelType::SyncableObject); }
  static QString SyncableChild() { return rawValue(SharedModelType::SyncableChild); }
  static QString RemoteObject() { return rawValue(SharedModelType::RemoteObject); }
  static QString ServiceAutomation() { return rawValue(SharedModelType::ServiceAutomation); }
  static QString UnpublishedContainer() { return rawValue(SharedModelType::UnpublishedContainer); }
  static QString Notification() { return rawValue(SharedModelType::Notification); }
  static QString RemoteService() { return rawValue(SharedModelType::RemoteService); }
  static QString BonjourPublisher() { return rawValue(SharedModelType::BonjourPublisher); }
  static QString FileAttachmentExtra() { return rawValue(SharedModelType::FileAttachmentExtra); }
  static QString Label() { return rawValue(SharedModelType::Label); }
  static QString BookGroup() { return rawValue(ContactModelType::BookGroup); }
  static QString BookSmartGroup() { return rawValue(ContactModelType::BookSmartGroup); }
  static QString Book() { return rawValue(ContactModelType::Book); }
  static QString Contact() { return rawValue(ContactModelType::Contact); }
  static QString FieldData() { return rawValue(ContactModelType::FieldData); }
  static QString SyncableBook() { return rawValue(ContactModelType::SyncableBook); }
  static QString SyncableContact() { return rawValue(ContactModelType::SyncableContact); }
  static QString ContactAttachmentExtra() {
    return rawValue(ContactModelType::ContactAttachmentExtra);
  }
};

} // namespace zentact
