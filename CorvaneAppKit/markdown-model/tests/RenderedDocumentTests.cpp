#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
using Runs = std::vector<CQMarkdownRenderedRun>;

CQMarkdownRenderStyle plain() {
  return {};
}
CQMarkdownRenderStyle with(void (*set)(CQMarkdownRenderStyle&)) {
  CQMarkdownRenderStyle s;
  set(s);
  return s;
}
CQMarkdownRenderedRun run(const char* text, const CQMarkdownRenderStyle& style = {}) {
  return CQMarkdownRenderedRun(QString::fromUtf8(text), style);
}
Runs render(const char* source) {
  return CQMarkdownParser().renderedDocument(QString::fromUtf8(source)).runs();
}
const auto kEmphasis = with([](CQMarkdownRenderStyle& s) { s.isEmphasized = true; });
const auto kQuoted = with([](CQMarkdownRenderStyle& s) { s.isQuoted = true; });
const auto kQuotedEmphasis = with([](CQMarkdownRenderStyle& s) {
  s.isQuoted = true;
  s.isEmphasized = true;
});
const auto kHighlight = with([](CQMarkdownRenderStyle& s) { s.isHighlighted = true; });
const auto kUnderline = with([](CQMarkdownRenderStyle& s) { s.isUnderlined = true; });
const auto kRule = with([](CQMarkdownRenderStyle& s) { s.isThematicBreak = true; });
const auto kHeading1 = with([](CQMarkdownRenderStyle& s) { s.headingLevel = 1; });
} // namespace

TEST(CQMarkdownRenderedDocument, BlocksListsAndSeparators) {
  struct Row {
    const char* source;
    Runs runs;
  };
  const Row rows[] = {
      {"one\n\ntwo", {run("one"), run("\n\n"), run("two")}},
      {"one\n\n\n\ntwo", {run("one"), run("\n\n"), run("two")}},
      {"# T\npara", {run("T", kHeading1), run("\n\n"), run("para")}},
      {"a\n\n***\n\nb", {run("a"), run("\n\n"), run("\u2014", kRule), run("\n\n"), run("b")}},
      {"- x\n- y", {run("\u2022 "), run("x"), run("\n"), run("\u2022 "), run("y")}},
      {"- x\n\n- y", {run("\u2022 "), run("x"), run("\n\n"), run("\u2022 "), run("y")}},
      {"3. a\n1. b\n7. c",
       {run("3. "), run("a"), run("\n"), run("4. "), run("b"), run("\n"), run("5. "), run("c")}},
      {"1) x", {run("1. "), run("x")}},
      {"- a\n  - b", {run("\u2022 "), run("a"), run("\n"), run("  \u2022 "), run("b")}},
      {"a\nb", {run("a"), run("\n"), run("b")}},
      {"> *e*\n>\n> f", {run("e", kQuotedEmphasis), run("\n\n", kQuoted), run("f", kQuoted)}},
      {"| a | b |\n|---|---|\n| 1 | 2 |", {run("a"), run("b"), run("1"), run("2")}},
      {"![alt](x.png)", {run("alt")}},
      {"- [x] done", {run("\u2022 "), run("done")}},
      {"a ::hi:: b", {run("a "), run("hi", kHighlight), run(" b")}},
      // Astral characters and combining marks before a decoration shift UTF-16 positions.
      {"\U0001F600 e\u0301 ::hi::", {run("\U0001F600 e\u0301 "), run("hi", kHighlight)}},
      {"<u>w</u> x", {run("w", kUnderline), run(" x")}},
      {"<u>w x", {run("<u>"), run("w x")}},
      {"a <b>x</b> c", {run("a "), run("<b>x</b>"), run(" c")}},
  };
  for (const Row& row : rows) EXPECT_EQ(render(row.source), row.runs) << row.source;
}

TEST(CQMarkdownRenderedDocument, Links) {
  auto link = [](const char* url) {
    CQMarkdownRenderStyle s;
    s.linkURL = basis::Url::fromString(QString::fromUtf8(url));
    return s;
  };
  EXPECT_EQ(render("<https://a.example/x>"),
            (Runs{run("https://a.example/x", link("https://a.example/x"))}));
  EXPECT_EQ(render("[t](//h.example/p)"), (Runs{run("t", link("https://h.example/p"))}));
  EXPECT_EQ(render("[t](http://h.example)"), (Runs{run("t", link("http://h.example"))}));
  EXPECT_EQ(render("[t](mailto:a@b.example)"), (Runs{run("t", link("mailto:a@b.example"))}));
  EXPECT_EQ(render("mailto:<a@b.example>"), (Runs{run("mailto:"), run("<a@b.example>")}));
  const auto unparsable = render("[t](<a b>)");
  ASSERT_EQ(unparsable.size(), 1u);
  EXPECT_FALSE(unparsable[0].style().linkURL);

  using markdown::RenderedDocumentBuilder;
  EXPECT_EQ(RenderedDocumentBuilder::linkURL(QStringLiteral("example.org/path")),
            basis::Url::fromString(QStringLiteral("https://example.org/path")));
  EXPECT_EQ(RenderedDocumentBuilder::linkURL(QStringLiteral("example.org:8080")),
            basis::Url::fromString(QStringLiteral("https://example.org:8080")));
  EXPECT_EQ(RenderedDocumentBuilder::linkURL(QStringLiteral("notes")),
            basis::Url::fromString(QStringLiteral("notes")));
}

TEST(CQMarkdownParser, EmptyAndOverLimitSources) {
  const CQMarkdownParser parser;
  EXPECT_TRUE(parser.renderedDocument(QString()).runs().empty());
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QString()));
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QStringLiteral("a > b > c")));
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QStringLiteral("**********")));
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QString(10000, u'a')));
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QString(25, u'>')));
  EXPECT_FALSE(CQMarkdownParser::fitsNestingLimit(QString(26, u'>')));
  EXPECT_TRUE(CQMarkdownParser::fitsNestingLimit(QString(23, u'>') + QStringLiteral(" p")));

  const QString deep = QString(24, u'>') + QStringLiteral(" p \U0001F600");
  EXPECT_FALSE(CQMarkdownParser::fitsNestingLimit(deep));
  EXPECT_EQ(parser.renderedDocument(deep).runs(), (Runs{CQMarkdownRenderedRun(deep, {})}));
  const auto analysis = parser.editorAnalysis(deep);
  EXPECT_TRUE(analysis.spans().empty());
  EXPECT_TRUE(analysis.usesLiteralPresentation());
  const markdown::RangeList whole{{0, deep.size()}};
  EXPECT_EQ(analysis.codeExclusionRanges(), whole);
  EXPECT_EQ(analysis.listStateBoundaryRanges(), whole);
  EXPECT_EQ(parser.codeExclusionRanges(deep), whole);
  EXPECT_EQ(parser.unsupportedSourceRanges(deep), whole);

  EXPECT_FALSE(parser.editorAnalysis(QString()).usesLiteralPresentation());
  EXPECT_EQ(parser.renderedDocument(QStringLiteral("   ")).runs(), Runs{});
}
