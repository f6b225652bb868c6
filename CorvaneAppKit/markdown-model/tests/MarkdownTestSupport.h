#pragma once
// Shared helpers of the Markdown model tests: printing of ranges and spans for readable
// failures, and short constructors.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRenderedDocument.h"

#include "basis/text/TextRange.h"

#include <QString>

#include <ostream>

namespace basis {
inline void PrintTo(const TextRange& range, std::ostream* os) {
  *os << "(" << range.location << ", " << range.length << ")";
}
} // namespace basis

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zentact {

inline const char* kindName(CQMarkdownEditorSpanKind::Case kind) {
  using C = CQMarkdownEditorSpanKind::Case;
  switch (kind) {
    case C::heading:
      return "heading";
    case C::emphasis:
      return "emphasis";
    case C::strong:
      return "strong";
    case C::code:
      return "code";
    case C::strikethrough:
      return "strikethrough";
    case C::highlight:
      return "highlight";
    case C::underline:
      return "underline";
    case C::quote:
      return "quote";
    case C::unorderedListMarker:
      return "unorderedListMarker";
    case C::orderedListMarker:
      return "orderedListMarker";
  }
  return "?";
}

inline void PrintTo(const CQMarkdownEditorSpan& span, std::ostream* os) {
  *os << kindName(span.kind.kind());
  if (span.kind.kind() == CQMarkdownEditorSpanKind::Case::heading) *os << span.kind.level();
  *os << "(" << span.range.location << ", " << span.range.length << ")";
}

inline void PrintTo(const CQMarkdownDelimitedSpanMatch& match, std::ostream* os) {
  *os << "match[" << match.openingDelimiterRange.location << "," << match.contentRange.location
      << "+" << match.contentRange.length << "," << match.closingDelimiterRange.location << "]";
}

inline void PrintTo(const CQMarkdownRenderedRun& run, std::ostream* os) {
  const auto& s = run.style();
  *os << '"' << run.text().toStdString() << '"';
  if (s.isEmphasized) *os << " em";
  if (s.isStrong) *os << " strong";
  if (s.isCode) *os << " code";
  if (s.isStruckThrough) *os << " del";
  if (s.isHighlighted) *os << " mark";
  if (s.isUnderlined) *os << " u";
  if (s.isThematicBreak) *os << " hr";
  if (s.isQuoted) *os << " quote";
  if (s.headingLevel) *os << " h" << *s.headingLevel;
  if (s.linkURL) *os << " link=" << s.linkURL->absoluteString().toStdString();
}

inline CQMarkdownEditorSpan span(CQMarkdownEditorSpanKind kind, qsizetype location,
                                 qsizetype length) {
  return {{location, length}, kind};
}

} // namespace zentact
