#include "CorvaneAppKit/markdown-model/CQMarkdownListContinuationDecision.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

namespace zentact {

using basis::TextRange;
using Scanner = CQMarkdownListLineContextScanner;

namespace {

// The quick test that keeps Return in ordinary text cheap: the line must start (after
// blanks) like a list or quote line and hold a marker followed by a separator.
bool looksLikeListLine(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && markdown::isSpaceOrTab(line[i])) ++i;
  if (i >= line.size()) return false;
  const QChar c = line[i];
  if (!(c == u'*' || c == u'+' || c == u'-' || c == u'>' || c == u'\u2022' ||
        (c >= u'0' && c <= u'9')))
    return false;
  const auto token = Scanner::markerToken(Scanner::blockQuotePrefix(line).rest);
  return token && token->hasSeparator;
}

} // namespace

std::optional<CQMarkdownListContinuationDecision> CQMarkdownListContinuationDecision::decision(
    const QString& source, const TextRange& selection, const CQMarkdownEditorAnalysis* analysis) {
  if (selection.length != 0) return std::nullopt;
  const qsizetype caret = selection.location;
  if (caret < 0 || caret > source.size()) return std::nullopt;
  const markdown::LineRange line = markdown::lineRangeAt(source, caret);
  qsizetype contentEnd = std::min<qsizetype>(line.end, source.size());
  while (contentEnd > line.start && markdown::isLineBreakUnit(source[contentEnd - 1])) --contentEnd;
  if (contentEnd < caret) return std::nullopt;
  if (!looksLikeListLine(QStringView(source).mid(line.start, contentEnd - line.start)))
    return std::nullopt;

  markdown::RangeList excluded, boundaries;
  if (analysis && analysis->matchesSource(source)) {
    excluded = analysis->codeExclusionRanges();
    boundaries = analysis->listStateBoundaryRanges();
  } else {
    std::tie(excluded, boundaries) = CQMarkdownParser().collectorRanges(source);
  }
  excluded.insert(excluded.end(), boundaries.begin(), boundaries.end());
  if (source.isEmpty()) return std::nullopt;

  Scanner::Scanner scanner(source, excluded, boundaries);
  std::optional<CQMarkdownListLineContext> context;
  for (qsizetype p = 0; p < source.size();) {
    const markdown::LineRange r = markdown::lineRangeAt(source, p);
    auto lineContext = scanner.context({r.start, r.end - r.start});
    if ((r.start <= caret && caret < r.end) || caret == lineContext.contentEndLocation)
      context = std::move(lineContext);
    if (caret < r.end || r.end <= p) break;
    p = r.end;
  }
  if (!context || context->isCode || !context->listMarker) return std::nullopt;
  const CQMarkdownListMarker& marker = *context->listMarker;
  if (!marker.hasSeparator || marker.markerRange.end() >= caret) return std::nullopt;

  if (!marker.hasContent) {
    if (caret != contentEnd || marker.emptyRemovalRange.length <= 0) return std::nullopt;
    return CQMarkdownListContinuationDecision{marker.emptyRemovalRange,
                                              QString(),
                                              {marker.emptyRemovalRange.location, 0},
                                              Kind::removeEmptyMarker};
  }
  if (!marker.continuationText) return std::nullopt;
  const QString& text = *marker.continuationText;
  return CQMarkdownListContinuationDecision{
      {caret, 0}, text, {caret + text.size(), 0}, Kind::insertContinuation};
}

} // namespace zentact
