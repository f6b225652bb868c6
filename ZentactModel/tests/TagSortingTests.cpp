#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Tags/TagSorting.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
const std::optional<QString> none;
QString s(const char* utf8) {
  return QString::fromUtf8(utf8);
}
} // namespace

TEST(TagSorting, MatchingFoldsCaseAndCompositionButNotDiacritics) {
  const struct {
    std::optional<QString> a, b;
    bool matches;
  } rows[] = {
      {s(" Work\n"), s("work"), true},    // trimmed, case folded
      {s("Café"), s("Cafe"), false},      // diacritics count
      {s("Cafe\u0301"), s("Café"), true}, // combining accent = precomposed
      {none, s("x"), false},              // absent matches nothing
      {s("  "), s("  "), false},          // not even another blank
      {none, none, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TagSorting::tagNameMatchesTagName(row.a, row.b), row.matches)
        << row.a.value_or("<none>").toStdString() << " / "
        << row.b.value_or("<none>").toStdString();
  EXPECT_EQ(TagSorting::normalizedComparisonKeysFromTagNames({s("A"), s(" a "), s("")}).size(), 1);
}

TEST(TagSorting, SortKeysDropTheEmojiPrefix) {
  EXPECT_EQ(TagSorting::sortKeyForTagName(s("✈️ Travel")), s("Travel"));
  EXPECT_EQ(TagSorting::sortKeyForTagName(s("   ")), std::nullopt);
  EXPECT_EQ(TagSorting::sortKeyForTagName(s("🎂")), s(""));
}

TEST(TagSorting, NameOrder) {
  const struct {
    std::optional<QString> a, b;
    int expected;
  } rows[] = {
      {s("apple"), s("Banana"), -1},  {s("Élan"), s("banana"), 1},
      {s("Élan"), s("Fig"), -1},      {s("Item 2"), s("Item 10"), -1}, // digit runs as numbers
      {s("Zed"), none, -1},                                            // names before no name
      {s("  "), s("Zed"), 1},         {none, s(" "), 0},               // two no-names are the same
      {s("🎂 Party"), s("Party"), -1}, // same sort key: the full names decide
  };
  for (const auto& row : rows)
    EXPECT_EQ(TagSorting::compareTagName(row.a, row.b), row.expected)
        << row.a.value_or("<none>").toStdString() << " / "
        << row.b.value_or("<none>").toStdString();
}

TEST(TagSorting, FrequencyCountsOnlyWhenTheTagListSortsByFrequency) {
  Preferences::setTagListSortChoice(TagListSortChoice::byFrequency);
  EXPECT_EQ(TagSorting::compareTagName(s("Zoo"), 5, s("Apple"), 2), -1);
  EXPECT_EQ(TagSorting::compareTagName(s("Zoo"), 2, s("Apple"), 2), 1);
  EXPECT_EQ(TagSorting::compareTagName(none, 9, s("Apple"), 2), 1);
  Preferences::setTagListSortChoice(TagListSortChoice::byName);
  EXPECT_EQ(TagSorting::compareTagName(s("Zoo"), 5, s("Apple"), 2), 1);
}
