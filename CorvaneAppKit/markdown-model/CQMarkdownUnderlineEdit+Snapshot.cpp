// The underline edit's view of a source, built once per call before anything is
// rewritten: where visible text lies, which pieces are edited whole, what is underlined,
// what must never be written into, and where a delimiter may stand.

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorAnalysis.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include <algorithm>

namespace zentact {

using basis::TextRange;
using markdown::RangeList;

namespace {
// The coverage of a source from the spans of its analysis: true inside underline content.
CQMarkdownUnderlineEdit::Coverage coverageFromSpans(const std::vector<CQMarkdownEditorSpan>& spans,
                                                    qsizetype length) {
  CQMarkdownUnderlineEdit::Coverage coverage(static_cast<std::size_t>(length), false);
  for (const auto& span : spans) {
    if (span.kind.kind() != CQMarkdownEditorSpanKind::Case::underline) continue;
    const qsizetype end = std::min(span.range.end(), length);
    for (qsizetype i = std::max<qsizetype>(span.range.location, 0); i < end; ++i)
      coverage[static_cast<std::size_t>(i)] = true;
  }
  return coverage;
}

bool strictlyInside(const TextRange& range, qsizetype p) {
  return range.location < p && p < range.end();
}
} // namespace

CQMarkdownUnderlineEdit::Coverage CQMarkdownUnderlineEdit::underlineCoverage(
    const QString& source) {
  return coverageFromSpans(CQMarkdownParser().editorSpans(source), source.size());
}

std::optional<CQMarkdownUnderlineEdit::Snapshot> CQMarkdownUnderlineEdit::Snapshot::make(
    const QString& source) {
  auto parsed = markdown::parse(source, true);
  if (!parsed) return std::nullopt;
  Snapshot s;
  s.source = source;
  s.collector = parsed->collector;
  s.document = parsed->document;
  s.sourceMap = parsed->sourceMap;
  const CQMarkdownEditorSpanCollector& c = *s.collector;
  const auto decorations = markdown::customDecorationMatches(source, c, false);
  s.highlights = decorations.highlights;
  s.underlines = decorations.underlines;
  // Editing metadata only adds lists, so this collector's analysis is the source's own.
  s.underlineCoverage =
      coverageFromSpans(CQMarkdownEditorAnalysis::fromCollector(c).spans(), source.size());

  RangeList protectedList = c.customDelimiterExclusionRanges;
  for (const RangeList& more :
       {c.sourceDelimiterRanges, c.unsupportedSourceRanges, markdown::delimiterRanges(s.highlights),
        markdown::delimiterRanges(s.underlines)})
    protectedList.insert(protectedList.end(), more.begin(), more.end());

  RangeList excluded = c.codeExclusionRanges;
  excluded.insert(excluded.end(), c.unsupportedSourceRanges.begin(),
                  c.unsupportedSourceRanges.end());
  for (const auto& context : CQMarkdownListLineContextScanner::lineContexts(
           source, excluded, c.unsupportedSourceRanges)) {
    if (!context.listMarker || !context.listMarker->hasSeparator) continue;
    qsizetype u = context.listMarker->markerRange.end();
    while (u < context.contentEndLocation && markdown::isSpaceOrTab(source[u])) ++u;
    protectedList.push_back({context.lineRange.location, u - context.lineRange.location});
    if (!context.listMarker->hasContent && !context.isCode)
      s.emptyListEnds.insert(context.contentEndLocation);
  }
  s.protectedRanges = markdown::normalizedRanges(protectedList);

  RangeList pieces;
  for (const TextRange& range : c.editingTextRanges)
    for (const TextRange& piece : markdown::uncoveredRanges(range, s.protectedRanges))
      pieces.push_back(piece);

  RangeList escapeSources;
  std::vector<SourceAtom> escapeAtoms;
  const RangeList sortedPieces = markdown::sortedRanges(pieces);
  // Text pieces do not overlap: only the last one starting at or before a range can hold it.
  auto insideOnePiece = [&](const TextRange& range) {
    auto it =
        std::upper_bound(sortedPieces.begin(), sortedPieces.end(), range.location,
                         [](qsizetype value, const TextRange& r) { return value < r.location; });
    return it != sortedPieces.begin() && markdown::containsRange(*(it - 1), range);
  };
  for (const TextRange& backslash :
       markdown::backslashEscapeRanges(source, c.codeExclusionRanges)) {
    const TextRange whole{backslash.location, backslash.length + 1};
    if (!insideOnePiece(whole)) continue;
    const TextRange escaped{backslash.end(), 1};
    escapeAtoms.push_back({whole, escaped, escaped});
    escapeSources.push_back(whole);
  }
  for (const auto& atom : c.editingAtoms)
    s.atoms.push_back({atom.source, atom.content, atom.source});
  s.atoms.insert(s.atoms.end(), escapeAtoms.begin(), escapeAtoms.end());

  s.insertionBoundaries = c.editingInsertionBoundaries;
  for (const auto* matches : {&s.highlights, &s.underlines})
    for (const auto& match : *matches) {
      s.insertionBoundaries.insert(match.openingDelimiterRange.location);
      s.insertionBoundaries.insert(match.closingDelimiterRange.end());
    }
  for (const SourceAtom& atom : escapeAtoms) {
    s.insertionBoundaries.insert(atom.source.location);
    s.insertionBoundaries.insert(atom.source.end());
  }

  RangeList text;
  for (const TextRange& piece : pieces)
    for (const TextRange& part : markdown::uncoveredRanges(piece, escapeSources))
      text.push_back(part);
  // Text ranges never cross a line end nor end in blanks at one.
  const QStringView view(source);
  const markdown::LineTable lines(view);
  for (const TextRange& range : markdown::normalizedRanges(text)) {
    qsizetype g = range.location;
    const qsizetype end = range.end();
    for (;;) {
      const markdown::LineRange line = lines.lineAt(g);
      qsizetype j = std::min(end, line.contentsEnd);
      if (g < j && end >= line.contentsEnd)
        while (j > g && markdown::isSpaceOrTab(view[j - 1])) --j;
      if (g < j) s.textRanges.push_back({g, j - g});
      if (end <= line.end || line.end <= g) break;
      g = line.end;
    }
  }
  return s;
}

bool CQMarkdownUnderlineEdit::Snapshot::allowsDelimiter(qsizetype p) const {
  auto it = std::upper_bound(protectedRanges.begin(), protectedRanges.end(), p,
                             [](qsizetype value, const TextRange& r) { return value < r.end(); });
  if (it != protectedRanges.end() && strictlyInside(*it, p)) return false;
  for (const SourceAtom& atom : atoms)
    if (strictlyInside(atom.source, p)) return false;
  if (insertionBoundaries.contains(p)) return true;
  for (const TextRange& range : textRanges)
    if (range.location <= p && p <= range.end()) return true;
  if (emptyListEnds.contains(p)) return true;
  for (const TextRange& range : collector->codeExclusionRanges)
    if (range.contains(p)) return false;
  const QStringView view(source);
  const markdown::LineRange line = markdown::lineRangeAt(view, p);
  if (view.mid(line.start, line.contentsEnd - line.start).trimmed().isEmpty()) return true;
  auto blanksUpTo = [&](qsizetype o) {
    if (o < line.start || o >= p) return false;
    for (qsizetype i = o; i < p; ++i)
      if (!markdown::isSpaceOrTab(view[i])) return false;
    return true;
  };
  for (const TextRange& range : textRanges)
    if (blanksUpTo(range.end())) return true;
  for (qsizetype boundary : insertionBoundaries)
    if (blanksUpTo(boundary)) return true;
  return false;
}

std::optional<CQMarkdownDelimitedSpanMatch> CQMarkdownUnderlineEdit::Snapshot::emptyUnderline(
    qsizetype p) const {
  const auto decorations = markdown::customDecorationMatches(source, *collector, true);
  for (const auto& match : decorations.underlines)
    if (match.contentRange.length == 0 && match.contentRange.location == p) return match;
  return std::nullopt;
}

} // namespace zentact
