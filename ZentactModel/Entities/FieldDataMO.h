#pragma once
// FieldDataMO: one field value of a card (entity "FieldData"): its type, its label type
// with modifier bits, its text, its structured value (strings-file text in fieldDict),
// its custom label, preference rank and position. Absent numbers read as 0.
//
// Used on the queue of the record's context.

#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "Field.h"
#include "SocialProfileData.h"

#include "store/FetchRequest.h"

namespace zentact {

enum class FieldType : std::uint64_t {
  address = 0,
  calendarUserURL = 1,
  calendarURL = 2,
  date = 3,
  email = 4,
  freeBusyURL = 5,
  geoURL = 6,
  instantMessageURL = 7,
  key = 8,
  language = 9,
  memberURL = 10,
  name = 11,
  nickname = 12,
  note = 13,
  organization = 14,
  related = 15,
  role = 16,
  sourceURL = 17,
  phone = 18,
  title = 19,
  timezone = 20,
  url = 21,
  xml = 22,
  birthplace = 23,
  deathplace = 24,
  expertise = 25,
  hobby = 26,
  interest = 27,
  orgDirectoryURL = 28,
  socialProfile = 29,
  custom = 100,
  other = 300
};

struct FieldAttribute {
  static QString uid() { return QStringLiteral("uid"); }
  static QString fieldType() { return QStringLiteral("fieldType"); }
  static QString fieldLabelType() { return QStringLiteral("fieldLabelType"); }
  static QString fieldDict() { return QStringLiteral("fieldDict"); }
  static QString fieldLabel() { return QStringLiteral("fieldLabel"); }
  static QString fieldPref() { return QStringLiteral("fieldPref"); }
  static QString fieldSort() { return QStringLiteral("fieldSort"); }
  static QString fieldString() { return QStringLiteral("fieldString"); }
  static QString parentObject() { return QStringLiteral("parentObject"); }
};

class FieldDataMO : public ExtraDataMO, public FieldLabelFamily<FieldDataMO> {
public:
  using ExtraDataMO::ExtraDataMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("FieldData"));
  }

  std::uint64_t fieldTypeInt() const;
  void setFieldTypeInt(std::uint64_t type);
  std::uint64_t fieldLabelTypeInt() const;
  void setFieldLabelTypeInt(std::uint64_t label);
  std::uint64_t fieldPrefInt() const;
  void setFieldPrefInt(std::uint64_t pref);
  long long fieldSortInt() const;
  void setFieldSortInt(long long sort);
  std::optional<QString> fieldString() const {
    return stringValue(*this, FieldAttribute::fieldString());
  }
  void setFieldString(const std::optional<QString>& text);
  std::optional<QString> fieldLabel() const {
    return stringValue(*this, FieldAttribute::fieldLabel());
  }
  void setFieldLabel(const std::optional<QString>& label);
  // None when absent or not strings-file text; an empty dictionary stores none.
  std::optional<basis::Value::Dictionary> fieldDictAsDictionary() const;
  void setFieldDictAsDictionary(const std::optional<basis::Value::Dictionary>& dict);

  std::uint64_t labelTypeValue() const { return fieldLabelTypeInt(); }
  void setLabelTypeValue(std::uint64_t value) { setFieldLabelTypeInt(value); }

  // A copy as a plain value; later changes reach neither side.
  Field field() const;
  // The user name of a messaging URL, else the text itself.
  std::optional<QString> userNameFromIMField() const;
  // Both always written (possibly empty): "geo:" dropped, parameters after ";" ignored,
  // the parts at "," trimmed; a single part is both.
  void getGeoFieldLatitude(QString& latitude, QString& longitude) const;
  QString displayStringForGeoField() const;
  // The social profile the field's text names, the field's sub-type as the hinted
  // network (SocialProfileData.cpp); none for a field without text.
  std::optional<SocialProfileData> socialProfileFieldDataFromURL() const;

  // --- Phone fields (FieldDataMO+Phone.cpp); the stored text is never changed.
  std::optional<QString> comparisonStringForPhoneField() const;
  // The dialing digits ("+" and calling code where the rules know them); none for a
  // blank field.
  std::optional<QString> rawPhoneFromPhoneFieldWithCountryCode(
      const std::optional<QString>& countryCode, bool stripPlusPrefix) const;
  std::optional<QString> displayStringForPhoneFieldWithCountryCode(
      const std::optional<QString>& countryCode, std::uint64_t style) const;

  // --- Related-name fields (FieldDataMO+Related.cpp). A field is a reference
  // "urn:uuid:<uid>[:<name>]" or a plain name. Lookup modes: 1 identifier, then cards
  // whose title equals the name ignoring case; 2 identifier, then every title hit; any
  // other value the identifier only. Resolution reads the store only.
  std::shared_ptr<ContactMO> contactFromRelatedFieldWithLookupMode(
      std::uint64_t mode, const store::ManagedObjectContextPtr& context);
  // One identity or none: two people of that name give no target rather than a guess.
  std::shared_ptr<ContactMO> contactFromRelatedFieldForNavigationUsingContext(
      const store::ManagedObjectContextPtr& context);
  QString contactDisplayNameFromRelatedFieldWithDefaultOrder(
      NameOrderType order, bool merged, const store::ManagedObjectContextPtr& context,
      std::uint64_t mode);
  QString contactNameFromRelatedFieldWithDefaultOrder(
      NameOrderType order, bool merged, const store::ManagedObjectContextPtr& context) {
    return contactDisplayNameFromRelatedFieldWithDefaultOrder(order, merged, context, 0);
  }
  QString storedDisplayNameFromRelatedField() const;

  static QList<std::shared_ptr<ContactMO>> contactsForRelatedIdentifier(
      const QString& identifier, const store::ManagedObjectContextPtr& context);
  static std::shared_ptr<ContactMO> preferredRelatedContactFrom(
      const QList<std::shared_ptr<ContactMO>>& candidates,
      const std::shared_ptr<ContactMO>& parentContact, const std::shared_ptr<BookMO>& parentBook);
  static std::shared_ptr<ContactMO> relatedContact(const std::optional<QString>& fieldText,
                                                   const std::shared_ptr<ContactMO>& parent,
                                                   const std::shared_ptr<BookMO>& parentBook,
                                                   const store::ManagedObjectContextPtr& context);
};

// Phone texts in their display, dialing and comparison forms. The display styles: 0 the
// text unchanged, 1 the rule-file form, 2 international, 3 (and any other) national;
// styles 2 and up fall back to the rule-file form when the number cannot be validated.
// Pure functions; any thread.
struct PhoneText {
  // "tel:" (any case) removed.
  static std::optional<QString> phoneFromString(const std::optional<QString>& text);
  // The lead-in and everything up to the third digit after it.
  static std::optional<QString> prefixFromPhoneString(const std::optional<QString>& text);
  static std::optional<QString> displayStringForPhoneString(const std::optional<QString>& text,
                                                            const std::optional<QString>& country,
                                                            std::uint64_t style);
  static std::optional<QString> legacyDisplayStringForPhoneString(
      const std::optional<QString>& text, const std::optional<QString>& country);
  // The validated library form only (international for style 2, else national).
  static std::optional<QString> libraryDisplayString(const QString& text,
                                                     const std::optional<QString>& country,
                                                     std::uint64_t style);
  static QString dialingString(const QString& text, const std::optional<QString>& country);
  // Read for the current locale's country; no leading "+".
  static std::optional<QString> comparisonString(const std::optional<QString>& text);
};

} // namespace zentact
