#pragma once
// Reading one parsed vCard into an existing card: the card is first emptied of everything
// a vCard can carry, then refilled property by property, so that it mirrors the vCard.
// Values only this system knows (local notes, local tags, the link identifier of linked
// cards, the links of related names to other cards) survive when asked.
//
// Every property becomes something: a handler per known name, and an "other" field that
// keeps the name for the rest, so that writing the card back loses nothing.
//
// Threads: a read runs on the queue of the context passed in; every record it creates,
// changes or deletes belongs to that context and nothing is saved here. One reader serves
// one read at a time and may read many cards in turn.

#include "Vcardine/VCard.h"
#include "Vcardine/VCardProperty.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "basis/values/AttributedString.h"
#include "store/ManagedObjectContext.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class FieldDataMO;
class ContactAttachmentExtraMO;
class ContactsVCardExportScope;

class VCardReader {
public:
  VCardReader() = default;

  // Always true: nothing a vCard holds makes the read fail.
  bool setContact(const std::shared_ptr<ContactMO>& contact,
                  const std::shared_ptr<vcard::VCard>& vcard, bool preserveLocalFields,
                  bool isSyncing, const store::ManagedObjectContextPtr& context);

  // KIND text to contact type: individual 0, org 1, group 2, location 3, device 4,
  // application 5, anything else 6.
  static std::uint64_t contactTypeForKind(const QString& kind);

  // Creates a field of the type from the property: label from TYPE and the group's
  // "X-ABLabel", preference from TYPE=pref or PREF, text and dictionary from the value
  // and the unconsumed X- parameters. Only during a read.
  std::shared_ptr<FieldDataMO> addFieldOfType(std::uint64_t fieldType,
                                              const vcard::VCardProperty& property);
  // A messaging field for the service; none when the card has that address already.
  std::shared_ptr<FieldDataMO> addIMFieldOfType(std::uint64_t service,
                                                const vcard::VCardProperty& property,
                                                const std::optional<QString>& urlScheme,
                                                bool ignorePrefParam);
  // The service of a link such as "tg:..." or "https://wa.me/...", 0 when unknown.
  static std::uint64_t inferredIMServiceTypeFromURI(const QString& uri);

  // An attachment of the type (0 file, 1 photo, 2 logo, 3 sound, 4 key) from a property
  // that gives a web address (the card's record for it, fetched as the read's flags say)
  // or inline data (copied into the attachment store); none when it gives neither. The
  // attachment is kept at the end of the read. Only during a read.
  std::shared_ptr<ContactAttachmentExtraMO> addAttachmentOfType(
      std::uint64_t type, const vcard::VCardProperty& property,
      const store::ManagedObjectContextPtr& context);
  // The bytes of a base64 value (plain, with ENCODING b or base64, or a "data:" URI);
  // the extension its media type or TYPE names goes to preferredExtension when given.
  static std::optional<QByteArray> inlineAttachmentDataForProperty(
      const vcard::VCardProperty& property, std::optional<QString>* preferredExtension);
  // The last "&" part of an "X-ABCROP-RECTANGLE" text ("&amp;" read as "&"), or none.
  static std::optional<QString> photoImageHashFromABCropRect(const std::optional<QString>& text);

  // --- Generation (VCardReader+Generator.cpp)
  // attachmentMode: 0 none, 1 every attachment, 2 only photos with an external URL, by
  // reference. Version 0 means 3.0. None for a deleted card or one without a uid.
  std::shared_ptr<vcard::VCard> vCardFromContact(
      const std::shared_ptr<ContactMO>& contact, int version, bool combineIdenticalItems,
      bool includeLocalFields, bool includeNotes, int attachmentMode, bool inlineAttachments,
      const std::optional<QMap<QString, QString>>& attachmentDict,
      const std::optional<QSet<QString>>& omitFieldUIDs,
      const store::ManagedObjectContextPtr& context);
  void addPropertyForField(FieldDataMO& field, std::uint64_t prefOverride);
  void addPropertyForAttachment(ContactAttachmentExtraMO& attachment, bool inlineAttachments,
                                const std::optional<QMap<QString, QString>>& attachmentDict);
  void addPropertyForAttributedString(const basis::AttributedString& text, const QString& name,
                                      bool alwaysInclude);
  static std::optional<QString> knownTypeFromExtension(const QString& extension);
  static std::optional<QString> typeFromPhoneLabelType(std::uint64_t subtype);
  static std::optional<QString> abLabelFromPhoneLabelType(std::uint64_t subtype);
  static std::optional<QString> typeFromRelatedLabelType(std::uint64_t subtype);
  static std::optional<QString> abLabelFromRelatedLabelType(std::uint64_t subtype);
  static std::optional<QString> typeFromSocialLabelType(std::uint64_t serviceType);

  // Flags a caller sets before reading (and, for writing, the export scope).
  bool isSyncing = false;
  bool skipProcessingCategories = false;
  bool preparingImportSnapshot = false;
  std::shared_ptr<ContactsVCardExportScope> exportScope;

  void cleanup();

private:
  using Handler = void (VCardReader::*)(const vcard::VCardProperty&);
  static const QHash<QString, Handler>& handlers();
  void processProperties(const QString& upperName, const vcard::VCard::PropertyList& properties);

  void ignore(const vcard::VCardProperty&) {}
  void processN(const vcard::VCardProperty& p);
  void processFn(const vcard::VCardProperty& p);
  void processNote(const vcard::VCardProperty& p);
  void processCategories(const vcard::VCardProperty& p);
  void processGender(const vcard::VCardProperty& p);
  void processXGender(const vcard::VCardProperty& p);
  void processXWabGender(const vcard::VCardProperty& p);
  void processKind(const vcard::VCardProperty& p);
  void processXAddressbookserverKind(const vcard::VCardProperty& p);
  void processXAbshowas(const vcard::VCardProperty& p);
  void processXAborder(const vcard::VCardProperty& p);
  void processXRelationshipStatus(const vcard::VCardProperty& p);
  void processRev(const vcard::VCardProperty& p);
  void processXCreated(const vcard::VCardProperty& p);
  void processProdid(const vcard::VCardProperty& p);
  void processXOstrelModifiedBy(const vcard::VCardProperty& p);
  void processXOstrelNotes(const vcard::VCardProperty& p);
  void processXOstrelLocalNotes(const vcard::VCardProperty& p);
  void processXOstrelPrivateNotes(const vcard::VCardProperty& p);
  void processXOstrelLocalCategories(const vcard::VCardProperty& p);
  void processXOstrelLocalLinkId(const vcard::VCardProperty& p);
  void processXOstrelLocalShowDates(const vcard::VCardProperty& p);
  void processLang(const vcard::VCardProperty& p);
  void processDate(const vcard::VCardProperty& p, std::uint64_t subtype, bool consumeOmitYear);
  void processImpp(const vcard::VCardProperty& p);
  void processXSocialprofile(const vcard::VCardProperty& p);
  void processXTwitter(const vcard::VCardProperty& p);
  void processKey(const vcard::VCardProperty& p);
  void processPhoto(const vcard::VCardProperty& p);
  void processLogo(const vcard::VCardProperty& p);
  void processSound(const vcard::VCardProperty& p);
  void processXOstrelAttach(const vcard::VCardProperty& p);
  void processUnknownProperty(const vcard::VCardProperty& p);

  void clearContact(bool preserveLocalFields, bool syncing);
  std::optional<basis::AttributedString> richTextFromProperty(const vcard::VCardProperty& p);

  int m_version = 0;
  std::shared_ptr<vcard::VCard> m_vcard;
  std::shared_ptr<ContactMO> m_contact;
  long m_groupCounter = 0;
  QSet<QString> m_xParamsProcessed;
  QString m_notes;
  std::optional<basis::AttributedString> m_richTextNotes;
  QString m_productID;
  // The card's attachments that no property of this vCard has named yet.
  QList<std::shared_ptr<ContactAttachmentExtraMO>> m_attachmentsToCollect;
  bool m_hasName = false;
  bool m_hasOrg = false;
  bool m_hasStandardKindContactType = false;
  bool m_hasAddressBookServerKindContactType = false;
  bool m_hasABShowAsContactType = false;
  std::uint64_t m_standardKindContactType = 0;
  std::uint64_t m_addressBookServerKindContactType = 0;
  std::uint64_t m_abShowAsContactType = 0;
  store::ManagedObjectContextPtr m_usingContext;
};

} // namespace zentact
