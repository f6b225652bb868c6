#pragma once
// CQMarkdownEditorSpanCollector: one walk over a parsed document, in document order, that
// records in UTF-16 ranges of the source where its styled text and its syntax lie: the
// editor spans the live styler paints, code, where the kit's decorations may and may not
// be matched, raw HTML the system does not render, Markdown delimiters and, on request,
// the editing metadata of the underline edit.
//
// Lists only grow by appending in walk order; nothing is sorted, merged or deduplicated
// here (consumers normalise). Used once per parse, on one thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include "basis/text/TextRange.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zentact {

class CQMarkdownEditorSpanCollector {
public:
  struct InlineDelimiterPair {
    const char16_t* opening;
    const char16_t* closing;
  };
  // The style a node inherits from its ancestors.
  struct InheritedSpanStyle {
    bool isEmphasized = false;
    bool isStrong = false;
    bool isStruckThrough = false;
    bool isQuoted = false;
    std::optional<qint64> headingLevel;
  };
  struct EditingAtom {
    basis::TextRange source;
    basis::TextRange content;
  };

  CQMarkdownEditorSpanCollector(bool collectsEditingMetadata, QString source,
                                std::shared_ptr<const CQMarkdownSourceMap> sourceMap);

  // Visits one node; callers visit the document node with the plain style.
  void visit(markdown::Node node, const InheritedSpanStyle& style);
  // A node's UTF-16 range; none without a source range or when the map cannot place it.
  std::optional<basis::TextRange> sourceRange(markdown::Node node) const;

  bool collectsEditingMetadata;
  QString source;
  std::shared_ptr<const CQMarkdownSourceMap> sourceMap;
  std::vector<CQMarkdownEditorSpan> spans;
  std::vector<basis::TextRange> codeExclusionRanges;
  std::vector<basis::TextRange> customDelimiterExclusionRanges;
  std::vector<basis::TextRange> customDecorationCandidateRanges;
  std::vector<basis::TextRange> editingTextRanges;
  std::unordered_set<qsizetype> editingInsertionBoundaries;
  std::vector<EditingAtom> editingAtoms;
  std::vector<basis::TextRange> unsupportedSourceRanges;
  std::vector<basis::TextRange> sourceDelimiterRanges;

private:
  void appendStyleSpans(basis::TextRange range, const InheritedSpanStyle& style,
                        bool includingHeading);
  void visitChildren(markdown::Node node, const InheritedSpanStyle& style);
  void visitText(markdown::Node node, const InheritedSpanStyle& style);
  void visitCodeSpan(markdown::Node node, const InheritedSpanStyle& style);
  void visitCodeBlock(markdown::Node node);
  void visitDelimited(markdown::Node node, const InheritedSpanStyle& childStyle,
                      const std::vector<InlineDelimiterPair>& pairs);
  void visitLink(markdown::Node node, const InheritedSpanStyle& style);
  void visitImage(markdown::Node node, const InheritedSpanStyle& style);
  void visitHTML(markdown::Node node);
  void insertBoundaries(const basis::TextRange& range);
  // The valid source ranges of the node's children.
  std::vector<basis::TextRange> childRanges(markdown::Node node) const;

  std::optional<basis::TextRange> codeSpanContentRange(markdown::Node node) const;
  std::optional<basis::TextRange> codeBlockContentRange(markdown::Node node) const;
  std::optional<basis::TextRange> fencedContentRange(const basis::TextRange& block) const;
  std::optional<std::pair<basis::TextRange, basis::TextRange>> enclosingDelimiterMatch(
      markdown::Node node, const basis::TextRange& r,
      const std::vector<InlineDelimiterPair>& pairs) const;
  std::optional<basis::TextRange> inlineHTMLElementRange(QStringView text,
                                                         const basis::TextRange& range) const;

  // Nodes come in document order, so lookups on one long line can share their work: the
  // line table is built on first use, and the last search for each closing tag is kept.
  const markdown::LineTable& lineTable() const;
  struct ClosingTagSearch {
    qsizetype from = 0;
    qsizetype regionEnd = 0;
    qsizetype found = basis::kNotFound;
  };
  mutable std::unique_ptr<markdown::LineTable> lines_;
  mutable QHash<QString, ClosingTagSearch> closingTagSearches_;
  struct {
    qsizetype from = 0;
    qsizetype at = -1; // the first line-break unit at or after `from`
  } mutable nextBreak_;
};

namespace markdown {
// Whether the range lies in the string and splits no surrogate pair.
bool isStringRange(QStringView text, const basis::TextRange& range);
} // namespace markdown

} // namespace zentact
