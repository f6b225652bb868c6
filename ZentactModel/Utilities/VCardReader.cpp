#include "VCardReader.h"

#include "VCardLabelTables.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardMultiValue.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/RelatedContactLinkSnapshot.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/FieldDisplayNames/ContactFieldDisplayNames.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/ImportedAnniversaries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "basis/bundle/Bundle.h"
#include "basis/time/Clock.h"

#include <QUrl>

namespace zentact {

using vcard::VCardProperty;

namespace {

constexpr std::uint64_t kAddressField = 0, kCalendarUserURLField = 1, kCalendarURLField = 2,
                        kDateField = 3, kEmailField = 4, kFreeBusyURLField = 5, kGeoURLField = 6,
                        kInstantMessageURLField = 7, kKeyField = 8, kLanguageField = 9,
                        kMemberURLField = 10, kNameField = 11, kNicknameField = 12,
                        kOrganizationField = 14, kRelatedField = 15, kRoleField = 16,
                        kSourceURLField = 17, kPhoneField = 18, kTitleField = 19,
                        kTimezoneField = 20, kURLField = 21, kXMLField = 22, kBirthplaceField = 23,
                        kDeathplaceField = 24, kExpertiseField = 25, kHobbyField = 26,
                        kInterestField = 27, kOrgDirectoryURLField = 28, kSocialProfileField = 29,
                        kCustomField = 100, kOtherField = 300;

constexpr std::uint64_t kSubtypeMask = 0x0FFF, kModifierMask = 0xF000;
const QString kOmitYear = QStringLiteral("X-APPLE-OMIT-YEAR");

template <class T>
const T* valueAs(const VCardProperty& p) {
  return dynamic_cast<const T*>(p.value().get());
}

std::optional<QString> firstParameterValue(const VCardProperty& p, const QString& name) {
  if (auto parameter = p.parameterWithName(name))
    if (!parameter->values().isEmpty()) return parameter->firstValue();
  return std::nullopt;
}

basis::DateComponents basisComponents(const vcard::VCardDateComponents& c) {
  basis::DateComponents components;
  components.year = c.year;
  components.month = c.month;
  components.day = c.day;
  components.hour = c.hour;
  components.minute = c.minute;
  components.second = c.second;
  if (c.zone) components.timeZone = basis::TimeZone::forSecondsFromGMT(c.zone->offsetSeconds);
  return components;
}

std::optional<basis::Date> dateOfComponents(const vcard::VCardDateComponents& c) {
  return basis::Calendar(basis::Calendar::Identifier::gregorian).date(basisComponents(c));
}

// The platform's name of the fixed-offset zone ("GMT+0130"), "GMT" when it has none.
QString fixedOffsetZoneName(int seconds) {
  if (auto zone = basis::TimeZone::forSecondsFromGMT(seconds)) return zone->identifier();
  return QStringLiteral("GMT");
}

} // namespace

std::uint64_t VCardReader::contactTypeForKind(const QString& kind) {
  static const char* const kinds[] = {"individual", "group",  "org",
                                      "location",   "device", "application"};
  static const std::uint64_t types[] = {0, 2, 1, 3, 4, 5};
  for (int i = 0; i < 6; ++i)
    if (kind.compare(QLatin1String(kinds[i]), Qt::CaseInsensitive) == 0) return types[i];
  return 6;
}

void VCardReader::clearContact(bool preserveLocalFields, bool syncing) {
  for (const char* key :
       {"content", "tags", "title", "firstName", "middleName", "lastName", "prefix", "suffix"})
    m_contact->setValue(QString::fromLatin1(key), basis::Value());
  for (const char* key : {"contactType", "gender", "nameOrder", "status"})
    m_contact->setValue(QString::fromLatin1(key), std::int64_t{0});
  if (!preserveLocalFields) {
    for (const char* key : {"localContent", "localTags", "localLinkID"})
      m_contact->setValue(QString::fromLatin1(key), basis::Value());
    m_contact->setValue(ContactAttribute::localMark(), false);
    m_contact->setValue(ContactAttribute::localShowDatesInCal(), true);
  }
  for (const auto& field : m_contact->fields())
    ExtraDataMO::deleteExtra(field, m_usingContext, false, syncing);
}

bool VCardReader::setContact(const std::shared_ptr<ContactMO>& contact,
                             const std::shared_ptr<vcard::VCard>& vcard, bool preserveLocalFields,
                             bool syncing, const store::ManagedObjectContextPtr& context) {
  m_vcard = vcard;
  m_contact = contact;
  m_usingContext = context;
  m_version = vcard->version();
  m_notes.clear();
  m_richTextNotes.reset();
  m_productID.clear();
  m_hasName = m_hasOrg = false;
  m_hasStandardKindContactType = m_hasAddressBookServerKindContactType = m_hasABShowAsContactType =
      false;
  const std::optional<basis::Date> rev = vcard->rev();

  // A vCard names related people only: their links to other cards survive a sync.
  std::optional<RelatedContactLinkSnapshot> relatedLinks;
  if (syncing && preserveLocalFields)
    relatedLinks.emplace(*contact, RelatedContactImportFormat::vCard, context);

  clearContact(preserveLocalFields, syncing);
  m_attachmentsToCollect = contact->attachmentExtras();

  const auto properties = vcard->propertyDict();
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    m_xParamsProcessed.clear();
    if (skipProcessingCategories && it.key() == QStringLiteral("CATEGORIES")) continue;
    processProperties(it.key(), *it.value());
  }

  collapseDuplicateImportedAnniversaries(contact, context, isSyncing);
  if (relatedLinks) relatedLinks->restoreOnContact(*contact);

  if (m_hasStandardKindContactType)
    contact->setContactTypeInt(m_standardKindContactType);
  else if (m_hasAddressBookServerKindContactType)
    contact->setContactTypeInt(m_addressBookServerKindContactType);
  else if (m_hasABShowAsContactType)
    contact->setContactTypeInt(m_abShowAsContactType);
  else if (!m_hasName && m_hasOrg)
    contact->setContactTypeInt(1);

  // Rich notes count only while another client has not changed the plain NOTE beside them.
  if (m_richTextNotes && m_richTextNotes->string() == m_notes)
    contact->setAttributedStringValue(m_richTextNotes, ContactAttribute::content());
  else
    contact->setContentStr(m_notes.isEmpty() ? std::nullopt : std::optional<QString>(m_notes));

  auto syncable = contact->realSyncableInfo();
  if (!contact->value(CommonChildAttribute::createTime()).toDate()) {
    std::optional<basis::Date> created =
        syncable ? syncable->dateTimeUserModification() : std::nullopt;
    contact->setValue(CommonChildAttribute::createTime(),
                      created.value_or(basis::Clock::current().now()));
  }
  if (syncable && !m_productID.contains(appName())) {
    std::optional<QString> by;
    if (m_productID.contains(QStringLiteral("Apple Inc.//iOS")))
      by = basis::Bundle::main().localizedString(QStringLiteral("iOS"));
    else if (m_productID.contains(QStringLiteral("Apple Inc.//Mac")) ||
             m_productID.contains(QStringLiteral("Apple Inc.//AddressBook")))
      by = basis::Bundle::main().localizedString(QStringLiteral("OS X"));
    else if (m_productID.contains(QStringLiteral("Apple Inc.//iCloud")))
      by = basis::Bundle::main().localizedString(QStringLiteral("iCloud"));
    syncable->setValue(QStringLiteral("lastModBy"), by ? basis::Value(*by) : basis::Value());
  }

  // The card keeps exactly the attachments this vCard names.
  for (const auto& attachment : std::exchange(m_attachmentsToCollect, {}))
    ExtraDataMO::deleteExtra(attachment, context, false, isSyncing);

  if (!syncing && rev && syncable)
    syncable->updateModAndReceivedTimeTo(rev, false, false, false, false);

  cleanup();
  return true;
}

void VCardReader::cleanup() {
  m_vcard.reset();
  m_contact.reset();
  m_xParamsProcessed.clear();
  m_notes.clear();
  m_richTextNotes.reset();
  m_productID.clear();
  m_attachmentsToCollect.clear();
  m_version = 0;
}

void VCardReader::processProperties(const QString& upperName,
                                    const vcard::VCard::PropertyList& properties) {
  const Handler handler = handlers().value(upperName, &VCardReader::processUnknownProperty);
  for (const auto& property : properties) (this->*handler)(*property);
}

const QHash<QString, VCardReader::Handler>& VCardReader::handlers() {
  static const QHash<QString, Handler> table = [] {
    QHash<QString, Handler> t;
    for (const char* name :
         {"AGENT", "CLASS", "CLIENTPIDMAP", "LABEL", "MAILER", "NAME", "PROFILE", "SORT-STRING",
          "UID", "VERSION", "X-ABADR", "X-ABUID", "X-ABLABEL", "X-MS-OL-DEFAULT-POSTAL-ADDRESS",
          "X-MS-OL-DESIGN", "X-OSTREL-LOCAL-UID"})
      t.insert(QString::fromLatin1(name), &VCardReader::ignore);
    auto add = [&t](std::initializer_list<const char*> names, Handler h) {
      for (const char* name : names) t.insert(QString::fromLatin1(name), h);
    };
    add({"N"}, &VCardReader::processN);
    add({"FN"}, &VCardReader::processFn);
    add({"NOTE"}, &VCardReader::processNote);
    add({"CATEGORIES"}, &VCardReader::processCategories);
    add({"GENDER"}, &VCardReader::processGender);
    add({"X-GENDER"}, &VCardReader::processXGender);
    add({"X-WAB-GENDER", "X-SKYPE-SEX"}, &VCardReader::processXWabGender);
    add({"KIND"}, &VCardReader::processKind);
    add({"X-ADDRESSBOOKSERVER-KIND"}, &VCardReader::processXAddressbookserverKind);
    add({"X-ABSHOWAS"}, &VCardReader::processXAbshowas);
    add({"X-ABORDER"}, &VCardReader::processXAborder);
    add({"X-RELATIONSHIP-STATUS"}, &VCardReader::processXRelationshipStatus);
    add({"REV"}, &VCardReader::processRev);
    add({"X-CREATED"}, &VCardReader::processXCreated);
    add({"PRODID"}, &VCardReader::processProdid);
    add({"X-OSTREL-MODIFIED-BY"}, &VCardReader::processXOstrelModifiedBy);
    add({"X-OSTREL-NOTES"}, &VCardReader::processXOstrelNotes);
    add({"X-OSTREL-LOCAL-NOTES"}, &VCardReader::processXOstrelLocalNotes);
    add({"X-OSTREL-PRIVATE-NOTES"}, &VCardReader::processXOstrelPrivateNotes);
    add({"X-OSTREL-LOCAL-CATEGORIES"}, &VCardReader::processXOstrelLocalCategories);
    add({"X-OSTREL-LOCAL-LINK-ID"}, &VCardReader::processXOstrelLocalLinkId);
    add({"X-OSTREL-LOCAL-SHOW-DATES"}, &VCardReader::processXOstrelLocalShowDates);
    add({"LANG", "X-LANG"}, &VCardReader::processLang);
    add({"IMPP"}, &VCardReader::processImpp);
    add({"X-SOCIALPROFILE"}, &VCardReader::processXSocialprofile);
    add({"X-TWITTER"}, &VCardReader::processXTwitter);
    add({"KEY"}, &VCardReader::processKey);
    add({"PHOTO", "X-MS-CARDPICTURE"}, &VCardReader::processPhoto);
    add({"LOGO"}, &VCardReader::processLogo);
    add({"SOUND"}, &VCardReader::processSound);
    add({"X-OSTREL-ATTACH"}, &VCardReader::processXOstrelAttach);
    return t;
  }();
  return table;
}

// Handlers that only make a field of a fixed type, with an optional fixed subtype.
namespace {
struct FieldRule {
  std::uint64_t type;
  std::optional<std::uint64_t> subtype;
};
const QHash<QString, FieldRule>& fieldRules() {
  static const QHash<QString, FieldRule> rules = [] {
    QHash<QString, FieldRule> r;
    auto add = [&r](std::initializer_list<const char*> names, std::uint64_t type,
                    std::optional<std::uint64_t> subtype = std::nullopt) {
      for (const char* name : names) r.insert(QString::fromLatin1(name), {type, subtype});
    };
    add({"ADR"}, kAddressField);
    add({"CALADRURI"}, kCalendarUserURLField);
    add({"CALURI"}, kCalendarURLField);
    add({"EMAIL"}, kEmailField);
    add({"FBURL"}, kFreeBusyURLField);
    add({"GEO"}, kGeoURLField);
    add({"MEMBER", "X-ADDRESSBOOKSERVER-MEMBER"}, kMemberURLField);
    add({"NICKNAME"}, kNicknameField);
    add({"ORG"}, kOrganizationField);
    add({"RELATED", "X-ABRELATEDNAMES"}, kRelatedField);
    add({"ROLE"}, kRoleField);
    add({"SOURCE"}, kSourceURLField);
    add({"TEL"}, kPhoneField);
    add({"TITLE"}, kTitleField);
    add({"TZ"}, kTimezoneField);
    add({"URL"}, kURLField);
    add({"XML"}, kXMLField);
    add({"BIRTHPLACE", "X-BIRTHPLACE"}, kBirthplaceField);
    add({"DEATHPLACE", "X-DEATHPLACE"}, kDeathplaceField);
    add({"EXPERTISE", "X-EXPERTISE"}, kExpertiseField);
    add({"HOBBY", "X-HOBBY"}, kHobbyField);
    add({"INTEREST", "X-INTERESTS"}, kInterestField);
    add({"ORG-DIRECTORY"}, kOrgDirectoryURLField);
    add({"X-CUSTOM"}, kCustomField);
    add({"X-CUSTOMDATE"}, kDateField);
    add({"X-MAIDENNAME"}, kNameField, 1);
    add({"X-PHONETIC-FIRST-NAME"}, kNameField, 2);
    add({"X-PHONETIC-MIDDLE-NAME"}, kNameField, 3);
    add({"X-PHONETIC-LAST-NAME"}, kNameField, 4);
    add({"X-ASSISTANT"}, kRelatedField, 28);
    add({"X-MANAGER"}, kRelatedField, 29);
    add({"X-SPOUSE", "X-MS-SPOUSE"}, kRelatedField, 12);
    add({"X-CHILD"}, kRelatedField, 9);
    return r;
  }();
  return rules;
}

struct DateRule {
  std::uint64_t subtype; // 0: label as read
};
const QHash<QString, DateRule>& dateRules() {
  static const QHash<QString, DateRule> rules = {
      {QStringLiteral("BDAY"), {1}},          {QStringLiteral("ANNIVERSARY"), {2}},
      {QStringLiteral("X-ANNIVERSARY"), {2}}, {QStringLiteral("X-MS-ANNIVERSARY"), {2}},
      {QStringLiteral("DEATHDATE"), {3}},     {QStringLiteral("X-ABDATE"), {0}},
  };
  return rules;
}

struct IMRule {
  std::uint64_t service;
  const char* scheme;
};
const QHash<QString, IMRule>& imRules() {
  static const QHash<QString, IMRule> rules = {
      {QStringLiteral("X-AIM"), {1, "aim:"}},
      {QStringLiteral("X-JABBER"), {2, "xmpp:"}},
      {QStringLiteral("X-MSN"), {3, "msnim:"}},
      {QStringLiteral("X-YAHOO"), {4, "ymsgr:"}},
      {QStringLiteral("X-ICQ"), {5, "icq:"}},
      {QStringLiteral("X-GTALK"), {6, "xmpp:"}},
      {QStringLiteral("X-GOOGLE-TALK"), {6, "xmpp:"}},
      {QStringLiteral("X-SKYPE"), {7, "skype:"}},
      {QStringLiteral("X-SKYPE-USERNAME"), {7, "skype:"}},
      {QStringLiteral("X-QQ"), {8, "x-apple:"}},
      {QStringLiteral("X-GADUGADU"), {9, "x-apple:"}},
  };
  return rules;
}
} // namespace

void VCardReader::processUnknownProperty(const VCardProperty& p) {
  const QString upper = p.name().toUpper();
  if (auto rule = fieldRules().constFind(upper); rule != fieldRules().cend()) {
    auto field = addFieldOfType(rule->type, p);
    if (rule->subtype) field->setFieldLabelTypeInt(*rule->subtype);
    return;
  }
  if (auto rule = dateRules().constFind(upper); rule != dateRules().cend()) {
    processDate(p, rule->subtype, true);
    return;
  }
  if (auto rule = imRules().constFind(upper); rule != imRules().cend()) {
    addIMFieldOfType(rule->service, p, QString::fromLatin1(rule->scheme), true);
    return;
  }
  if (upper == QStringLiteral("X-MS-IMADDRESS")) {
    addIMFieldOfType(0, p, std::nullopt, false);
    return;
  }
  auto field = addFieldOfType(kOtherField, p);
  basis::Value::Dictionary dict =
      field->fieldDictAsDictionary().value_or(basis::Value::Dictionary());
  dict.insert(QStringLiteral("propName"), p.name());
  field->setFieldDictAsDictionary(dict);
}

void VCardReader::processDate(const VCardProperty& p, std::uint64_t subtype, bool consumeOmitYear) {
  if (consumeOmitYear) m_xParamsProcessed.insert(kOmitYear);
  auto field = addFieldOfType(kDateField, p);
  if (subtype != 0) field->setFieldLabelTypeInt(subtype);
}

void VCardReader::processN(const VCardProperty& p) {
  const auto* name = valueAs<vcard::VCardNValue>(p);
  if (!name) return;
  auto set = [&](const QString& key, const QStringList& parts) {
    auto list = stringListFromArray(parts);
    m_contact->setValue(key, list ? basis::Value(*list) : basis::Value());
  };
  set(ContactAttribute::firstName(), name->first());
  set(ContactAttribute::middleName(), name->middle());
  set(ContactAttribute::lastName(), name->last());
  set(ContactAttribute::prefix(), name->prefix());
  set(ContactAttribute::suffix(), name->suffix());
  m_hasName = !name->isEmpty();
}

void VCardReader::processFn(const VCardProperty& p) {
  if (!m_contact->titleStr())
    m_contact->setTitleStr(p.textValue());
  else
    addFieldOfType(kNameField, p);
}

void VCardReader::processNote(const VCardProperty& p) {
  const QString text = p.textValue();
  if (text.isEmpty()) return;
  if (!m_notes.isEmpty()) m_notes += u'\n';
  m_notes += text;
}

namespace {
QStringList textElements(const vcard::VCardMultiValue& list) {
  QStringList texts;
  for (const auto& element : list.values())
    if (auto* text = dynamic_cast<const vcard::VCardTextValue*>(element.get()))
      texts.append(text->text());
  return texts;
}
} // namespace

void VCardReader::processCategories(const VCardProperty& p) {
  const auto* list = valueAs<vcard::VCardMultiValue>(p);
  if (!list) return;
  QStringList tags = m_contact->tagsUnarchived().value_or(QStringList());
  tags += textElements(*list);
  m_contact->setTagListValue(tags, ContactAttribute::tags());
}

void VCardReader::processGender(const VCardProperty& p) {
  const auto* gender = valueAs<vcard::VCardGenderValue>(p);
  if (!gender) return;
  const QString sex = gender->sex().toUpper();
  const std::int64_t value = sex == u"M"   ? 1
                             : sex == u"F" ? 2
                             : sex == u"O" ? 3
                             : sex == u"N" ? 4
                                           : 0;
  m_contact->setValue(ContactAttribute::gender(), value);
}

void VCardReader::processXGender(const VCardProperty& p) {
  const QString text = p.textValue();
  m_contact->setValue(ContactAttribute::gender(), std::int64_t{text == u"Male"     ? 1
                                                               : text == u"Female" ? 2
                                                                                   : 0});
}

void VCardReader::processXWabGender(const VCardProperty& p) {
  const QString text = p.textValue();
  m_contact->setValue(ContactAttribute::gender(), std::int64_t{text == u"2"   ? 1
                                                               : text == u"1" ? 2
                                                                              : 0});
}

void VCardReader::processKind(const VCardProperty& p) {
  m_standardKindContactType = contactTypeForKind(p.textValue());
  m_hasStandardKindContactType = true;
}

void VCardReader::processXAddressbookserverKind(const VCardProperty& p) {
  m_addressBookServerKindContactType = contactTypeForKind(p.textValue());
  m_hasAddressBookServerKindContactType = true;
}

void VCardReader::processXAbshowas(const VCardProperty& p) {
  m_abShowAsContactType =
      p.textValue().compare(QStringLiteral("COMPANY"), Qt::CaseInsensitive) == 0 ? 1 : 0;
  m_hasABShowAsContactType = true;
}

void VCardReader::processXAborder(const VCardProperty& p) {
  const bool last = p.textValue().compare(QStringLiteral("LAST"), Qt::CaseInsensitive) == 0;
  m_contact->setValue(ContactAttribute::nameOrder(), std::int64_t{last ? 2 : 1});
}

void VCardReader::processXRelationshipStatus(const VCardProperty& p) {
  static const char* const statuses[] = {
      "Single",  "InA",       "Engaged",  "Married",    "ItsComplicated",     "Open",
      "Widowed", "Separated", "Divorced", "CivilUnion", "DomesticPartnership"};
  std::int64_t status = 0;
  for (int i = 0; i < 11; ++i)
    if (p.textValue().compare(QLatin1String(statuses[i]), Qt::CaseInsensitive) == 0) status = i + 1;
  m_contact->setValue(ContactAttribute::status(), status);
}

void VCardReader::processRev(const VCardProperty& p) {
  const auto* date = valueAs<vcard::VCardDateTimeValue>(p);
  auto syncable = m_contact->realSyncableInfo();
  if (!date || !syncable) return;
  if (auto when = dateOfComponents(date->comps())) syncable->setDateTimeUserModification(when);
}

void VCardReader::processXCreated(const VCardProperty& p) {
  const auto* date = valueAs<vcard::VCardDateTimeValue>(p);
  if (!date) return;
  if (auto when = dateOfComponents(date->comps()))
    m_contact->setValue(CommonChildAttribute::createTime(), *when);
}

void VCardReader::processProdid(const VCardProperty& p) {
  m_productID = p.textValue();
}

void VCardReader::processXOstrelModifiedBy(const VCardProperty& p) {
  if (auto syncable = m_contact->realSyncableInfo())
    syncable->setValue(QStringLiteral("lastModBy"), p.textValue());
}

std::optional<basis::AttributedString> VCardReader::richTextFromProperty(const VCardProperty& p) {
  const QString text = p.textValue();
  const qsizetype comma = text.indexOf(u',');
  if (comma < 0) return std::nullopt;
  const QString payload = text.mid(comma + 1);
  auto data = dataFromBase64DecodingOfASCIIString(payload.toLatin1());
  if (!data) return std::nullopt;
  auto rich = unarchivedAttributedString(*data);
  if (!rich)
    logError([] { return QStringLiteral("NSKeyedUnarchiver - no archived text in rich notes"); });
  return rich;
}

void VCardReader::processXOstrelNotes(const VCardProperty& p) {
  m_richTextNotes = richTextFromProperty(p);
}

void VCardReader::processXOstrelLocalNotes(const VCardProperty& p) {
  if (auto rich = richTextFromProperty(p))
    m_contact->setAttributedStringValue(rich, ContactAttribute::localContent());
}

void VCardReader::processXOstrelPrivateNotes(const VCardProperty& p) {
  const QString text = p.textValue();
  if (!text.isEmpty())
    m_contact->setAttributedStringValue(basis::AttributedString(text),
                                        ContactAttribute::localContent());
}

void VCardReader::processXOstrelLocalCategories(const VCardProperty& p) {
  if (const auto* list = valueAs<vcard::VCardMultiValue>(p))
    m_contact->setTagListValue(textElements(*list), ContactAttribute::localTags());
}

void VCardReader::processXOstrelLocalLinkId(const VCardProperty& p) {
  m_contact->setValue(ContactAttribute::localLinkID(), p.textValue());
}

void VCardReader::processXOstrelLocalShowDates(const VCardProperty&) {
  m_contact->setValue(ContactAttribute::localShowDatesInCal(), true);
}

void VCardReader::processLang(const VCardProperty& p) {
  auto field = addFieldOfType(kLanguageField, p);
  const auto text = field->fieldString();
  if (!text) return;
  if (auto canonical = ContactFieldDisplayNames::canonicalLanguageIdentifier(*text);
      canonical && *canonical != *text)
    field->setFieldString(canonical);
}

std::shared_ptr<FieldDataMO> VCardReader::addFieldOfType(std::uint64_t fieldType,
                                                         const VCardProperty& property) {
  const long long sort = m_contact->sortOrderForNewFieldOfType(fieldType, false);
  auto field = std::dynamic_pointer_cast<FieldDataMO>(ExtraDataMO::makeExtra(
      QStringLiteral("FieldData"), m_contact, m_usingContext, false, isSyncing));
  field->setFieldTypeInt(fieldType);
  field->setFieldSortInt(sort);

  std::uint64_t subtype = 0, modifier = 0, pref = 0;
  std::optional<QString> label;
  QStringList customTypes;
  if (auto type = property.parameterWithName(QStringLiteral("TYPE"))) {
    for (const QString& value : type->values()) {
      const QString lower = value.toLower();
      if (lower == u"pref") {
        pref = 1;
      } else if (lower == u"home") {
        modifier = 0x2000;
      } else if (lower == u"work") {
        modifier = 0x1000;
      } else if (lower == u"other") {
        modifier = 0x4000;
      } else if (lower == u"cell") {
        if (subtype != 7) subtype = 3;
      } else if (auto number = VCardLabelTables::labelTypeFromType(value)) {
        if (*number >= 0) subtype = static_cast<std::uint64_t>(*number);
      } else if (fieldType == kSocialProfileField) {
        if (!customTypes.contains(value)) customTypes.append(value);
      } else if (subtype == 0) {
        label = value;
      }
    }
  }

  if (!property.group().isEmpty()) {
    auto labels = m_vcard->propertiesWithName(QStringLiteral("X-ABLabel"), property.group());
    if (labels && !labels->isEmpty()) {
      const QString text = labels->first()->textValue();
      if (!text.isEmpty()) {
        if (auto number = VCardLabelTables::labelTypeFromABLabel(text))
          subtype = static_cast<std::uint64_t>(*number);
        else
          label = text;
      }
    }
  }
  if (fieldType == kSocialProfileField && subtype == 0 && !label && !customTypes.isEmpty() &&
      !customTypes.first().isEmpty())
    label = customTypes.first();
  field->setFieldLabelTypeInt(subtype | modifier);

  if (auto prefParameter = firstParameterValue(property, QStringLiteral("PREF")))
    pref = static_cast<std::uint64_t>(std::max(0, prefParameter->toInt()));
  field->setFieldPrefInt(pref);

  basis::Value::Dictionary dict;
  if (property.name().compare(QStringLiteral("ADR"), Qt::CaseInsensitive) == 0 &&
      !property.group().isEmpty()) {
    auto display = m_vcard->propertiesWithName(QStringLiteral("X-ABADR"), property.group());
    if (display && !display->isEmpty())
      dict.insert(QStringLiteral("display"), display->first()->textValue().toLower());
  }
  for (const auto& parameter : property.xParameters())
    if (!m_xParamsProcessed.contains(parameter->name().toUpper()) &&
        !m_xParamsProcessed.contains(parameter->name()))
      dict.insert(parameter->name(), parameter->firstValue());

  const vcard::VCardValue* value = property.value().get();
  std::optional<QString> text;
  if (auto* address = dynamic_cast<const vcard::VCardAddressValue*>(value)) {
    QStringList street = address->poBox() + address->street() + address->extended();
    street.removeAll(QString());
    if (!street.isEmpty()) dict.insert(QStringLiteral("street"), street.join(u'\n'));
    auto put = [&dict](const char* key, const QStringList& parts) {
      if (auto list = stringListFromArray(parts); list && !list->isEmpty())
        dict.insert(QString::fromLatin1(key), *list);
    };
    put("city", address->locality());
    put("state", address->region());
    put("zip", address->postalCode());
    put("country", address->country());
  } else if (auto* date = dynamic_cast<const vcard::VCardDateTimeValue*>(value)) {
    basis::DateComponents components = basisComponents(date->comps());
    if (property.parameterWithName(kOmitYear) || components.year == 1604) components.year.reset();
    if (auto parts = FieldKeyPaths::dictionaryFromDateComponents(components))
      for (auto it = parts->cbegin(); it != parts->cend(); ++it) dict.insert(it.key(), it.value());
  } else if (auto* list = dynamic_cast<const vcard::VCardMultiValue*>(value)) {
    QStringList texts = textElements(*list);
    texts.removeAll(QString());
    text = stringListFromArray(texts);
  } else if (auto* org = dynamic_cast<const vcard::VCardOrgValue*>(value)) {
    text = stringListFromArray(org->parts());
    m_hasOrg = !org->parts().isEmpty();
  } else if (auto* geo = dynamic_cast<const vcard::VCardGeoValue*>(value)) {
    text = ExtraDataMO::geoURLFromLatitude(geo->latitude(), geo->longitude());
  } else if (auto* custom = dynamic_cast<const vcard::VCardCustomValue*>(value)) {
    if (!custom->label().isEmpty()) label = custom->label();
    text = custom->value();
  } else if (auto* offset = dynamic_cast<const vcard::VCardUTCOffsetValue*>(value)) {
    text = fixedOffsetZoneName(offset->offset());
  } else if (auto* x = dynamic_cast<const vcard::VCardXValue*>(value)) {
    dict.insert(QStringLiteral("VALUE"), x->type());
    text = x->text();
  } else if (auto* plain = dynamic_cast<const vcard::VCardTextValue*>(value)) {
    text = plain->text();
  }
  if (!customTypes.isEmpty())
    if (auto list = stringListFromArray(customTypes))
      dict.insert(QStringLiteral("customTypes"), *list);

  // A network that the link itself names wins over the one the labels gave.
  if (fieldType == kSocialProfileField && subtype != 0)
    if (auto profile = SocialProfileHelper::socialProfileFieldDataFromURL(text, 0);
        profile && profile->type != 0)
      field->setFieldLabelTypeInt(profile->type | modifier);

  field->setFieldLabel(label);
  field->setFieldString(text);
  field->setFieldDictAsDictionary(dict.isEmpty() ? std::nullopt
                                                 : std::optional<basis::Value::Dictionary>(dict));
  return field;
}

std::shared_ptr<FieldDataMO> VCardReader::addIMFieldOfType(std::uint64_t service,
                                                           const VCardProperty& property,
                                                           const std::optional<QString>& urlScheme,
                                                           bool ignorePrefParam) {
  QString text = property.textValue();
  if (urlScheme && !text.contains(u':')) text.prepend(*urlScheme);
  for (const auto& existing : m_contact->fieldsOfType(kInstantMessageURLField, false))
    if ((existing->fieldLabelTypeInt() & kSubtypeMask) == service &&
        existing->fieldString().value_or(QString()).compare(text, Qt::CaseInsensitive) == 0)
      return nullptr;
  auto field = addFieldOfType(kInstantMessageURLField, property);
  field->setFieldLabelTypeInt((field->fieldLabelTypeInt() & kModifierMask) | service);
  field->setFieldString(text);
  if (ignorePrefParam) field->setFieldPrefInt(0);
  return field;
}

std::uint64_t VCardReader::inferredIMServiceTypeFromURI(const QString& uri) {
  const QString text = uri.trimmed().toLower();
  if (text.isEmpty()) return 0;
  if (text.startsWith(u"whatsapp:")) return 11;
  if (text.startsWith(u"tg:") || text.startsWith(u"telegram:")) return 100;
  if (text.startsWith(u"sgnl:") || text.startsWith(u"signal:")) return 101;
  if (text.startsWith(u"msteams:")) return 102;
  const QUrl url(text);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return 0;
  const QString host = url.host().toLower();
  if (host == u"wa.me" || host == u"api.whatsapp.com") return 11;
  if (host == u"t.me" || host == u"telegram.me" || host == u"telegram.dog") return 100;
  if (host == u"signal.me") return 101;
  if (host == u"teams.microsoft.com") return 102;
  return 0;
}

void VCardReader::processImpp(const VCardProperty& p) {
  const auto serviceType = firstParameterValue(p, QStringLiteral("X-SERVICE-TYPE"));
  std::uint64_t service = 0;
  if (serviceType) {
    service = static_cast<std::uint64_t>(
        VCardLabelTables::imServiceLabelTypeFromType(*serviceType).value_or(0));
  } else {
    ExtraDataMO::instantMessageUserNameFromURL(p.textValue(), &service);
    if (service == 0) service = inferredIMServiceTypeFromURI(p.textValue());
  }
  m_xParamsProcessed.insert(QStringLiteral("X-SERVICE-TYPE"));
  m_xParamsProcessed.insert(QStringLiteral("X-USER"));
  auto field = addIMFieldOfType(service, p, std::nullopt, false);
  if (!field) return;
  basis::Value::Dictionary dict =
      field->fieldDictAsDictionary().value_or(basis::Value::Dictionary());
  if (service == 0 && serviceType && !serviceType->isEmpty())
    dict.insert(QStringLiteral("customTypes"), *serviceType);
  if (auto user = firstParameterValue(p, QStringLiteral("X-USER")); user && !user->isEmpty()) {
    dict.insert(QStringLiteral("user"), *user);
    dict.insert(QStringLiteral("url"), field->fieldString().value_or(QString()));
  }
  field->setFieldDictAsDictionary(dict.isEmpty() ? std::nullopt
                                                 : std::optional<basis::Value::Dictionary>(dict));
}

void VCardReader::processXSocialprofile(const VCardProperty& p) {
  for (const char* name : {"X-USER", "X-USERID", "X-DISPLAYNAME"})
    m_xParamsProcessed.insert(QString::fromLatin1(name));
  auto field = addFieldOfType(kSocialProfileField, p);
  basis::Value::Dictionary dict;
  const std::pair<const char*, const char*> keys[] = {
      {"X-USER", "user"}, {"X-USERID", "userid"}, {"X-DISPLAYNAME", "name"}};
  for (const auto& [parameter, key] : keys)
    if (auto value = firstParameterValue(p, QString::fromLatin1(parameter)))
      dict.insert(QString::fromLatin1(key), *value);
  if (auto own = field->fieldDictAsDictionary())
    for (auto it = own->cbegin(); it != own->cend(); ++it) dict.insert(it.key(), it.value());
  field->setFieldDictAsDictionary(dict.isEmpty() ? std::nullopt
                                                 : std::optional<basis::Value::Dictionary>(dict));
}

void VCardReader::processXTwitter(const VCardProperty& p) {
  addFieldOfType(kSocialProfileField, p)->setFieldLabelTypeInt(3);
}

void VCardReader::processKey(const VCardProperty& p) {
  const QString encoding = firstParameterValue(p, QStringLiteral("ENCODING")).value_or(QString());
  const bool inlineData = encoding.compare(QStringLiteral("b"), Qt::CaseInsensitive) == 0 ||
                          encoding.compare(QStringLiteral("base64"), Qt::CaseInsensitive) == 0 ||
                          p.textValue().startsWith(QStringLiteral("data:"));
  if (inlineData)
    addAttachmentOfType(4, p, m_usingContext);
  else
    addFieldOfType(kKeyField, p);
}

} // namespace zentact
