#include "CorvaneAppKit/markdown-model/CQMarkdownLiteralPresentation.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using C = CQMarkdownEditorSpanKind::Case;
using Spans = std::vector<CQMarkdownEditorSpan>;

namespace {
Spans spansOf(const char* source) {
  return CQMarkdownParser().editorSpans(QString::fromUtf8(source));
}
} // namespace

TEST(CQMarkdownEditorAnalysis, SpansSkipHiddenSyntaxAndComeInGroups) {
  const std::pair<const char*, Spans> rows[] = {
      {"**a\\*b**", {span(C::strong, 2, 1), span(C::strong, 4, 2)}},
      {"**s** ::h::", {span(C::strong, 2, 1), span(C::highlight, 8, 1)}},
      {"- *a*", {span(C::emphasis, 3, 1), span(C::unorderedListMarker, 0, 1)}},
      {"# a\\*b",
       {span(CQMarkdownEditorSpanKind::heading(1), 2, 1),
        span(CQMarkdownEditorSpanKind::heading(1), 4, 2)}},
      {"1. <u>x</u>", {span(C::orderedListMarker, 0, 2), span(C::underline, 6, 1)}},
      {"a <b>x</b>", {}},
  };
  for (const auto& [source, expected] : rows) EXPECT_EQ(spansOf(source), expected) << source;

  const auto analysis = CQMarkdownParser().editorAnalysis(QStringLiteral("`c` <i>x</i>"));
  EXPECT_EQ(analysis.codeExclusionRanges(), (markdown::RangeList{{0, 3}}));
  EXPECT_EQ(analysis.listStateBoundaryRanges(), (markdown::RangeList{{4, 8}, {8, 4}}));
  EXPECT_FALSE(analysis.usesLiteralPresentation());
}

TEST(CQMarkdownEditorAnalysis, MatchesSourceByCodeUnits) {
  const auto analysis = CQMarkdownParser().editorAnalysis(QStringLiteral("caf\u00E9"));
  EXPECT_TRUE(analysis.matchesSource(QStringLiteral("caf\u00E9")));
  EXPECT_FALSE(analysis.matchesSource(QStringLiteral("cafe\u0301")));
}

TEST(CQMarkdownLiteralPresentation, TracksEachTextByIdentity) {
  auto text = std::make_shared<QString>(QStringLiteral("x"));
  auto other = std::make_shared<QString>(QStringLiteral("x"));
  EXPECT_TRUE(CQMarkdownLiteralPresentation::update(text, true));
  EXPECT_FALSE(CQMarkdownLiteralPresentation::update(text, true));
  EXPECT_TRUE(CQMarkdownLiteralPresentation::update(other, true));
  EXPECT_TRUE(CQMarkdownLiteralPresentation::update(text, false));
  EXPECT_FALSE(CQMarkdownLiteralPresentation::update(text, false));
  // A text that is gone leaves the registry; a new one starts unregistered.
  other.reset();
  auto fresh = std::make_shared<QString>(QStringLiteral("x"));
  EXPECT_FALSE(CQMarkdownLiteralPresentation::update(fresh, false));
}
