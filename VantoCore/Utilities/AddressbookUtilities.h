#pragma once
// People of the system's shared address book: display names, values across linked
// cards, address summaries and searches by typed text, e-mail, street or name.
//
// This system has no shared address book: AddressBook::shared() is none, searches answer
// an empty list and link lookups nothing. The name and address helpers work on the
// person values they are given. Any thread.

#include "basis/values/Value.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

// The properties read across linked cards; organisation is single-valued, the others
// multi-valued.
enum class AddressBookProperty { organization, email, phone, address };

// A multi-valued property: values (texts, or address dictionaries with the address keys
// below) each with a stable identifier, one of them named primary.
struct AddressBookMultiValue {
  struct Entry {
    QString identifier;
    basis::Value value;
  };
  QList<Entry> entries;
  QString primaryIdentifier;

  // The position of the entry with the identifier; none when no entry has it.
  std::optional<qsizetype> indexForIdentifier(const QString& identifier) const;
};

// One card of a person as the address book would give it.
struct AddressBookPerson {
  QString uniqueId;
  QString firstName;
  QString lastName;
  QString nickname;
  QString organization;
  // Bit 0: shown as company; bits 3-5 (mask 0x38): 32 first name first, 16 last name first.
  int flags = 0;
  AddressBookMultiValue emails;
  AddressBookMultiValue phones;
  AddressBookMultiValue addresses;

  // The multi-value of a multi-valued property; none for the organisation.
  const AddressBookMultiValue* multiValue(AddressBookProperty property) const;
};

// A group of the address book: a member may have a distribution identifier per
// multi-valued property, naming which of the member's values the group sends to.
struct AddressBookGroup {
  QString uniqueId;
  QString name;
  // Member unique identifier -> property -> value identifier.
  QHash<QString, QHash<AddressBookProperty, QString>> distributionIdentifiers;

  std::optional<QString> distributionIdentifier(AddressBookProperty property,
                                                const QString& personId) const;
};

// The system address book; none exists here.
class AddressBook {
public:
  virtual ~AddressBook() = default;
  static AddressBook* shared() { return nullptr; }
  virtual int defaultNameOrdering() const = 0;
};

class AddressbookUtilities {
public:
  // nameOrder 0: first name first; 2: the person's ordering bits, else the address book's
  // default (32 first name first); any other value last name first.
  static QString fullNameForPerson(const AddressBookPerson& person, int nameOrder);
  // The organisation across the linked cards (the first that has one), "" when none;
  // none for no cards.
  static std::optional<QString> companyNameForPerson(const QList<AddressBookPerson>& linkedCards);
  // Primary values across the linked cards (compositeValueForProperty); none when no card
  // has one.
  static std::optional<QString> primaryEmailForPerson(const QList<AddressBookPerson>& linkedCards);
  static std::optional<QString> primaryPhoneForPerson(const QList<AddressBookPerson>& linkedCards);
  static std::optional<QMap<QString, QString>> primaryAddressDictForPerson(
      const QList<AddressBookPerson>& linkedCards);
  // The value a group uses for a member: the one its distribution identifier names (none
  // when the member has no such value), else the member's first; none when the member has
  // no value of the property.
  static std::optional<QString> emailForPerson(const AddressBookGroup& group,
                                               const AddressBookPerson& person);
  static std::optional<QString> phoneForPerson(const AddressBookGroup& group,
                                               const AddressBookPerson& person);
  static std::optional<QMap<QString, QString>> addressDictForPerson(
      const AddressBookGroup& group, const AddressBookPerson& person);
  // The first value of the property over the linked cards in their order: for a
  // multi-value the primary entry (the first when the primary identifier is missing or
  // unknown), for the organisation the text when not empty. A null value when none.
  static basis::Value compositeValueForProperty(const QList<AddressBookPerson>& linkedCards,
                                                AddressBookProperty property);
  // Street; then a new line, the city, ", state" and " postal code"; then, when asked,
  // a new line and the country.
  static std::optional<QString> summaryFromAddressDict(
      const std::optional<QMap<QString, QString>>& address, bool includeCountry);
  // Split at the first blank; without one, the whole text is the first name and the last none.
  static void parseName(const QString& name, QString& first, std::optional<QString>& last);
  // Records matching typed text; empty (after the log lines) without an address book.
  static QList<AddressBookPerson> addressBookPersonMatchesForString(const QString& text,
                                                                    bool includeGroups,
                                                                    bool includeEmails,
                                                                    bool includeCompanies,
                                                                    bool matchAddresses);
  static QList<AddressBookPerson> addressBookPersonMatchesForEmail(const QString& email);
  static QList<AddressBookPerson> addressBookPersonMatchesForStreetAddress(const QString& street);
  static QList<AddressBookPerson> addressBookPersonMatchesForName(const QString& firstName,
                                                                  const QString& lastName);
  // "addressbook://<id>" of the first linked card.
  static std::optional<QString> addressBookURLForPerson(
      const QList<AddressBookPerson>& linkedCards);
  // Linked cards with a "facebook" e-mail address last, ties by unique identifier.
  static QList<AddressBookPerson> linkedPeopleInOrder(QList<AddressBookPerson> linkedCards);
};

// Address dictionary keys.
inline const QString kAddressStreetKey = QStringLiteral("Street");
inline const QString kAddressCityKey = QStringLiteral("City");
inline const QString kAddressStateKey = QStringLiteral("State");
inline const QString kAddressZIPKey = QStringLiteral("ZIP");
inline const QString kAddressCountryKey = QStringLiteral("Country");

} // namespace zentact
