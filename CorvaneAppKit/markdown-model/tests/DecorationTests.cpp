#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::markdown;

namespace {
// The contents of the highlights and of the underlines, as source text.
std::pair<QStringList, QStringList> decorations(const QString& source, bool allowsEmpty = false) {
  const auto parsed = parse(source, false);
  EXPECT_TRUE(parsed);
  const auto matches = customDecorationMatches(source, *parsed->collector, allowsEmpty);
  auto contents = [&](const MatchList& list) {
    QStringList texts;
    for (const auto& m : list) texts << source.mid(m.contentRange.location, m.contentRange.length);
    return texts;
  };
  return {contents(matches.highlights), contents(matches.underlines)};
}
} // namespace

TEST(MarkdownDecorations, Highlights) {
  const std::pair<const char*, QStringList> rows[] = {
      {"a ::word:: b", {"word"}},
      {"a::b::", {}},
      {":::b::", {}},
      {"\\::b::", {}},
      {"::b\\::", {}},
      {":: ::", {" "}},
      {"::::", {}},
      {"x ::a\nb:: y", {}},
      {"::a `::` b::", {"a `::` b"}},
      {"::x:: and ::y::", {"x", "y"}},
      {"\u00E9::x:: (::y::)", {"y"}}, // a letter before the opening rejects it
  };
  for (const auto& [source, expected] : rows)
    EXPECT_EQ(decorations(QString::fromUtf8(source)).first, expected) << source;
}

TEST(MarkdownDecorations, Underlines) {
  struct Row {
    const char* source;
    QStringList underlines;
    QStringList highlights;
    bool allowsEmpty = false;
  };
  const Row rows[] = {
      {"a <u>w</u> b", {"w"}, {}},   {"a [u]w[/u] b", {"w"}, {}},
      {"a <u>w[/u] b", {}, {}},      {"<u></u>", {}, {}},
      {"<u></u>", {""}, {}, true},   {"<u>a [u]b</u> c[/u]", {}, {}},
      {"<u>a <u>b</u>", {}, {}},     {"<u>a \\<u>b</u>", {"a \\<u>b"}, {}},
      {"::a <u>b:: c</u>", {}, {}},  {"::a <u>b</u> c::", {"b"}, {"a <u>b</u> c"}},
      {"<u>a <b>x</b></u>", {}, {}},
  };
  for (const Row& row : rows) {
    const auto [highlights, underlines] =
        decorations(QString::fromUtf8(row.source), row.allowsEmpty);
    EXPECT_EQ(underlines, row.underlines) << row.source;
    EXPECT_EQ(highlights, row.highlights) << row.source;
  }
}

TEST(MarkdownDecorations, OverlappingUnderlinesCancelEachOther) {
  const QString source = QStringLiteral("x");
  const MatchList matches = {
      {{0, 3}, {3, 5}, {8, 4}}, {{5, 3}, {8, 6}, {14, 4}}, {{20, 3}, {23, 1}, {24, 4}}};
  EXPECT_EQ(removingOverlappingMatches(matches), (MatchList{matches[2]}));
  // Touching spans do not overlap.
  const MatchList touching = {{{0, 3}, {3, 1}, {4, 4}}, {{8, 3}, {11, 1}, {12, 4}}};
  EXPECT_EQ(removingOverlappingMatches(touching), touching);
}
