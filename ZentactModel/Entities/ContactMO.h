#pragma once
// ContactMO: one contact card (entity "Contact"). Its fields are FieldDataMO records,
// its attachments ContactAttachmentExtraMO records; attributes whose names begin with
// "local" belong to this Mac only.
//
// Used on the queue of the card's context.

#include "CommonChildMO.h"

namespace zentact {

enum class ContactType : std::uint64_t {
  person = 0,
  organization = 1,
  group = 2,
  location = 3,
  device = 4,
  application = 5,
  other = 6
};
enum class GenderType : std::uint64_t {
  unspecified = 0,
  male = 1,
  female = 2,
  other = 3,
  none = 4
};
enum class ClassificationType : std::uint64_t {
  normal = 0,
  privat = 1,
  personal = 2,
  confidential = 3
};
enum class NameOrderType : std::uint64_t { byDefault = 0, firstLast = 1, lastFirst = 2 };

struct ContactAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString objectInfo() { return QStringLiteral("objectInfo"); }
  static QString title() { return QStringLiteral("title"); }
  static QString content() { return QStringLiteral("content"); }
  static QString localContent() { return QStringLiteral("localContent"); }
  static QString tags() { return QStringLiteral("tags"); }
  static QString localTags() { return QStringLiteral("localTags"); }
  static QString parentContainer() { return QStringLiteral("parentContainer"); }
  static QString parentContainerDirect() { return QStringLiteral("parentContainerDirect"); }
  static QString localSearchText() { return QStringLiteral("localSearchText"); }
  static QString localTitleSearchText() { return QStringLiteral("localTitleSearchText"); }
  static QString prefix() { return QStringLiteral("prefix"); }
  static QString firstName() { return QStringLiteral("firstName"); }
  static QString middleName() { return QStringLiteral("middleName"); }
  static QString lastName() { return QStringLiteral("lastName"); }
  static QString suffix() { return QStringLiteral("suffix"); }
  static QString contactType() { return QStringLiteral("contactType"); }
  static QString classification() { return QStringLiteral("classification"); }
  static QString gender() { return QStringLiteral("gender"); }
  static QString nameOrder() { return QStringLiteral("nameOrder"); }
  static QString status() { return QStringLiteral("status"); }
  static QString localMark() { return QStringLiteral("localMark"); }
  static QString localShowDatesInCal() { return QStringLiteral("localShowDatesInCal"); }
  static QString localLinkID() { return QStringLiteral("localLinkID"); }
  static QString fields() { return QStringLiteral("fields"); }
  static QString attachmentExtras() { return QStringLiteral("attachmentExtras"); }
};

class ContactMO : public CommonChildMO {
public:
  using CommonChildMO::CommonChildMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("Contact"));
  }

  // Always writes.
  std::uint64_t genderInt() const;
  void setGenderInt(std::uint64_t gender);
  // Writes only when nothing or another value is stored.
  bool localMarkBool() const;
  void setLocalMarkBool(bool on);
  std::uint64_t contactTypeInt() const;
  void setContactTypeInt(std::uint64_t type);
  // Always writes.
  std::uint64_t classificationInt() const;
  void setClassificationInt(std::uint64_t classification);
  // "contact" for a person and for any value outside the table.
  QString contactTypeStr() const;
  QString description();
};

} // namespace zentact
