#pragma once
// CQMarkdownParser: the single entry into the Markdown model. Every operation takes the
// whole source, parses it afresh (nothing is cached between calls) and returns values.
// The dialect is CommonMark with the GitHub table, strikethrough and task-list extensions
// and the kit's highlight and underline decorations. A source nested deeper than the
// parser may walk (more than 25 nested nodes with children) is shown literally by every
// entry point; an empty source gives empty results.
//
// Stateless; any thread. Nothing throws.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorAnalysis.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRenderedDocument.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zentact {

class CQMarkdownSourceMap;
class CQMarkdownEditorSpanCollector;
namespace markdown {
class Document;
}

class CQMarkdownParser {
public:
  // Whether the source may be parsed into a tree. True for an empty source and for any
  // source with fewer than ten ASCII punctuation characters (no parse needed).
  static bool fitsNestingLimit(const QString& source);

  CQMarkdownEditorAnalysis editorAnalysis(const QString& source) const;
  std::vector<CQMarkdownEditorSpan> editorSpans(const QString& source) const;
  markdown::RangeList codeExclusionRanges(const QString& source) const;
  markdown::RangeList unsupportedSourceRanges(const QString& source) const;
  CQMarkdownRenderedDocument renderedDocument(const QString& source) const;
  // (code exclusion ranges, unsupported source ranges) under the same rules.
  std::pair<markdown::RangeList, markdown::RangeList> collectorRanges(const QString& source) const;
};

namespace markdown {

// One parse of a source with everything the walks need: the tree, the source map and the
// collector after its walk.
struct ParsedSource {
  QString source;
  std::shared_ptr<const Document> document;
  std::shared_ptr<const CQMarkdownSourceMap> sourceMap;
  std::shared_ptr<CQMarkdownEditorSpanCollector> collector;
};
// The parse step: none when the source fails the nesting limit (or cmark-gfm could not
// set up the parse). The source must not be empty.
std::optional<ParsedSource> parse(const QString& source, bool collectsEditingMetadata);
// Whether the count of ASCII punctuation characters stays below the deep-test threshold.
bool isBelowPunctuationThreshold(const QString& source);

} // namespace markdown

} // namespace zentact
