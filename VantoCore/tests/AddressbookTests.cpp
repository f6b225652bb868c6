#include "VantoCore/Utilities/AddressbookUtilities.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(Addressbook, NamesAndAddresses) {
  AddressBookPerson nick;
  nick.nickname = u"Bee"_qs;
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(nick, 0), u"Bee");
  AddressBookPerson anna{u"1"_qs, u"Anna"_qs, u"Lopez"_qs, {}, u"ACME"_qs, 16};
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(anna, 0), u"Anna Lopez");
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(anna, 2),
            u"Lopez Anna"); // the person's own ordering
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(anna, 1), u"Lopez Anna");
  anna.flags = 1;
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(anna, 0), u"ACME");

  const QMap<QString, QString> noCity{{kAddressStreetKey, u"1 Main St"_qs},
                                      {kAddressZIPKey, u"12345"_qs}};
  EXPECT_EQ(AddressbookUtilities::summaryFromAddressDict(noCity, true), u"1 Main St");
  const QMap<QString, QString> full{{kAddressStreetKey, u"1 Main St"_qs},
                                    {kAddressCityKey, u"Springfield"_qs},
                                    {kAddressStateKey, u"IL"_qs},
                                    {kAddressZIPKey, u"62701"_qs},
                                    {kAddressCountryKey, u"USA"_qs}};
  EXPECT_EQ(AddressbookUtilities::summaryFromAddressDict(full, true),
            u"1 Main St\nSpringfield, IL 62701\nUSA");
  EXPECT_EQ(AddressbookUtilities::summaryFromAddressDict(std::nullopt, true), std::nullopt);

  QString first;
  std::optional<QString> last;
  AddressbookUtilities::parseName(u"Anna Maria Lopez"_qs, first, last);
  EXPECT_EQ(first, u"Anna");
  EXPECT_EQ(last, u"Maria Lopez");
  AddressbookUtilities::parseName(u"Cher"_qs, first, last);
  EXPECT_EQ(last, std::nullopt);
}

TEST(Addressbook, NoStoreAndLinkedCards) {
  EXPECT_EQ(AddressBook::shared(), nullptr);
  EXPECT_TRUE(
      AddressbookUtilities::addressBookPersonMatchesForString(u"anna"_qs, true, true, true, true)
          .isEmpty());
  EXPECT_TRUE(AddressbookUtilities::addressBookPersonMatchesForEmail(u"a@b.com"_qs).isEmpty());
  AddressBookPerson fb{u"A"_qs, {}, {}, {}, {}, 0, {{{u"e1"_qs, u"x@facebook.com"_qs}}}};
  AddressBookPerson plain{u"B"_qs, {}, {}, {}, {}, 0, {{{u"e1"_qs, u"x@example.com"_qs}}}};
  EXPECT_EQ(AddressbookUtilities::linkedPeopleInOrder({fb, plain}).first().uniqueId, u"B");
  EXPECT_EQ(AddressbookUtilities::addressBookURLForPerson({fb, plain}), u"addressbook://B");
  EXPECT_EQ(AddressbookUtilities::addressBookURLForPerson({}), std::nullopt);
}

TEST(Addressbook, PrimaryValuesAcrossLinkedCards) {
  const basis::Value::Dictionary home{{kAddressStreetKey, u"1 Main St"_qs},
                                      {kAddressCityKey, u"Springfield"_qs}};
  AddressBookPerson fb{u"A"_qs, {}, {}, {}, u"Facebook Inc"_qs, 0};
  fb.emails = {{{u"e1"_qs, u"anna@facebook.com"_qs}}, {}};
  fb.phones = {{{u"p1"_qs, u"+1 555 0100"_qs}}, {}};
  AddressBookPerson plain{u"B"_qs};
  plain.emails = {{{u"e1"_qs, u"work@example.com"_qs}, {u"e2"_qs, u"home@example.com"_qs}},
                  u"e2"_qs};
  plain.addresses = {{{u"a1"_qs, home}}, u"gone"_qs};

  const QList<AddressBookPerson> person{fb, plain};
  // The facebook card comes last: its values only fill what the other card lacks.
  EXPECT_EQ(AddressbookUtilities::primaryEmailForPerson(person), u"home@example.com");
  EXPECT_EQ(AddressbookUtilities::primaryPhoneForPerson(person), u"+1 555 0100");
  const auto address = AddressbookUtilities::primaryAddressDictForPerson(person);
  ASSERT_TRUE(address) << "an unknown primary identifier falls back to the first value";
  EXPECT_EQ(address->value(kAddressCityKey), u"Springfield");
  EXPECT_EQ(AddressbookUtilities::companyNameForPerson(person), u"Facebook Inc");
  EXPECT_EQ(AddressbookUtilities::companyNameForPerson({plain}), u"");
  EXPECT_EQ(AddressbookUtilities::companyNameForPerson({}), std::nullopt);
  EXPECT_EQ(AddressbookUtilities::primaryEmailForPerson({}), std::nullopt);
  EXPECT_TRUE(AddressbookUtilities::compositeValueForProperty({plain}, AddressBookProperty::phone)
                  .isNull());
}

TEST(Addressbook, GroupValuesFollowDistributionIdentifiers) {
  AddressBookPerson member{u"M"_qs};
  member.emails = {{{u"e1"_qs, u"first@example.com"_qs}, {u"e2"_qs, u"second@example.com"_qs}},
                   u"e1"_qs};
  member.phones = {{{u"p1"_qs, u"555"_qs}}, {}};
  AddressBookGroup group{u"G"_qs, u"Friends"_qs, {}};
  EXPECT_EQ(AddressbookUtilities::emailForPerson(group, member), u"first@example.com");
  group.distributionIdentifiers[u"M"_qs][AddressBookProperty::email] = u"e2"_qs;
  group.distributionIdentifiers[u"M"_qs][AddressBookProperty::phone] = u"removed"_qs;
  EXPECT_EQ(AddressbookUtilities::emailForPerson(group, member), u"second@example.com");
  EXPECT_EQ(AddressbookUtilities::phoneForPerson(group, member), std::nullopt)
      << "a distribution identifier the member no longer has gives nothing";
  EXPECT_EQ(AddressbookUtilities::addressDictForPerson(group, member), std::nullopt);
}
