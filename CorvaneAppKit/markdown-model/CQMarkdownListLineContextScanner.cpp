#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"

#include "CorvaneAppKit/markdown-model/MarkdownText.h"

namespace zentact {

using basis::TextRange;
using Outer = CQMarkdownListLineContextScanner;

void CQMarkdownRangeCursor::advanceContainment(qsizetype position,
                                               CQMarkdownListScanDiagnostics* diagnostics) {
  while (containmentIndex_ < ranges_.size() && ranges_[containmentIndex_].location <= position) {
    maximumContainmentEnd_ = std::max(maximumContainmentEnd_, ranges_[containmentIndex_].end());
    ++containmentIndex_;
    if (diagnostics) ++diagnostics->stateBoundaryComparisonCount;
  }
}

bool CQMarkdownRangeCursor::intersects(const TextRange& range,
                                       CQMarkdownListScanDiagnostics* diagnostics) {
  while (intersectionIndex_ < ranges_.size()) {
    if (diagnostics) ++diagnostics->exclusionComparisonCount;
    if (range.location < ranges_[intersectionIndex_].end()) break;
    ++intersectionIndex_;
  }
  return intersectionIndex_ < ranges_.size() && ranges_[intersectionIndex_].location < range.end();
}

Outer::Scanner::Scanner(const QString& source, const markdown::RangeList& excludedRanges,
                        const markdown::RangeList& stateBoundaryRanges,
                        std::shared_ptr<CQMarkdownListScanDiagnostics> diagnostics)
    : source_(source),
      excludedRangeCursor_(markdown::normalizedRanges(excludedRanges)),
      stateBoundaryRangeCursor_(markdown::sortedRanges(stateBoundaryRanges)),
      diagnostics_(std::move(diagnostics)) {}

const Outer::ListContainer* Outer::Scanner::innermostContainer(int quoteDepth, int column) const {
  for (auto it = listContainers.rbegin(); it != listContainers.rend(); ++it)
    if (it->quoteDepth == quoteDepth && it->contentColumn <= column &&
        column < it->contentColumn + 4)
      return &*it;
  return nullptr;
}

bool Outer::Scanner::acceptsMarkerColumn(int column, int quoteDepth) const {
  if (column <= 3) return true;
  for (const auto& container : listContainers)
    if (container.quoteDepth == quoteDepth && container.markerColumn == column) return true;
  return innermostContainer(quoteDepth, column) != nullptr;
}

namespace {
CQMarkdownListLineContextScanner::ListMarkerIdentity identityOf(
    const CQMarkdownListMarker::Kind& kind) {
  return {kind.isOrdered, kind.isOrdered ? QString(kind.delimiter) : kind.bullet};
}
} // namespace

bool Outer::Scanner::hasSiblingContainer(const MarkerToken& token, int quoteDepth) const {
  const ListMarkerIdentity identity = identityOf(token.kind);
  for (const auto& container : listContainers)
    if (container.quoteDepth == quoteDepth && container.markerColumn == token.markerColumn &&
        container.markerIdentity == identity)
      return true;
  return false;
}

bool Outer::Scanner::hasContainer(int quoteDepth) const {
  for (const auto& container : listContainers)
    if (container.quoteDepth == quoteDepth) return true;
  return false;
}

void Outer::Scanner::pushContainer(const ListContainer& container, int quoteDepth) {
  std::erase_if(listContainers, [&](const ListContainer& c) {
    return c.quoteDepth == quoteDepth && c.markerColumn >= container.markerColumn;
  });
  listContainers.push_back(container);
}

CQMarkdownListLineContext Outer::Scanner::context(const TextRange& lineRange) {
  const qsizetype loc = lineRange.location;
  CQMarkdownListLineContext result;
  result.lineRange = lineRange;
  // 1. Content end.
  qsizetype end = std::min<qsizetype>(lineRange.end(), source_.size());
  while (end > loc && markdown::isLineBreakUnit(source_[end - 1])) --end;
  result.contentEndLocation = end;
  const QStringView lineText = QStringView(source_).mid(loc, std::max<qsizetype>(0, end - loc));
  // 2, 3. Quote prefix, indentation, blank.
  const QuotePrefix quote = blockQuotePrefix(lineText);
  const QStringView rest = quote.rest;
  const int indentation = indentationColumns(rest);
  const bool blank = isBlank(rest);
  // 4. Inside a fence.
  if (activeFence) {
    std::optional<QStringView> inner = lineText;
    if (activeFence->quoteDepth > 0)
      inner = removingQuoteMarkers(lineText, activeFence->quoteDepth);
    if (!inner) {
      activeFence.reset();
    } else {
      const QString t = removingIndentation(*inner, activeFence->contentColumn);
      const bool closes = isClosingFence(t, activeFence->marker, activeFence->length);
      if (closes) activeFence.reset();
      activeReferenceDefinition.reset();
      paragraphQuoteDepth.reset();
      result.isCode = true;
      result.isFenceLine = closes;
      return result;
    }
  }
  // 5. Lazy continuation of a quoted paragraph.
  int q = quote.quoteDepth;
  if (quote.quoteDepth == 0 && paragraphQuoteDepth && *paragraphQuoteDepth >= 1 && !blank &&
      indentation < 4 && canContinueParagraph(rest, indentation))
    q = *paragraphQuoteDepth;
  // 6. A block quote nested in an item.
  auto holdsNestedQuote = [&](const ListContainer& c) {
    const auto stripped = removingQuoteMarkers(lineText, c.quoteDepth);
    if (!stripped) return false;
    const auto column = nestedQuoteColumn(*stripped);
    return column && *column >= c.contentColumn && *column < c.contentColumn + 4;
  };
  bool nestedQuote = false;
  for (const auto& c : listContainers)
    if (holdsNestedQuote(c)) {
      nestedQuote = true;
      break;
    }
  // 7. Containers that still hold the line.
  if (!blank)
    std::erase_if(listContainers, [&](const ListContainer& c) {
      return c.quoteDepth != q && !holdsNestedQuote(c);
    });
  // 8, 9. The innermost container and the text relative to it.
  const ListContainer* innerPointer = innermostContainer(q, indentation);
  const std::optional<ListContainer> inner =
      innerPointer ? std::optional<ListContainer>(*innerPointer) : std::nullopt;
  const int innerColumn = inner ? inner->contentColumn : 0;
  const QString relative = removingIndentation(rest, innerColumn);
  const int relativeIndentation = indentationColumns(relative);
  // 10. State boundary.
  if (!blank && loc != basis::kNotFound && end - loc >= 1) {
    stateBoundaryRangeCursor_.advanceContainment(loc, diagnostics_.get());
    if (stateBoundaryRangeCursor_.isContained(end)) {
      activeFence.reset();
      activeReferenceDefinition.reset();
      if (!inner) listContainers.clear();
      paragraphQuoteDepth.reset();
      return result;
    }
  }
  // 11. Opening fence.
  if (auto fence = openingFence(relative, q, innerColumn)) {
    activeFence = fence;
    if (!inner) listContainers.clear();
    activeReferenceDefinition.reset();
    paragraphQuoteDepth.reset();
    result.isCode = true;
    result.isFenceLine = true;
    return result;
  }
  // 12. Reference definitions.
  bool definitionMode = false;
  Outer::ReferenceDefinitionContinuation definitionStart;
  if (blank) {
    activeReferenceDefinition.reset();
  } else {
    if (activeReferenceDefinition && activeReferenceDefinition->quoteDepth == q) {
      if (continueReferenceDefinition(relative)) {
        paragraphQuoteDepth.reset();
        return result;
      }
    }
    definitionStart = referenceDefinitionStart(relative);
    definitionMode = definitionStart.state != ReferenceDefinitionContinuation::State::invalid;
  }
  // 13. Marker.
  const bool inParagraph = paragraphQuoteDepth && *paragraphQuoteDepth == q;
  struct Candidate {
    CQMarkdownListMarker marker;
    ListContainer container;
    std::optional<CodeFence> opensFence;
  };
  std::optional<Candidate> candidate;
  bool markerExcluded = false;
  if (const auto token = markerToken(rest)) {
    bool accepted = acceptsMarkerColumn(token->markerColumn, q) && !isThematicBreak(rest);
    if (accepted && inParagraph && !hasSiblingContainer(*token, q))
      accepted = token->hasContent && !(token->kind.isOrdered && token->kind.number != 1);
    if (accepted) {
      Candidate c;
      const qsizetype restStart = loc + quote.quotePrefix.size();
      c.marker.markerRange = {restStart + token->markerUTF16Location, token->markerUTF16Length};
      c.marker.prefix =
          lineText.first(quote.quotePrefix.size() + token->markerUTF16Location).toString();
      c.marker.hasContent = token->hasContent;
      c.marker.hasSeparator = token->hasSeparator;
      c.marker.emptyRemovalRange =
          q >= 1 ? TextRange{restStart, end - restStart} : TextRange{loc, end - loc};
      c.marker.kind = token->kind;
      if (token->hasContent && (!token->kind.isOrdered || token->kind.nextNumber)) {
        const QString marker =
            token->kind.isOrdered ? QString::number(*token->kind.nextNumber) + token->kind.delimiter
                                  : token->kind.bullet;
        c.marker.continuationText = QStringLiteral("\n") + c.marker.prefix + marker + u' ';
      }
      if (token->hasContent)
        c.opensFence = openingFence(rest.mid(token->contentStartIndex), q, token->contentColumn);
      c.container = {q, token->markerColumn, token->contentColumn, identityOf(token->kind)};
      if (markdown::isValidRange(c.marker.markerRange) &&
          excludedRangeCursor_.intersects(c.marker.markerRange, diagnostics_.get()))
        markerExcluded = true;
      else
        candidate = std::move(c);
    }
  }
  // 14. State update.
  if (definitionMode && inParagraph && !candidate) definitionMode = false;
  if (definitionMode) {
    if (candidate) {
      pushContainer(candidate->container, q);
    } else if (!inner && !markerExcluded) {
      listContainers.clear();
    }
    if (definitionStart.state == ReferenceDefinitionContinuation::State::complete)
      activeReferenceDefinition.reset();
    else
      activeReferenceDefinition = ActiveReferenceDefinition{q, definitionStart};
    paragraphQuoteDepth.reset();
    if (candidate) result.listMarker = candidate->marker;
    return result;
  }
  bool paragraphLine = false;
  bool closesParagraph = false;
  if (candidate) {
    pushContainer(candidate->container, q);
    activeReferenceDefinition.reset();
    if (candidate->opensFence) {
      activeFence = candidate->opensFence;
      result.isCode = true;
      result.isFenceLine = true;
    }
    paragraphLine = candidate->marker.hasContent;
    result.listMarker = candidate->marker;
  } else {
    paragraphLine = markerExcluded
                        ? inParagraph
                        : inParagraph && canContinueParagraph(relative, relativeIndentation);
    closesParagraph = inParagraph && isSetextUnderline(relative);
    if (closesParagraph) paragraphLine = false;
    if (!inner && indentation >= 4) result.isCode = !paragraphLine;
    if (!blank && !inner) {
      const bool lazyItemParagraph = paragraphQuoteDepth && *paragraphQuoteDepth == q &&
                                     hasContainer(q) && canContinueParagraph(rest, indentation);
      if (!markerExcluded && !nestedQuote && !lazyItemParagraph) {
        listContainers.clear();
        activeReferenceDefinition.reset();
      }
    }
  }
  if (paragraphLine && !blank && !result.isCode && !closesParagraph)
    paragraphQuoteDepth = q;
  else
    paragraphQuoteDepth.reset();
  return result;
}

std::vector<CQMarkdownListLineContext> Outer::lineContexts(const QString& source,
                                                           const markdown::RangeList& excluded,
                                                           const markdown::RangeList& boundaries) {
  std::vector<CQMarkdownListLineContext> contexts;
  if (source.isEmpty()) return contexts;
  Scanner scanner(source, excluded, boundaries);
  for (qsizetype p = 0; p < source.size();) {
    const markdown::LineRange line = markdown::lineRangeAt(source, p);
    contexts.push_back(scanner.context({line.start, line.end - line.start}));
    if (line.end <= p) break;
    p = line.end;
  }
  return contexts;
}

std::vector<CQMarkdownEditorSpan> Outer::listMarkerSpans(const QString& source,
                                                         const markdown::RangeList& excluded,
                                                         const markdown::RangeList& boundaries) {
  std::vector<CQMarkdownEditorSpan> spans;
  for (const auto& context : lineContexts(source, excluded, boundaries)) {
    if (!context.listMarker || !context.listMarker->hasSeparator) continue;
    if (context.isCode && !context.isFenceLine) continue;
    spans.push_back({context.listMarker->markerRange,
                     context.listMarker->kind.isOrdered
                         ? CQMarkdownEditorSpanKind::Case::orderedListMarker
                         : CQMarkdownEditorSpanKind::Case::unorderedListMarker});
  }
  return spans;
}

} // namespace zentact
