#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::TextRange;

TEST(CQMarkdownSourceMap, LinesEndAtLFCRAndCRLFOnly) {
  struct Row {
    QString source;
    std::vector<qint64> starts;
    qint64 length;
  };
  const Row rows[] = {
      {QStringLiteral("a\r\nb"), {0, 3}, 4},
      {QStringLiteral("a\rb\n"), {0, 2, 4}, 4},
      {QString(), {0}, 0},
      // U+2028 is no line break for the parser.
      {QStringLiteral("a\u2028b"), {0}, 3},
  };
  for (const Row& row : rows) {
    const CQMarkdownSourceMap map(row.source);
    std::vector<qint64> starts;
    for (std::size_t i = 0; i < map.lineCount(); ++i) starts.push_back(map.line(i).utf16Start);
    EXPECT_EQ(starts, row.starts) << row.source.toStdString();
    EXPECT_EQ(map.sourceUTF16Length(), row.length);
  }
}

TEST(CQMarkdownSourceMap, ColumnsCountUTF8BytesAndFailInsideAScalar) {
  // a, é (2 bytes), an emoji (4 bytes, 2 units), b — after a line holding a combining mark.
  const QString source = QStringLiteral("e\u0301\na\u00E9\U0001F600b");
  const CQMarkdownSourceMap map(source);
  ASSERT_EQ(map.lineCount(), 2u);
  const qint64 base = 3;
  const std::pair<qint64, std::optional<qint64>> rows[] = {
      {1, base + 0},     {2, base + 1},     {3, std::nullopt}, {4, base + 2}, {5, std::nullopt},
      {6, std::nullopt}, {7, std::nullopt}, {8, base + 4},     {9, base + 5}, {10, std::nullopt}};
  for (const auto& [column, expected] : rows)
    EXPECT_EQ(map.utf16Offset(2, column), expected) << "column " << column;
  EXPECT_EQ(map.line(1).nonASCIISegments.size(), 2u);
  EXPECT_EQ(map.line(1).utf8Length, 8);
  EXPECT_EQ(map.utf16Offset(1, 4), 2); // after the combining mark (1 + 2 bytes)

  const CQMarkdownSourceMap empty{QString()};
  EXPECT_EQ(empty.utf16Offset(1, 1), 0);
  EXPECT_EQ(empty.utf16Offset(1, 2), std::nullopt);
  EXPECT_EQ(empty.utf16Offset(0, 1), std::nullopt);
  EXPECT_EQ(empty.utf16Offset(2, 1), std::nullopt);
}

TEST(CQMarkdownSourceMap, RangesMustRunForwardWithinTheSource) {
  const CQMarkdownSourceMap map(QStringLiteral("abc\ndef"));
  using markdown::SourceRange;
  EXPECT_EQ(map.utf16Range(SourceRange{{1, 2}, {2, 2}}), (TextRange{1, 4}));
  EXPECT_EQ(map.utf16Range(SourceRange{{1, 3}, {1, 3}}), (TextRange{2, 0}));
  EXPECT_EQ(map.utf16Range(SourceRange{{2, 1}, {1, 2}}), std::nullopt);
  EXPECT_EQ(map.utf16Range(SourceRange{{1, 1}, {2, 4}}), (TextRange{0, 7}));
  EXPECT_EQ(map.utf16Range(SourceRange{{1, 1}, {2, 5}}), std::nullopt);
}

TEST(CQMarkdownEditorSpanKind, HeadingsCompareByLevel) {
  using C = CQMarkdownEditorSpanKind::Case;
  EXPECT_NE(CQMarkdownEditorSpanKind::heading(2), CQMarkdownEditorSpanKind::heading(3));
  EXPECT_EQ(CQMarkdownEditorSpanKind::heading(2), CQMarkdownEditorSpanKind::heading(2));
  EXPECT_NE(CQMarkdownEditorSpanKind(C::emphasis), CQMarkdownEditorSpanKind::heading(0));
  EXPECT_NE(span(C::code, 0, 1), span(C::code, 0, 2));
}
