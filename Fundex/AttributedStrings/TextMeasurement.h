#pragma once
// How much room text needs when laid out in its fonts within a width, and which font
// shows each part of a text. Sizes are the bounding size measured from the first line's
// top, with each line's leading and no inset; line feeds and paragraph separators
// (U+2029) end paragraphs, and text ending in one ends in an empty line. An attachment
// takes the room of its image, standing on the baseline.
// Needs the application's QGuiApplication; call from the thread that owns it.

#include "basis/values/AttributedString.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

#include <limits>

namespace zentact::attributed {

inline constexpr double kUnlimited = std::numeric_limits<double>::max();

// Plain text in one font. The empty text needs no room (a zero size).
QSizeF measuredSize(const QString& text, const QFont& font, double maxWidth = kUnlimited);
// Styled text: each run in its "NSFont" (the system font at the default size where none)
// and each attachment at the size of its image. Each paragraph is laid out in the
// "NSParagraphStyle" of its first character (a final empty line in that of the paragraph
// before it):
//   "firstLineHeadIndent", "headIndent"  the first and the following lines start this far
//                       in, and the room they need counts from the leading edge
//   "tailIndent"        above 0 the lines end there, below 0 that far before the width
//                       (which an unlimited width ignores)
//   "lineHeightMultiple" above 0 scales each line's natural height (images included);
//   "minimumLineHeight", "maximumLineHeight" then bound it, the maximum winning, and
//   "lineSpacing"       follows every line, the last one too
//   "lineBreakMode"     "charWrapping" breaks lines anywhere; "clipping" and the
//                       "truncating..." modes keep each paragraph on one line whose width
//                       counts at most the room there is; anything else wraps at words
//                       (a word longer than the line stays whole and sticks out)
// Alignment and hyphenation leave the size alone (lines are never hyphenated here).
// Negative head indents, multiples, spacing and heights count as 0, as do values that
// are not numbers.
QSizeF measuredSize(const basis::AttributedString& text, double maxWidth = kUnlimited);

// A stretch of text shown in one font. A substituted font is the face the system falls
// back to for characters the asked-for font lacks, named by family and style, at the
// asked-for size.
struct FontSpan {
  qsizetype location = 0;
  qsizetype length = 0;
  QFont font;
  bool substituted = false;
};
// The spans of the text set in the font, in order, covering the whole text; characters
// that show no glyph (line breaks, controls) belong to the span before them.
QList<FontSpan> fontSpans(const QString& text, const QFont& font);

} // namespace zentact::attributed
