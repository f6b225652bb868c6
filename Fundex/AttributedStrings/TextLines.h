#pragma once
// The lines styled text is laid out in: the rule behind measuredSize (TextMeasurement.h)
// with the lines kept, so that a text view draws exactly the lines that the measurement
// counted and finds characters in them. Positions are UTF-16 units of the whole text;
// geometry is top-down from the top of the first laid-out line, x from the leading edge.
// Needs the application's QGuiApplication; call from the thread that owns it.

#include "Fundex/AttributedStrings/TextMeasurement.h"

#include "basis/text/TextRange.h"
#include "basis/values/AttributedString.h"

#include <QTextLayout>

#include <memory>
#include <vector>

namespace zentact::attributed {

struct LaidOutLine {
  // The characters of the line, its terminator included.
  basis::TextRange range;
  // Where the line's text starts (its head indent).
  double x = 0;
  // The top of the line, and its height as its paragraph style sets it (the spacing
  // after it included).
  double y = 0;
  double height = 0;
  // The room the line may fill from x, and the room its text takes (a paragraph kept on
  // one line counts at most the room there is).
  double availableWidth = 0;
  double usedWidth = 0;
  // The QTextLine of the paragraph's layout that holds the line.
  int lineNumber = 0;
};

// Paragraphs laid out together in one QTextLayout; its text positions count from
// range.location, and its lines stand at the y of the LaidOutLines.
struct LaidOutParagraphs {
  basis::TextRange range;
  std::shared_ptr<QTextLayout> layout;
  std::vector<LaidOutLine> lines;
  // The height of all the lines.
  double height = 0;
};

// Lays out the paragraphs of range, which starts where a paragraph starts and ends after
// a paragraph terminator or at the end of the text (where a final terminator is
// followed by an empty line). Paragraphs that wrap differently are laid out in separate
// pieces, stacked: the y of every line counts from the top of the range. Lines stand
// in the width as their paragraph style's alignment says (QTextLine's cursorToX and
// drawing include it), where the width is limited.
std::vector<LaidOutParagraphs> layOutParagraphs(const basis::AttributedString& text,
                                                basis::TextRange range,
                                                double maxWidth = kUnlimited);

} // namespace zentact::attributed
