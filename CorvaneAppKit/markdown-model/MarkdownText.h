#pragma once
// Text helpers of the Markdown model: Characters (extended grapheme clusters) of short
// texts, the platform line model and a few code-unit tests. Free functions and small
// values; any thread.

#include "basis/text/TextRange.h"

#include <QStringView>

#include <vector>

namespace zentact::markdown {

// The Character boundaries of a text. ASCII texts need no break iterator (only CR LF
// joins two units); others ask ICU once for the whole text, so use it on lines and
// nodes rather than on whole documents.
class Characters {
public:
  explicit Characters(QStringView text);

  QStringView text() const { return text_; }
  qsizetype size() const { return text_.size(); }
  // The index after the Character that starts at i (i below the size).
  qsizetype next(qsizetype i) const;
  // The start of the Character that ends at i (i above 0).
  qsizetype previous(qsizetype i) const;
  // The Character at i as a view.
  QStringView at(qsizetype i) const { return text_.mid(i, next(i) - i); }
  // Whether the Character at i is exactly the one code unit c.
  bool is(qsizetype i, char16_t c) const {
    return i < text_.size() && text_[i] == QChar(c) && next(i) == i + 1;
  }

private:
  QStringView text_;
  bool ascii_ = true;
  std::vector<qsizetype> boundaries_; // ascending, starting with 0, ending with the size
};

// A line of the platform line model: a line ends at LF, CR, CR LF, U+0085, U+2028 or
// U+2029.
struct LineRange {
  qsizetype start = 0;
  qsizetype end = 0;         // after the terminator
  qsizetype contentsEnd = 0; // before the terminator
};
// The line that contains position p (0 ≤ p ≤ size); a position between CR and LF belongs
// to the line they end.
LineRange lineRangeAt(QStringView text, qsizetype p);
// The line from a known line start.
LineRange lineRangeFrom(QStringView text, qsizetype start);

// Every line of a text, found once, for texts asked about many positions.
class LineTable {
public:
  explicit LineTable(QStringView text);
  // The same line as lineRangeAt.
  LineRange lineAt(qsizetype p) const;

private:
  std::vector<LineRange> lines_;
};

// Whether the unit at i is preceded by an odd number of consecutive backslashes.
bool isEscapedAt(QStringView text, qsizetype i);
constexpr bool isSpaceOrTab(QChar c) {
  return c == u' ' || c == u'\t';
}
constexpr bool isLineBreakUnit(QChar c) {
  return c == u'\n' || c == u'\r';
}
bool isAllASCII(QStringView text);
// The first Unicode scalar of the text; 0 for the empty text.
char32_t firstScalar(QStringView text);

// Searches `needle` in text[from, to); the location of the first occurrence or kNotFound.
qsizetype indexOf(QStringView text, QStringView needle, qsizetype from, qsizetype to);

} // namespace zentact::markdown
