#include "VantoCore/Utilities/AddressbookUtilities.h"

#include "Fundex/String/StringBasics.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"

#include <algorithm>

namespace zentact {

namespace {
bool hasFacebookEmail(const AddressBookPerson& person) {
  const auto& entries = person.emails.entries;
  return std::any_of(entries.cbegin(), entries.cend(), [](const AddressBookMultiValue::Entry& e) {
    return e.value.toString().value_or(QString()).contains(u"facebook", Qt::CaseInsensitive);
  });
}

std::optional<QString> stringOf(const basis::Value& value) {
  return value.toString();
}

std::optional<QMap<QString, QString>> addressOf(const basis::Value& value) {
  const auto dictionary = value.toDictionary();
  if (!dictionary) return std::nullopt;
  QMap<QString, QString> address;
  for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it)
    if (const auto text = it.value().toString()) address.insert(it.key(), *text);
  return address;
}

basis::Value groupValue(const AddressBookGroup& group, const AddressBookPerson& person,
                        AddressBookProperty property) {
  const AddressBookMultiValue& values = *person.multiValue(property);
  if (values.entries.isEmpty()) return {};
  qsizetype index = 0;
  if (const auto identifier = group.distributionIdentifier(property, person.uniqueId)) {
    const auto found = values.indexForIdentifier(*identifier);
    if (!found) return {};
    index = *found;
  }
  return values.entries[index].value;
}
} // namespace

std::optional<qsizetype> AddressBookMultiValue::indexForIdentifier(
    const QString& identifier) const {
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].identifier == identifier) return i;
  return std::nullopt;
}

const AddressBookMultiValue* AddressBookPerson::multiValue(AddressBookProperty property) const {
  switch (property) {
    case AddressBookProperty::email:
      return &emails;
    case AddressBookProperty::phone:
      return &phones;
    case AddressBookProperty::address:
      return &addresses;
    case AddressBookProperty::organization:
      return nullptr;
  }
  return nullptr;
}

std::optional<QString> AddressBookGroup::distributionIdentifier(AddressBookProperty property,
                                                                const QString& personId) const {
  const auto member = distributionIdentifiers.constFind(personId);
  if (member == distributionIdentifiers.cend()) return std::nullopt;
  const auto identifier = member->constFind(property);
  if (identifier == member->cend()) return std::nullopt;
  return *identifier;
}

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

std::optional<QString> AddressbookUtilities::companyNameForPerson(
    const QList<AddressBookPerson>& linkedCards) {
  if (linkedCards.isEmpty()) return std::nullopt;
  return compositeValueForProperty(linkedCards, AddressBookProperty::organization)
      .toString()
      .value_or(QString());
}

std::optional<QString> AddressbookUtilities::primaryEmailForPerson(
    const QList<AddressBookPerson>& linkedCards) {
  return stringOf(compositeValueForProperty(linkedCards, AddressBookProperty::email));
}

std::optional<QString> AddressbookUtilities::primaryPhoneForPerson(
    const QList<AddressBookPerson>& linkedCards) {
  return stringOf(compositeValueForProperty(linkedCards, AddressBookProperty::phone));
}

std::optional<QMap<QString, QString>> AddressbookUtilities::primaryAddressDictForPerson(
    const QList<AddressBookPerson>& linkedCards) {
  return addressOf(compositeValueForProperty(linkedCards, AddressBookProperty::address));
}

std::optional<QString> AddressbookUtilities::emailForPerson(const AddressBookGroup& group,
                                                            const AddressBookPerson& person) {
  return stringOf(groupValue(group, person, AddressBookProperty::email));
}

std::optional<QString> AddressbookUtilities::phoneForPerson(const AddressBookGroup& group,
                                                            const AddressBookPerson& person) {
  return stringOf(groupValue(group, person, AddressBookProperty::phone));
}

std::optional<QMap<QString, QString>> AddressbookUtilities::addressDictForPerson(
    const AddressBookGroup& group, const AddressBookPerson& person) {
  return addressOf(groupValue(group, person, AddressBookProperty::address));
}

basis::Value AddressbookUtilities::compositeValueForProperty(
    const QList<AddressBookPerson>& linkedCards, AddressBookProperty property) {
  for (const AddressBookPerson& card : linkedPeopleInOrder(linkedCards)) {
    if (property == AddressBookProperty::organization) {
      if (!card.organization.isEmpty()) return card.organization;
      continue;
    }
    const AddressBookMultiValue& values = *card.multiValue(property);
    if (values.entries.isEmpty()) continue;
    const qsizetype index = values.indexForIdentifier(values.primaryIdentifier).value_or(0);
    return values.entries[index].value;
  }
  return {};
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
  const QString trimmed = strings::trimmed(text);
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
