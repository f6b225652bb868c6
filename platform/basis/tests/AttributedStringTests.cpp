#include "basis/values/AttributedString.h"

#include "basis/core/Error.h"

#include <gtest/gtest.h>

using basis::AttributedString;
using basis::TextRange;
using basis::Value;

namespace {

using Attributes = AttributedString::Attributes;

const QString kBold = QStringLiteral("bold");
const QString kColor = QStringLiteral("color");

// The runs as "text{attributes}" pieces, compact for table rows.
QString runs(const AttributedString& s) {
  return s.debugDescription();
}

TEST(AttributedStringTest, EditsKeepRunsMaximal) {
  const struct {
    const char* proves;
    std::function<void(AttributedString&)> edit;
    const char* expected;
  } rows[] = {
      {"add over the middle splits into three",
       [](auto& s) {
         s.addAttribute(kBold, true, {2, 3});
       },
       R"(ab{}cde{"bold" = true}fgh{})"},
      {"adding the same value again joins",
       [](auto& s) {
         s.addAttribute(kBold, true, {0, 3});
         s.addAttribute(kBold, true, {3, 5});
       },
       R"(abcdefgh{"bold" = true})"},
      {"remove restores one run",
       [](auto& s) {
         s.addAttribute(kBold, true, {2, 3});
         s.removeAttribute(kBold, {0, 8});
       },
       "abcdefgh{}"},
      {"set replaces, add merges",
       [](auto& s) {
         s.addAttribute(kBold, true, {0, 8});
         s.setAttributes(Attributes{{kColor, "red"}}, {4, 4});
         s.addAttributes(Attributes{{kBold, false}}, {6, 2});
       },
       R"(abcd{"bold" = true}ef{"color" = "red"}gh{"bold" = false; "color" = "red"})"},
      {"replacing takes the first replaced unit's attributes",
       [](auto& s) {
         s.addAttribute(kBold, true, {2, 2});
         s.replaceCharacters({2, 4}, QStringLiteral("XY"));
       },
       R"(ab{}XY{"bold" = true}gh{})"},
      {"inserting takes the preceding unit's attributes",
       [](auto& s) {
         s.addAttribute(kBold, true, {0, 2});
         s.replaceCharacters({2, 0}, QStringLiteral("+"));
       },
       R"(ab+{"bold" = true}cdefgh{})"},
      {"inserting at 0 takes the first unit's attributes",
       [](auto& s) {
         s.addAttribute(kBold, true, {0, 1});
         s.replaceCharacters({0, 0}, QStringLiteral("+"));
       },
       R"(+a{"bold" = true}bcdefgh{})"},
      {"deleting joins equal neighbours",
       [](auto& s) {
         s.addAttribute(kBold, true, {3, 2});
         s.deleteCharacters({3, 2});
       },
       "abcfgh{}"},
      {"appending attributed text keeps its attributes",
       [](auto& s) {
         s.append(AttributedString(QStringLiteral("!"), Attributes{{kColor, 1}}));
       },
       R"(abcdefgh{}!{"color" = 1})"},
      {"appending itself",
       [](auto& s) {
         s.addAttribute(kBold, true, {0, 1});
         s.append(s);
       },
       R"(a{"bold" = true}bcdefgh{}a{"bold" = true}bcdefgh{})"},
      {"empty range changes nothing",
       [](auto& s) {
         s.addAttribute(kBold, true, {8, 0});
       },
       "abcdefgh{}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    AttributedString s(QStringLiteral("abcdefgh"));
    row.edit(s);
    EXPECT_EQ(runs(s), QString::fromUtf8(row.expected));
  }
}

// "ab" plain, "cd" bold, "ef" bold red, "gh" red.
AttributedString sample() {
  AttributedString s(QStringLiteral("abcdefgh"));
  s.addAttribute(kBold, true, {2, 4});
  s.addAttribute(kColor, "red", {4, 4});
  return s;
}

TEST(AttributedStringTest, EffectiveAndLongestRanges) {
  const AttributedString s = sample();
  TextRange range;
  EXPECT_EQ(s.attributes(3, &range), (Attributes{{kBold, true}}));
  EXPECT_EQ(range, (TextRange{2, 2}));
  s.attributes(3, &range, TextRange{3, 5});
  EXPECT_EQ(range, (TextRange{3, 1})) << "clipped to the limit";
  EXPECT_EQ(s.attribute(kBold, 3, &range), Value(true));
  EXPECT_EQ(range, (TextRange{2, 2})) << "the run, not yet the longest";
  EXPECT_EQ(s.attribute(kBold, 3, &range, s.fullRange()), Value(true));
  EXPECT_EQ(range, (TextRange{2, 4})) << "longest: across the colour change";
  EXPECT_EQ(s.attribute(kBold, 3, &range, TextRange{3, 2}), Value(true));
  EXPECT_EQ(range, (TextRange{3, 2}));
  EXPECT_TRUE(s.attribute(kBold, 7, &range, s.fullRange()).isNull());
  EXPECT_EQ(range, (TextRange{6, 2})) << "absence has a range too";
}

TEST(AttributedStringTest, EnumerationWithAndWithoutLongestRanges) {
  const AttributedString s = sample();
  QStringList seen;
  auto record = [&](const Value& v, TextRange r, bool&) {
    seen << QStringLiteral("%1+%2=%3").arg(r.location).arg(r.length).arg(v.debugDescription());
  };
  s.enumerateAttribute(kBold, s.fullRange(), record);
  EXPECT_EQ(seen, QStringList({"0+2=null", "2+4=true", "6+2=null"}));
  seen.clear();
  s.enumerateAttribute(kBold, s.fullRange(), record,
                       AttributedString::EnumerateLongestEffectiveRangeNotRequired);
  EXPECT_EQ(seen, QStringList({"0+2=null", "2+2=true", "4+2=true", "6+2=null"}));
  seen.clear();
  s.enumerateAttribute(kBold, TextRange{3, 4}, record, AttributedString::EnumerateReverse);
  EXPECT_EQ(seen, QStringList({"6+1=null", "3+3=true"}));

  QList<TextRange> ranges;
  s.enumerateAttributes(TextRange{1, 6}, [&](const Attributes&, TextRange r, bool& stop) {
    ranges << r;
    stop = ranges.size() == 3;
  });
  EXPECT_EQ(ranges, (QList<TextRange>{{1, 1}, {2, 2}, {4, 2}}))
      << "clipped, and stopped on request";
}

TEST(AttributedStringTest, SubstringAndBadPositions) {
  const AttributedString s = sample();
  const AttributedString sub = s.substring(TextRange{3, 4});
  EXPECT_EQ(
      runs(sub),
      QStringLiteral(R"(d{"bold" = true}ef{"bold" = true; "color" = "red"}g{"color" = "red"})"));
  AttributedString emoji(QStringLiteral("a\U0001F600b"));
  emoji.addAttribute(kBold, true, TextRange{1, 2});
  EXPECT_EQ(emoji.attribute(kBold, 2), Value(true)) << "ranges count UTF-16 units";
  AttributedString copy = s;
  copy.addAttribute(kBold, false, copy.fullRange());
  EXPECT_NE(copy, s) << "copies are independent";
  EXPECT_EQ(s, sample());

  AttributedString target = sample();
  EXPECT_THROW(target.attributes(8), basis::Exception);
  EXPECT_THROW(target.attributes(-1), basis::Exception);
  EXPECT_THROW(target.addAttribute(kBold, true, TextRange{6, 3}), basis::Exception);
  EXPECT_THROW(target.substring(TextRange{9, 0}), basis::Exception);
  EXPECT_THROW(target.replaceCharacters(TextRange{-1, 1}, QStringLiteral("x")), basis::Exception);
  TextRange r;
  EXPECT_THROW(target.attributes(1, &r, TextRange{2, 2}), basis::Exception);
  EXPECT_EQ(target, sample()) << "a refused edit changes nothing";
  EXPECT_THROW(AttributedString().attributes(0), basis::Exception);
}

} // namespace
