// Real-world-shaped cards: 2.1 from phones (quoted-printable, CHARSET, inline photo),
// 3.0 from servers (groups with labels, photos, group cards), 4.0, and a damaged
// export. Each is read, checked, and written again in every version.
#include "TestFixtures.h"
#include "TestPrinting.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardMultiValue.h"
#include "Vcardine/values/VCardStructuredValues.h"

#include <gtest/gtest.h>

using namespace zentact::vcard;

namespace {

QString fixture(const char* name) {
  return fixtureText(QString::fromLatin1(name));
}

QString text(const VCard& card, const char* name, int index = 0) {
  auto list = card.propertiesWithName(QString::fromLatin1(name));
  return list && index < list->size() ? list->at(index)->textValue() : QString();
}

template <typename T>
std::shared_ptr<T> value(const VCard& card, const char* name) {
  auto list = card.propertiesWithName(QString::fromLatin1(name));
  return list && !list->isEmpty() ? std::dynamic_pointer_cast<T>(list->first()->value()) : nullptr;
}

QString write(const VCard::CardList& cards, int version) {
  QString out;
  VCardDateFormatter f;
  for (const auto& card : cards) card->generate(out, version, f);
  return out;
}

} // namespace

TEST(VCardFixtures, PhoneVersion21) {
  auto cards = *VCard::vCardsFromString(fixture("phone-2.1.vcf"));
  ASSERT_EQ(cards.size(), 2);
  const VCard& a = *cards[0];
  EXPECT_EQ(a.version(), 2);
  EXPECT_EQ(text(a, "FN"), u"Jürgen Müller"_qs);
  EXPECT_EQ(value<VCardNValue>(a, "N")->first(), QStringList{u"Jürgen"_qs});
  EXPECT_EQ(value<VCardAddressValue>(a, "ADR")->locality(), QStringList{u"München"_qs});
  EXPECT_EQ(
      text(a, "NOTE"),
      u"Erste Zeile\r\nZweite Zeile mit einer langen Fortsetzung, die umbrochen wurde\r\nDritte Zeile"_qs);
  EXPECT_EQ(a.propertiesWithName(u"TEL"_qs)->first()->parameterWithName(u"TYPE"_qs)->values(),
            (QStringList{u"CELL"_qs, u"PREF"_qs}));
  EXPECT_TRUE(text(a, "PHOTO").endsWith(u"MjIy"_qs)) << "the indented photo continuation is joined";
  EXPECT_EQ(value<VCardDateTimeValue>(a, "BDAY")->comps().year, 1975);

  const VCard& b = *cards[1];
  EXPECT_EQ(text(b, "FN"), u"María González"_qs)
      << "ISO-8859-1 with the bare QUOTED-PRINTABLE parameter";
  EXPECT_EQ(text(b, "NOTE"), u"Cumpleaños en mayo"_qs);

  // Written as 3.0 the values are plain UTF-8: no ENCODING, no CHARSET.
  const QString v3 = write(cards, 3);
  EXPECT_FALSE(v3.contains(u"QUOTED-PRINTABLE"_qs, Qt::CaseInsensitive));
  EXPECT_TRUE(v3.contains(u"FN:María González\r\n"_qs));
  const QString v21 = write(cards, 2);
  EXPECT_TRUE(v21.contains(u"FN;CHARSET=UTF-8:Jürgen Müller\r\n"_qs));
}

TEST(VCardFixtures, ServerVersion30) {
  QStringList summaries{u"untouched"_qs};
  auto cards = *VCard::vCardsFromString(fixture("server-3.0.vcf"), &summaries);
  EXPECT_EQ(summaries, QStringList{u"untouched"_qs}) << "a clean text leaves the summaries alone";
  ASSERT_EQ(cards.size(), 2);
  const VCard& person = *cards[0];
  EXPECT_EQ(person.uid(), u"5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE"_qs);
  EXPECT_EQ(text(person, "NOTE"), u"Met at the conference, 2019.\nLikes coffee; black."_qs);
  EXPECT_EQ(value<VCardOrgValue>(person, "ORG")->parts(),
            (QStringList{u"Example Corp."_qs, u"Engineering"_qs}));
  EXPECT_EQ(person.propertiesWithName(u"X-ABLabel"_qs, u"ITEM4"_qs)->first()->textValue(),
            u"_$!<HomePage>!$_"_qs);
  ASSERT_TRUE(person.rev());
  EXPECT_EQ(person.rev()->unixTime(), 1696161600.0);
  EXPECT_EQ(cards[1]->kind(), VCardKindGroup);
  EXPECT_EQ(cards[1]->propertiesWithName(u"X-ADDRESSBOOKSERVER-MEMBER"_qs)->size(), 2);

  const QString written = write(cards, 3);
  EXPECT_TRUE(written.contains(
      u"item3.ADR;TYPE=HOME;TYPE=pref:;;1 Infinite Loop;Cupertino;CA;95014;United S\r\n"
      " tates\r\nitem3.X-ABADR:us\r\n"_qs));
  EXPECT_EQ(write(*VCard::vCardsFromString(written), 3), written)
      << "reading and writing again changes nothing";
}

TEST(VCardFixtures, Version40) {
  auto cards = *VCard::vCardsFromString(fixture("modern-4.0.vcf"));
  ASSERT_EQ(cards.size(), 1);
  const VCard& ada = *cards[0];
  EXPECT_EQ(ada.version(), 4);
  EXPECT_EQ(ada.kind(), VCardKindIndividual);
  EXPECT_EQ(value<VCardGenderValue>(ada, "GENDER")->identity(), u"she/her"_qs);
  const auto bday = value<VCardDateTimeValue>(ada, "BDAY")->comps();
  EXPECT_FALSE(bday.year);
  EXPECT_EQ(bday.month, 12);
  EXPECT_EQ(bday.day, 10);
  EXPECT_EQ(text(ada, "TZ"), u"Europe/London"_qs);
  EXPECT_EQ(text(ada, "GEO"), u"geo:51.5074,-0.1278"_qs);
  EXPECT_EQ(ada.propertiesWithName(u"ADR"_qs)->first()->valueOfParameterWithName(u"LABEL"_qs),
            u"12 St James's Square\nLondon"_qs);
  EXPECT_EQ(value<VCardMultiValue>(ada, "CATEGORIES")->values().size(), 3);

  const QString written = write(cards, 4);
  EXPECT_TRUE(written.contains(u"BDAY:--1210\r\n"_qs));
  EXPECT_TRUE(written.contains(u"ANNIVERSARY:18350708\r\n"_qs));
  EXPECT_TRUE(written.contains(u"LABEL=12 St James's Square^nLondon"_qs));
  for (int version : {2, 3, 4}) {
    const QString once = write(cards, version);
    EXPECT_EQ(write(*VCard::vCardsFromString(once), version), once) << "version " << version;
  }
}

TEST(VCardFixtures, DamagedExport) {
  QStringList summaries;
  auto cards = *VCard::vCardsFromString(fixture("damaged-crcrlf.vcf"), &summaries);
  ASSERT_EQ(cards.size(), 2);
  const VCard& broken = *cards[0];
  EXPECT_EQ(text(broken, "TEL"), u"+1 555 0101"_qs);
  EXPECT_EQ(text(broken, "X-ABLABEL"), u"mobile"_qs);
  EXPECT_EQ(text(broken, "NOTE"), u"Call after 5pm\nask for Bob"_qs);
  ASSERT_TRUE(value<VCardDateTimeValue>(broken, "X-ABDATE"))
      << "the property glued to the NOTE is its own";
  EXPECT_EQ(value<VCardDateTimeValue>(broken, "X-ABDATE")->comps().year, 2001);
  EXPECT_EQ(text(broken, "EMAIL"), u"broken@example.com"_qs);
  ASSERT_EQ(broken.propertiesWithName(u"X-CREATED"_qs)->size(), 1);
  EXPECT_EQ(cards[1]->propertiesWithName(u"X-ADDRESSBOOKSERVER-MEMBER"_qs)->size(), 2);
  EXPECT_EQ(summaries.first(), u"Normalized malformed CRCRLF separators"_qs);
  EXPECT_TRUE(summaries.contains(u"Removed duplicate metadata properties"_qs));
}

TEST(VCardFixtures, LostVersion21NoteIsRecovered) {
  const QString card =
      u"BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE;X-BROKEN=:Keep this note\r\nEND:VCARD\r\n"_qs;
  auto read = VCard::firstvCardFromString(card);
  EXPECT_EQ(text(*read, "NOTE"), u"Keep this note"_qs);
  QString v3 = card;
  v3.replace(u"VERSION:2.1"_qs, u"VERSION:3.0"_qs);
  EXPECT_FALSE(VCard::firstvCardFromString(v3)->propertiesWithName(u"NOTE"_qs));
}
