#pragma once
// VCard: one card, its properties filed by upper-cased name in the order they were
// added. Reading (vCardsFromString) cleans the text first, then reads it line by line
// into cards; writing (generate) appends a card of a chosen version to a text.
//
// Thread-safety: one thread at a time per card. Different texts may be read on
// different threads at once: each reading call uses only its own objects.

#include "Vcardine/VCardObject.h"
#include "Vcardine/VCardProperty.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentact::vcard {

class VCardScanner;

enum VCardKind {
  VCardKindIndividual = 0,
  VCardKindOrg = 1,
  VCardKindGroup = 2,
  VCardKindLocation = 3,
  VCardKindDevice = 4,
  VCardKindApplication = 5,
  VCardKindUnknown = 6,
};

class VCard : public VCardObject {
public:
  using PropertyList = QList<std::shared_ptr<VCardProperty>>;
  using PropertyMap = QMap<QString, std::shared_ptr<PropertyList>>;
  using CardList = QList<std::shared_ptr<VCard>>;

  VCard() = default;

  // --- Reading ---
  // All cards of the text in order (empty when none); none when the text is none.
  // When summaries is given and the cleaner repaired the text, it receives the
  // cleaner's summaries; otherwise it keeps what it held.
  static std::optional<CardList> vCardsFromString(const QString& text,
                                                  QStringList* cleaningSummaries = nullptr);
  static std::shared_ptr<VCard> firstvCardFromString(const QString& text,
                                                     QStringList* cleaningSummaries = nullptr);
  // The next card from the scanner's position, or none; leaves the scanner after it.
  static std::shared_ptr<VCard> vCardFromScanner(VCardScanner& scanner);
  // Gives a 2.1 card whose NOTE was lost in the repairs its note back, read from the
  // raw card text by an independent reader of 2.1 NOTE properties.
  static void updateVCardUsingNoteReader(const std::shared_ptr<VCard>& card,
                                         const QString& rawVCard);

  // --- Content lines ---
  // The text with numeric character references (&#233; &#xE9;) decoded.
  static QString normalizedStringByDecodingNumericEntitiesFromString(const QString& text);
  static QString stringFromUnicodeScalar(quint64 scalar);
  static std::optional<quint64> numberFromString(const QString& text, int radix);
  // The content lines of a logical line that carries several merged
  // X-ADDRESSBOOKSERVER- properties; the line alone otherwise.
  static QStringList candidatePropertyLinesFromLine(const QString& line);
  // Whether X-ADDRESSBOOKSERVER- occurs at least twice (ignoring case): only then can
  // the line hold more than one candidate.
  static bool mayHoldMergedAddressBookServerProperties(const QString& line);

  // --- Model ---
  // A shallow copy of the map; the lists inside are the card's own.
  PropertyMap propertyDict() const { return m_propertyDict; }
  void setPropertyDict(const PropertyMap& map) { m_propertyDict = map; }
  void addProperty(const std::shared_ptr<VCardProperty>& property);
  // The card's own list for the name (any case), or none.
  std::shared_ptr<PropertyList> propertiesWithName(const QString& name) const;
  // A new list of the properties of that name whose group equals group ignoring case;
  // none when group is none or there is no property of that name.
  std::optional<PropertyList> propertiesWithName(const QString& name, const QString& group) const;
  bool removePropertiesWithName(const QString& name);

  // versionValue of the first VERSION property; 0 without one.
  int version() const;
  // Text of the first UID property, or none.
  QString uid() const;
  // From KIND, else X-ADDRESSBOOKSERVER-KIND; individual when neither has text.
  VCardKind kind() const;
  std::optional<basis::Date> rev() const;
  bool hasRev() const { return m_propertyDict.contains(QStringLiteral("REV")); }

  // --- Writing ---
  // VERSION, PRODID, FN, N, ORG, TITLE, EMAIL, TEL, ADR, then the rest in ordinal order.
  QStringList propertiesInSortOrder() const;
  // Appends BEGIN:VCARD ... END:VCARD, every line ended by CR LF.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  std::shared_ptr<VCardProperty> firstProperty(const QString& upperName) const;

  PropertyMap m_propertyDict;
};

} // namespace zentact::vcard
