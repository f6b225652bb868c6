#pragma once
// CompactDisplayTextFormatter: free text of a card (a note, a place) as one short line
// for compact displays. Pure functions; any thread.

#include <QString>

#include <optional>

namespace zentact::CompactDisplayTextFormatter {

// The length limit meant for a compact preview of notes.
inline constexpr qsizetype maximumCompactNotesPreviewLength = 1000;

// Runs of white space and line breaks as one space, none at the ends; none when nothing
// is left.
std::optional<QString> singleLineText(const std::optional<QString>& text);
// The same, cut to the first maximumLength UTF-16 units, widened to whole characters
// (so a cut inside an emoji keeps it); no ellipsis. The empty text for a limit of 0 or
// less.
std::optional<QString> singleLineText(const std::optional<QString>& text, qsizetype maximumLength);
// Plain text or HTML: its non-empty lines, each trimmed, joined by ", ".
std::optional<QString> singleLineLocation(const std::optional<QString>& text);

} // namespace zentact::CompactDisplayTextFormatter
