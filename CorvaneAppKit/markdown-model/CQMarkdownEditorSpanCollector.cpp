#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownRanges.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include <cstdlib>

namespace zentact {

using basis::TextRange;
using markdown::Node;
using markdown::NodeKind;
using markdown::RangeList;

namespace markdown {

bool isStringRange(QStringView text, const TextRange& range) {
  if (!range.isWithin(text.size())) return false;
  auto splits = [&](qsizetype p) {
    return p > 0 && p < text.size() && text[p - 1].isHighSurrogate() && text[p].isLowSurrogate();
  };
  return !splits(range.location) && !splits(range.end());
}

} // namespace markdown

namespace {

using Pairs = std::vector<CQMarkdownEditorSpanCollector::InlineDelimiterPair>;
const Pairs kEmphasisPairs = {{u"*", u"*"}, {u"_", u"_"}};
const Pairs kStrongPairs = {{u"**", u"**"}, {u"__", u"__"}};
const Pairs kStrikethroughPairs = {{u"~~", u"~~"}};

bool isValid(const std::optional<TextRange>& range) {
  return range && markdown::isValidRange(*range);
}

// A minus B: the parts of A outside the ranges of B.
RangeList minus(const TextRange& a, const RangeList& b) {
  return markdown::uncoveredRanges(a, markdown::normalizedRanges(b));
}

void appendAll(RangeList& to, const RangeList& from) {
  to.insert(to.end(), from.begin(), from.end());
}

bool isASCIILetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isASCIIDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// A fence at the start of [start, end): at most three spaces, then a run of three or more
// backticks or tildes. Gives the fence character and the index after the run.
struct FenceRun {
  QChar marker;
  qsizetype length = 0;
  qsizetype after = 0;
};
std::optional<FenceRun> fenceRunAt(QStringView text, qsizetype start, qsizetype end) {
  qsizetype i = start;
  while (i < end && i - start < 4 && text[i] == u' ') ++i;
  if (i - start > 3 || i >= end) return std::nullopt;
  const QChar marker = text[i];
  if (marker != u'`' && marker != u'~') return std::nullopt;
  qsizetype j = i;
  while (j < end && text[j] == marker) ++j;
  if (j - i < 3) return std::nullopt;
  return FenceRun{marker, j - i, j};
}

// The first "\n", "\r\n" or "\r" at or after i before end: its location and length.
std::optional<TextRange> nextLineBreak(QStringView text, qsizetype i, qsizetype end) {
  for (; i < end; ++i) {
    if (text[i] == u'\n') return TextRange{i, 1};
    if (text[i] == u'\r') return TextRange{i, i + 1 < end && text[i + 1] == u'\n' ? 2 : 1};
  }
  return std::nullopt;
}

} // namespace

CQMarkdownEditorSpanCollector::CQMarkdownEditorSpanCollector(
    bool collectsMetadata, QString text, std::shared_ptr<const CQMarkdownSourceMap> map)
    : collectsEditingMetadata(collectsMetadata),
      source(std::move(text)),
      sourceMap(std::move(map)) {}

const markdown::LineTable& CQMarkdownEditorSpanCollector::lineTable() const {
  if (!lines_) lines_ = std::make_unique<markdown::LineTable>(source);
  return *lines_;
}

std::optional<TextRange> CQMarkdownEditorSpanCollector::sourceRange(Node node) const {
  return sourceMap->utf16Range(node.sourceRange());
}

void CQMarkdownEditorSpanCollector::visit(Node node, const InheritedSpanStyle& style) {
  switch (node.kind()) {
    case NodeKind::text:
      return visitText(node, style);
    case NodeKind::codeSpan:
      return visitCodeSpan(node, style);
    case NodeKind::codeBlock:
      return visitCodeBlock(node);
    case NodeKind::emphasis: {
      InheritedSpanStyle child = style;
      child.isEmphasized = true;
      return visitDelimited(node, child, kEmphasisPairs);
    }
    case NodeKind::strong: {
      InheritedSpanStyle child = style;
      child.isStrong = true;
      return visitDelimited(node, child, kStrongPairs);
    }
    case NodeKind::strikethrough: {
      InheritedSpanStyle child = style;
      child.isStruckThrough = true;
      return visitDelimited(node, child, kStrikethroughPairs);
    }
    case NodeKind::link:
      return visitLink(node, style);
    case NodeKind::image:
      return visitImage(node, style);
    case NodeKind::inlineHTML:
    case NodeKind::htmlBlock:
      return visitHTML(node);
    case NodeKind::heading: {
      InheritedSpanStyle child = style;
      child.headingLevel = node.headingLevel();
      return visitChildren(node, child);
    }
    case NodeKind::blockQuote: {
      InheritedSpanStyle child = style;
      child.isQuoted = true;
      return visitChildren(node, child);
    }
    default:
      return visitChildren(node, style);
  }
}

void CQMarkdownEditorSpanCollector::visitChildren(Node node, const InheritedSpanStyle& style) {
  for (Node child = node.firstChild(); child; child = child.nextSibling()) visit(child, style);
}

void CQMarkdownEditorSpanCollector::appendStyleSpans(TextRange range,
                                                     const InheritedSpanStyle& style,
                                                     bool includingHeading) {
  using Case = CQMarkdownEditorSpanKind::Case;
  if (style.isEmphasized) spans.push_back({range, Case::emphasis});
  if (style.isStrong) spans.push_back({range, Case::strong});
  if (style.isStruckThrough) spans.push_back({range, Case::strikethrough});
  if (includingHeading && style.headingLevel)
    spans.push_back({range, CQMarkdownEditorSpanKind::heading(*style.headingLevel)});
  if (style.isQuoted) spans.push_back({range, Case::quote});
}

void CQMarkdownEditorSpanCollector::insertBoundaries(const TextRange& range) {
  if (!collectsEditingMetadata) return;
  editingInsertionBoundaries.insert(range.location);
  editingInsertionBoundaries.insert(range.end());
}

std::vector<TextRange> CQMarkdownEditorSpanCollector::childRanges(Node node) const {
  std::vector<TextRange> ranges;
  for (Node child = node.firstChild(); child; child = child.nextSibling()) {
    const auto range = sourceRange(child);
    if (isValid(range)) ranges.push_back(*range);
  }
  return ranges;
}

void CQMarkdownEditorSpanCollector::visitText(Node node, const InheritedSpanStyle& style) {
  const auto r = sourceRange(node);
  if (!isValid(r)) return;
  customDecorationCandidateRanges.push_back(*r);
  if (collectsEditingMetadata) editingTextRanges.push_back(*r);
  appendStyleSpans(*r, style, true);
}

void CQMarkdownEditorSpanCollector::visitCodeSpan(Node node, const InheritedSpanStyle& style) {
  const auto full = sourceRange(node);
  const bool fullValid = isValid(full);
  if (fullValid) {
    insertBoundaries(*full);
    codeExclusionRanges.push_back(*full);
    customDelimiterExclusionRanges.push_back(*full);
  }
  const auto content = codeSpanContentRange(node);
  if (isValid(content)) {
    if (fullValid) {
      appendAll(sourceDelimiterRanges, minus(*full, {*content}));
      if (collectsEditingMetadata) editingAtoms.push_back({*full, *content});
    }
    spans.push_back({*content, CQMarkdownEditorSpanKind::Case::code});
    appendStyleSpans(*content, style, false);
    return;
  }
  if (fullValid) sourceDelimiterRanges.push_back(*full);
}

std::optional<TextRange> CQMarkdownEditorSpanCollector::codeSpanContentRange(Node node) const {
  const auto full = sourceRange(node);
  if (!isValid(full)) return std::nullopt;
  const QStringView text = QStringView(source).mid(full->location, full->length);
  const QString code = node.literal();
  auto occurrenceIn = [&](const TextRange& within) -> std::optional<TextRange> {
    if (code.isEmpty()) return std::nullopt;
    const qsizetype found = markdown::indexOf(source, code, within.location, within.end());
    if (found == basis::kNotFound) return std::nullopt;
    return TextRange{found, code.size()};
  };
  qsizetype k = 0;
  while (k < text.size() && text[k] == u'`') ++k;
  if (k >= 1) {
    const qsizetype trailing = std::min(k, text.size() - k);
    bool allBackticks = trailing >= 0;
    for (qsizetype i = text.size() - trailing; allBackticks && i < text.size(); ++i)
      allBackticks = text[i] == u'`';
    if (allBackticks && full->length - 2 * k >= 0) {
      const TextRange inner{full->location + k, full->length - 2 * k};
      if (auto found = occurrenceIn(inner)) return found;
      return inner;
    }
  }
  if (auto found = occurrenceIn(*full)) return found;
  return full;
}

void CQMarkdownEditorSpanCollector::visitCodeBlock(Node node) {
  const auto full = sourceRange(node);
  if (isValid(full)) {
    codeExclusionRanges.push_back(*full);
    customDelimiterExclusionRanges.push_back(*full);
  }
  const auto content = codeBlockContentRange(node);
  if (isValid(content)) spans.push_back({*content, CQMarkdownEditorSpanKind::Case::code});
}

std::optional<TextRange> CQMarkdownEditorSpanCollector::codeBlockContentRange(Node node) const {
  const auto full = sourceRange(node);
  if (full) {
    if (auto fenced = fencedContentRange(*full)) return fenced;
  }
  if (!isValid(full)) return std::nullopt;
  const QString code = node.literal();
  if (code.isEmpty()) return full;
  const qsizetype found = markdown::indexOf(source, code, full->location, full->end());
  if (found == basis::kNotFound) return full;
  return TextRange{found, code.size()};
}

std::optional<TextRange> CQMarkdownEditorSpanCollector::fencedContentRange(
    const TextRange& block) const {
  const QStringView text(source);
  const qsizetype end = block.end();
  const auto firstBreak = nextLineBreak(text, block.location, end);
  if (!firstBreak) return std::nullopt;
  const auto opening = fenceRunAt(text, block.location, firstBreak->location);
  if (!opening) return std::nullopt;
  const qsizetype contentStart = firstBreak->end();
  qsizetype contentEnd = end;
  qsizetype lineStart = contentStart;
  qsizetype previousBreakStart = firstBreak->location;
  while (lineStart <= end) {
    const auto lineBreak = nextLineBreak(text, lineStart, end);
    const qsizetype lineEnd = lineBreak ? lineBreak->location : end;
    const auto run = fenceRunAt(text, lineStart, lineEnd);
    bool closes = run && run->marker == opening->marker && run->length >= opening->length;
    for (qsizetype i = run ? run->after : lineEnd; closes && i < lineEnd; ++i)
      closes = markdown::isSpaceOrTab(text[i]);
    if (closes) {
      contentEnd = lineStart == contentStart ? lineStart : previousBreakStart;
      break;
    }
    if (!lineBreak) break;
    previousBreakStart = lineBreak->location;
    lineStart = lineBreak->end();
  }
  if (contentEnd < contentStart) return std::nullopt;
  return TextRange{contentStart, contentEnd - contentStart};
}

void CQMarkdownEditorSpanCollector::visitDelimited(Node node, const InheritedSpanStyle& childStyle,
                                                   const Pairs& pairs) {
  const auto r = sourceRange(node);
  if (!isValid(r)) return visitChildren(node, childStyle);
  insertBoundaries(*r);
  if (const auto match = enclosingDelimiterMatch(node, *r, pairs)) {
    const auto& [outer, inner] = *match;
    appendAll(sourceDelimiterRanges, minus(outer, {inner}));
    customDecorationCandidateRanges.push_back(inner);
    if (collectsEditingMetadata) editingTextRanges.push_back(inner);
    appendStyleSpans(inner, childStyle, true);
    return;
  }
  appendAll(sourceDelimiterRanges, minus(*r, childRanges(node)));
  visitChildren(node, childStyle);
}

std::optional<std::pair<TextRange, TextRange>>
CQMarkdownEditorSpanCollector::enclosingDelimiterMatch(Node node, const TextRange& r,
                                                       const Pairs& pairs) const {
  const Node child = node.firstChild();
  if (!child || child.nextSibling() || child.kind() != NodeKind::text) return std::nullopt;
  const QString text = child.literal();
  if (text.isEmpty() || source.isEmpty()) return std::nullopt;
  const QStringView view(source);
  // The pair test around a text found at `at`: the delimiters right before and after it.
  auto test = [&](const TextRange& at) -> std::optional<TextRange> {
    for (const auto& pair : pairs) {
      const QStringView opening(pair.opening), closing(pair.closing);
      const qsizetype start = at.location - opening.size();
      const qsizetype end = at.end() + closing.size();
      if (start < 0 || end > view.size()) continue;
      if (view.mid(start, opening.size()) != opening ||
          view.mid(at.end(), closing.size()) != closing)
        continue;
      const TextRange outer{start, end - start};
      if (markdown::intersects(outer, r)) return outer;
    }
    return std::nullopt;
  };
  if (const auto textRange = sourceRange(child)) {
    if (const auto outer = test(*textRange)) return std::pair{*outer, *textRange};
  }
  const auto line =
      lineTable().lineAt(std::min(std::max<qsizetype>(r.location, 0), view.size() - 1));
  qsizetype widest = 0;
  for (const auto& pair : pairs)
    widest = std::max({widest, QStringView(pair.opening).size(), QStringView(pair.closing).size()});
  const qsizetype w = widest + text.size();
  const qsizetype windowStart = std::max(line.start, r.location - w);
  const qsizetype windowEnd = std::min(r.end() + w, line.end);
  std::optional<std::pair<TextRange, TextRange>> best;
  qsizetype bestDistance = 0;
  for (qsizetype from = windowStart;;) {
    const qsizetype found = markdown::indexOf(view, text, from, windowEnd);
    if (found == basis::kNotFound) break;
    const TextRange occurrence{found, text.size()};
    if (const auto outer = test(occurrence)) {
      const qsizetype distance = std::abs(found - r.location);
      if (!best || distance < bestDistance) {
        best = std::pair{*outer, occurrence};
        bestDistance = distance;
      }
    }
    from = occurrence.end();
  }
  return best;
}

void CQMarkdownEditorSpanCollector::visitLink(Node node, const InheritedSpanStyle& style) {
  const auto full = sourceRange(node);
  const bool hasChildren = node.hasChildren();
  if (isValid(full) && markdown::isStringRange(source, *full)) {
    insertBoundaries(*full);
    const QStringView text = QStringView(source).mid(full->location, full->length);
    if (text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>')) {
      const TextRange label{full->location + 1, full->length - 2};
      if (collectsEditingMetadata) editingAtoms.push_back({*full, label});
      customDelimiterExclusionRanges.push_back(*full);
      appendAll(sourceDelimiterRanges, minus(*full, {label}));
      if (!hasChildren && label.length > 0) appendStyleSpans(label, style, true);
    } else if (const RangeList children = childRanges(node); !children.empty()) {
      const RangeList d = minus(*full, children);
      appendAll(sourceDelimiterRanges, d);
      appendAll(customDelimiterExclusionRanges, d);
    }
  }
  if (hasChildren) visitChildren(node, style);
}

void CQMarkdownEditorSpanCollector::visitImage(Node node, const InheritedSpanStyle& style) {
  const auto full = sourceRange(node);
  if (isValid(full)) {
    insertBoundaries(*full);
    if (const RangeList children = childRanges(node); !children.empty()) {
      const RangeList d = minus(*full, children);
      appendAll(sourceDelimiterRanges, d);
      appendAll(customDelimiterExclusionRanges, d);
    }
  }
  visitChildren(node, style);
}

void CQMarkdownEditorSpanCollector::visitHTML(Node node) {
  const auto full = sourceRange(node);
  if (!isValid(full) || !markdown::isStringRange(source, *full)) return;
  const QStringView text = QStringView(source).mid(full->location, full->length);
  if (text == u"<u>" || text == u"</u>") {
    customDecorationCandidateRanges.push_back(*full);
    return;
  }
  const TextRange r = inlineHTMLElementRange(text, *full).value_or(*full);
  customDelimiterExclusionRanges.push_back(r);
  unsupportedSourceRanges.push_back(r);
}

std::optional<TextRange> CQMarkdownEditorSpanCollector::inlineHTMLElementRange(
    QStringView text, const TextRange& range) const {
  if (!text.startsWith(u'<') || text.startsWith(u"</") || text.startsWith(u"<!") ||
      text.startsWith(u"<?") || text.endsWith(u"/>"))
    return std::nullopt;
  if (text.size() < 2 || !isASCIILetter(text[1])) return std::nullopt;
  qsizetype nameEnd = 2;
  while (nameEnd < text.size() &&
         (isASCIILetter(text[nameEnd]) || isASCIIDigit(text[nameEnd]) || text[nameEnd] == u'-'))
    ++nameEnd;
  const QString closing = QStringLiteral("</") + text.mid(1, nameEnd - 1).toString() + u'>';
  const QStringView view(source);
  // The region ends at the first "\n" or "\r" after the node (or the end of the source).
  if (!(nextBreak_.from <= range.end() && range.end() <= nextBreak_.at)) {
    qsizetype at = range.end();
    while (at < view.size() && !markdown::isLineBreakUnit(view[at])) ++at;
    nextBreak_ = {range.end(), at};
  }
  const qsizetype regionEnd = nextBreak_.at;
  const QString key = closing.toLower();
  ClosingTagSearch& search = closingTagSearches_[key];
  const bool reusable = search.regionEnd == regionEnd && search.from <= range.end() &&
                        (search.found == basis::kNotFound || search.found >= range.end());
  if (!reusable) {
    const qsizetype at = view.first(regionEnd).indexOf(closing, range.end(), Qt::CaseInsensitive);
    search = {range.end(), regionEnd, at < 0 ? basis::kNotFound : at};
  }
  const qsizetype found = search.found;
  if (found == basis::kNotFound) return std::nullopt;
  return TextRange{range.location, found + closing.size() - range.location};
}

} // namespace zentact
