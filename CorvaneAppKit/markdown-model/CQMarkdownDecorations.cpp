#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include "basis/text/Graphemes.h"

#include <algorithm>
#include <numeric>

namespace zentact::markdown {

using basis::TextRange;

namespace {

// A forward-only cursor into normalised exclusions; positions asked never decrease.
class ExclusionCursor {
public:
  explicit ExclusionCursor(const RangeList& normalized) : ranges_(normalized) {}
  bool overlaps(const TextRange& occurrence) {
    while (index_ < ranges_.size() && ranges_[index_].end() <= occurrence.location) ++index_;
    return index_ < ranges_.size() && ranges_[index_].location < occurrence.end();
  }

private:
  const RangeList& ranges_;
  std::size_t index_ = 0;
};

using OpeningRule = bool (*)(QStringView line, qsizetype lineStart, qsizetype at,
                             const QString& source);

bool isHighlightOpening(QStringView line, qsizetype lineStart, qsizetype at,
                        const QString& source) {
  const qsizetype after = at + 2;
  if (after < source.size() && source[after] == u':') return false;
  if (at == 0 || at == lineStart) return true; // at the start of the source or after a break
  const qsizetype inLine = at - lineStart;
  QStringView before;
  if (line[inLine - 1].unicode() < 0x80) {
    before = line.mid(inLine - 1, 1);
  } else if (const auto range = basis::graphemeRangeAt(line, inLine - 1)) {
    before = line.mid(range->location, inLine - range->location);
  } else {
    before = line.mid(inLine - 1, 1);
  }
  if (QChar::isLetterOrNumber(firstScalar(before))) return false;
  return source[at - 1] != u':';
}

MatchList scan(const QString& source, const RangeList& excluding, QStringView opening,
               QStringView closing, bool allowsEmptyContent, OpeningRule rule) {
  MatchList matches;
  if (source.isEmpty() || !source.contains(opening)) return matches;
  const RangeList exclusions = normalizedRanges(excluding);
  ExclusionCursor cursor(exclusions);
  const QStringView text(source);
  for (qsizetype lineStart = 0; lineStart < text.size();) {
    const LineRange line = lineRangeFrom(text, lineStart);
    const QStringView lineText = text.mid(line.start, line.contentsEnd - line.start);
    auto usable = [&](qsizetype at, QStringView delimiter, bool isOpening) {
      if (isEscapedAt(text, at) || cursor.overlaps({at, delimiter.size()})) return false;
      return !isOpening || !rule || rule(lineText, line.start, at, source);
    };
    qsizetype p = line.start;
    while (p < line.contentsEnd) {
      qsizetype open = indexOf(text, opening, p, line.contentsEnd);
      while (open != basis::kNotFound && !usable(open, opening, true))
        open = indexOf(text, opening, open + opening.size(), line.contentsEnd);
      if (open == basis::kNotFound) break;
      const qsizetype contentStart = open + opening.size();
      if (contentStart >= line.contentsEnd) break;
      qsizetype close = indexOf(text, closing, contentStart, line.contentsEnd);
      while (close != basis::kNotFound && !usable(close, closing, false))
        close = indexOf(text, closing, close + closing.size(), line.contentsEnd);
      if (close == basis::kNotFound) break; // the opening stays unmatched
      if (allowsEmptyContent || close > contentStart)
        matches.push_back({{open, opening.size()},
                           {contentStart, close - contentStart},
                           {close, closing.size()}});
      p = close + closing.size();
    }
    if (line.end <= lineStart) break;
    lineStart = line.end;
  }
  return matches;
}

} // namespace

MatchList delimitedSpanMatches(const QString& source, const RangeList& excluding,
                               QStringView opening, QStringView closing, bool allowsEmptyContent) {
  return scan(source, excluding, opening, closing, allowsEmptyContent, nullptr);
}

MatchList highlightMatches(const QString& source, const RangeList& excluding) {
  return scan(source, excluding, u"::", u"::", false, isHighlightOpening);
}

MatchList underlineMatches(const QString& source, const RangeList& excluding,
                           bool allowsEmptyContent) {
  if (source.isEmpty()) return {};
  MatchList matches = delimitedSpanMatches(source, excluding, u"<u>", u"</u>", allowsEmptyContent);
  const MatchList brackets =
      delimitedSpanMatches(source, excluding, u"[u]", u"[/u]", allowsEmptyContent);
  matches.insert(matches.end(), brackets.begin(), brackets.end());
  std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.openingDelimiterRange.location < b.openingDelimiterRange.location;
  });
  return matches;
}

MatchList removingMatchesWithUnsupportedContent(const MatchList& matches,
                                                const RangeList& unsupported) {
  const RangeList ranges = normalizedRanges(unsupported);
  MatchList kept;
  for (const auto& match : matches) {
    bool drop = false;
    if (match.contentRange.length > 0) {
      auto it =
          std::upper_bound(ranges.begin(), ranges.end(), match.contentRange.location,
                           [](qsizetype value, const TextRange& r) { return value < r.end(); });
      drop = it != ranges.end() && intersects(*it, match.contentRange);
    }
    if (!drop) kept.push_back(match);
  }
  return kept;
}

MatchList removingOverlappingMatches(const MatchList& matches) {
  std::vector<std::size_t> order(matches.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rangeLess(matches[a].fullRange(), matches[b].fullRange());
  });
  std::vector<bool> dropped(matches.size(), false);
  for (std::size_t i = 0; i < order.size();) {
    qsizetype groupEnd = matches[order[i]].fullRange().end();
    std::size_t j = i + 1;
    while (j < order.size() && matches[order[j]].fullRange().location < groupEnd) {
      groupEnd = std::max(groupEnd, matches[order[j]].fullRange().end());
      ++j;
    }
    if (j - i >= 2)
      for (std::size_t k = i; k < j; ++k) dropped[order[k]] = true;
    i = j;
  }
  MatchList kept;
  for (std::size_t i = 0; i < matches.size(); ++i)
    if (!dropped[i]) kept.push_back(matches[i]);
  return kept;
}

MatchList removingMatchesWithLiveNestedDelimiters(const QString& source,
                                                  const RangeList& exclusions,
                                                  const MatchList& matches) {
  const RangeList excluded = normalizedRanges(exclusions);
  auto isExcluded = [&](const TextRange& occurrence) {
    auto it = std::upper_bound(excluded.begin(), excluded.end(), occurrence.location,
                               [](qsizetype value, const TextRange& r) { return value < r.end(); });
    return it != excluded.end() && intersects(*it, occurrence);
  };
  const QStringView text(source);
  MatchList kept;
  for (const auto& match : matches) {
    if (!isStringRange(text, match.openingDelimiterRange) ||
        !isStringRange(text, match.closingDelimiterRange))
      continue;
    bool live = false;
    const TextRange content = match.contentRange;
    if (isStringRange(text, content)) {
      for (const TextRange& delimiter :
           {match.openingDelimiterRange, match.closingDelimiterRange}) {
        const QStringView needle = text.mid(delimiter.location, delimiter.length);
        for (qsizetype at = indexOf(text, needle, content.location, content.end());
             at != basis::kNotFound && !live;
             at = indexOf(text, needle, at + needle.size(), content.end())) {
          live = !isEscapedAt(text, at) && !isExcluded({at, needle.size()});
        }
        if (live) break;
      }
    }
    if (!live) kept.push_back(match);
  }
  return kept;
}

namespace {
bool crosses(const TextRange& a, const TextRange& b) {
  return intersects(a, b) && !containsRange(a, b) && !containsRange(b, a);
}
} // namespace

MatchIndex::MatchIndex(const MatchList& matches) : sorted_(matches) {
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) {
    return a.fullRange().location < b.fullRange().location;
  });
  maxEnd_.reserve(sorted_.size());
  qsizetype running = 0;
  for (const auto& match : sorted_) {
    running = std::max(running, match.fullRange().end());
    maxEnd_.push_back(running);
  }
}

template <typename Visit>
bool MatchIndex::anyIntersecting(const TextRange& range, Visit visit) const {
  if (sorted_.empty()) return false;
  // Candidates start before the range ends; walk back while some earlier span may still
  // reach into the range.
  auto upper = std::lower_bound(sorted_.begin(), sorted_.end(), range.end(),
                                [](const CQMarkdownDelimitedSpanMatch& m, qsizetype value) {
                                  return m.fullRange().location < value;
                                });
  for (auto i = upper - sorted_.begin() - 1;
       i >= 0 && maxEnd_[static_cast<std::size_t>(i)] > range.location; --i) {
    const auto& match = sorted_[static_cast<std::size_t>(i)];
    if (intersects(match.fullRange(), range) && visit(match)) return true;
  }
  return false;
}

MatchList MatchIndex::intersecting(const TextRange& range) const {
  MatchList result;
  anyIntersecting(range, [&](const CQMarkdownDelimitedSpanMatch& match) {
    result.push_back(match);
    return false;
  });
  std::reverse(result.begin(), result.end());
  return result;
}

bool MatchIndex::contentContains(const TextRange& range) const {
  return anyIntersecting(range, [&](const CQMarkdownDelimitedSpanMatch& match) {
    return containsRange(match.contentRange, range);
  });
}

bool MatchIndex::isDelimiter(const TextRange& range) const {
  return anyIntersecting(range, [&](const CQMarkdownDelimitedSpanMatch& match) {
    return match.openingDelimiterRange == range || match.closingDelimiterRange == range;
  });
}

DecorationMatches removingCrossingMatches(const MatchList& highlights,
                                          const MatchList& underlines) {
  // Both lists are judged before anything is removed.
  std::vector<bool> highlightCrosses(highlights.size(), false);
  std::vector<bool> underlineCrosses(underlines.size(), false);
  const MatchIndex underlineIndex(underlines);
  for (std::size_t h = 0; h < highlights.size(); ++h)
    for (const auto& underline : underlineIndex.intersecting(highlights[h].fullRange()))
      if (crosses(highlights[h].fullRange(), underline.fullRange())) {
        highlightCrosses[h] = true;
        for (std::size_t u = 0; u < underlines.size(); ++u)
          if (underlines[u] == underline) underlineCrosses[u] = true;
      }
  DecorationMatches result;
  for (std::size_t h = 0; h < highlights.size(); ++h)
    if (!highlightCrosses[h]) result.highlights.push_back(highlights[h]);
  for (std::size_t u = 0; u < underlines.size(); ++u)
    if (!underlineCrosses[u]) result.underlines.push_back(underlines[u]);
  return result;
}

DecorationMatches customDecorationMatches(const QString& source,
                                          const CQMarkdownEditorSpanCollector& collector,
                                          bool allowsEmptyUnderline) {
  RangeList exclusions = collector.customDelimiterExclusionRanges;
  if (!source.isEmpty()) {
    const RangeList gaps = uncoveredRanges(
        {0, source.size()}, normalizedRanges(collector.customDecorationCandidateRanges));
    exclusions.insert(exclusions.end(), gaps.begin(), gaps.end());
  }
  // Every scanner and filter normalises the exclusions again; normalised once here, they
  // find them in order.
  exclusions = normalizedRanges(exclusions);
  const MatchList highlights = removingMatchesWithUnsupportedContent(
      highlightMatches(source, exclusions), collector.unsupportedSourceRanges);
  MatchList underlines = removingMatchesWithUnsupportedContent(
      underlineMatches(source, exclusions, allowsEmptyUnderline),
      collector.unsupportedSourceRanges);
  underlines = removingOverlappingMatches(underlines);
  underlines = removingMatchesWithLiveNestedDelimiters(source, exclusions, underlines);
  return removingCrossingMatches(highlights, underlines);
}

} // namespace zentact::markdown
