#include "ZentactModel/Store/AttributedTextCleanup.h"
#include "ZentactModel/Store/NotificationNames.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::AttributedString;

TEST(NotificationNames, TypeInstanceAndGlobal) {
  EXPECT_EQ(notificationNameOf(3, std::nullopt, std::nullopt), QStringLiteral("global.3"));
  EXPECT_EQ(notificationNameOf(3, QStringLiteral("DataSource"), std::nullopt),
            QStringLiteral("DataSource.3"));
  EXPECT_EQ(notificationNameOf(3, std::nullopt, QStringLiteral("DataSource")),
            QStringLiteral("DataSource.Type.3"));
}

TEST(AttributedTextCleanup, TrimmingKeepsAttributesAndLineBreaksBecomeSpaces) {
  AttributedString text(QStringLiteral("  words  "),
                        {{QStringLiteral("NSColor"), QStringLiteral("#FF000000")}});
  const AttributedString trimmed =
      attributedStringByTrimmingCharacterSet(text, basis::CharacterSet::whitespace(), false);
  EXPECT_EQ(trimmed.string(), QStringLiteral("words"));
  EXPECT_EQ(trimmed.attribute(QStringLiteral("NSColor"), 0),
            basis::Value(QStringLiteral("#FF000000")));
  EXPECT_EQ(
      attributedStringByTrimmingCharacterSet(text, basis::CharacterSet::decimalDigits(), false),
      text);
  const AttributedString lines(QStringLiteral("a\r\nb\nc\rd"));
  EXPECT_EQ(attributedStringByTrimmingCharacterSet(lines, basis::CharacterSet::whitespace(), true)
                .string(),
            QStringLiteral("a b c\rd"));
  EXPECT_EQ(attributedStringByTrimmingTrailingWhiteSpaceAndNewline(
                AttributedString(QStringLiteral(" \n ")))
                .string(),
            QStringLiteral(" \n "));
  EXPECT_EQ(attributedStringByTrimmingTrailingWhiteSpaceAndNewline(
                AttributedString(QStringLiteral("a \n")))
                .string(),
            QStringLiteral("a"));
}

TEST(AttributedTextCleanup, InvalidCharactersAndTheirParagraphStyles) {
  const QString withJunk = QStringLiteral("a\uFFFCb\u00EFc1") + QChar(0xFDD0);
  EXPECT_EQ(attributedStringByRemovingInvalidCharacters(AttributedString(withJunk)).string(),
            QStringLiteral("abc1"));
  const basis::Value style(
      basis::Value::Dictionary{{QStringLiteral("alignment"), QStringLiteral("center")}});
  AttributedString text(QStringLiteral("plain"));
  text.append(AttributedString(QStringLiteral("x\uFFFCy"),
                               {{QStringLiteral("NSParagraphStyle"),
                                 basis::Value(basis::Value::Dictionary{
                                     {QStringLiteral("alignment"), QStringLiteral("left")}})}}));
  text.addAttribute(QStringLiteral("NSParagraphStyle"), style, {0, 5});
  const AttributedString cleaned = attributedStringByRemovingInvalidParagraphAttributes(text);
  EXPECT_EQ(cleaned.attribute(QStringLiteral("NSParagraphStyle"), 0), style)
      << "plain letters keep it";
  EXPECT_TRUE(cleaned.attribute(QStringLiteral("NSParagraphStyle"), 6).isNull());
  EXPECT_FALSE(isInvalidTextCharacter(U'A'));
  EXPECT_TRUE(isInvalidTextCharacter(0x1F600)) << "assigned after Unicode 3.2";
}
