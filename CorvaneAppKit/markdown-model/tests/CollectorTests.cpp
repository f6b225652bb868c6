#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using markdown::RangeList;
using C = CQMarkdownEditorSpanKind::Case;
using Spans = std::vector<CQMarkdownEditorSpan>;

namespace {
std::shared_ptr<CQMarkdownEditorSpanCollector> collect(const QString& source,
                                                       bool metadata = false) {
  auto parsed = markdown::parse(source, metadata);
  EXPECT_TRUE(parsed);
  return parsed ? parsed->collector : nullptr;
}
RangeList normalized(const RangeList& ranges) {
  return markdown::normalizedRanges(ranges);
}
} // namespace

TEST(CQMarkdownEditorSpanCollector, EmphasisDelimitersAndSpans) {
  struct Row {
    const char* source;
    Spans spans;
    RangeList delimiters;
  };
  const Row rows[] = {
      {"a **b** c", {span(C::strong, 4, 1)}, {{2, 2}, {5, 2}}},
      {"***w***",
       {span(C::emphasis, 3, 1), span(C::strong, 3, 1)},
       {{0, 1}, {1, 2}, {4, 2}, {6, 1}}},
      {"~s~", {span(C::strikethrough, 1, 1)}, {{0, 1}, {2, 1}}},
      {"`` `a` ``", {span(C::code, 3, 3)}, {{0, 3}, {6, 3}}},
      {"# Title `x`",
       {span(CQMarkdownEditorSpanKind::heading(1), 2, 6), span(C::code, 9, 1)},
       {{8, 1}, {10, 1}}},
      {"> q", {span(C::quote, 2, 1)}, {}},
  };
  for (const Row& row : rows) {
    const auto c = collect(QString::fromUtf8(row.source));
    EXPECT_EQ(c->spans, row.spans) << row.source;
    EXPECT_EQ(normalized(c->sourceDelimiterRanges), normalized(row.delimiters)) << row.source;
  }
  const auto code = collect(QStringLiteral("`` `a` ``"));
  EXPECT_EQ(code->codeExclusionRanges, (RangeList{{0, 9}}));
  EXPECT_EQ(collect(QStringLiteral("a **b** c"))->customDecorationCandidateRanges,
            (RangeList{{0, 2}, {4, 1}, {7, 2}}));
}

TEST(CQMarkdownEditorSpanCollector, FencedCodeContentExcludesTheFences) {
  const auto closed = collect(QStringLiteral("```\ncode\n```\n"));
  EXPECT_EQ(closed->spans, (Spans{span(C::code, 4, 4)}));
  EXPECT_EQ(closed->codeExclusionRanges, (RangeList{{0, 12}}));
  const auto open = collect(QStringLiteral("~~~\nx\ny"));
  EXPECT_EQ(open->spans, (Spans{span(C::code, 4, 3)}));
  const auto empty = collect(QStringLiteral("```\n```"));
  EXPECT_TRUE(empty->spans.empty());
}

TEST(CQMarkdownEditorSpanCollector, RawHTMLIsUnsupportedExceptUnderlineTags) {
  const auto u = collect(QStringLiteral("<u>x</u>"));
  EXPECT_TRUE(u->unsupportedSourceRanges.empty());
  EXPECT_EQ(u->customDecorationCandidateRanges, (RangeList{{0, 3}, {3, 1}, {4, 4}}));
  const auto element = collect(QStringLiteral("a <b>x</b> c <br/> d"));
  EXPECT_EQ(element->unsupportedSourceRanges, (RangeList{{2, 8}, {6, 4}, {13, 5}}));
}

TEST(CQMarkdownEditorSpanCollector, AutolinkIsAnAtomWithEditingMetadata) {
  const QString source = QStringLiteral("see <https://a.example> now");
  const auto withMetadata = collect(source, true);
  ASSERT_EQ(withMetadata->editingAtoms.size(), 1u);
  EXPECT_EQ(withMetadata->editingAtoms[0].source, (basis::TextRange{4, 19}));
  EXPECT_EQ(withMetadata->editingAtoms[0].content, (basis::TextRange{5, 17}));
  EXPECT_EQ(normalized(withMetadata->sourceDelimiterRanges), (RangeList{{4, 1}, {22, 1}}));
  EXPECT_EQ(withMetadata->customDelimiterExclusionRanges, (RangeList{{4, 19}}));
  EXPECT_TRUE(withMetadata->editingInsertionBoundaries.contains(4));
  EXPECT_TRUE(withMetadata->editingInsertionBoundaries.contains(23));

  const auto without = collect(source, false);
  EXPECT_TRUE(without->editingAtoms.empty());
  EXPECT_TRUE(without->editingTextRanges.empty());
  EXPECT_TRUE(without->editingInsertionBoundaries.empty());
  EXPECT_FALSE(without->sourceDelimiterRanges.empty());
}
