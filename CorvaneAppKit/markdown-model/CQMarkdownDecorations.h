#pragma once
// The kit's own inline decorations, found directly in the source after the span
// collector has marked where they may lie: highlight, written "::" text "::", and
// underline, written "<u>" text "</u>" or "[u]" text "[/u]". Delimiters never span a
// line break, an escaped delimiter (odd run of backslashes before it) never counts, and
// a delimiter touching an excluded range is passed over.
// Pure functions; any thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include <QString>

#include <utility>
#include <vector>

namespace zentact {
class CQMarkdownEditorSpanCollector;
}

namespace zentact::markdown {

using MatchList = std::vector<CQMarkdownDelimitedSpanMatch>;

struct DecorationMatches {
  MatchList highlights;
  MatchList underlines;
};

// The matcher: highlights and underlines of a source, from a visited collector. Empty
// underline pairs count only when `allowsEmptyUnderline` (the caret path of the underline
// edit).
DecorationMatches customDecorationMatches(const QString& source,
                                          const CQMarkdownEditorSpanCollector& collector,
                                          bool allowsEmptyUnderline);

// The line scanner: every opening paired with the nearest usable closing on its line.
MatchList delimitedSpanMatches(const QString& source, const RangeList& excluding,
                               QStringView opening, QStringView closing, bool allowsEmptyContent);
MatchList highlightMatches(const QString& source, const RangeList& excluding);
// Both underline forms, merged and sorted by opening location.
MatchList underlineMatches(const QString& source, const RangeList& excluding,
                           bool allowsEmptyContent);

// The filters; each keeps the order of its input.
MatchList removingMatchesWithUnsupportedContent(const MatchList& matches,
                                                const RangeList& unsupported);
MatchList removingOverlappingMatches(const MatchList& matches);
MatchList removingMatchesWithLiveNestedDelimiters(const QString& source,
                                                  const RangeList& exclusions,
                                                  const MatchList& matches);
DecorationMatches removingCrossingMatches(const MatchList& highlights, const MatchList& underlines);

// Answers range queries over a list of matches (any order, overlaps allowed) in
// logarithmic time when the matches are disjoint, as the matcher's lists are.
class MatchIndex {
public:
  explicit MatchIndex(const MatchList& matches);
  bool isEmpty() const { return sorted_.empty(); }
  // The matches whose full span meets the range with positive length.
  MatchList intersecting(const basis::TextRange& range) const;
  // Whether some match's content contains the (non-empty) range.
  bool contentContains(const basis::TextRange& range) const;
  // Whether the range equals the opening or the closing delimiter range of some match.
  bool isDelimiter(const basis::TextRange& range) const;

private:
  // Calls visit with each match whose full span meets the range until it returns true.
  template <typename Visit>
  bool anyIntersecting(const basis::TextRange& range, Visit visit) const;

  MatchList sorted_;              // by full-span location
  std::vector<qsizetype> maxEnd_; // running maximum of full-span ends
};

} // namespace zentact::markdown
