#pragma once
// ContactMO: one contact card (entity "Contact"). Its fields are FieldDataMO records,
// its attachments ContactAttachmentExtraMO records; attributes whose names begin with
// "local" belong to this Mac only.
//
// Used on the queue of the card's context.

#include "CommonChildMO.h"

#include "basis/time/TimeZone.h"
#include "basis/values/AttributedString.h"
#include "store/ObjectID.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>

class QImage;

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

class ContactAttachmentExtraMO;
class ContactMO;
class FieldDataMO;

// What the circular placeholder of a card without photo shows.
struct ContactPhotoPlaceholderStyle {
  // 0xRRGGBB; none: the system label colour.
  std::optional<std::uint32_t> ringColorRGB;
  // The initials; empty for organizations and groups.
  QString abbreviation;
  bool isCompany = false;
  bool isPersonGroup = false;
  bool operator==(const ContactPhotoPlaceholderStyle&) const = default;
};
using ContactPtr = std::shared_ptr<ContactMO>;
using FieldPtr = std::shared_ptr<FieldDataMO>;
using AttachmentPtr = std::shared_ptr<ContactAttachmentExtraMO>;

// The values of a person over linked cards; each member only when a value was found.
struct MergedContactAttributes {
  std::optional<basis::AttributedString> content;
  std::optional<basis::AttributedString> localContent;
  std::optional<QStringList> tags;
  std::optional<QStringList> localTags;
  // classification, contactType, gender, the name parts, nameOrder, status, localMark,
  // localShowDatesInCal: the first value met in card order.
  QMap<QString, basis::Value> values;
  std::optional<basis::Date> createTime;
  std::optional<basis::Date> lastModTime;
  std::optional<QString> lastModBy;
};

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

  std::optional<QString> localLinkID() const {
    return stringValue(*this, ContactAttribute::localLinkID());
  }
  // The card's own fields and attachments, in the order of their relationship sets.
  QList<FieldPtr> fields() const;
  QList<AttachmentPtr> attachmentExtras() const;

  // --- Linked cards (ContactMO+Linked.cpp)
  // The process-wide link table: link ID to the object IDs of the cards carrying it. The
  // two writers run on the main thread; readers may run on any queue with a context of
  // that queue. The table's lock is held only while copying or writing an entry.
  static void loadLinkedContactsUsingContext(const store::ManagedObjectContextPtr& context);
  // An absent or empty set removes the entry.
  static void setLinkedContacts(const std::optional<QSet<store::ObjectID>>& ids,
                                const QString& linkID);
  // None when the table has no entry; stale identifiers are pruned from the entry.
  static std::optional<QList<ContactPtr>> contactsWithLinkID(
      const QString& linkID, const store::ManagedObjectContextPtr& context);
  std::optional<QList<ContactPtr>> rawLinkedContactsUsingContext(
      const store::ManagedObjectContextPtr& context);
  QList<ContactPtr> linkedContacts();
  qsizetype linkedContactsCount();
  QList<ContactPtr> linkedContactsFromServiceWithName(const QString& serviceName);
  QList<ContactPtr> writableLinkedContacts();

  static basis::Value anyValueForContacts(const QList<ContactPtr>& contacts, const QString& key);
  static std::optional<basis::AttributedString> compositeAttributedStringValueForContacts(
      const QList<ContactPtr>& contacts, const QString& key);
  static std::optional<QStringList> compositeTagListValueForContacts(
      const QList<ContactPtr>& contacts, const QString& key);
  static std::optional<QStringList> compositeUnsortedTagListValueForContacts(
      const QList<ContactPtr>& contacts, const QString& key);
  static MergedContactAttributes mergedAttributesForContacts(const QList<ContactPtr>& contacts);

  basis::Value anyValueForKey(const QString& key, bool merged);
  // A stored 0 and an absent value both fall through to the linked cards.
  long long anyIntegerValueForKey(const QString& key, bool merged);
  std::optional<basis::AttributedString> anyAttributedStringValueForKey(const QString& key,
                                                                        bool merged);
  ContactPtr sourceContactForMergedValueForKey(const QString& key);
  std::optional<basis::AttributedString> compositeAttributedStringValueForKey(const QString& key,
                                                                              bool merged);
  std::optional<QStringList> compositeTagListValueForKey(const QString& key, bool merged);
  std::optional<QStringList> compositeUnsortedTagListValueForKey(const QString& key, bool merged);
  MergedContactAttributes mergedAttributes();
  // The author and time of the latest user modification; none and the distant past when
  // there is none.
  void getLastModBy(std::optional<QString>* by, basis::Date* time, bool merged);
  std::optional<basis::Date> createTimeMerged(bool merged);
  bool isEmpty();

  // --- Merged fields and attachments (ContactMO+MergedFields.cpp)
  static bool canHaveMultipleFieldsOfType(std::uint64_t fieldType);
  static bool isSingletonContactDescriptorFieldType(std::uint64_t fieldType);
  static QList<FieldPtr> mergedFieldsForContacts(const std::optional<QList<ContactPtr>>& contacts);
  static QList<AttachmentPtr> mergedAttachmentsForContacts(
      const std::optional<QList<ContactPtr>>& contacts);
  QList<FieldPtr> mergedFields();
  QList<AttachmentPtr> mergedAttachments();
  // labelType 4095 is any label, modifier 0 any modifier.
  FieldPtr preferredFieldOfType(std::uint64_t type, std::uint64_t labelType, std::uint64_t modifier,
                                const std::optional<QString>& label, bool merged);
  FieldPtr preferredFieldOfTypeAndModifier(std::uint64_t type, std::uint64_t labelTypeAndModifier,
                                           const std::optional<QString>& label, bool merged) {
    return preferredFieldOfType(type, labelTypeAndModifier & 0x0FFF, labelTypeAndModifier & 0xF000,
                                label, merged);
  }
  FieldPtr preferredFieldOfType(std::uint64_t type, bool merged) {
    return preferredFieldOfType(type, 4095, 0, std::nullopt, merged);
  }
  // Ordered by fieldSort (stable).
  QList<FieldPtr> fieldsOfType(std::uint64_t type, std::uint64_t labelType, std::uint64_t modifier,
                               const std::optional<QString>& label, bool merged);
  QList<FieldPtr> fieldsOfTypeAndModifier(std::uint64_t type, std::uint64_t labelTypeAndModifier,
                                          const std::optional<QString>& label, bool merged) {
    return fieldsOfType(type, labelTypeAndModifier & 0x0FFF, labelTypeAndModifier & 0xF000, label,
                        merged);
  }
  QList<FieldPtr> fieldsOfType(std::uint64_t type, bool merged) {
    return fieldsOfType(type, 4095, 0, std::nullopt, merged);
  }
  long long sortOrderForNewFieldOfType(std::uint64_t type, bool merged);
  QList<AttachmentPtr> attachmentsOfType(std::uint64_t kind, bool merged);
  // A company's logo when it has one, else the photo.
  AttachmentPtr photoAttachmentMerged(bool merged);

  // --- Adding and clearing fields (ContactMO+AddFields.cpp). isSyncing false stamps the
  // card's mirror as modified by the user; nothing is saved here.
  // Whether `labelType` (changed to the next free label where the rules allow) can take a
  // new field of the type; Exchange accounts offer fixed slots.
  bool getNextAvailableLabelType(std::uint64_t& labelType, std::uint64_t fieldType,
                                 bool skipCurrentLabelType);
  // None for no or empty text (or dictionary); the first field of a multi-valued type is
  // the preferred one.
  FieldPtr addFieldOfType(std::uint64_t type, std::uint64_t labelType,
                          const std::optional<QString>& text, bool isSyncing,
                          const store::ManagedObjectContextPtr& context);
  FieldPtr addFieldOfType(std::uint64_t type, std::uint64_t labelType,
                          const std::optional<basis::Value::Dictionary>& dictionary, bool isSyncing,
                          const store::ManagedObjectContextPtr& context);
  // Day and month (and the year from 1801 on) of the date in the zone (UTC for none).
  FieldPtr addFieldOfTypeFromDate(std::uint64_t type, std::uint64_t labelType,
                                  const std::optional<basis::Date>& date,
                                  const std::optional<basis::TimeZone>& zone, bool isSyncing,
                                  const store::ManagedObjectContextPtr& context);
  // Puts the company first in the organization field; true when the card changed.
  bool reconcileImportedOrganizationFieldWithAuthoritativeCompany(
      const std::optional<QString>& company, bool isSyncing,
      const store::ManagedObjectContextPtr& context);
  // Clears the shared values and deletes every field for a reload from the server form;
  // attachments, classification and the mirror stay.
  void clearContactAndPreserveLocalAttributes(bool preserveLocal, bool isSyncing,
                                              const store::ManagedObjectContextPtr& context);
  // Sent to a new card: copies the source's values (not its access, private values or
  // identity), fields and attachments; the copy's mirror gets a new uid.
  void deepCopyFromObject(ContactMO& source, bool excludeReminders,
                          const store::ManagedObjectContextPtr& context, bool isSyncing);
  // The mirror that stands for a deleted card until its account sent the deletion.
  static std::shared_ptr<SyncableContactMO> makeFakeDeletedObject(
      const QString& entityName, const std::shared_ptr<BookMO>& book,
      const store::ManagedObjectContextPtr& context, bool isSyncing);

  // --- Display values (ContactMO+Display.cpp)
  // The country whose conventions format the card's addresses and phones: its preferred
  // address's "display" code, else the user's default address format, else the locale's
  // country; with nilIfMatchesLocale none when that is the locale's own country.
  std::optional<QString> displayCountryCodeMerged(bool merged, bool nilIfMatchesLocale = true);
  // The card's own order (or a linked card's), else the user's default.
  NameOrderType nameOrderMerged(bool merged);
  // The time-zone field, else the application's answer for the card's phones.
  std::optional<QString> timeZoneNameMerged(bool merged);
  // Ready-made lists in field order, trimmed, optionally "label: text" (labels from the
  // display delegate). Addresses, links and e-mail addresses leave out repeated texts;
  // invalid e-mail addresses are left out and logged once per call.
  QStringList addressesOfContactMerged(bool merged, bool prefixedWithLabel);
  QStringList urlsForContactMerged(bool merged, bool prefixedWithLabel);
  QStringList emailAddressesForContactMerged(bool merged, bool prefixedWithLabel);
  // Untrimmed and without labels; a national number also with the calling code.
  QStringList chatAddressesForContactMerged(bool merged);
  QStringList phoneNumbersOfContactFormattedForDialing(bool formatted, bool merged,
                                                       bool prefixedWithLabel);
  // The colour and font of the card's name: its tag colour, else its book's colour, else
  // none for the system's label colour (the interface supplies it); the font is the
  // user's contact font, else the default font. forceDefaultFont has no effect. Either
  // out-parameter may be null.
  void getColor(std::optional<QColor>* color, QFont* font, bool forceDefaultFont, bool merged);
  // Where the card comes from: its account's display name, else "On My Mac" and, when
  // the book has a title, " - " and the title.
  QString sourceName();
  // The linked cards' name through the name provider; empty when it has none.
  QString formattedNameWithDefaultOrder(NameOrderType order, bool showAsPerson, bool merged);

  // --- Photo and placeholder (ContactMO+Photo.cpp)
  // The colour of the card's first coloured tag (private tags before shared ones, by
  // localized order ignoring case and diacritics), or none.
  std::optional<QColor> tagColorMerged(bool merged);
  // An attachment whose name (or link) has an image extension or "emoji", or none.
  AttachmentPtr graphicAttachment();
  // The photo (a company's logo first), through a process-wide cache of small images
  // (width times height at most 16384); a null image when there is none or it cannot be
  // read.
  QImage contactImageMerged(bool merged);
  // The resource picture for the card's contact type and gender; an empty image when the
  // resource is missing.
  QImage placeholderImage(bool merged);
  QImage contactOrPlaceholderImageMerged(bool merged);
  ContactPhotoPlaceholderStyle contactPhotoPlaceholderStyleMerged(bool merged);
  // 34 by 34 points: the photo in a circle, or the placeholder disc with ring and initials.
  QImage roundedContactOrPlaceholderImageMerged(bool merged);

  // --- Search text and preferred fields (ContactMO+Search.cpp)
  using RelatedNameProvider = std::function<std::optional<QString>(FieldDataMO&)>;
  // Everything a user may type to find the card, folded for case, width and diacritics,
  // between single spaces.
  QString normalizedContactSearchText(bool includePrivate,
                                      const RelatedNameProvider& relatedName = {});
  // Stores localSearchText and localTitleSearchText when they differ; true when either
  // was written.
  bool calcSearchText();
  // Only the given fields count; none is an empty list. An empty domain list lets nothing
  // qualify, none lets every domain.
  static FieldPtr preferredEmailFromDomains(const std::optional<QStringList>& domains,
                                            const QList<FieldPtr>& fields);
  static FieldPtr preferredVoicePhoneFromFields(const QList<FieldPtr>& fields);
  static FieldPtr preferredMobilePhoneFromFields(const QList<FieldPtr>& fields);

  // --- Change detection (ContactMO+Checksum.cpp)
  // Key to CRC text of each synchronised attribute and of each group of fields of one
  // type and label type; only reads the card.
  QMap<QString, QString> checksumDict();

  // --- Access rules (ContactMO+Access.cpp); 3 or more permits.
  AccessType effectiveAccessForDelete(bool forDelete, bool isSyncing);
  AccessType effectiveAccessForKey(const QString& key, bool isSyncing);
  AccessType effectiveAccessForContainerChangeWhileSyncing(bool isSyncing) {
    return effectiveAccessWhileSyncing(isSyncing);
  }
};

} // namespace zentact
