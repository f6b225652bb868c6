#include "VantoCore/Text/MailAddressText.h"
#include "VantoCore/Text/TextHelpers.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
QString u32(std::initializer_list<char32_t> scalars) {
  QString s;
  for (char32_t c : scalars) s += QString::fromUcs4(&c, 1);
  return s;
}
} // namespace

TEST(TextHelpers, DateRangesAreClosed) {
  const basis::Date a(100), b(200), mid(150);
  EXPECT_TRUE(isBetween(a, a, b));
  EXPECT_TRUE(isBetween(b, a, b));
  EXPECT_TRUE(isBetween(mid, a, b));
  EXPECT_FALSE(isBetween(mid, std::nullopt, b));
  EXPECT_FALSE(isBetween(mid, a, std::nullopt));
  // an end before the start is the single instant of the start
  EXPECT_TRUE(isBetween(b, b, a));
  EXPECT_FALSE(isBetween(mid, b, a));
  EXPECT_TRUE(rangeIntersects(a, mid, mid, b)); // touching ends
  EXPECT_FALSE(rangeIntersects(a, basis::Date(120), mid, b));
  EXPECT_TRUE(rangeIntersects(mid, a, a, b)); // reversed first range is the instant 150
}

TEST(TextHelpers, TrReplacesStepByStep) {
  EXPECT_EQ(tr(u"ab", u"ab", u"ba"), u"aa");    // replacements chain
  EXPECT_EQ(tr(u"hello", u"", u"x"), u"hello"); // nothing to replace
  EXPECT_EQ(tr(u"abc", u"abc", u"x"), u"xbc");  // shorter second text: no out-of-range read
  EXPECT_EQ(tr(u"a😀", u"😀", u"b"), u"ab");      // characters, not UTF-16 units
}

TEST(TextHelpers, ContainsEmojiByFirstAndLastScalar) {
  EXPECT_EQ(emojiCodePointCount(), 1200);
  struct Row {
    QString text;
    bool expected;
    const char* proves;
  } rows[] = {
      {u32({0x1F600}), true, "a pictograph"},
      {u32({0x1F600, 0xFE0E}), false, "text presentation selector at the end"},
      {u32({'1', 0xFE0F, 0x20E3}), true, "keycap with presentation selector"},
      {u32({'1', 0x20E3}), false, "keycap alone"},
      {u"a"_qs + u32({0x1F600}), false, "emoji only in the middle or end"},
      {u"#"_qs, false, "ASCII never counts"},
      {QString(), false, "empty"},
  };
  for (const auto& row : rows) EXPECT_EQ(readsAsEmoji(row.text), row.expected) << row.proves;
}

TEST(TextHelpers, RemovingEmojiDropsWholeSequences) {
  const QString flag = u32({0x1F1E9, 0x1F1EA});
  const QString family = u32({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
  EXPECT_EQ(removingEmoji(u"Hi, "_qs + flag + u"5!"_qs + family), u"Hi, 5!");
}

TEST(MailAddressText, EmailTests) {
  EXPECT_TRUE(isValidEmail(u" JOHN@EXAMPLE.COM\n"));
  EXPECT_TRUE(isValidEmail(u"write to john@example.com today"));
  EXPECT_FALSE(isValidEmail(u"john@localhost"));

  EXPECT_TRUE(requiresMailtoScheme(u"john@example.com"));
  EXPECT_FALSE(requiresMailtoScheme(u"mailto:john@example.com"));
  EXPECT_FALSE(requiresMailtoScheme(u"/tmp/a@b"));
  EXPECT_FALSE(requiresMailtoScheme(u"example.com"));

  struct Row {
    const char16_t* text;
    bool expected;
  } rows[] = {
      {u"john@example.com", true},       {u"a@b@c.com", false},
      {u"jo hn@example.com", false},     {u"<john@example.com>", false},
      {u"\"jo hn\"@example.com", true},  {u"\"\"@example.com", false},
      {u"\"john\"@exa mple.com", false}, {u"mailto:a@b.com", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(isMailboxContactAddress(row.text), row.expected)
        << QString::fromUtf16(row.text).toStdString();
}

TEST(MailAddressText, EscapingAndFiltering) {
  EXPECT_EQ(stringByAddingMailtoPercentEscapes(u"\"a@b\"@example.com"_qs),
            u"\"a%40b\"@example.com");
  EXPECT_EQ(stringByAddingMailtoPercentEscapes(u"a&b@example.com"_qs), u"a%26b@example.com");
  // No address adds fields to a mail link, quoted or not.
  EXPECT_EQ(stringByAddingMailtoPercentEscapes(u"a@x.org?bcc=spy@evil.org#f"_qs),
            u"a@x.org%3Fbcc=spy@evil.org%23f");
  EXPECT_EQ(stringByAddingMailtoPercentEscapes(u"\"a?b%\"@x.org?cc=c&d#e"_qs),
            u"\"a%3Fb%25\"@x.org%3Fcc=c%26d%23e");
  EXPECT_EQ(removeNonLatinCharacters(u"Zoë & Co"), u"Zo  Co");
  EXPECT_EQ(removeNonLatinCharacters(u"Zoe\u0308"), u"Zo"); // the combining form goes whole
  EXPECT_EQ(NameSpace(u"A", u"B"), u"B A");
}

TEST(MailAddressText, SortedInsertion) {
  const std::function<ComparisonResult(const int&, const int&)> numeric = [](const int& a,
                                                                             const int& b) {
    return a < b   ? ComparisonResult::ascending
           : a > b ? ComparisonResult::descending
                   : ComparisonResult::same;
  };
  QList<int> list{1, 3, 5, 5, 7};
  EXPECT_EQ(indexForInsertingObject(list, 5, numeric), 2);
  EXPECT_EQ(indexForInsertingObject(list, 8, numeric), 5);
  EXPECT_EQ(indexForInsertingObject(list, 0, numeric), 0);
  EXPECT_EQ(indexForInsertingObject(QList<int>{}, 4, numeric), 0);
  insertObjectSorted(list, 4, numeric);
  EXPECT_EQ(list, (QList<int>{1, 3, 4, 5, 5, 7}));
}
