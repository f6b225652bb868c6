#pragma once
// CQMarkdownEditorAnalysis: what the editing side needs to know about one Markdown source:
// the spans the live styler paints, the code ranges and list-state boundaries the list
// continuation respects, and whether the source is shown literally (too deeply nested to
// parse). CQMarkdownParser::editorAnalysis computes it. Immutable value; any thread.
//
// The spans come in four groups, each in its own order: the collector's spans (document
// order, cut around hidden syntax), list markers (line order), highlights, underlines.
// They are not sorted by location.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include <QString>

#include <vector>

namespace zentact {

class CQMarkdownEditorSpanCollector;

class CQMarkdownEditorAnalysis {
public:
  CQMarkdownEditorAnalysis() = default;

  const QString& source() const { return source_; }
  const std::vector<CQMarkdownEditorSpan>& spans() const { return spans_; }
  const markdown::RangeList& codeExclusionRanges() const { return codeExclusionRanges_; }
  bool usesLiteralPresentation() const { return usesLiteralPresentation_; }
  // Whether the text is the analysed source, code unit for code unit.
  bool matchesSource(const QString& text) const;

  // Inside the model: ranges of unsupported HTML at which the list scan drops its state.
  const markdown::RangeList& listStateBoundaryRanges() const { return listStateBoundaryRanges_; }

  static CQMarkdownEditorAnalysis empty(const QString& source);
  static CQMarkdownEditorAnalysis literal(const QString& source);
  // The analysis of a parsed source from its visited collector.
  static CQMarkdownEditorAnalysis fromCollector(const CQMarkdownEditorSpanCollector& collector);

private:
  QString source_;
  std::vector<CQMarkdownEditorSpan> spans_;
  markdown::RangeList codeExclusionRanges_;
  bool usesLiteralPresentation_ = false;
  markdown::RangeList listStateBoundaryRanges_;
};

} // namespace zentact
