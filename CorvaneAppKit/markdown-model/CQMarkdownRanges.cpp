#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include "basis/text/Graphemes.h"

#include <algorithm>

namespace zentact::markdown {

using basis::TextRange;

TextRange intersection(const TextRange& a, const TextRange& b) {
  const qsizetype start = std::max(a.location, b.location);
  const qsizetype end = std::min(a.end(), b.end());
  return {start, std::max<qsizetype>(0, end - start)};
}

bool intersects(const TextRange& a, const TextRange& b) {
  return std::max(a.location, b.location) < std::min(a.end(), b.end());
}

RangeList sortedRanges(const RangeList& ranges) {
  RangeList result;
  result.reserve(ranges.size());
  for (const TextRange& range : ranges)
    if (isValidRange(range)) result.push_back(range);
  // Lists usually arrive in document order already.
  auto less = [](const TextRange& a, const TextRange& b) { return rangeLess(a, b); };
  if (!std::is_sorted(result.begin(), result.end(), less))
    std::sort(result.begin(), result.end(), less);
  return result;
}

RangeList normalizedRanges(const RangeList& ranges) {
  RangeList sorted = sortedRanges(ranges);
  RangeList result;
  result.reserve(sorted.size());
  for (const TextRange& range : sorted) {
    if (!result.empty() && result.back().end() >= range.location) {
      TextRange& last = result.back();
      last.length = std::max(last.end(), range.end()) - last.location;
    } else {
      result.push_back(range);
    }
  }
  return result;
}

RangeList uncoveredRanges(const TextRange& range, const RangeList& normalized) {
  RangeList result;
  if (range.location == basis::kNotFound || range.length < 1) return result;
  const qsizetype a = range.location;
  const qsizetype limit = range.end();
  auto it = std::upper_bound(normalized.begin(), normalized.end(), a,
                             [](qsizetype value, const TextRange& r) { return value < r.end(); });
  qsizetype e = a;
  for (; it != normalized.end() && it->location < limit; ++it) {
    const TextRange overlap = intersection(*it, range);
    if (e < overlap.location) result.push_back({e, overlap.location - e});
    e = std::max(e, overlap.end());
  }
  if (e < limit) result.push_back({e, limit - e});
  return result;
}

std::vector<CQMarkdownEditorSpan> splitSpans(const std::vector<CQMarkdownEditorSpan>& input,
                                             const RangeList& hidden) {
  const RangeList excluded = normalizedRanges(hidden);
  std::vector<CQMarkdownEditorSpan> result;
  result.reserve(input.size());
  for (const CQMarkdownEditorSpan& span : input)
    for (const TextRange& piece : uncoveredRanges(span.range, excluded))
      result.push_back({piece, span.kind});
  return result;
}

std::vector<CQMarkdownEditorSpan> spans(const RangeList& ranges, CQMarkdownEditorSpanKind kind,
                                        const RangeList& hidden) {
  std::vector<CQMarkdownEditorSpan> input;
  input.reserve(ranges.size());
  for (const TextRange& range : ranges) input.push_back({range, kind});
  return splitSpans(input, hidden);
}

namespace {

// The escapable Characters of a backslash escape: exactly the 32 ASCII punctuation marks.
bool isEscapable(QStringView character) {
  if (character.size() != 1) return false;
  const char16_t c = character[0].unicode();
  return c >= 0x21 && c <= 0x7E &&
         !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
}

} // namespace

RangeList backslashEscapeRanges(const QString& source, const RangeList& excluded) {
  RangeList result;
  if (!source.contains(u'\\')) return result;
  const RangeList exclusions = normalizedRanges(excluded);
  std::size_t cursor = 0;
  auto record = [&](qsizetype backslash) {
    const TextRange range{backslash, 1};
    while (cursor < exclusions.size() && exclusions[cursor].end() <= range.location) ++cursor;
    if (cursor < exclusions.size() && exclusions[cursor].location < range.end()) return;
    result.push_back(range);
  };
  // The Character after a backslash is never itself examined as a backslash.
  qsizetype pendingBackslash = basis::kNotFound;
  auto visit = [&](TextRange character) {
    const QStringView text = QStringView(source).mid(character.location, character.length);
    if (pendingBackslash != basis::kNotFound) {
      if (isEscapable(text)) record(pendingBackslash);
      pendingBackslash = basis::kNotFound;
    } else if (text.size() == 1 && text[0] == u'\\') {
      pendingBackslash = character.location;
    }
    return true;
  };
  if (isAllASCII(source)) {
    const qsizetype size = source.size();
    for (qsizetype i = 0; i < size;) {
      const qsizetype length = source[i] == u'\r' && i + 1 < size && source[i + 1] == u'\n' ? 2 : 1;
      visit({i, length});
      i += length;
    }
  } else {
    basis::forEachGrapheme(source, visit);
  }
  return result;
}

RangeList delimiterRanges(const std::vector<CQMarkdownDelimitedSpanMatch>& matches) {
  RangeList result;
  result.reserve(matches.size() * 2);
  for (const auto& match : matches) {
    result.push_back(match.openingDelimiterRange);
    result.push_back(match.closingDelimiterRange);
  }
  return result;
}

} // namespace zentact::markdown
