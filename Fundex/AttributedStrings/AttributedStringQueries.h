#pragma once
// Questions the text views and formatting controls ask of styled text: its whole range,
// a range safe to read attributes from for a selection or caret, alignment, font name,
// size and face, colour, bold, italic, underline and strikethrough, whether the text can
// be archived, and how much room it needs. Ranges are UTF-16 ranges; an absent range
// means the whole text. A range that starts inside the text but runs past its end gives
// none or false (never an exception). Fonts need the application's QGuiApplication.

#include "Fundex/AttributedStrings/TextAttributes.h"

#include "basis/values/AttributedString.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

namespace zentact::attributed {

basis::TextRange textRange(const basis::AttributedString& text);
// Empty text: (0, 0). A selection keeps its location and is clipped to the text; a
// caret becomes the one character at it, or the last character at the end. A selection
// that starts past the end becomes the empty range at the end.
basis::TextRange selectionSafeRange(const basis::AttributedString& text, basis::TextRange range);
// The alignment of the first paragraph style; none for an empty text or without one.
std::optional<TextAlignment> getTextAlignment(const basis::AttributedString& text);
// The name (stored form) of the first font in the range.
std::optional<QString> getFontName(const basis::AttributedString& text,
                                   std::optional<basis::TextRange> range = {});
std::optional<double> getFontSize(const basis::AttributedString& text,
                                  std::optional<basis::TextRange> range = {});
// The family-and-face name of the first font in the range, or of the system font when
// the range holds none or does not fit: always a name.
QString getFontTraits(const basis::AttributedString& text,
                      std::optional<basis::TextRange> range = {});
// The family-and-face name of the system font at the system font size.
QString defaultRegularFontTrait();
std::optional<QColor> getTextColor(const basis::AttributedString& text,
                                   std::optional<basis::TextRange> range = {});
// Whether some font in the range is bold (semibold and heavier).
bool isTextBold(const basis::AttributedString& text, std::optional<basis::TextRange> range = {});
bool isTextItalic(const basis::AttributedString& text, std::optional<basis::TextRange> range = {});
// Whether some underline style in the range is not 0.
bool isTextUnderline(const basis::AttributedString& text,
                     std::optional<basis::TextRange> range = {});
bool isTextStrikethrough(const basis::AttributedString& text,
                         std::optional<basis::TextRange> range = {});
// Whether every attribute value can be archived (property lists hold no null values).
bool isFullyEncodable(const basis::AttributedString& text);
// Height needed at the width, raised to a whole number.
double height(const basis::AttributedString& text, double containerWidth);
// Width needed (one line per paragraph; the height does not wrap), raised to a whole number.
double width(const basis::AttributedString& text, double containerHeight);
// The unbounded size, not rounded.
QSizeF getSize(const basis::AttributedString& text);

} // namespace zentact::attributed
