#pragma once
// User-perceived characters (extended grapheme clusters) and the three ways of counting
// positions in a text: UTF-16 units (the system's unit), Unicode scalars and graphemes.
//
// Free functions over the caller's buffer (no copy); callable from any thread (each
// thread keeps its own break iterator). A lone surrogate counts as one scalar and forms
// a grapheme of its own. A position out of range gives no value, never a crash.

#include "basis/text/TextRange.h"

#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace basis {

// Number of grapheme clusters ("characters" as a user counts them).
qsizetype graphemeCount(QStringView text);

// Calls `visit` with the UTF-16 range of each grapheme in order; stops early when it returns false.
void forEachGrapheme(QStringView text, const std::function<bool(TextRange)>& visit);
// The UTF-16 ranges of all graphemes in order.
std::vector<TextRange> graphemeRanges(QStringView text);

// Whether a grapheme starts (or the text ends) at this UTF-16 index; false out of range.
bool isGraphemeBoundary(QStringView text, qsizetype utf16Index);
// The UTF-16 range of the grapheme holding the UTF-16 index; none out of [0, size).
std::optional<TextRange> graphemeRangeAt(QStringView text, qsizetype utf16Index);

// Number of Unicode scalars (a lone surrogate counts as one).
qsizetype scalarCount(QStringView text);

// Position conversions. The UTF-16 index must be a boundary of the target unit (not inside
// a surrogate pair for scalars, not inside a grapheme for graphemes); the index equal to the
// end of the text is valid and maps to the count. Anything else gives none.
std::optional<qsizetype> scalarIndexFromUtf16(QStringView text, qsizetype utf16Index);
std::optional<qsizetype> utf16IndexFromScalar(QStringView text, qsizetype scalarIndex);
std::optional<qsizetype> graphemeIndexFromUtf16(QStringView text, qsizetype utf16Index);
std::optional<qsizetype> utf16IndexFromGrapheme(QStringView text, qsizetype graphemeIndex);

// The UTF-16 range covering `length` graphemes from grapheme `location`; none when the
// span does not lie within the text.
std::optional<TextRange> utf16RangeFromGraphemes(QStringView text, qsizetype location,
                                                 qsizetype length);

} // namespace basis
