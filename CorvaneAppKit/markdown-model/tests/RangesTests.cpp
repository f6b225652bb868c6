#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::markdown;
using basis::TextRange;

TEST(MarkdownRanges, NormaliseSortAndUncover) {
  EXPECT_EQ(normalizedRanges({{5, 2}, {0, 3}, {3, 1}, {basis::kNotFound, 4}, {8, 0}}),
            (RangeList{{0, 4}, {5, 2}}));
  EXPECT_EQ(normalizedRanges({{0, 10}, {2, 3}}), (RangeList{{0, 10}}));
  EXPECT_EQ(sortedRanges({{4, 2}, {4, 1}, {1, 5}}), (RangeList{{1, 5}, {4, 1}, {4, 2}}));

  struct Row {
    TextRange range;
    RangeList excluded;
    RangeList expected;
  };
  const Row rows[] = {
      {{0, 10}, {{2, 3}, {7, 1}}, {{0, 2}, {5, 2}, {8, 2}}},
      {{0, 10}, {{0, 10}}, {}},
      {{0, 10}, {{20, 5}}, {{0, 10}}},
      {{0, 0}, {{0, 1}}, {}},
      {{4, 4}, {{0, 5}, {7, 9}}, {{5, 2}}},
  };
  for (const Row& row : rows) EXPECT_EQ(uncoveredRanges(row.range, row.excluded), row.expected);
}

TEST(MarkdownRanges, SplitSpansKeepKindAndLevel) {
  const auto heading = CQMarkdownEditorSpanKind::heading(2);
  EXPECT_EQ(splitSpans({span(heading, 0, 12)}, {{0, 2}}),
            (std::vector<CQMarkdownEditorSpan>{span(heading, 2, 10)}));
  EXPECT_EQ(spans({{0, 5}, {8, 2}}, CQMarkdownEditorSpanKind::Case::code, {{2, 1}, {8, 2}}),
            (std::vector<CQMarkdownEditorSpan>{span(CQMarkdownEditorSpanKind::Case::code, 0, 2),
                                               span(CQMarkdownEditorSpanKind::Case::code, 3, 2)}));
}

TEST(MarkdownRanges, BackslashEscapesOnlyASCIIPunctuationOutsideCode) {
  struct Row {
    QString source;
    RangeList code;
    RangeList expected;
  };
  const Row rows[] = {
      {QStringLiteral("\\a"), {}, {}},
      {QStringLiteral("\\*"), {}, {{0, 1}}},
      {QStringLiteral("ab\\"), {}, {}},
      {QStringLiteral("`\\*`"), {{0, 4}}, {}},
      {QStringLiteral("\\\\*"), {}, {{0, 1}}}, // the second backslash is the escaped one
      {QStringLiteral("\\\u00BF"), {}, {}},    // inverted question mark
      {QStringLiteral("\\*\u0301 \\_"),
       {},
       {{4, 1}}}, // "*" with a combining mark is no punctuation
  };
  for (const Row& row : rows)
    EXPECT_EQ(backslashEscapeRanges(row.source, row.code), row.expected)
        << row.source.toStdString();
}
