// Text utilities and vocabulary: charset decoding with guessing, quoted-printable,
// escaping of text and parameter values, the XML filter, version support tables.
#include "Vcardine/VCardConstants.h"
#include "Vcardine/VCardScanner.h"
#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/VCardVersionSupport.h"

#include <QMap>
#include "TestPrinting.h"

#include <gtest/gtest.h>

using namespace zentact::vcard;

namespace {

QByteArray bytes(std::initializer_list<unsigned char> b) {
  return QByteArray(reinterpret_cast<const char*>(std::data(b)), qsizetype(b.size()));
}

} // namespace

TEST(VCardUtils, StringFromDataGuessesAndFallsBack) {
  struct Row {
    QByteArray data;
    QString charset;
    QString expected;
    const char* proves;
  } rows[] = {
      {bytes({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), {}, u"AB"_qs, "FF FE is UTF-16LE"},
      {bytes({0x00, 0x41, 0x00, 0x42}), {}, u"AB"_qs, "zero first and third bytes guess UTF-16BE"},
      {bytes({0x41, 0x00, 0x42, 0x00}),
       {},
       u"AB"_qs,
       "zero second and fourth bytes guess UTF-16LE"},
      {bytes({0xE9, 0x61}), {}, u"éa"_qs, "invalid UTF-8 falls back to Windows-1252 before UTF-16"},
      {bytes({0xE9, 0x61, 0xE8, 0x62}),
       {},
       u"éaèb"_qs,
       "even-length Latin-1 text is not read as UTF-16"},
      {bytes({0xE9, 0x61}), u"ISO-8859-1"_qs, u"éa"_qs, "a known charset decodes directly"},
      {bytes({0xE9, 0x61}), u"iso-8859-1"_qs, u"éa"_qs, "charset names ignore case"},
      {bytes({0x61, 0xFF, 0x62}), u"utf-8"_qs, u"ab"_qs, "UTF-8 with invalid bytes drops them"},
      {bytes({0xC3, 0xA9}), u"x-unknown"_qs, u"é"_qs, "an unknown charset guesses (UTF-8 first)"},
      {QByteArray(), {}, u""_qs, "empty bytes give empty text"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(VCardUtils::stringFromData(row.data, row.charset), row.expected) << row.proves;
  EXPECT_TRUE(VCardUtils::stringFromData(std::nullopt, {}).isNull());
}

TEST(VCardUtils, QuotedPrintable) {
  struct Row {
    QString in, charset, expected;
    const char* proves;
  } rows[] = {
      {u"=C3=A9"_qs, {}, u"é"_qs, "UTF-8 is tried first without a charset"},
      {u"=E9"_qs, u"ISO-8859-1"_qs, u"é"_qs, "the charset decodes the bytes"},
      {u"ab=\r\ncd"_qs, {}, u"abcd"_qs, "a CR LF soft break vanishes"},
      {u"ab=\ncd"_qs, {}, u"abcd"_qs, "an LF soft break vanishes"},
      {u"=3d=c3=a9"_qs, {}, u"=é"_qs, "lower-case hex digits decode like upper-case ones"},
      {u"=:0"_qs, {}, u":0"_qs, "'=' before a non-hex character is dropped"},
      {u"é=41"_qs, {}, u"é=41"_qs, "text outside ASCII is returned unchanged"},
      {u"ab=4"_qs, {}, u"ab"_qs, "'=' with one byte after it goes with that byte"},
      {u"a=00b"_qs, {}, u"a"_qs, "the decoded bytes end at a zero byte"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(stringFromQuotedPrintableStringWithCharset(row.in, row.charset), row.expected)
        << row.proves;
}

TEST(VCardUtils, HeaderDeclaresQuotedPrintable) {
  struct Row {
    QString header;
    bool expected;
    const char* proves;
  } rows[] = {
      {u"NOTE;ENCODING=QUOTED-PRINTABLE"_qs, true, "the named parameter"},
      {u"NOTE;encoding=quoted-printable;CHARSET=UTF-8"_qs, true, "in any case, among others"},
      {u"NOTE;QUOTED-PRINTABLE"_qs, true, "the bare 2.1 parameter at the end"},
      {u"NOTE;quoted-printable;CHARSET=UTF-8"_qs, true, "the bare parameter before another"},
      {u"NOTE;X-QUOTED-PRINTABLE;QUOTED-PRINTABLE"_qs, true,
       "a later bare occurrence after one inside a name"},
      {u"NOTE;X-QUOTED-PRINTABLE"_qs, false, "inside another name"},
      {u"NOTE;QUOTED-PRINTABLEX"_qs, false, "a longer name"},
      {u"NOTE;TYPE=QUOTED-PRINTABLE"_qs, false, "the value of another parameter"},
      {u"QUOTED-PRINTABLE"_qs, false, "the property name itself"},
      {u"NOTE;CHARSET=UTF-8"_qs, false, "no encoding"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(VCardUtils::headerDeclaresQuotedPrintable(row.header), row.expected) << row.proves;
}

TEST(VCardUtils, TextValueDecodingAndEscaping) {
  EXPECT_EQ(VCardUtils::decodeTextValue(u"a\\nb\\,c\\\\d\\;e\\"_qs, false, {}), u"a\nb,c\\d;e"_qs);
  EXPECT_EQ(VCardUtils::decodeTextValue(u"L=C3=B6we=0D=0Ax"_qs, true, u"UTF-8"_qs),
            u"Löwe\r\nx"_qs);
  EXPECT_EQ(VCardUtils::decodeTextValue(u"caf\\\\=E9"_qs, true, u"ISO-8859-1"_qs), u"caf\\é"_qs);
  EXPECT_TRUE(VCardUtils::decodeTextValue(QString(), false, {}).isNull());

  auto list = VCardUtils::decodeTextMultiValue(u"a, b,c,"_qs, false, {});
  EXPECT_EQ(*list, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u""_qs}));
  EXPECT_EQ(*VCardUtils::decodeTextMultiValue(u"a\\,b"_qs, false, {}), QStringList{u"a,b"_qs});

  QString out;
  VCardUtils::writeTextValue(u"l1\r\nl2\rl3\nx,y\\z;w\u0001"_qs, out, true);
  EXPECT_EQ(out, u"l1\\nl2\\nl3\\nx\\,y\\\\z\\;w"_qs);
  out.clear();
  VCardUtils::writeTextValue(u"a;b"_qs, out, false);
  EXPECT_EQ(out, u"a;b"_qs);
}

TEST(VCardUtils, ParameterCaretCoding) {
  struct Row {
    QString decoded, encoded;
  } both[] = {{u"\"x\""_qs, u"^'x^'"_qs}, {u"^"_qs, u"^^"_qs}, {u"a\nb"_qs, u"a^nb"_qs}};
  for (const auto& r : both) {
    EXPECT_EQ(VCardUtils::decodeParameterTextValue(r.encoded), r.decoded);
    EXPECT_EQ(VCardUtils::encodeParameterTextValue(r.decoded), r.encoded);
  }
  EXPECT_EQ(VCardUtils::decodeParameterTextValue(u"^x"_qs), u"^x"_qs);
  EXPECT_EQ(VCardUtils::decodeParameterTextValue(u"a^"_qs), u"a"_qs);
  // A CR in a parameter value must never reach the output raw: it would end the line.
  EXPECT_EQ(VCardUtils::encodeParameterTextValue(u"a\r\nb\rc"_qs), u"a^nb^nc"_qs);
}

TEST(VCardUtils, XMLFilterComparisonLookupAndFirstCharacter) {
  QString bad;
  for (char16_t c : {0x0, 0x8, 0xB, 0xC, 0xE, 0x1F, 0xFFFE, 0xFFFF}) bad += QChar(c);
  EXPECT_EQ(validXMLString(u"a"_qs + bad + u"b"_qs), u"ab"_qs);
  const QString kept = QString(QChar(0xD7FF)) + QChar(0xFFFD) + QString::fromUcs4(U"\U0010FFFF");
  EXPECT_EQ(validXMLString(kept), kept);

  EXPECT_FALSE(isEqualToCaseInsensitiveString(u"a"_qs, QString()));
  EXPECT_TRUE(isEqualToCaseInsensitiveString(u"EMAIL"_qs, u"email"_qs));

  QMap<QString, int> map{{u"Photo"_qs, 1}, {u"TEL"_qs, 2}};
  EXPECT_EQ(objectForCaseInsensitiveKey(map, u"PHOTO"_qs), 1);
  EXPECT_FALSE(objectForCaseInsensitiveKey(map, u"NOTE"_qs));

  EXPECT_EQ(firstCharacter(u"ab"_qs), QChar(u'a'));
  EXPECT_EQ(firstCharacter(u"e\u0301x"_qs), QChar()); // e with a combining accent
  EXPECT_EQ(firstCharacter(QString()), QChar());
  EXPECT_EQ(rangeOfUnescapedDelimiter(u"a\\,b,c"_qs, u',', 0, 6), 4);
}

TEST(VCardUtils, QuotedTokenScanning) {
  struct Row {
    QString text;
    bool ok;
    QString token;
    const char* proves;
  } rows[] = {
      {u"\"home\",work:"_qs, true, u"home"_qs, "a quoted token ends at its closing quote"},
      {u"\"\",work:"_qs, false, {}, "an empty quoted token fails"},
      {u"home"_qs, false, u"home"_qs, "a token that runs to the end of the line fails"},
      {u"  x;y"_qs, true, u"x"_qs, "leading whitespace is passed over"},
      {u";y"_qs, false, {}, "an empty token fails"},
  };
  for (const auto& row : rows) {
    VCardScanner s(row.text);
    QString token;
    EXPECT_EQ(s.scanQuotedStringOrUptoDelimiters(u",;:", &token), row.ok) << row.proves;
    if (!row.token.isNull()) {
      EXPECT_EQ(token, row.token) << row.proves;
    }
  }
}

TEST(VCardVocabulary, Constants) {
  EXPECT_STREQ(cVCardProperty_SORT_STRING, "SORT-STRING");
  EXPECT_STREQ(cVCardProperty_X_ABLabel, "X-ABLabel");
  EXPECT_STREQ(cVCardProperty_X_SKYPE_GENDER, "X-SKYPE-SEX");
  EXPECT_STREQ(cVCardValue_ABLABEL_HOME, "_$!<Home>!$_");
  EXPECT_STREQ(cVCardValue_ABLABEL_EX_PAGER, "_$!<EX-Pager>!$_");
  EXPECT_STREQ(cVCardParameter_TYPE_RELATED_GRAND_DAUGTHER, "granddaugther");
  EXPECT_STREQ(cVCardValue_Geo3_0, "Geo3.0");
  EXPECT_STREQ(cVCardValue_CONTENT_ID, "CONTENT-ID");
}

TEST(VCardVocabulary, VersionSupport) {
  struct Row {
    bool (*test)(const QString&, int);
    const char* name;
    int version;
    bool expected;
  } rows[] = {
      {propertyIsSupportedForVersion, "KIND", 3, false},
      {propertyIsSupportedForVersion, "KIND", 4, true},
      {propertyIsSupportedForVersion, "kind", 4, true},
      {propertyIsSupportedForVersion, "X-FOO", 2, true},
      {parameterIsSupportedForVersion, "CHARSET", 2, true},
      {parameterIsSupportedForVersion, "CHARSET", 3, false},
      {parameterIsSupportedForVersion, "TYPE", 4, true},
      {parameterIsSupportedForVersion, "TYPE", 0, false},
      {typeIsSupportedForVersion, "pref", 3, true},
      {typeIsSupportedForVersion, "pref", 4, false},
      {typeIsSupportedForVersion, "granddaugther", 4, true},
      {typeIsSupportedForVersion, "granddaughter", 2, true},
      {encodingIsSupportedForVersion, "b", 3, true},
      {encodingIsSupportedForVersion, "b", 2, false},
      {encodingIsSupportedForVersion, "BASE64", 2, true},
      {encodingIsSupportedForVersion, "BASE64", 3, false},
      {valueIsSupportedForVersion, "date-time", 2, false},
      {valueIsSupportedForVersion, "JPEG", 3, true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.test(QString::fromLatin1(r.name), r.version), r.expected)
        << r.name << " v" << r.version;
}

TEST(VCardUtils, FastCaseInsensitiveSearchAgreesWithQt) {
  const QString needle = u"X-ADDRESSBOOKSERVER-"_qs;
  for (const QString& text :
       {u"x-addressbookserver-member"_qs, u"a;X-AddressBookServer-Kind"_qs,
        u"X-ADDRESSBOOKſERVER-"_qs,
        u"X-ADDRESSBOOK\u212AERVER-"_qs.replace(u"BOOK\u212A"_qs, u"BOO\u212A"_qs),
        u"X-ADDRESSBOOKSERVER"_qs, u"ẋ-addressbookserver-"_qs, u""_qs})
    EXPECT_EQ(zentact::vcard::text::indexOfIgnoringCase(text, needle),
              text.indexOf(needle, 0, Qt::CaseInsensitive))
        << text.toStdString();
}
