#include "Fundex/String/StringConversions.h"

#include "basis/time/Calendar.h"
#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::strings;

TEST(StringConversions, Numbers) {
  struct IntRow {
    const char16_t* text;
    std::optional<std::int64_t> expected;
  } ints[] = {
      {u"42", 42},
      {u"-7", -7},
      {u"+3", 3},
      {u" 42", std::nullopt},
      {u"4 2", std::nullopt},
      {u"4.0", std::nullopt},
      {u"", std::nullopt},
      {u"+", std::nullopt},
      {u"+-3", std::nullopt},
      {u"9223372036854775808", std::nullopt},
      {u"-9223372036854775808", INT64_MIN},
  };
  for (const IntRow& row : ints)
    EXPECT_EQ(intValue(row.text), row.expected) << QString::fromUtf16(row.text).toStdString();

  EXPECT_EQ(doubleValue(u"3.5"), 3.5);
  EXPECT_EQ(doubleValue(u"1e3"), 1000.0);
  EXPECT_EQ(doubleValue(u"-0x1p3"), -8.0); // hexadecimal floating point
  EXPECT_EQ(doubleValue(u"+2"), 2.0);
  EXPECT_TRUE(std::isinf(*doubleValue(u"infinity")));
  EXPECT_TRUE(std::isnan(*doubleValue(u"nan")));
  EXPECT_EQ(doubleValue(u" 3.5"), std::nullopt);
  EXPECT_EQ(doubleValue(u"3,5"), std::nullopt);
  EXPECT_EQ(doubleValue(u"3.5 "), std::nullopt);
  EXPECT_EQ(floatValue(u"0.25"), 0.25f);

  EXPECT_EQ(doubleValue(u"3,5", basis::Locale(QStringLiteral("de_DE"))), 3.5);
  EXPECT_EQ(doubleValue(u"1,234.5", basis::Locale(QStringLiteral("en_US"))), 1234.5);
  EXPECT_EQ(doubleValue(u"3,5x", basis::Locale(QStringLiteral("de_DE"))), std::nullopt);
  EXPECT_EQ(floatValue(u"2,5", basis::Locale(QStringLiteral("de_DE"))), 2.5f);
}

TEST(StringConversions, Dates) {
  basis::TimeZone::setDefaultZone(
      *basis::TimeZone::withIdentifier(QStringLiteral("Europe/Berlin")));
  const basis::Calendar calendar;
  const auto leapDay = dateValue(u" 2024-02-29 \n");
  ASSERT_TRUE(leapDay);
  const auto parts = calendar.components(*leapDay, basis::TimeZone::defaultZone());
  EXPECT_EQ(parts.year, 2024);
  EXPECT_EQ(parts.month, 2);
  EXPECT_EQ(parts.day, 29);
  EXPECT_EQ(parts.hour, 0);
  EXPECT_EQ(dateValue(u"2024-13-01"), std::nullopt);
  ASSERT_TRUE(dateTimeValue(u"2024-02-29 13:14:15"));
  EXPECT_EQ(dateTimeValue(u"2024-02-29 13:14:15")->timeIntervalSince(*leapDay),
            13 * 3600 + 14 * 60 + 15);
  EXPECT_EQ(dateValue(u"29.02.2024", QStringLiteral("dd.MM.yyyy")), leapDay);
  EXPECT_EQ(dateValue(u" 29.02.2024", QStringLiteral("dd.MM.yyyy")),
            std::nullopt); // no trimming here
  basis::TimeZone::resetDefaultZone();
}

TEST(StringConversions, Base64AndEscapes) {
  EXPECT_EQ(base64Decoded(u"aGk"), u"hi"); // padding added
  EXPECT_EQ(fromBase64(u"aGk"), std::nullopt);
  EXPECT_EQ(fromBase64(u"aGk="), u"hi");
  EXPECT_EQ(fromBase64(u"/w=="), std::nullopt); // the byte FF is no UTF-8
  EXPECT_EQ(base64Encoded(u"héllo"), u"aMOpbGxv");
  EXPECT_EQ(urlEncoded(QStringLiteral("a b/c")), u"a%20b%2Fc");
  EXPECT_EQ(urlEncoded(QStringLiteral("ä")), u"%C3%A4");
  EXPECT_EQ(urlDecoded(QStringLiteral("a%ZZ")), u"a%ZZ");
  EXPECT_EQ(urlDecoded(QStringLiteral("a%20b")), u"a b");
  QString text = QStringLiteral("x y");
  EXPECT_EQ(urlEncode(text), u"x%20y");
  EXPECT_EQ(urlDecode(text), u"x y");
}

TEST(StringConversions, Paths) {
  EXPECT_EQ(lastPathComponent(u"/tmp/scratch.tiff"), u"scratch.tiff");
  EXPECT_EQ(lastPathComponent(u"/tmp/lock/"), u"lock");
  EXPECT_EQ(lastPathComponent(u"/"), u"/");
  EXPECT_EQ(pathExtension(u"/tmp/scratch.tiff"), u"tiff");
  EXPECT_EQ(pathExtension(u"/tmp/.profile"), u"");
  EXPECT_EQ(pathExtension(u"/tmp/"), u"");
  EXPECT_EQ(deletingLastPathComponent(u"/tmp/scratch.tiff"), u"/tmp");
  EXPECT_EQ(deletingLastPathComponent(u"/tmp/lock/"), u"/tmp");
  EXPECT_EQ(deletingLastPathComponent(u"/tmp"), u"/");
  EXPECT_EQ(deletingLastPathComponent(u"scratch.tiff"), u"");
  EXPECT_EQ(deletingPathExtension(u"/tmp/scratch.tiff"), u"/tmp/scratch");
  EXPECT_EQ(deletingPathExtension(u"/tmp/.profile"), u"/tmp/.profile");
  EXPECT_EQ(deletingPathExtension(u"/a.b/c"), u"/a.b/c");
  EXPECT_EQ(pathComponents(u"/tmp/scratch"), (QStringList{"/", "tmp", "scratch"}));
  EXPECT_EQ(pathComponents(u"tmp//scratch/"), (QStringList{"tmp", "scratch"}));
  EXPECT_EQ(appendingPathComponent(u"/tmp/", u"scratch"), u"/tmp/scratch");
  EXPECT_EQ(appendingPathComponent(u"/tmp", u"/scratch"), u"/tmp/scratch");
  EXPECT_EQ(appendingPathComponent(u"/", u"scratch"), u"/scratch");
  EXPECT_EQ(appendingPathComponent(u"", u"scratch"), u"scratch");
  EXPECT_EQ(appendingPathExtension(u"/tmp/scratch", u"tiff"), u"/tmp/scratch.tiff");
  EXPECT_EQ(appendingPathExtension(u"", u"tiff"), std::nullopt);
  EXPECT_EQ(appendingPathExtension(u"/tmp/a", u"x/y"), std::nullopt);
}

TEST(StringConversions, RangesReportErrorsInsteadOfStopping) {
  const QString text =
      QStringLiteral("a👍🏽b"); // a, then one character of four UTF-16 units, then b
  EXPECT_EQ(fullNSRange(text), (basis::TextRange{0, 6}));
  EXPECT_EQ(nsRange(text, {1, 1}), (basis::TextRange{1, 4}));
  EXPECT_EQ(characterRange(text, {1, 4}), (CharacterRange{1, 1}));
  EXPECT_EQ(substring(text, {5, 1}), u"b");
  EXPECT_EQ(characterRange(u"", {0, 0}), (CharacterRange{0, 0}));
  try {
    characterRange(text, {2, 1}); // inside the emoji
    ADD_FAILURE() << "no error";
  } catch (const StringRangeError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Failed to find range {2, 1} in a👍🏽b"));
  }
  EXPECT_THROW(substring(text, {5, 2}), StringRangeError); // past the end
  EXPECT_THROW(substring(text, {-1, 1}), StringRangeError);
  EXPECT_THROW(nsRange(text, {2, 2}), StringRangeError);
}

TEST(StringConversions, LinesAndCharacters) {
  EXPECT_EQ(lines(u"a\nb\n"), (QStringList{"a", "b"}));
  EXPECT_EQ(lines(u"a\r\nb\rc\u2028d\u0085e\u2029"), (QStringList{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(lines(u"a\n\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(lines(u"").isEmpty());
  using Ranges = std::vector<basis::TextRange>;
  EXPECT_EQ(paragraphRanges(u"a\r\nb\rc\u2028d\u0085e\u2029f"),
            (Ranges{{0, 3}, {3, 2}, {5, 4}, {9, 2}, {11, 1}}))
      << "terminators stay with their paragraph; CR LF is one; U+2028 only breaks a line";
  EXPECT_EQ(paragraphRanges(u"a\n\n"), (Ranges{{0, 2}, {2, 1}}))
      << "a final terminator starts no paragraph";
  EXPECT_TRUE(paragraphRanges(u"").empty());
  EXPECT_EQ(charactersArray(u"e\u0301x"), (QStringList{"e\u0301", "x"}));
  EXPECT_EQ(unicodeArray(u"a😀"), (std::vector<char32_t>{U'a', U'😀'}));
  EXPECT_EQ(firstCharacterAsString(u"👍🏽x"), u"👍🏽");
  EXPECT_EQ(lastCharacterAsString(u"x👍🏽"), u"👍🏽");
  EXPECT_EQ(firstCharacterAsString(u""), std::nullopt);
  EXPECT_EQ(lastCharacterAsString(u""), std::nullopt);
  EXPECT_EQ(localized(QStringLiteral("No such key here")), u"No such key here");
}
