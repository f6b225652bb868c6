#include "VantoCore/Utilities/AddressbookUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include <algorithm>

namespace zentact {

namespace {
bool hasFacebookEmail(const AddressBookPerson& person) {
  return std::any_of(person.emails.cbegin(), person.emails.cend(),
                     [](const QString& e) { return e.contains(u"facebook", Qt::CaseInsensitive); });
}
} // namespace

QString AddressbookUtilities::fullNameForPerson(const AddressBookPerson& person, int nameOrder) {
  if (person.flags & 1) return person.organization;
  bool firstNameFirst = nameOrder == 0;
  if (nameOrder == 2) {
    int ordering = person.flags & 0x38;
    if (ordering == 0)
      ordering = AddressBook::shared() ? AddressBook::shared()->defaultNameOrdering() : 32;
    firstNameFirst = ordering == 32;
  }
  QString first = person.firstName;
  const QString& last = person.lastName;
  if (first.isEmpty() && last.isEmpty()) first = person.nickname;
  QString name = firstNameFirst ? first : last;
  appendStringWithSpace(name, firstNameFirst ? last : first);
  return name;
}

std::optional<QString> AddressbookUtilities::summaryFromAddressDict(
    const std::optional<QMap<QString, QString>>& address, bool includeCountry) {
  if (!address) return std::nullopt;
  QString summary = address->value(kAddressStreetKey);
  const QString city = address->value(kAddressCityKey);
  if (!city.isEmpty()) {
    summary += u'\n' + city;
    if (const QString state = address->value(kAddressStateKey); !state.isEmpty())
      summary += u", "_qs + state;
    if (const QString zip = address->value(kAddressZIPKey); !zip.isEmpty()) summary += u' ' + zip;
  }
  if (const QString country = address->value(kAddressCountryKey);
      includeCountry && !country.isEmpty())
    summary += u'\n' + country;
  return summary;
}

void AddressbookUtilities::parseName(const QString& name, QString& first,
                                     std::optional<QString>& last) {
  const qsizetype blank = name.indexOf(u' ');
  if (blank < 0) {
    first = name;
    last.reset();
    return;
  }
  first = name.left(blank);
  last = name.mid(blank + 1);
}

QList<AddressBookPerson> AddressbookUtilities::addressBookPersonMatchesForString(
    const QString& text, bool, bool, bool, bool) {
  const QString trimmed = trim(text);
  logDetailed([&] { return u"Beginning Address Book search for: '"_qs + trimmed + u"'"_qs; });
  if (trimmed.isEmpty()) {
    logDetailed(
        "Address Book search is empty. Returning no results. (Search took 0.000000 seconds)");
    return {};
  }
  logDetailed(
      "Address Book search returned 0 records out of 0 total records. (Search took 0.000000 "
      "seconds)");
  return {};
}

QList<AddressBookPerson> AddressbookUtilities::addressBookPersonMatchesForEmail(const QString&) {
  return {};
}
QList<AddressBookPerson> AddressbookUtilities::addressBookPersonMatchesForStreetAddress(
    const QString&) {
  return {};
}
QList<AddressBookPerson> AddressbookUtilities::addressBookPersonMatchesForName(const QString&,
                                                                               const QString&) {
  return {};
}

std::optional<QString> AddressbookUtilities::addressBookURLForPerson(
    const QList<AddressBookPerson>& linkedCards) {
  const auto ordered = linkedPeopleInOrder(linkedCards);
  if (ordered.isEmpty()) return std::nullopt;
  return u"addressbook://"_qs + ordered.first().uniqueId;
}

QList<AddressBookPerson> AddressbookUtilities::linkedPeopleInOrder(
    QList<AddressBookPerson> linkedCards) {
  if (linkedCards.size() > 1)
    std::sort(linkedCards.begin(), linkedCards.end(),
              [](const AddressBookPerson& a, const AddressBookPerson& b) {
                const bool fa = hasFacebookEmail(a), fb = hasFacebookEmail(b);
                if (fa != fb) return !fa;
                return a.uniqueId < b.uniqueId;
              });
  return linkedCards;
}

} // namespace zentact
