// Reading text into cards (logical lines, content-line grammar, card boundaries) and
// writing cards back (property order, companions, parameters, escaping, folding).
#include "TestPrinting.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardScanner.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"

#include <gtest/gtest.h>

using namespace zentact::vcard;

namespace {

VCard::CardList read(const QString& text) {
  return *VCard::vCardsFromString(text);
}

QString text(const std::shared_ptr<VCard>& card, const QString& name) {
  auto list = card->propertiesWithName(name);
  return list && !list->isEmpty() ? list->first()->textValue() : QString();
}

QString write(const VCard& card, int version) {
  QString out;
  VCardDateFormatter f;
  card.generate(out, version, f);
  return out;
}

std::shared_ptr<VCardProperty> line(const QString& l, int version = 3) {
  VCardDateFormatter f;
  auto p = std::make_shared<VCardProperty>();
  return p->parse(l, version, f) ? p : nullptr;
}

} // namespace

TEST(VCardReading, CardsAndBoundaries) {
  auto two = read(
      u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nEND:VCARD\r\n"_qs);
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(text(two[0], u"FN"_qs), u"A"_qs);
  EXPECT_EQ(text(two[1], u"FN"_qs), u"B"_qs);
  EXPECT_TRUE(read(u" \r\n\t\n"_qs).isEmpty());
  EXPECT_FALSE(VCard::vCardsFromString(QString()));

  struct Row {
    QString text;
    QString fn;
    int version;
    const char* proves;
  } rows[] = {
      {u"BEGIN:VCARD\nFN:Lone LF\nEND:VCARD"_qs, u"Lone LF"_qs, 3,
       "a card without VERSION gets 3.0"},
      {u"BEGIN:VCARD\rVERSION:2.1\rFN:CR\rEND:VCARD"_qs, u"CR"_qs, 2, "lone CR ends lines"},
      {u"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Fol\r\n ded\r\n\r\n\r\nEND:VCARD"_qs, u"Folded"_qs, 4,
       "a fold with a space unfolds and blank lines vanish"},
      {u"BEGIN:VCARD\nFN:Tab\n\tfold\nEND:VCARD"_qs, u"Tabfold"_qs, 3, "a fold with a tab unfolds"},
      {u"FN:No begin\nEND:VCARD"_qs, u"No begin"_qs, 3,
       "a content line starts a card without BEGIN"},
      {u"BEGIN:VCARD\nVERSION:3.0\nFN:No end"_qs, u"No end"_qs, 3,
       "a card ends at the end of the text"},
      {u"Some prose\nBEGIN:VCARD\nFN:After prose\nEND:VCARD"_qs, u"After prose"_qs, 3,
       "prose without ':' is skipped"},
  };
  for (const auto& r : rows) {
    auto cards = read(r.text);
    ASSERT_EQ(cards.size(), 1) << r.proves;
    EXPECT_EQ(text(cards[0], u"FN"_qs), r.fn) << r.proves;
    EXPECT_EQ(cards[0]->version(), r.version) << r.proves;
  }

  auto nested = read(u"BEGIN:VCARD\nVERSION:3.0\nBEGIN:VCARD\nFN:X\nEND:VCARD"_qs);
  ASSERT_EQ(nested.size(), 1);
  EXPECT_TRUE(nested[0]->propertiesWithName(u"BEGIN"_qs));

  auto early = read(u"X-NOTE:early\nBEGIN:VCARD\nFN:Y\nEND:VCARD"_qs);
  ASSERT_EQ(early.size(), 1);
  EXPECT_EQ(text(early[0], u"BEGIN"_qs), u"VCARD"_qs);

  auto rejected = read(u"BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=:1\nFN:Kept\nEND:VCARD"_qs);
  EXPECT_FALSE(rejected[0]->propertiesWithName(u"TEL"_qs));
  EXPECT_EQ(text(rejected[0], u"FN"_qs), u"Kept"_qs);
}

TEST(VCardReading, QuotedPrintableSoftBreaks) {
  const QString card =
      u"BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Erste Zeile=0D=0A=\r\n"
      "\r\n"
      "zweite Zeile=\r\n"
      "TEL:123\r\n"
      "END:VCARD\r\n"_qs;
  auto cards = read(card);
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(text(cards[0], u"NOTE"_qs), u"Erste Zeile\r\nzweite Zeile"_qs);
  EXPECT_EQ(text(cards[0], u"TEL"_qs), u"123"_qs);

  // The bare QUOTED-PRINTABLE of 2.1 phones counts as the encoding.
  auto bare = read(
      u"BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3="
      u"BCrgen;;;\r\n"
      "END:VCARD\r\n"_qs);
  auto n = std::dynamic_pointer_cast<VCardNValue>(
      bare[0]->propertiesWithName(u"N"_qs)->first()->value());
  ASSERT_TRUE(n);
  EXPECT_EQ(n->last(), QStringList{u"Müller"_qs});
  EXPECT_EQ(n->first(), QStringList{u"Jürgen"_qs});

  VCardScanner stopAtProperty(u"NOTE;ENCODING=QUOTED-PRINTABLE:a=\nitem2.EMAIL;TYPE=HOME:x@y\n"_qs);
  QString logical;
  ASSERT_TRUE(stopAtProperty.scanFoldedLineIntoString(&logical));
  EXPECT_EQ(logical, u"NOTE;ENCODING=QUOTED-PRINTABLE:a"_qs);
}

TEST(VCardReading, AddressBookServerMembers) {
  auto indented = read(
      u"BEGIN:VCARD\nVERSION:3.0\nX-ADDRESSBOOKSERVER-KIND:group\n"
      "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\n X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:2\nEND:VCARD"_qs);
  ASSERT_EQ(indented.size(), 1);
  EXPECT_EQ(indented[0]->propertiesWithName(u"X-ADDRESSBOOKSERVER-MEMBER"_qs)->size(), 2);
  EXPECT_EQ(indented[0]->kind(), VCardKindGroup);

  const QStringList merged = VCard::candidatePropertyLinesFromLine(
      u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1;X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:2; X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:3"_qs);
  EXPECT_EQ(merged, (QStringList{u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1"_qs,
                                 u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:2"_qs,
                                 u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:3"_qs}));
  const QString single = u"X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1"_qs;
  EXPECT_EQ(VCard::candidatePropertyLinesFromLine(single), QStringList{single});
}

TEST(VCardContentLines, NumericEntities) {
  struct Row {
    QString in, out;
  } rows[] = {{u"caf&#233;"_qs, u"café"_qs},
              {u"caf&#xE9;"_qs, u"café"_qs},
              {u"&#0;"_qs, u"&#0;"_qs},
              {u"&#1114112;"_qs, u"&#1114112;"_qs},
              {u"&#x1F600;"_qs, QString::fromUcs4(U"\U0001F600")}};
  for (const auto& r : rows)
    EXPECT_EQ(VCard::normalizedStringByDecodingNumericEntitiesFromString(r.in), r.out);

  auto card = read(u"BEGIN:VCARD\nVERSION:3.0\nADR:;;Main St&#59;Town;;;;\nEND:VCARD"_qs);
  auto adr = std::dynamic_pointer_cast<VCardAddressValue>(
      card[0]->propertiesWithName(u"ADR"_qs)->first()->value());
  EXPECT_EQ(adr->street(), QStringList{u"Main St"_qs});
  EXPECT_EQ(adr->locality(), QStringList{u"Town"_qs});
}

TEST(VCardContentLines, Grammar) {
  auto tel = line(u"TEL;HOME;VOICE:123"_qs, 2);
  EXPECT_EQ(tel->parameterWithName(u"TYPE"_qs)->values(), (QStringList{u"HOME"_qs, u"VOICE"_qs}));
  EXPECT_EQ(line(u"PHOTO;BASE64:AAAA"_qs, 2)->valueOfParameterWithName(u"ENCODING"_qs),
            u"BASE64"_qs);
  EXPECT_EQ(line(u"TEL;TYPE=home,work:1"_qs)->parameterWithName(u"TYPE"_qs)->values(),
            (QStringList{u"home"_qs, u"work"_qs}));
  EXPECT_EQ(line(u"TEL;TYPE=home;TYPE=cell:1"_qs)->parameterWithName(u"TYPE"_qs)->values(),
            (QStringList{u"home"_qs, u"cell"_qs}));
  auto email = line(u"item1.email;TYPE=INTERNET:a@b.c"_qs);
  EXPECT_EQ(email->group(), u"item1"_qs);
  EXPECT_EQ(email->name(), u"EMAIL"_qs);
  EXPECT_EQ(line(u"NOTE:   lead"_qs)->textValue(), u"lead"_qs);
  EXPECT_EQ(line(u"ADR;LABEL=\"a:b;c\":;;x;;;;"_qs)->valueOfParameterWithName(u"LABEL"_qs),
            u"a:b;c"_qs);
  for (const QString& bad : {u"TEL;TYPE=:1"_qs, u"TEL"_qs, u":x"_qs, u"VERSION;VALUE=date:3.0"_qs})
    EXPECT_FALSE(line(bad)) << bad.toStdString();
  // An empty parameter is skipped and the property kept.
  for (const QString& empty :
       {u"TEL;;TYPE=HOME:1"_qs, u"TEL;TYPE=HOME;:1"_qs, u"TEL;TYPE=HOME; :1"_qs}) {
    auto tel = line(empty);
    ASSERT_TRUE(tel) << empty.toStdString();
    EXPECT_EQ(tel->parameterWithName(u"TYPE"_qs)->values(), QStringList{u"HOME"_qs});
    EXPECT_EQ(tel->textValue(), u"1"_qs);
  }
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VCardURIValue>(line(u"NOTE;VALUE=uri:http://x"_qs)->value()));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VCardAddressValue>(line(u"ADR;VALUE=text:;;x;;;;"_qs)->value()));
  // 2.1 phones write the encoding bare; it is decoded, not taken for a TYPE.
  auto qp = line(u"NOTE;QUOTED-PRINTABLE:caf=C3=A9"_qs, 2);
  EXPECT_EQ(qp->textValue(), u"café"_qs);
  EXPECT_FALSE(qp->parameterWithName(u"TYPE"_qs));
}

TEST(VCardWriting, CardFrameOrderAndCompanions) {
  VCard minimal;
  minimal.addProperty(VCardProperty::propertyForVersion(3));
  EXPECT_EQ(write(minimal, 3), u"BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n"_qs);

  auto cards = read(
      u"BEGIN:VCARD\nVERSION:3.0\nX-ABUID:u\nNOTE:n\nBDAY:2000-01-01\nURL:http://x\nXML:x\n"
      "item1.EMAIL:a@b.c\nitem1.X-ABLabel:_$!<Other>!$_\nX-ABLabel:orphan\nTEL:1\nTEL:2\n"
      "item2.ADR:;;s;;;;\nitem2.X-ABADR:de\nitem2.X-ABLabel:work\nPHOTO;VALUE=uri:\nFN:F\nN:N;;;;\n"
      "END:VCARD"_qs);
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(write(*cards[0], 3),
            u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:F\r\nN:N;;;;\r\nitem1.EMAIL:a@b.c\r\nitem1.X-"
            u"ABLABEL:_$!<Other>!$_\r\n"
            "TEL:1\r\nTEL:2\r\nitem2.ADR:;;s;;;;\r\nitem2.X-ABLABEL:work\r\nitem2.X-ABADR:de\r\n"
            "BDAY:2000-01-01\r\nNOTE:n\r\nURL:http://x\r\nX-ABUID:u\r\nXML:x\r\nEND:VCARD\r\n"_qs);

  // A label shared by two properties of one group is written once, so that reading
  // and writing again does not multiply it.
  auto shared = read(
      u"BEGIN:VCARD\nVERSION:3.0\nitem1.TEL:1\nitem1.EMAIL:a@b\nitem1.X-ABLabel:L\nEND:VCARD"_qs);
  const QString once = write(*shared[0], 3);
  EXPECT_EQ(once.count(u"X-ABLABEL"_qs), 1);
  EXPECT_EQ(write(*read(once)[0], 3), once);
}

TEST(VCardWriting, ParametersAndValues) {
  auto tel = VCardProperty::propertyWithTextValue(u"TEL"_qs, u"1"_qs);
  tel->addParameter(VCardParameter::parameterWithName(u"TYPE"_qs, u"work"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"TYPE"_qs, u"voice"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"TYPE"_qs, u"pref"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"LABEL"_qs, u"Mixed Case"_qs));
  VCard card;
  card.addProperty(tel);
  EXPECT_EQ(write(card, 2),
            u"BEGIN:VCARD\r\nTEL;WORK;VOICE;pref;LABEL=Mixed Case:1\r\nEND:VCARD\r\n"_qs);
  EXPECT_EQ(
      write(card, 3),
      u"BEGIN:VCARD\r\nTEL;TYPE=WORK;TYPE=VOICE;TYPE=pref;LABEL=Mixed Case:1\r\nEND:VCARD\r\n"_qs);

  auto adr = VCardProperty::propertyWithName(u"ADR"_qs, std::make_shared<VCardAddressValue>());
  adr->addParameter(VCardParameter::parameterWithName(u"LABEL"_qs, u"a:b,c"_qs));
  adr->addParameter(VCardParameter::parameterWithName(u"X-LINES"_qs, u"1\n2\r\n3\r4"_qs));
  QString out;
  VCardDateFormatter f;
  adr->generate(out, 4, f);
  EXPECT_EQ(out, u"ADR;LABEL=\"a:b,c\";X-LINES=1^n2^n3^n4:;;;;;;\r\n"_qs);

  auto note = VCardProperty::propertyWithTextValue(u"NOTE"_qs, u"a\nb,c\\d;e"_qs);
  struct Row {
    int version;
    QString expected;
  } rows[] = {{2, u"NOTE:a\\nb\\,c\\\\d;e\r\n"_qs},
              {3, u"NOTE:a\\nb\\,c\\\\d\\;e\r\n"_qs},
              {4, u"NOTE:a\\nb\\,c\\\\d;e\r\n"_qs}};
  for (const auto& r : rows) {
    out.clear();
    note->generate(out, r.version, f);
    EXPECT_EQ(out, r.expected) << r.version;
  }

  auto qp = line(u"NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:caf=E9;x"_qs, 2);
  out.clear();
  qp->generate(out, 2, f);
  EXPECT_EQ(out, u"NOTE;CHARSET=UTF-8:café;x\r\n"_qs);
  out.clear();
  qp->generate(out, 3, f);
  EXPECT_EQ(out, u"NOTE:café\\;x\r\n"_qs);

  auto photo = line(u"PHOTO;ENCODING=BASE64;TYPE=JPEG:AAAA"_qs, 2);
  out.clear();
  photo->generate(out, 2, f);
  EXPECT_EQ(out, u"PHOTO;ENCODING=BASE64;JPEG:AAAA\r\n\r\n"_qs);

  VCard noPhoto;
  noPhoto.addProperty(VCardProperty::propertyWithTextValue(u"PHOTO"_qs, u""_qs));
  noPhoto.addProperty(
      VCardProperty::propertyWithName(u"PHOTO"_qs, std::make_shared<VCardOrgValue>()));
  EXPECT_EQ(write(noPhoto, 3), u"BEGIN:VCARD\r\nEND:VCARD\r\n"_qs);
}

TEST(VCardWriting, FoldingAt75Octets) {
  VCardDateFormatter f;
  auto fold = [&](const QString& value) {
    QString out;
    VCardProperty::propertyWithTextValue(u"X"_qs, value)->generate(out, 4, f);
    return out.split(u"\r\n"_qs, Qt::SkipEmptyParts);
  };
  const QStringList ascii = fold(QString(98, u'a')); // "X:" + 98 = 100 octets
  ASSERT_EQ(ascii.size(), 2);
  EXPECT_EQ(ascii[0].size(), 75);
  EXPECT_EQ(ascii[1], u" "_qs + QString(25, u'a'));

  const QStringList wide = fold(QString(37, QChar(0xE9)) + u"é"_qs); // "X:" + 76 octets
  ASSERT_EQ(wide.size(), 2);
  EXPECT_EQ(wide[0].toUtf8().size(), 2 + 36 * 2);
  EXPECT_EQ(wide[1], u" éé"_qs);

  QString combining;
  for (int i = 0; i < 40; ++i) combining += u"e\u0301"_qs;
  for (const QString& physical : fold(combining)) {
    EXPECT_LE(physical.toUtf8().size(), 75);
    EXPECT_FALSE(physical.startsWith(u" \u0301"_qs)) << "a mark was cut from its letter";
  }
}

TEST(VCardWriting, ExportsOtherReadersReadAlike) {
  // Raw Windows-1252 bytes read with their CHARSET, written back as UTF-8 text: no
  // CHARSET may stand beside that text in any version, or readers decode it again.
  const QByteArray bytes =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nADR;WORK;PREF;CHARSET=Windows-1252:;;Stra\xdf"
      "e 5;K\xf6ln;;50667;Deutschland\r\nNOTE;CHARSET=UTF-8:ok\r\nEND:VCARD\r\n";
  const auto card = read(VCardUtils::stringFromData(bytes, QString())).first();
  for (int version : {2, 3, 4}) {
    const QString out = write(*card, version);
    EXPECT_FALSE(out.contains(u"CHARSET", Qt::CaseInsensitive)) << version << out.toStdString();
    EXPECT_TRUE(out.contains(u"Straße 5;Köln"_qs)) << version;
    const auto again = read(out).first();
    EXPECT_EQ(again->propertiesWithName(u"ADR"_qs)->first()->valueOfParameterWithName(u"TYPE"_qs),
              u"WORK"_qs);
  }

  // A damaged "END:VCAR\D" inside a card reads as a property END; it is never
  // written, so the exported card stays one card.
  const auto damaged = read(
      u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCAR\\D\r\nBEGIN:x\r\nNOTE:after\r\nEND:VCARD\r\n"_qs);
  ASSERT_EQ(damaged.size(), 1);
  ASSERT_TRUE(damaged[0]->propertiesWithName(u"END"_qs));
  for (int version : {2, 3, 4}) {
    const QString out = write(*damaged[0], version);
    EXPECT_EQ(out.count(u"BEGIN:"_qs), 1) << out.toStdString();
    EXPECT_EQ(out.count(u"END:"_qs), 1) << out.toStdString();
    const auto again = read(out);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(text(again[0], u"NOTE"_qs), u"after"_qs);
  }
}

TEST(VCardReading, BlankContinuationLines) {
  struct Row {
    QString text;
    QStringList lines;
    const char* proves;
  } rows[] = {
      {u"NOTE:a\r\n \r\nEND:VCARD\r\n"_qs,
       {u"NOTE:a"_qs, u"END:VCARD"_qs},
       "the line break after a blank continuation ends the line"},
      {u"NOTE:a\n \n b\nFN:x"_qs, {u"NOTE:ab"_qs, u"FN:x"_qs}, "a fold may follow it directly"},
      {u"NOTE:a\r\n \r\n\r\nFN:x"_qs, {u"NOTE:a"_qs, u"FN:x"_qs}, "blank lines after it vanish"},
      {u"NOTE:a\r\n "_qs, {u"NOTE:a"_qs}, "at the end of the text"},
      {u"NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\n \r\nb"_qs,
       {u"NOTE;ENCODING=QUOTED-PRINTABLE:a b"_qs},
       "after a soft break the line goes on"},
  };
  for (const auto& row : rows) {
    VCardScanner scanner(row.text);
    QStringList lines;
    QString logical;
    while (scanner.scanFoldedLineIntoString(&logical)) lines << logical;
    EXPECT_EQ(lines, row.lines) << row.proves;
  }
}
