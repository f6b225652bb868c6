#pragma once
// The direction a text starts in: its first strong character before the first paragraph
// separator, skipping what lies inside directional isolates (U+2066 … U+2069), decides;
// none gives natural. Any thread.

#include "ui/controls/Cell.h"

#include <QString>

namespace zentact {

ui::WritingDirection firstParagraphWritingDirection(const QString& text);

} // namespace zentact
