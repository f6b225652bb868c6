#pragma once
// The list line-context scanner: walks a Markdown source line by line, in document order,
// and tells for each line whether it is code or a fence line and which list marker, if
// any, begins it, with the text Return inserts to continue the list and the range that
// ending an empty item deletes. A light line scanner of its own, not a full parse: it
// tracks block quotes, list containers, fenced and indented code, link reference
// definitions that span lines and an open paragraph, so that a "-" or "1." inside code,
// a definition or a paragraph it may not interrupt is not taken for a marker.
//
// Excluded ranges hide markers that touch them; a line inside a state-boundary range
// resets the scan. All positions are UTF-16 offsets of the source; columns count
// Characters, a tab advancing to the next multiple of 4. Every call builds its own
// scanner; one scanner per thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpan.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zentact {

struct CQMarkdownListMarker {
  struct Kind {
    bool isOrdered = false;
    QString bullet;    // unordered: the bullet Character
    qint64 number = 0; // ordered
    QChar delimiter;   // ordered: "." or ")"
    std::optional<qint64> nextNumber;
    bool operator==(const Kind&) const = default;
  };

  basis::TextRange markerRange;
  QString prefix; // quote markers and indentation before the marker, verbatim
  bool hasContent = false;
  bool hasSeparator = false;
  basis::TextRange emptyRemovalRange;
  std::optional<QString> continuationText;
  Kind kind;
  bool operator==(const CQMarkdownListMarker&) const = default;
};

struct CQMarkdownListLineContext {
  basis::TextRange lineRange;
  qsizetype contentEndLocation = 0;
  bool isCode = false;
  bool isFenceLine = false;
  std::optional<CQMarkdownListMarker> listMarker;
};

// Counts the work of the two range cursors; changes no result.
struct CQMarkdownListScanDiagnostics {
  qint64 stateBoundaryComparisonCount = 0;
  qint64 exclusionComparisonCount = 0;
};

// A cursor over ranges sorted by location, for queries whose positions never decrease.
class CQMarkdownRangeCursor {
public:
  CQMarkdownRangeCursor() = default;
  explicit CQMarkdownRangeCursor(markdown::RangeList ranges) : ranges_(std::move(ranges)) {}

  void advanceContainment(qsizetype position, CQMarkdownListScanDiagnostics* diagnostics);
  bool isContained(qsizetype end) const { return maximumContainmentEnd_ >= end; }
  bool intersects(const basis::TextRange& range, CQMarkdownListScanDiagnostics* diagnostics);

private:
  markdown::RangeList ranges_;
  std::size_t intersectionIndex_ = 0;
  std::size_t containmentIndex_ = 0;
  qsizetype maximumContainmentEnd_ = 0;
};

class CQMarkdownListLineContextScanner {
public:
  struct ListMarkerIdentity {
    bool isOrdered = false;
    QString character; // the bullet, or the ordered delimiter
    bool operator==(const ListMarkerIdentity&) const = default;
  };
  struct ListContainer {
    int quoteDepth = 0;
    int markerColumn = 0;
    int contentColumn = 0;
    ListMarkerIdentity markerIdentity;
  };
  struct CodeFence {
    int quoteDepth = 0;
    int contentColumn = 0;
    QChar marker;
    int length = 0;
  };
  struct MarkerToken {
    CQMarkdownListMarker::Kind kind;
    int markerColumn = 0;
    int contentColumn = 0;
    qsizetype markerUTF16Location = 0;
    qsizetype markerUTF16Length = 0;
    bool hasContent = false;
    bool hasSeparator = false;
    qsizetype contentStartIndex = 0;
  };
  // What the next line of an open link reference definition may bring, or how a line
  // ended it.
  struct ReferenceDefinitionContinuation {
    enum class State { label, destination, title, complete, invalid };
    State state = State::invalid;
    bool hasContent = false;     // label
    std::optional<QChar> closer; // title: the Character that closes an open title
    static ReferenceDefinitionContinuation label(bool hasContent) {
      return {State::label, hasContent, {}};
    }
    static ReferenceDefinitionContinuation title(std::optional<QChar> closer) {
      return {State::title, false, closer};
    }
    static ReferenceDefinitionContinuation of(State state) { return {state, false, {}}; }
    bool operator==(const ReferenceDefinitionContinuation&) const = default;
  };
  struct ActiveReferenceDefinition {
    int quoteDepth = 0;
    ReferenceDefinitionContinuation state;
  };
  struct QuotePrefix {
    int quoteDepth = 0;
    QStringView quotePrefix;
    QStringView rest;
  };
  struct FenceRun {
    QChar marker;
    int length = 0;
    qsizetype after = 0;
  };

  class Scanner {
  public:
    Scanner(const QString& source, const markdown::RangeList& excludedRanges,
            const markdown::RangeList& stateBoundaryRanges,
            std::shared_ptr<CQMarkdownListScanDiagnostics> diagnostics = nullptr);
    // Lines must come in document order, each once, from offset 0.
    CQMarkdownListLineContext context(const basis::TextRange& lineRange);
    // Whether the line belongs to the open reference definition (updates it).
    bool continueReferenceDefinition(QStringView text);

    std::vector<ListContainer> listContainers;
    std::optional<CodeFence> activeFence;
    std::optional<int> paragraphQuoteDepth;
    std::optional<ActiveReferenceDefinition> activeReferenceDefinition;

  private:
    const ListContainer* innermostContainer(int quoteDepth, int column) const;
    bool acceptsMarkerColumn(int column, int quoteDepth) const;
    bool hasSiblingContainer(const MarkerToken& token, int quoteDepth) const;
    bool hasContainer(int quoteDepth) const;
    void pushContainer(const ListContainer& container, int quoteDepth);

    const QString& source_;
    CQMarkdownRangeCursor excludedRangeCursor_;
    CQMarkdownRangeCursor stateBoundaryRangeCursor_;
    std::shared_ptr<CQMarkdownListScanDiagnostics> diagnostics_;
  };

  // Every line's context, in order; none for an empty source.
  static std::vector<CQMarkdownListLineContext> lineContexts(
      const QString& source, const markdown::RangeList& excludedRanges,
      const markdown::RangeList& stateBoundaryRanges);
  // The list-marker spans of the editor analysis.
  static std::vector<CQMarkdownEditorSpan> listMarkerSpans(
      const QString& source, const markdown::RangeList& excludedRanges,
      const markdown::RangeList& stateBoundaryRanges);

  // Line syntax. Texts are one line without its terminator; indices are UTF-16 indices of
  // the text given, always at Character boundaries.
  static QuotePrefix blockQuotePrefix(QStringView text);
  static std::optional<QStringView> removingQuoteMarkers(QStringView text, int count);
  static QString removingIndentation(QStringView text, int columns);
  static int indentationColumns(QStringView text);
  static std::optional<int> nestedQuoteColumn(QStringView text);
  static std::optional<MarkerToken> markerToken(QStringView text);
  static std::optional<MarkerToken> unorderedMarkerToken(QStringView text, qsizetype at, int column,
                                                         qsizetype utf16Offset);
  static std::optional<MarkerToken> orderedMarkerToken(QStringView text, qsizetype at, int column,
                                                       qsizetype utf16Offset);
  // (content column, content start index) after the whitespace Character at s.
  static std::pair<int, qsizetype> contentStart(QStringView text, qsizetype s, int firstColumn);
  static bool hasContent(QStringView text, qsizetype from);
  static std::optional<FenceRun> fenceRun(QStringView text);
  static std::optional<CodeFence> openingFence(QStringView text, int quoteDepth, int contentColumn);
  static bool isClosingFence(QStringView text, QChar marker, int length);
  static bool isATXHeadingLine(QStringView text);
  static bool isSetextUnderline(QStringView text);
  static bool isThematicBreak(QStringView text);
  static bool canContinueParagraph(QStringView text, int indentation);
  static ReferenceDefinitionContinuation referenceDefinitionStart(QStringView text);
  static qsizetype definitionLabelStart(QStringView text);
  static qsizetype referenceContentStart(QStringView text);
  static ReferenceDefinitionContinuation continueLabel(QStringView text, qsizetype from,
                                                       bool hasContent);
  static ReferenceDefinitionContinuation continueDestination(QStringView text, qsizetype from);
  static ReferenceDefinitionContinuation continueTitle(QStringView text, qsizetype from,
                                                       std::optional<QChar> closer);
  static bool containsUnescaped(QChar character, QStringView text, qsizetype from);
  static bool isBlank(QStringView text, qsizetype from = 0);
};

} // namespace zentact
