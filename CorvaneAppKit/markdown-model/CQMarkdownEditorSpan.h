#pragma once
// The values that carry results out of the editor analysis: an editor span (a UTF-16
// range of the source and what it shows) and one decoration match in the source.
// Plain values; any thread.

#include "basis/text/TextRange.h"

#include <QtGlobal>

namespace zentact {

class CQMarkdownEditorSpanKind {
public:
  enum class Case {
    heading,
    emphasis,
    strong,
    code,
    strikethrough,
    highlight,
    underline,
    quote,
    unorderedListMarker,
    orderedListMarker,
  };

  constexpr CQMarkdownEditorSpanKind(Case kind) : case_(kind) {}
  static constexpr CQMarkdownEditorSpanKind heading(qint64 level) {
    CQMarkdownEditorSpanKind kind(Case::heading);
    kind.level_ = level;
    return kind;
  }

  constexpr Case kind() const { return case_; }
  // The heading level; 0 for every other case.
  constexpr qint64 level() const { return level_; }

  friend constexpr bool operator==(const CQMarkdownEditorSpanKind&,
                                   const CQMarkdownEditorSpanKind&) = default;

private:
  Case case_;
  qint64 level_ = 0;
};

struct CQMarkdownEditorSpan {
  basis::TextRange range;
  CQMarkdownEditorSpanKind kind = CQMarkdownEditorSpanKind::Case::emphasis;

  friend bool operator==(const CQMarkdownEditorSpan&, const CQMarkdownEditorSpan&) = default;
};

// One highlight or underline in the source. The content starts where the opening
// delimiter ends and ends where the closing delimiter starts.
struct CQMarkdownDelimitedSpanMatch {
  basis::TextRange openingDelimiterRange;
  basis::TextRange contentRange;
  basis::TextRange closingDelimiterRange;

  // From the start of the opening delimiter to the end of the closing one.
  constexpr basis::TextRange fullRange() const {
    return {openingDelimiterRange.location,
            closingDelimiterRange.end() - openingDelimiterRange.location};
  }
  friend bool operator==(const CQMarkdownDelimitedSpanMatch&,
                         const CQMarkdownDelimitedSpanMatch&) = default;
};

} // namespace zentact
