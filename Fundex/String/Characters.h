#pragma once
// Character (grapheme cluster) views and offsets shared by the string helpers.
// Pure functions over the caller's buffer; any thread.

#include <QStringView>

#include <vector>

namespace zentact::strings::detail {

// Views of the text's characters, in order; they point into `text`.
std::vector<QStringView> characterViews(QStringView text);

// The UTF-16 index where the first `count` characters end (the text's end when it has
// fewer; 0 for a count of 0 or less).
qsizetype endOfCharacters(QStringView text, qsizetype count);

} // namespace zentact::strings::detail
