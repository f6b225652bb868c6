#pragma once
// Styled text as RTF, for the pasteboard's "public.rtf": what other programs paste in
// and what they get when the application copies styled text. No library in the
// distribution reads and writes RTF for Qt, so this is a small one of its own.
//
// Written and read: text (any Unicode, as \uN with a "?" fallback), fonts (family,
// size, bold, italic, in "NSFont"), foreground colour ("NSColor"), single underline
// and strikethrough, links (HYPERLINK fields, "NSLink"), paragraph alignment
// ("NSParagraphStyle"). Other control words and destinations (pictures, style sheets,
// document information) are skipped when read.
//
// Reading never trusts the input: text that is not RTF, unbalanced groups or groups
// nested deeper than kMaxRtfDepth read as none; what follows the document's closing
// brace is ignored, as other readers do. Needs the QGuiApplication (fonts).

#include "basis/values/AttributedString.h"

#include <QByteArray>

#include <optional>

namespace ui {

inline constexpr int kMaxRtfDepth = 200;

QByteArray rtfFromAttributedString(const basis::AttributedString& text);
std::optional<basis::AttributedString> attributedStringFromRtf(const QByteArray& rtf);

} // namespace ui
