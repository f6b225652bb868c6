#pragma once
// Plain text turned into styled text for the interface (bold, underlined, struck
// through, coloured, centred, bulleted lists), and measuring the room text needs in a
// font. Attributes are those of TextAttributes.h. Needs the application's
// QGuiApplication; call from the thread that owns it.

#include "Fundex/AttributedStrings/TextMeasurement.h"

#include "basis/values/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact::attributed {

// The whole text in the system's bold font at the system font size.
basis::AttributedString bold(const QString& text);
basis::AttributedString underline(const QString& text);
basis::AttributedString strikethrough(const QString& text);
basis::AttributedString colored(const QString& text, const QColor& color);
basis::AttributedString centered(const QString& text);

// Each item after the bullet, lines joined by the separator, in the font and colour
// (the label colour of the palette when none), with a head indent of the bullet's width
// so wrapped lines start under the text; a line spacing, when given, replaces any
// line-height multiple.
basis::AttributedString toBulletedAttributedString(const QStringList& items, const QString& bullet,
                                                   const QString& lineSeparator, const QFont& font,
                                                   const std::optional<QColor>& textColor = {},
                                                   std::optional<double> lineSpacing = {});

// Width of the text on one line; 0 for the empty text. Not rounded.
double widthOfString(const QString& text, const QFont& font);
// Height of the text wrapped within the width, raised to a whole number; 0 when empty.
double heightOfString(const QString& text, const QFont& font, double constrainedWidth);
// Size of the text wrapped within the width, not rounded; zero when empty.
QSizeF sizeOfString(const QString& text, const QFont& font, double constrainedWidth);

// Replaces the clipboard's content with the text as plain text.
void copyToPasteboard(const QString& text);

} // namespace zentact::attributed
