#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::TextRange;
using Edit = CQMarkdownUnderlineEdit;
using Kind = Edit::Kind;

namespace {
struct Row {
  const char* source;
  TextRange selection;
  Kind kind;
  const char* result; // the resulting source (the input when not applied)
  TextRange resultSelection;
};
void expectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const Edit edit = Edit::edit(QString::fromUtf8(row.source), row.selection);
    const std::string label = std::string(row.source) + " @" +
                              std::to_string(row.selection.location) + "+" +
                              std::to_string(row.selection.length);
    EXPECT_EQ(edit.kind(), row.kind) << label;
    EXPECT_EQ(edit.source(), QString::fromUtf8(row.result)) << label;
    EXPECT_EQ(edit.selection(), row.resultSelection) << label;
  }
}
} // namespace

TEST(CQMarkdownUnderlineEdit, Selections) {
  expectRows({
      {"abc def", {4, 3}, Kind::applied, "abc <u>def</u>", {7, 3}},
      {"<u>abcdef</u>", {5, 2}, Kind::applied, "<u>ab</u>cd<u>ef</u>", {9, 2}},
      {"<u>abc</u>", {0, 10}, Kind::applied, "abc", {0, 3}},
      {"[u]abc[/u]", {4, 1}, Kind::applied, "[u]a[/u]b[u]c[/u]", {8, 1}},
      {"<u>ab</u>cd", {4, 6}, Kind::applied, "<u>a</u>bcd", {8, 2}},
      {"<u>abc</u>", {0, 3}, Kind::unchanged, "<u>abc</u>", {0, 3}},
      {"ab\ncd", {0, 5}, Kind::applied, "<u>ab</u>\n<u>cd</u>", {3, 12}},
      {"a **b** c", {0, 9}, Kind::applied, "<u>a </u>**<u>b</u>**<u> c</u>", {3, 23}},
      {"- item", {0, 6}, Kind::applied, "- <u>item</u>", {0, 9}},
      {"`code` x", {1, 2}, Kind::unchanged, "`code` x", {1, 2}},
      {"`code` x", {0, 6}, Kind::applied, "<u>`code`</u> x", {3, 6}},
      {"abc", {-4, -2}, Kind::applied, "<u></u>abc", {3, 0}},
      {"abc", {2, 99}, Kind::applied, "ab<u>c</u>", {5, 1}},
  });
  const QString deep = QString(26, u'>') + QStringLiteral(" x");
  EXPECT_EQ(Edit::edit(deep, {0, 3}).kind(), Kind::unsupported);
  EXPECT_EQ(Edit::edit(deep, {1, 0}).kind(), Kind::unsupported);
}

TEST(CQMarkdownUnderlineEdit, Caret) {
  expectRows({
      {"ab<u></u>cd", {5, 0}, Kind::applied, "abcd", {2, 0}},
      {"<u>abc</u>", {3, 0}, Kind::applied, "<u>abc</u>", {0, 0}},
      {"<u>abc</u>", {6, 0}, Kind::applied, "<u>abc</u>", {10, 0}},
      {"<u>abcd</u>", {5, 0}, Kind::applied, "<u>ab</u><u>cd</u>", {9, 0}},
      {"[u]abcd[/u]", {5, 0}, Kind::applied, "[u]ab[/u][u]cd[/u]", {9, 0}},
      {"hello", {2, 0}, Kind::applied, "he<u></u>llo", {5, 0}},
      {"a \\* b", {3, 0}, Kind::unchanged, "a \\* b", {3, 0}},
      {"`co`", {2, 0}, Kind::unchanged, "`co`", {2, 0}},
      {"<u>a`bc`d</u>", {6, 0}, Kind::unchanged, "<u>a`bc`d</u>", {6, 0}},
      {"x", {basis::kNotFound, 0}, Kind::applied, "x<u></u>", {4, 0}},
  });
}

TEST(CQMarkdownUnderlineEdit, ChangesPutClosingBeforeOpening) {
  Edit::Changes changes;
  changes.wrap({2, 3}, QStringLiteral("<u>"), QStringLiteral("</u>"));
  changes.wrap({5, 2}, QStringLiteral("<u>"), QStringLiteral("</u>"));
  const auto patches = changes.patches();
  ASSERT_EQ(patches.size(), 3u);
  EXPECT_EQ(patches[1].location, 5);
  EXPECT_EQ(patches[1].text, QStringLiteral("</u><u>"));
  EXPECT_EQ(patches[1].closingLength, 4);
  Edit::Changes overlapping;
  overlapping.removeDelimiter({0, 4});
  overlapping.wrap({2, 1}, QStringLiteral("<u>"), QStringLiteral("</u>"));
  EXPECT_FALSE(overlapping.apply(QStringLiteral("abcdef")));
}

TEST(CQMarkdownUnderlineEdit, SnapshotAtomsAndDelimiterPlaces) {
  const auto escape = Edit::Snapshot::make(QStringLiteral("a \\* b"));
  ASSERT_TRUE(escape);
  ASSERT_EQ(escape->atoms.size(), 1u);
  EXPECT_EQ(escape->atoms[0].source, (TextRange{2, 2}));
  EXPECT_EQ(escape->atoms[0].content, (TextRange{3, 1}));
  EXPECT_EQ(escape->textRanges, (markdown::RangeList{{0, 2}, {4, 2}}));
  EXPECT_FALSE(escape->allowsDelimiter(3));
  EXPECT_TRUE(escape->allowsDelimiter(2));
  EXPECT_TRUE(escape->allowsDelimiter(4));

  const auto trailing = Edit::Snapshot::make(QStringLiteral("abc   \n"));
  EXPECT_EQ(trailing->textRanges, (markdown::RangeList{{0, 3}}));
  for (qsizetype p : {3, 4, 5, 6}) EXPECT_TRUE(trailing->allowsDelimiter(p)) << p;

  // Inside a delimiter no delimiter may stand, even where markup starts or text ends.
  const auto strong = Edit::Snapshot::make(QStringLiteral("**ab**"));
  EXPECT_FALSE(strong->allowsDelimiter(1));
  EXPECT_TRUE(strong->allowsDelimiter(2));
  EXPECT_FALSE(strong->allowsDelimiter(5));

  const auto blankLine = Edit::Snapshot::make(QStringLiteral("a\n\nb"));
  EXPECT_TRUE(blankLine->allowsDelimiter(2));

  const auto empty = Edit::Snapshot::make(QStringLiteral("- "));
  EXPECT_TRUE(empty->emptyListEnds.contains(2));
  EXPECT_TRUE(empty->allowsDelimiter(2));
  EXPECT_FALSE(empty->allowsDelimiter(1));

  const auto pair = Edit::Snapshot::make(QStringLiteral("ab<u></u>"));
  const auto match = pair->emptyUnderline(5);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->openingDelimiterRange, (TextRange{2, 3}));
  EXPECT_EQ(match->closingDelimiterRange, (TextRange{5, 4}));
  EXPECT_FALSE(pair->emptyUnderline(2));
  EXPECT_FALSE(Edit::Snapshot::make(QString(26, u'>')));
  const auto nothing = Edit::Snapshot::make(QString());
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->textRanges.empty() && nothing->atoms.empty() &&
              nothing->underlineCoverage.empty());
}

TEST(CQMarkdownUnderlineEdit, SemanticRunsAndCoverage) {
  CQMarkdownRenderStyle strong;
  strong.isStrong = true;
  CQMarkdownRenderStyle underlined;
  underlined.isUnderlined = true;
  using Runs = std::vector<CQMarkdownRenderedRun>;
  using Semantic = std::vector<Edit::SemanticRun>;
  EXPECT_EQ(Edit::semanticRuns(Runs{{QString(), strong}, {"a", strong}, {"b", strong}}, true),
            (Semantic{{"ab", strong}}));
  EXPECT_EQ(Edit::semanticRuns(Runs{{"a", underlined}, {"b", {}}}, false), (Semantic{{"ab", {}}}));
  EXPECT_EQ(Edit::semanticRuns(Runs{{"a", underlined}, {"b", {}}}, true).size(), 2u);

  const std::pair<const char*, const char*> layout[] = {
      {"\n\nab\n\n\n\ncd  \n", "ab\n\ncd"},
      {"ab\n   cd", "ab\n   cd"},
      {"ab \t cd", "ab \t cd"},
      {"ab\r\n\r\ncd", "ab\n\ncd"},
      {"ab\n\n\n\n\ncd", "ab\n\ncd"},
  };
  for (const auto& [text, expected] : layout)
    EXPECT_EQ(Edit::normalizedSemanticRuns(Runs{{QString::fromUtf8(text), {}}}),
              (Semantic{{QString::fromUtf8(expected), {}}}))
        << text;
  EXPECT_EQ(Edit::normalizedSemanticRuns(Runs{{"a", {}}, {" ", strong}, {"b", {}}}),
            (Semantic{{"a", {}}, {" ", strong}, {"b", {}}}));

  EXPECT_EQ(Edit::underlineCoverage(QStringLiteral("a\U0001F600")), (Edit::Coverage(3, false)));
  Edit::Coverage expected(11, false);
  expected[4] = expected[5] = true;
  EXPECT_EQ(Edit::underlineCoverage(QStringLiteral("a<u>bc</u>d")), expected);
}

TEST(CQMarkdownUnderlineEdit, BlockSignaturesSkipTheInsertedPair) {
  const auto plain = Edit::Snapshot::make(QStringLiteral("abc"));
  const auto signatures = plain->blockSignatures(std::nullopt);
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_EQ(signatures[0].contentRange, (TextRange{0, 3}));
  for (qsizetype at : {0, 1, 3}) {
    QString source = QStringLiteral("abc");
    source.insert(at, QStringLiteral("<u></u>"));
    EXPECT_EQ(Edit::Snapshot::make(source)->blockSignatures(TextRange{at, 7}), signatures) << at;
  }
  const auto h1 = Edit::Snapshot::make(QStringLiteral("# t"))->blockSignatures(std::nullopt);
  const auto h2 = Edit::Snapshot::make(QStringLiteral("## t"))->blockSignatures(std::nullopt);
  EXPECT_NE(h1[0], h2[0]);
  using K = Edit::BlockSignature::Kind;
  std::vector<K> kinds;
  for (const auto& s :
       Edit::Snapshot::make(QStringLiteral("- a\n- b"))->blockSignatures(std::nullopt))
    kinds.push_back(s.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::unorderedList, K::listItem, K::paragraph, K::listItem,
                                   K::paragraph}));
}
