#pragma once
// How much room text needs when laid out in its fonts within a width, and which font
// shows each part of a text. Sizes are the bounding size measured from the first line's
// top, with each line's leading and no inset; line feeds end lines. An attachment takes
// the room of its image, standing on the baseline.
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
// and each attachment at the size of its image.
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
