#pragma once
// People of the system's shared address book: display names, values across linked
// cards, address summaries and searches by typed text, e-mail, street or name.
//
// This system has no shared address book: AddressBook::shared() is none, searches answer
// an empty list and link lookups nothing. The name and address helpers work on the
// person values they are given. Any thread.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

// One card of a person as the address book would give it.
struct AddressBookPerson {
  QString uniqueId;
  QString firstName;
  QString lastName;
  QString nickname;
  QString organization;
  // Bit 0: shown as company; bits 3-5 (mask 0x38): 32 first name first, 16 last name first.
  int flags = 0;
  QStringList emails;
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
