#include "basis/text/Graphemes.h"

#include <gtest/gtest.h>

#include <QString>

using basis::TextRange;

namespace {
const QString kFamily = QStringLiteral(u"👨‍👩‍👧"); // three people joined by U+200D
const QString kFlag = QStringLiteral(u"🇩🇪");                   // two regional indicators
const QString kThumbTone = QStringLiteral(u"👍🏽");        // base + skin-tone modifier
const QString kDecomposedE = QStringLiteral(u"e\u0301");       // e + combining acute
const QString kLoneHigh = QString(QChar(0xD800));
} // namespace

TEST(TextGraphemes, CountsGraphemesScalarsAndUtf16Units) {
  struct Row {
    QString text;
    qsizetype graphemes;
    qsizetype scalars;
    qsizetype utf16;
    const char* proves;
  };
  const Row rows[] = {
      {u""_qs, 0, 0, 0, "empty"},
      {u"abc"_qs, 3, 3, 3, "ASCII"},
      {kDecomposedE, 1, 2, 2, "a combining mark joins its base"},
      {u"ä\u0308\u0323"_qs, 1, 3, 3, "several marks on one base"},
      {u"😀"_qs, 1, 1, 2, "an astral scalar is two UTF-16 units"},
      {kFamily, 1, 5, 8, "a ZWJ sequence is one character"},
      {kFlag, 1, 2, 4, "a flag is one character"},
      {kFlag + kFlag, 2, 4, 8, "two flags pair up regional indicators"},
      {kThumbTone, 1, 2, 4, "a skin tone modifies its base"},
      {u"\r\n"_qs, 1, 2, 2, "CR LF is one character"},
      {u"a"_qs + kLoneHigh + u"b"_qs, 3, 3, 3, "a lone surrogate is a character of its own"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::graphemeCount(row.text), row.graphemes) << row.proves;
    EXPECT_EQ(basis::scalarCount(row.text), row.scalars) << row.proves;
    EXPECT_EQ(row.text.size(), row.utf16) << row.proves;
    EXPECT_EQ(static_cast<qsizetype>(basis::graphemeRanges(row.text).size()), row.graphemes)
        << row.proves;
  }
}

TEST(TextGraphemes, IteratesBoundariesAndRanges) {
  const QString text = u"a"_qs + kFamily + kDecomposedE + u"😀"_qs; // a | family(8) | é(2) | 😀(2)
  const std::vector<TextRange> expected{{0, 1}, {1, 8}, {9, 2}, {11, 2}};
  EXPECT_EQ(basis::graphemeRanges(text), expected);

  std::vector<TextRange> firstTwo;
  basis::forEachGrapheme(text, [&](TextRange r) {
    firstTwo.push_back(r);
    return firstTwo.size() < 2;
  });
  EXPECT_EQ(firstTwo.size(), 2u) << "the walk stops when asked";

  struct Row {
    qsizetype index;
    bool boundary;
    std::optional<TextRange> cluster;
    const char* proves;
  };
  const Row rows[] = {
      {0, true, TextRange{0, 1}, "start"},
      {1, true, TextRange{1, 8}, "start of the family"},
      {3, false, TextRange{1, 8}, "inside a ZWJ sequence"},
      {10, false, TextRange{9, 2}, "between base and combining mark"},
      {12, false, TextRange{11, 2}, "inside a surrogate pair"},
      {13, true, std::nullopt, "the end is a boundary but holds no character"},
      {14, false, std::nullopt, "past the end"},
      {-1, false, std::nullopt, "negative"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::isGraphemeBoundary(text, row.index), row.boundary) << row.proves;
    EXPECT_EQ(basis::graphemeRangeAt(text, row.index), row.cluster) << row.proves;
  }
}

TEST(TextGraphemes, ConvertsPositionsAndRejectsInvalidOnes) {
  const QString text = u"a😀"_qs + kDecomposedE + u"b"_qs; // utf16: a0 😀1-2 e3 ◌́4 b5 ; end 6
  struct Row {
    qsizetype utf16;
    std::optional<qsizetype> scalar;
    std::optional<qsizetype> grapheme;
    const char* proves;
  };
  const Row rows[] = {
      {0, 0, 0, "start"},
      {1, 1, 1, "before the emoji"},
      {2, std::nullopt, std::nullopt, "inside the surrogate pair"},
      {3, 2, 2, "after the emoji"},
      {4, 3, std::nullopt, "a scalar boundary inside a grapheme"},
      {6, 5, 4, "the end maps to the counts"},
      {7, std::nullopt, std::nullopt, "past the end"},
      {-1, std::nullopt, std::nullopt, "negative"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::scalarIndexFromUtf16(text, row.utf16), row.scalar) << row.proves;
    EXPECT_EQ(basis::graphemeIndexFromUtf16(text, row.utf16), row.grapheme) << row.proves;
    if (row.scalar) {
      EXPECT_EQ(basis::utf16IndexFromScalar(text, *row.scalar), row.utf16) << row.proves;
    }
    if (row.grapheme) {
      EXPECT_EQ(basis::utf16IndexFromGrapheme(text, *row.grapheme), row.utf16) << row.proves;
    }
  }
  EXPECT_EQ(basis::utf16IndexFromScalar(text, 6), std::nullopt);
  EXPECT_EQ(basis::utf16IndexFromGrapheme(text, 5), std::nullopt);
  EXPECT_EQ(basis::utf16IndexFromGrapheme(text, -1), std::nullopt);

  EXPECT_EQ(basis::utf16RangeFromGraphemes(text, 1, 2), (TextRange{1, 4})) << "emoji and é";
  EXPECT_EQ(basis::utf16RangeFromGraphemes(text, 4, 0), (TextRange{6, 0}))
      << "empty span at the end";
  EXPECT_EQ(basis::utf16RangeFromGraphemes(text, 3, 2), std::nullopt) << "runs past the end";

  // Lone surrogates count as scalars of their own and never break the conversions.
  const QString broken = kLoneHigh + u"x"_qs + QString(QChar(0xDC00));
  EXPECT_EQ(basis::scalarIndexFromUtf16(broken, 1), 1);
  EXPECT_EQ(basis::utf16IndexFromScalar(broken, 3), 3);
  EXPECT_EQ(basis::graphemeIndexFromUtf16(broken, 3), 3);
}

TEST(TextGraphemes, NestedUseInsideAWalkIsSafe) {
  const QString outer = u"ab"_qs + kFlag;
  qsizetype inner = 0;
  qsizetype visited = 0;
  basis::forEachGrapheme(outer, [&](TextRange) {
    ++visited;
    inner += basis::graphemeCount(kFamily + kFamily);
    return true;
  });
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(inner, 6);
}
