#include "CorvaneAppKit/markdown-model/CQMarkdownListContinuationDecision.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using Scanner = CQMarkdownListLineContextScanner;
using State = Scanner::ReferenceDefinitionContinuation::State;
using basis::TextRange;

TEST(CQMarkdownListLineSyntax, MarkerTokens) {
  struct Row {
    const char* line;
    bool token;
    int contentColumn = 0;
    bool hasContent = false;
    bool hasSeparator = false;
    std::optional<qint64> nextNumber = std::nullopt;
  };
  const Row rows[] = {
      {"1. a", true, 3, true, true, 2},
      {"1234567890. x", false},
      {"123456789. x", true, 11, true, true, 123456790},
      {"999999999. x", true, 11, true, true, std::nullopt},
      {"007) x", true, 5, true, true, 8},
      {"-x", false},
      {"1.x", false},
      {"#5", false},
      {"-", true, 2, false, false},
      {"-      code", true, 2, true, true},
      {"\u2022  item", true, 3, true, true},
      {"-\tx", true, 4, true, true},
      {"   ", false},
  };
  for (const Row& row : rows) {
    const auto token = Scanner::markerToken(QString::fromUtf8(row.line));
    ASSERT_EQ(token.has_value(), row.token) << row.line;
    if (!token) continue;
    EXPECT_EQ(token->contentColumn, row.contentColumn) << row.line;
    EXPECT_EQ(token->hasContent, row.hasContent) << row.line;
    EXPECT_EQ(token->hasSeparator, row.hasSeparator) << row.line;
    if (token->kind.isOrdered) EXPECT_EQ(token->kind.nextNumber, row.nextNumber) << row.line;
  }
  const auto ordered = Scanner::markerToken(QStringLiteral("1. a"));
  EXPECT_EQ(ordered->kind.number, 1);
  EXPECT_EQ(ordered->kind.delimiter, u'.');
  EXPECT_EQ(ordered->markerUTF16Length, 2);
  EXPECT_EQ(Scanner::contentStart(QStringLiteral("-      code"), 1, 1).second, 2);
}

TEST(CQMarkdownListLineSyntax, FencesBlocksAndIndentation) {
  EXPECT_TRUE(Scanner::openingFence(QStringLiteral("~~~ a`b"), 0, 0));
  EXPECT_FALSE(Scanner::openingFence(QStringLiteral("``` a`b"), 0, 0));
  EXPECT_TRUE(Scanner::openingFence(QStringLiteral("  ```"), 0, 0));
  EXPECT_FALSE(Scanner::openingFence(QStringLiteral("\t```"), 0, 0));
  EXPECT_FALSE(Scanner::openingFence(QStringLiteral("    ```"), 0, 0));
  EXPECT_TRUE(Scanner::isClosingFence(QStringLiteral("````  "), u'`', 3));
  EXPECT_FALSE(Scanner::isClosingFence(QStringLiteral("``` x"), u'`', 3));
  EXPECT_TRUE(Scanner::isATXHeadingLine(QStringLiteral("### x")));
  EXPECT_FALSE(Scanner::isATXHeadingLine(QStringLiteral("#######")));
  EXPECT_FALSE(Scanner::isATXHeadingLine(QStringLiteral("#x")));
  EXPECT_TRUE(Scanner::isSetextUnderline(QStringLiteral("  === ")));
  EXPECT_TRUE(Scanner::isThematicBreak(QStringLiteral("- - -")));
  EXPECT_FALSE(Scanner::isThematicBreak(QStringLiteral("- -")));
  EXPECT_EQ(Scanner::removingIndentation(QStringLiteral("\tx"), 2), QStringLiteral("  x"));
  EXPECT_EQ(Scanner::removingIndentation(QStringLiteral(" x"), 4), QStringLiteral("x"));
  const auto quote = Scanner::blockQuotePrefix(QStringLiteral("> >x"));
  EXPECT_EQ(quote.quoteDepth, 2);
  EXPECT_EQ(quote.rest, QStringLiteral("x"));
  EXPECT_EQ(Scanner::removingQuoteMarkers(QStringLiteral(">  a"), 1), QStringLiteral(" a"));
  EXPECT_FALSE(Scanner::removingQuoteMarkers(QStringLiteral("a"), 1));
}

TEST(CQMarkdownListLineSyntax, ReferenceDefinitionsAcrossLines) {
  EXPECT_EQ(Scanner::referenceDefinitionStart(QStringLiteral("[a]:")).state, State::destination);
  EXPECT_EQ(Scanner::continueDestination(QStringLiteral("/url"), 0).state, State::title);
  EXPECT_EQ(Scanner::continueTitle(QStringLiteral("\"t\""), 0, std::nullopt).state,
            State::complete);
  const auto open = Scanner::referenceDefinitionStart(QStringLiteral("[a]: /u \"open"));
  EXPECT_EQ(open.state, State::title);
  EXPECT_EQ(open.closer, u'"');
  EXPECT_EQ(Scanner::continueTitle(QStringLiteral("still\""), 0, u'"').state, State::complete);
  EXPECT_EQ(Scanner::referenceDefinitionStart(QStringLiteral("[]: /u")).state, State::invalid);
  EXPECT_EQ(Scanner::referenceDefinitionStart(QStringLiteral("[a] : /u")).state, State::invalid);
}

namespace {
struct LineView {
  bool code;
  bool fence;
  std::optional<QString> marker; // the marker text
};
std::vector<LineView> scan(const char* source, const markdown::RangeList& excluded = {},
                           const markdown::RangeList& boundaries = {}) {
  const QString text = QString::fromUtf8(source);
  std::vector<LineView> lines;
  for (const auto& c : Scanner::lineContexts(text, excluded, boundaries)) {
    std::optional<QString> marker;
    if (c.listMarker)
      marker = text.mid(c.listMarker->markerRange.location, c.listMarker->markerRange.length);
    lines.push_back({c.isCode, c.isFenceLine, marker});
  }
  return lines;
}
void expectMarkers(const char* source, const std::vector<std::optional<QString>>& markers,
                   const markdown::RangeList& excluded = {},
                   const markdown::RangeList& boundaries = {}) {
  const auto lines = scan(source, excluded, boundaries);
  ASSERT_EQ(lines.size(), markers.size()) << source;
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].marker, markers[i]) << source << " line " << i;
}
const std::optional<QString> kNone;
const QString kDash = QStringLiteral("-");
} // namespace

TEST(CQMarkdownListLineContextScanner, MarkersCodeAndParagraphs) {
  const auto contexts = Scanner::lineContexts(QStringLiteral("- a\n- b"), {}, {});
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_EQ(contexts[0].listMarker->continuationText, QStringLiteral("\n- "));
  EXPECT_EQ(contexts[1].listMarker->markerRange, (TextRange{4, 1}));

  const auto fenced = scan("```\n- x\n```");
  EXPECT_TRUE(fenced[0].fence && fenced[2].fence);
  EXPECT_TRUE(fenced[1].code && !fenced[1].marker);
  const auto itemFence = scan("- ```\n- x");
  EXPECT_TRUE(itemFence[0].marker && itemFence[0].code);
  EXPECT_TRUE(itemFence[1].code && !itemFence[1].marker);

  expectMarkers("> - a\nb\n> - c", {kDash, kNone, kDash});
  expectMarkers("- a\nb\n- c", {kDash, kNone, kDash});
  expectMarkers("Some text\n2. x", {kNone, QStringLiteral("2.")});
  expectMarkers("- a\n2. x", {kDash, kNone});
  expectMarkers("[a]: /u\n- x", {kNone, kDash});
  // A definition spread over lines swallows its destination and title lines.
  expectMarkers("[a]:\n/url\n\"t\"\n- x", {kNone, kNone, kNone, kDash});
  expectMarkers("[a]: /u \"open\n- still title\"\n- x", {kNone, kNone, kDash});
  const auto indented = scan("- a\n    more");
  EXPECT_FALSE(indented[1].code);
  const auto outside = scan("    - x");
  EXPECT_TRUE(outside[0].code);
  EXPECT_FALSE(outside[0].marker);
  // An excluded marker is not reported and does not end the list; a line inside a
  // state-boundary range is plain.
  expectMarkers("- a\n- b\n- c", {kDash, kNone, kDash}, {{4, 1}});
  expectMarkers("- a\n- b", {kDash, kNone}, {}, {{4, 3}});

  const auto ordered = Scanner::lineContexts(QStringLiteral("> 9) x"), {}, {});
  EXPECT_EQ(ordered[0].listMarker->continuationText, QStringLiteral("\n> 10) "));
  EXPECT_EQ(ordered[0].listMarker->emptyRemovalRange, (TextRange{2, 4}));
  const auto nested = Scanner::lineContexts(QStringLiteral("  - milk"), {}, {});
  EXPECT_EQ(nested[0].listMarker->continuationText, QStringLiteral("\n  - "));
}

TEST(CQMarkdownListContinuationDecision, ReturnAfterAMarker) {
  using Kind = CQMarkdownListContinuationDecision::Kind;
  struct Row {
    const char* source;
    TextRange selection;
    std::optional<CQMarkdownListContinuationDecision> expected;
  };
  auto insert = [](qsizetype at, const char* text) {
    const QString t = QString::fromUtf8(text);
    return CQMarkdownListContinuationDecision{
        {at, 0}, t, {at + t.size(), 0}, Kind::insertContinuation};
  };
  auto remove = [](TextRange range) {
    return CQMarkdownListContinuationDecision{
        range, QString(), {range.location, 0}, Kind::removeEmptyMarker};
  };
  const Row rows[] = {
      {"- milk", {6, 0}, insert(6, "\n- ")},   {"- milk", {4, 0}, insert(4, "\n- ")},
      {"- ", {2, 0}, remove({0, 2})},          {"> - ", {4, 0}, remove({2, 2})},
      {"-   ", {2, 0}, std::nullopt},          {"-", {1, 0}, std::nullopt},
      {"1. a", {4, 0}, insert(4, "\n2. ")},    {"9) x", {4, 0}, insert(4, "\n10) ")},
      {"999999999. x", {12, 0}, std::nullopt}, {"- a", {2, 1}, std::nullopt},
      {"- a", {1, 0}, std::nullopt},           {"```\n- a\n```", {7, 0}, std::nullopt},
      {"- - -", {5, 0}, std::nullopt},         {"plain text", {5, 0}, std::nullopt},
      {"- a\r\n", {4, 0}, std::nullopt},       {"- a\r\n- b", {3, 0}, insert(3, "\n- ")},
      {"<b>\n- a</b>", {7, 0}, std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(
        CQMarkdownListContinuationDecision::decision(QString::fromUtf8(row.source), row.selection),
        row.expected)
        << row.source << " @" << row.selection.location;

  const QString deep = QString(26, u'>') + QStringLiteral(" - a");
  EXPECT_FALSE(CQMarkdownListContinuationDecision::decision(deep, {deep.size(), 0}));
  // A stale analysis is ignored.
  const auto stale = CQMarkdownParser().editorAnalysis(QStringLiteral("```\n- a"));
  EXPECT_EQ(CQMarkdownListContinuationDecision::decision(QStringLiteral("- a"), {3, 0}, &stale),
            insert(3, "\n- "));
}

// The cursors only move forward: the work of a scan grows with the lines and ranges, not
// with their product.
TEST(CQMarkdownListLineContextScanner, CursorWorkIsLinear) {
  QString source;
  markdown::RangeList excluded, boundaries;
  for (int i = 0; i < 2000; ++i) {
    excluded.push_back({source.size(), 1});
    boundaries.push_back({source.size() + 2, 1});
    source += QStringLiteral("- item\n");
  }
  auto diagnostics = std::make_shared<CQMarkdownListScanDiagnostics>();
  Scanner::Scanner scanner(source, excluded, boundaries, diagnostics);
  for (qsizetype p = 0; p < source.size(); p += 7) scanner.context({p, 7});
  EXPECT_LE(diagnostics->exclusionComparisonCount, 2 * 2000 + 1);
  EXPECT_LE(diagnostics->stateBoundaryComparisonCount, 2000);
  EXPECT_GT(diagnostics->exclusionComparisonCount, 0);
}
