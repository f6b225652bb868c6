#include "VantoCore/Utilities/AddressbookUtilities.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(Addressbook, NamesAndAddresses) {
  AddressBookPerson nick;
  nick.nickname = u"Bee"_qs;
  EXPECT_EQ(AddressbookUtilities::fullNameForPerson(nick, 0), u"Bee");
  AddressBookPerson anna{u"1"_qs, u"Anna"_qs, u"Lopez"_qs, {}, u"ACME"_qs, 16, {}};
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
  AddressBookPerson fb{u"A"_qs, {}, {}, {}, {}, 0, {u"x@facebook.com"_qs}};
  AddressBookPerson plain{u"B"_qs, {}, {}, {}, {}, 0, {u"x@example.com"_qs}};
  EXPECT_EQ(AddressbookUtilities::linkedPeopleInOrder({fb, plain}).first().uniqueId, u"B");
  EXPECT_EQ(AddressbookUtilities::addressBookURLForPerson({fb, plain}), u"addressbook://B");
  EXPECT_EQ(AddressbookUtilities::addressBookURLForPerson({}), std::nullopt);
}
