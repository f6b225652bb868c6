#include "ZentactModel/Entities/CompactDisplayTextFormatter.h"

#include <gtest/gtest.h>

using namespace zentact::CompactDisplayTextFormatter;

TEST(CompactDisplayText, SingleLine) {
  EXPECT_EQ(singleLineText(QStringLiteral("  one\n\n two\tthree  ")),
            QStringLiteral("one two three"));
  EXPECT_FALSE(singleLineText(QStringLiteral(" \n \n")));
  EXPECT_FALSE(singleLineText(std::nullopt));
}

TEST(CompactDisplayText, CutToWholeCharacters) {
  const QString emoji = QStringLiteral("ab\U0001F600cd");
  const struct {
    QString text;
    qsizetype limit;
    std::optional<QString> expected;
  } rows[] = {
      {QStringLiteral("a long text"), 0, QString()},
      {QStringLiteral("abcdef"), 3, QStringLiteral("abc")},
      {QStringLiteral("abc"), 10, QStringLiteral("abc")},
      {emoji, 3, QStringLiteral("ab\U0001F600")},
      {QStringLiteral("e\u0301x"), 1, QStringLiteral("e\u0301")},
  };
  for (const auto& row : rows)
    EXPECT_EQ(singleLineText(row.text, row.limit), row.expected) << row.text.toStdString();
  EXPECT_FALSE(singleLineText(QStringLiteral("  "), 0));
}

TEST(CompactDisplayText, Location) {
  EXPECT_EQ(singleLineLocation(QStringLiteral("1 Main St\n\n   Springfield  \n")),
            QStringLiteral("1 Main St, Springfield"));
  EXPECT_EQ(singleLineLocation(QStringLiteral("<p>1 Main St</p><p>Springfield</p>")),
            QStringLiteral("1 Main St, Springfield"));
  EXPECT_FALSE(singleLineLocation(QStringLiteral(" \n ")));
}
