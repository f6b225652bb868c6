#pragma once
// Lists of UTF-16 ranges of a Markdown source, shared by every part of the model so that
// they agree on what a valid range is (found, length above 0), how ranges sort (by
// location, then by end) and when two merge (they overlap or touch).
// Pure functions; any thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"

#include "basis/text/TextRange.h"

#include <QString>

#include <vector>

namespace zentact::markdown {

using RangeList = std::vector<basis::TextRange>;

constexpr bool isValidRange(const basis::TextRange& range) {
  return range.location != basis::kNotFound && range.length > 0;
}
// The shared sort order: ascending location, equal locations by ascending end.
constexpr bool rangeLess(const basis::TextRange& a, const basis::TextRange& b) {
  return a.location != b.location ? a.location < b.location : a.end() < b.end();
}
// The overlap of two ranges; length 0 (at the later start) when they do not meet.
basis::TextRange intersection(const basis::TextRange& a, const basis::TextRange& b);
// Whether two ranges share at least one code unit.
bool intersects(const basis::TextRange& a, const basis::TextRange& b);
// Whether `inner` lies within `outer` (ends included).
constexpr bool containsRange(const basis::TextRange& outer, const basis::TextRange& inner) {
  return outer.location <= inner.location && inner.end() <= outer.end();
}

// Valid ranges, sorted, merged where they overlap or touch.
RangeList normalizedRanges(const RangeList& ranges);
// Valid ranges, sorted; duplicates and overlaps stay.
RangeList sortedRanges(const RangeList& ranges);
// The parts of `range` outside the normalised list, ascending.
RangeList uncoveredRanges(const basis::TextRange& range, const RangeList& normalized);
// Each span cut around the hidden ranges; wholly covered or invalid spans disappear.
std::vector<CQMarkdownEditorSpan> splitSpans(const std::vector<CQMarkdownEditorSpan>& spans,
                                             const RangeList& hidden);
std::vector<CQMarkdownEditorSpan> spans(const RangeList& ranges, CQMarkdownEditorSpanKind kind,
                                        const RangeList& hidden);
// The backslashes (ranges of length 1) that escape an ASCII punctuation character outside
// the excluded ranges, in source order.
RangeList backslashEscapeRanges(const QString& source, const RangeList& excluded);
// The opening and closing delimiter range of each match, in order.
RangeList delimiterRanges(const std::vector<CQMarkdownDelimitedSpanMatch>& matches);

} // namespace zentact::markdown
