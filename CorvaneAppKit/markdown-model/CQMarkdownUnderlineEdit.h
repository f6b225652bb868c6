#pragma once
// CQMarkdownUnderlineEdit: toggles underlining of a selection in Markdown source. The one
// entry point takes the whole source and a selection and returns a new source, a new
// selection and an outcome; it changes nothing itself. Underlines are written as "<u>" …
// "</u>"; an existing underline written "[u]" … "[/u]" keeps its own delimiters when part
// of it loses its underline. Delimiters go only around visible text, never inside
// delimiters, list markers, code or unsupported source, and underlines split at line ends
// and around other markup. A rewrite is returned only when rendering the old and the new
// source proves that underlining is the only thing that changed; otherwise the edit
// answers `unsupported` with the input.
//
// At a caret: an empty pair at the caret is removed, a caret at either end of an
// underline's content steps out of it, a caret inside splits the underline, and anywhere
// else an empty pair is inserted with the caret between its delimiters.
//
// Pure; any thread. Nothing throws.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRenderedDocument.h"

#include "basis/text/TextRange.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zentact {

class CQMarkdownEditorSpanCollector;
class CQMarkdownSourceMap;
namespace markdown {
class Document;
class Node;
} // namespace markdown

class CQMarkdownUnderlineEdit {
public:
  enum class Kind { applied, unchanged, unsupported };

  // Any selection is accepted: a location of kNotFound means the end of the source, a
  // negative length 0, and a range reaching past the end is cut there.
  static CQMarkdownUnderlineEdit edit(const QString& source, const basis::TextRange& selection);

  const QString& source() const { return source_; }
  const basis::TextRange& selection() const { return selection_; }
  Kind kind() const { return kind_; }
  bool operator==(const CQMarkdownUnderlineEdit&) const = default;

  // The edit's own machinery, declared here so that its tests reach it.
  struct SourceAtom {
    basis::TextRange source;         // the whole piece of source
    basis::TextRange content;        // its visible text, which carries the coverage
    basis::TextRange selectionRange; // what a selection must contain to select it
  };
  using Coverage = std::vector<bool>;
  struct Snapshot;
  struct Patch {
    qsizetype location = 0;
    qsizetype removedLength = 0;
    QString text; // closing delimiters first, then opening ones
    qsizetype closingLength = 0;
  };
  class Changes {
  public:
    void removeDelimiter(const basis::TextRange& range);
    void wrap(const basis::TextRange& range, const QString& opening, const QString& closing);
    std::vector<Patch> patches() const; // sorted by location
    // The new source and the sorted patches; none when patches overlap or leave the source.
    std::optional<std::pair<QString, std::vector<Patch>>> apply(const QString& source) const;

  private:
    struct Entry {
      qsizetype removedLength = 0;
      QString opening;
      QString closing;
    };
    std::map<qsizetype, Entry> entries_;
  };
  struct SemanticRun {
    QString text;
    CQMarkdownRenderStyle style;
    bool operator==(const SemanticRun& other) const;
  };
  struct BlockSignature {
    enum class Kind {
      heading,
      paragraph,
      quote,
      unorderedList,
      orderedList,
      listItem,
      code,
      thematicBreak,
      html
    };
    Kind kind;
    int headingLevel = 0;
    basis::TextRange contentRange;
    bool operator==(const BlockSignature&) const = default;
  };

  static qsizetype mapLocation(qsizetype position, bool afterInsertion,
                               const std::vector<Patch>& patches);
  static Coverage expectedCoverage(const Coverage& coverage, const QString& newSource,
                                   const std::vector<Patch>& patches);
  static Coverage underlineCoverage(const QString& source);
  static std::vector<SemanticRun> semanticRuns(const std::vector<CQMarkdownRenderedRun>& runs,
                                               bool keepingUnderline);
  static std::vector<SemanticRun> normalizedSemanticRuns(
      const std::vector<CQMarkdownRenderedRun>& runs);
  static void appendSemanticRun(const QString& text, const CQMarkdownRenderStyle& style,
                                std::vector<SemanticRun>& runs);

private:
  CQMarkdownUnderlineEdit(QString source, basis::TextRange selection, Kind kind)
      : source_(std::move(source)), selection_(selection), kind_(kind) {}
  static CQMarkdownUnderlineEdit editAtCaret(const CQMarkdownUnderlineEdit& provisional,
                                             const Snapshot& snapshot);
  // Maximal covered stretches of the text ranges inside the scope, then the atoms inside
  // it whose content is covered, normalised.
  static markdown::RangeList runs(const Snapshot& snapshot, const basis::TextRange& scope,
                                  const Coverage& coverage);

  QString source_;
  basis::TextRange selection_;
  Kind kind_ = Kind::unchanged;
};

struct CQMarkdownUnderlineEdit::Snapshot {
  // None when the source fails the nesting limit.
  static std::optional<Snapshot> make(const QString& source);

  bool allowsDelimiter(qsizetype position) const;
  std::optional<CQMarkdownDelimitedSpanMatch> emptyUnderline(qsizetype position) const;
  // The rendered runs with one more underline match (its delimiters hidden even when its
  // content is empty).
  std::vector<CQMarkdownRenderedRun> renderedRuns(const CQMarkdownDelimitedSpanMatch& added) const;
  std::vector<BlockSignature> blockSignatures(std::optional<basis::TextRange> skipping) const;

  QString source;
  std::shared_ptr<CQMarkdownEditorSpanCollector> collector;
  std::shared_ptr<const markdown::Document> document;
  std::shared_ptr<const CQMarkdownSourceMap> sourceMap;
  std::vector<CQMarkdownDelimitedSpanMatch> highlights;
  std::vector<CQMarkdownDelimitedSpanMatch> underlines;
  markdown::RangeList textRanges;
  std::vector<SourceAtom> atoms;
  Coverage underlineCoverage;
  markdown::RangeList protectedRanges;
  std::unordered_set<qsizetype> emptyListEnds;
  std::unordered_set<qsizetype> insertionBoundaries;
};

} // namespace zentact
