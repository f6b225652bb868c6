#include "basis/encoding/TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>

using basis::ConversionMode;
using basis::TextEncoding;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

} // namespace

TEST(TextEncoding, CharsetTableNamesEveryListedCharsetCaseInsensitively) {
  struct Row {
    const char* name;
    std::optional<TextEncoding> expected;
    const char* proves;
  };
  const Row rows[] = {
      {"utf-8", TextEncoding::UTF8, "plain lookup"},
      {"UTF-8", TextEncoding::UTF8, "upper case finds the same entry"},
      {"Iso8859_1", TextEncoding::ISOLatin1, "the underscore alias"},
      {"latin1", std::nullopt, "names outside the table are unknown, not ICU aliases"},
      {"", std::nullopt, "an empty name is no charset"},
      {"gb2312", TextEncoding::GB18030, "gb2312 reads as its superset"},
      {"GB-2312", TextEncoding::GB18030, "so does gb-2312"},
      {"ks_c_5601-1987", TextEncoding::EUCKR, "the Korean alias"},
      {"windows-1258", TextEncoding::Windows1258, "last Windows code page"},
      {"iso-8859-11", TextEncoding::ISOLatinThai, "Thai"},
      {"iso-8859-12", std::nullopt, "there is no part 12"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::encodingForCharset(QString::fromLatin1(row.name)), row.expected) << row.proves;
  }

  // Every charset of the table has a working converter.
  const char* all[] = {
      "ascii",          "us-ascii",     "utf-8",        "iso-8859-1",   "iso8859_1",
      "iso-8859-2",     "iso-8859-3",   "iso-8859-4",   "iso-8859-5",   "iso-8859-6",
      "iso-8859-7",     "iso-8859-8",   "iso-8859-9",   "iso-8859-10",  "iso-8859-11",
      "iso-8859-13",    "iso-8859-14",  "iso-8859-15",  "iso-2022-cn",  "iso-2022-kr",
      "iso-2022-jp",    "koi8-r",       "koi8-u",       "big5",         "euc-kr",
      "ks_c_5601-1987", "euc-jp",       "euc-cn",       "euc-tw",       "hz-gb-2312",
      "gb-2312",        "gb2312",       "shift_jis",    "windows-1250", "windows-1251",
      "windows-1252",   "windows-1253", "windows-1254", "windows-1255", "windows-1256",
      "windows-1257",   "windows-1258", "utf-16",       "utf-16le",     "utf-16be"};
  for (const char* name : all) {
    const auto encoding = basis::encodingForCharset(QString::fromLatin1(name));
    ASSERT_TRUE(encoding) << name;
    EXPECT_EQ(basis::decodeText("abc", *encoding, ConversionMode::Lenient).has_value(), true)
        << name;
    EXPECT_FALSE(basis::charsetName(*encoding).isEmpty()) << name;
  }
}

TEST(TextEncoding, StrictDecodeFailsWhereLenientReplaces) {
  struct Row {
    QByteArray input;
    TextEncoding encoding;
    std::optional<QString> strict;
    QString lenient;
    const char* proves;
  };
  const Row rows[] = {
      {"caf\xC3\xA9", TextEncoding::UTF8, u"café"_qs, u"café"_qs, "valid UTF-8"},
      {"a\xFF"
       "b",
       TextEncoding::UTF8, std::nullopt, u"a\uFFFDb"_qs, "a stray byte"},
      {"ab\xE2\x82", TextEncoding::UTF8, std::nullopt, u"ab\uFFFD"_qs,
       "a truncated last character"},
      {"\xC0\xAF", TextEncoding::UTF8, std::nullopt, u"\uFFFD\uFFFD"_qs, "an overlong slash"},
      {"a\x80", TextEncoding::ASCII, std::nullopt, u"a\uFFFD"_qs, "ASCII has no high bytes"},
      {"\xE9", TextEncoding::ISOLatin1, u"é"_qs, u"é"_qs, "Latin-1 decodes every byte"},
      {"\x80", TextEncoding::Windows1252, u"€"_qs, u"€"_qs, "Windows-1252 is not Latin-1"},
      {"\xA5", TextEncoding::ISOLatin3, std::nullopt, u"\uFFFD"_qs,
       "a byte ISO 8859-3 leaves unassigned"},
      {"\x81", TextEncoding::ShiftJIS, std::nullopt, u"\uFFFD"_qs,
       "a truncated double-byte character"},
      {"\xC1\xC2", TextEncoding::KOI8R, u"аб"_qs, u"аб"_qs, "KOI8-R"},
      {"\xD6\xD0", TextEncoding::GB18030, u"中"_qs, u"中"_qs, "GB 2312 text in GB 18030"},
      {"\x82\xA0", TextEncoding::ShiftJIS, u"あ"_qs, u"あ"_qs, "Shift_JIS"},
      {bytes({0xFF, 0xFE, 0x41, 0x00}), TextEncoding::UTF16, u"A"_qs, u"A"_qs,
       "UTF-16 consumes a little-endian mark"},
      {QByteArray("\0A", 2), TextEncoding::UTF16, u"A"_qs, u"A"_qs,
       "UTF-16 without a mark is big-endian"},
      {QByteArray("A\0B", 3), TextEncoding::UTF16LE, std::nullopt, u"A\uFFFD"_qs,
       "an odd byte count"},
      {QByteArray("\0\xD8"
                  "A\0",
                  4),
       TextEncoding::UTF16LE, std::nullopt, u"\uFFFDA"_qs, "a lone surrogate"},
      {QByteArray("\x3D\xD8\x00\xDE", 4), TextEncoding::UTF16LE, u"😀"_qs, u"😀"_qs,
       "a surrogate pair"},
      {"", TextEncoding::UTF8, u""_qs, u""_qs, "empty input is empty text"},
  };
  for (const auto& row : rows) {
    const auto strict = basis::decodeText(row.input, row.encoding, ConversionMode::Strict);
    EXPECT_EQ(strict, row.strict) << row.proves;
    EXPECT_EQ(basis::decodeText(row.input, row.encoding, ConversionMode::Lenient), row.lenient)
        << row.proves;
  }
  EXPECT_EQ(basis::decodeText("\xE9", u"ISO-8859-1"), u"é"_qs);
  EXPECT_EQ(basis::decodeText("abc", u"latin1"), std::nullopt) << "unknown charset name";
}

TEST(TextEncoding, EncodeStrictFailsOnUnmappableAndLoneSurrogates) {
  EXPECT_EQ(basis::encodeText(u"café", TextEncoding::ISOLatin1), QByteArray("caf\xE9"));
  EXPECT_EQ(basis::encodeText(u"€", TextEncoding::Windows1252), QByteArray("\x80"));
  EXPECT_EQ(basis::encodeText(u"中", TextEncoding::GB18030), QByteArray("\xD6\xD0"));
  EXPECT_EQ(basis::encodeText(u"😀", TextEncoding::UTF8), QByteArray("\xF0\x9F\x98\x80"));
  EXPECT_EQ(basis::encodeText(u"A", TextEncoding::UTF16LE), QByteArray("A\0", 2));
  EXPECT_EQ(basis::encodeText(u"中", TextEncoding::ISOLatin1), std::nullopt);
  EXPECT_EQ(basis::encodeText(u"a\xD800"
                              "b",
                              TextEncoding::UTF8),
            std::nullopt);
  const auto lenient = basis::encodeText(u"a中b", TextEncoding::ISOLatin1, ConversionMode::Lenient);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->size(), 3);
  EXPECT_EQ(lenient->front(), 'a');
  EXPECT_EQ(lenient->back(), 'b');
}

TEST(TextEncoding, DecodeWithFallbacksFollowsCharsetThenGuessThenFallbacks) {
  struct Row {
    QByteArray input;
    QString charset;
    std::optional<QString> expected;
    const char* proves;
  };
  const Row rows[] = {
      {bytes({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}), {}, u"AB"_qs, "little-endian mark, consumed"},
      {bytes({0xFE, 0xFF, 0x00, 0x41}), {}, u"A"_qs, "big-endian mark, consumed"},
      {bytes({0x00, 0x41, 0x00, 0x42}), {}, u"AB"_qs, "big-endian guessed from zero bytes"},
      {bytes({0x41, 0x00, 0x42, 0x00}), u"x-unknown"_qs, u"AB"_qs, "unlisted charset guesses too"},
      {bytes({0xE9, 0x61, 0x62}), {}, u"éab"_qs, "not UTF-8: Windows-1252 reads it"},
      {bytes({0xE9, 0x61}), u"ISO-8859-1"_qs, u"éa"_qs, "a listed charset in any case"},
      {bytes({0xE9, 0x61}),
       {},
       u"éa"_qs,
       "even-length Latin-1 without a label is not read as UTF-16"},
      {"a\xFF"
       "b",
       u"utf-8"_qs, u"ab"_qs, "bad UTF-8 is cleaned, not rejected"},
      {"\xC3\xA9", {}, u"é"_qs, "UTF-8 comes first"},
      {"\x81", {}, u"\u0081"_qs, "a C1 control byte decodes through a single-byte fallback"},
      {"", {}, u""_qs, "empty bytes"},
      {"\x81\x82", u"us-ascii"_qs, u""_qs, "a listed charset falls back only to cleaned UTF-8"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::decodeTextWithFallbacks(row.input, row.charset), row.expected) << row.proves;
  }
}

TEST(TextEncoding, CleanUtf8DropsOnlyInvalidSequences) {
  struct Row {
    QByteArray input;
    QByteArray expected;
    const char* proves;
  };
  const Row rows[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9", "valid text is unchanged"},
      {"ab\xE2\x82", "ab", "a truncated last character loses only that character"},
      {"ab\xF0\x9F\x98", "ab", "a truncated four-byte character at the end"},
      {"a\xFF"
       "b",
       "ab", "a stray byte in the middle"},
      {"a\xE2\x82"
       "b",
       "ab", "a truncated sequence does not eat the next character"},
      {"\xC0\xAF"
       "x",
       "x", "an overlong encoding"},
      {"\xED\xA0\x80"
       "x",
       "x", "an encoded surrogate"},
      {"\xF4\x90\x80\x80"
       "x",
       "x", "beyond U+10FFFF"},
      {QByteArray("a\0b", 3), QByteArray("a\0b", 3), "NUL is valid UTF-8"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "a four-byte character"},
      {"", "", "empty"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::cleanUtf8(row.input), row.expected) << row.proves;
  }
}
