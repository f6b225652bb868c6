#include "CorvaneAppKit/markdown-model/CQMarkdownEditorAnalysis.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"

namespace zentact {

using markdown::RangeList;

bool CQMarkdownEditorAnalysis::matchesSource(const QString& text) const {
  return text.size() == source_.size() && QStringView(text) == QStringView(source_);
}

CQMarkdownEditorAnalysis CQMarkdownEditorAnalysis::empty(const QString& source) {
  CQMarkdownEditorAnalysis analysis;
  analysis.source_ = source;
  return analysis;
}

CQMarkdownEditorAnalysis CQMarkdownEditorAnalysis::literal(const QString& source) {
  CQMarkdownEditorAnalysis analysis;
  analysis.source_ = source;
  analysis.codeExclusionRanges_ = {{0, source.size()}};
  analysis.listStateBoundaryRanges_ = {{0, source.size()}};
  analysis.usesLiteralPresentation_ = true;
  return analysis;
}

CQMarkdownEditorAnalysis CQMarkdownEditorAnalysis::fromCollector(
    const CQMarkdownEditorSpanCollector& collector) {
  const QString& source = collector.source;
  const RangeList& code = collector.codeExclusionRanges;
  const RangeList& unsupported = collector.unsupportedSourceRanges;
  const auto decorations = markdown::customDecorationMatches(source, collector, false);

  RangeList hidden = collector.sourceDelimiterRanges;
  for (const RangeList& more : {markdown::backslashEscapeRanges(source, code), unsupported,
                                markdown::delimiterRanges(decorations.highlights),
                                markdown::delimiterRanges(decorations.underlines)})
    hidden.insert(hidden.end(), more.begin(), more.end());

  CQMarkdownEditorAnalysis analysis;
  analysis.source_ = source;
  analysis.spans_ = markdown::splitSpans(collector.spans, hidden);
  RangeList excluded = code;
  excluded.insert(excluded.end(), unsupported.begin(), unsupported.end());
  const auto markers =
      CQMarkdownListLineContextScanner::listMarkerSpans(source, excluded, unsupported);
  analysis.spans_.insert(analysis.spans_.end(), markers.begin(), markers.end());
  auto contents = [](const markdown::MatchList& matches) {
    RangeList ranges;
    for (const auto& match : matches) ranges.push_back(match.contentRange);
    return ranges;
  };
  for (const auto& [matches, kind] :
       {std::pair{&decorations.highlights, CQMarkdownEditorSpanKind::Case::highlight},
        std::pair{&decorations.underlines, CQMarkdownEditorSpanKind::Case::underline}}) {
    const auto decorated = markdown::spans(contents(*matches), kind, hidden);
    analysis.spans_.insert(analysis.spans_.end(), decorated.begin(), decorated.end());
  }
  analysis.codeExclusionRanges_ = code;
  analysis.listStateBoundaryRanges_ = unsupported;
  return analysis;
}

} // namespace zentact
