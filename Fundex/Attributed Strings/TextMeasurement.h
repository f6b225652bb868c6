#pragma once
// How much room text needs when laid out in its fonts within a width: the bounding size
// measured from the first line's top, with each line's leading. Line feeds end lines.
// Needs the application's QGuiApplication; call from the thread that owns it.

#include "basis/values/AttributedString.h"

#include <QFont>
#include <QSizeF>
#include <QString>

#include <limits>

namespace zentact::attributed {

inline constexpr double kUnlimited = std::numeric_limits<double>::max();

// Plain text in one font. The empty text needs no room (a zero size).
QSizeF measuredSize(const QString& text, const QFont& font, double maxWidth = kUnlimited);
// Styled text: each run in its "NSFont" (the system font at the default size where none).
QSizeF measuredSize(const basis::AttributedString& text, double maxWidth = kUnlimited);

} // namespace zentact::attributed
