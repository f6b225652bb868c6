#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownSourceAlignment.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include <algorithm>

namespace zentact::markdown {

using basis::TextRange;

namespace {
const QString kBlockSeparator = QStringLiteral("\n\n");
const QString kLineSeparator = QStringLiteral("\n");

bool isList(Node node) {
  return node.kind() == NodeKind::unorderedList || node.kind() == NodeKind::orderedList;
}

bool isLineBreakScalar(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}
} // namespace

bool containsBlankLine(QStringView text) {
  int feeds = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' || text[i] == u'\r') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      if (++feeds >= 2) return true;
    }
  }
  return false;
}

std::optional<std::vector<DecoratedPiece>> decoratedPieces(const QString& source,
                                                           const std::optional<TextRange>& range,
                                                           const QString& literal,
                                                           const MatchIndex& highlights,
                                                           const MatchIndex& underlines) {
  if (!range) return std::nullopt;
  const MatchList keptHighlights = highlights.intersecting(*range);
  const MatchList keptUnderlines = underlines.intersecting(*range);
  if (keptHighlights.empty() && keptUnderlines.empty()) return std::nullopt;
  if (!isStringRange(source, *range)) return std::nullopt;
  const auto map =
      textOffsetMap(source.mid(range->location, range->length), literal, range->location);
  if (!map) return std::nullopt;
  std::vector<qsizetype> cuts{range->location, range->end()};
  RangeList delimiters;
  for (const MatchList* kept : {&keptHighlights, &keptUnderlines}) {
    for (const auto& match : *kept) {
      for (const TextRange& part :
           {match.openingDelimiterRange, match.contentRange, match.closingDelimiterRange}) {
        const TextRange overlap = intersection(part, *range);
        if (overlap.length > 0) {
          cuts.push_back(overlap.location);
          cuts.push_back(overlap.end());
        }
      }
      delimiters.push_back(match.openingDelimiterRange);
      delimiters.push_back(match.closingDelimiterRange);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<DecoratedPiece> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const TextRange piece{cuts[i], cuts[i + 1] - cuts[i]};
    if (std::any_of(delimiters.begin(), delimiters.end(),
                    [&](const TextRange& d) { return intersects(d, piece); }))
      continue;
    auto text = textForSourceRange(piece, literal, *map);
    if (!text) continue;
    auto inContent = [&](const MatchList& kept) {
      return std::any_of(kept.begin(), kept.end(), [&](const auto& match) {
        return containsRange(match.contentRange, piece);
      });
    };
    pieces.push_back({std::move(*text), inContent(keptHighlights), inContent(keptUnderlines)});
  }
  return pieces;
}

RenderedDocumentBuilder::RenderedDocumentBuilder(
    QString source, std::shared_ptr<const CQMarkdownSourceMap> sourceMap,
    const MatchList& highlightMatches, const MatchList& underlineMatches,
    RangeList unsupportedSourceRanges)
    : source_(std::move(source)),
      sourceMap_(std::move(sourceMap)),
      highlights_(highlightMatches),
      underlines_(underlineMatches),
      unsupported_(unsupportedSourceRanges) {}

UnsupportedRangeIndex::UnsupportedRangeIndex(const RangeList& ranges) {
  for (const TextRange& range : ranges) byLocation_[range.location].push_back(range);
}

std::optional<TextRange> UnsupportedRangeIndex::covering(const TextRange& child) const {
  auto it = byLocation_.find(child.location);
  if (it == byLocation_.end()) return std::nullopt;
  for (const TextRange& range : it->second)
    if (range.end() >= child.end()) return range;
  return std::nullopt;
}

std::optional<TextRange> RenderedDocumentBuilder::utf16Range(Node node) const {
  return sourceMap_->utf16Range(node.sourceRange());
}

std::optional<QString> RenderedDocumentBuilder::sourceText(Node node) const {
  const auto range = utf16Range(node);
  if (!range || !isStringRange(source_, *range)) return std::nullopt;
  return source_.mid(range->location, range->length);
}

void RenderedDocumentBuilder::appendRun(const QString& text, const CQMarkdownRenderStyle& style) {
  if (!text.isEmpty()) runs_.emplace_back(text, style);
}

CQMarkdownRenderStyle RenderedDocumentBuilder::decoratedStyle(
    Node node, const CQMarkdownRenderStyle& style) const {
  CQMarkdownRenderStyle decorated = style;
  const auto range = utf16Range(node);
  if (range && range->length >= 1) {
    if (highlights_.contentContains(*range)) decorated.isHighlighted = true;
    if (underlines_.contentContains(*range)) decorated.isUnderlined = true;
  }
  return decorated;
}

void RenderedDocumentBuilder::render(Node node, const CQMarkdownRenderStyle& style) {
  CQMarkdownRenderStyle s = decoratedStyle(node, style);
  switch (node.kind()) {
    case NodeKind::document:
      return renderBlockChildren(node, s);
    case NodeKind::paragraph:
      return renderInlineChildren(node, s);
    case NodeKind::heading:
      s.headingLevel = node.headingLevel();
      return renderInlineChildren(node, s);
    case NodeKind::text:
      return renderText(node, s);
    case NodeKind::codeSpan:
    case NodeKind::codeBlock:
      s.isCode = true;
      return appendRun(node.literal(), s);
    case NodeKind::inlineHTML:
      if (isUnderlineDelimiter(node)) return;
      return appendRun(node.literal(), s);
    case NodeKind::htmlBlock:
      return appendRun(node.literal(), s);
    case NodeKind::emphasis:
      s.isEmphasized = true;
      return renderInlineChildren(node, s);
    case NodeKind::strong:
      s.isStrong = true;
      return renderInlineChildren(node, s);
    case NodeKind::strikethrough:
      s.isStruckThrough = true;
      return renderInlineChildren(node, s);
    case NodeKind::link:
      return renderLink(node, s);
    case NodeKind::softBreak:
    case NodeKind::lineBreak:
      return appendRun(kLineSeparator, s);
    case NodeKind::blockQuote:
      s.isQuoted = true;
      return renderBlockChildren(node, s);
    case NodeKind::unorderedList:
    case NodeKind::orderedList:
      return renderList(node, s);
    case NodeKind::listItem:
      return renderListItem(node, std::nullopt, false, s);
    case NodeKind::thematicBreak:
      s.isThematicBreak = true;
      return appendRun(QStringLiteral("\u2014"), s);
    default:
      return renderInlineChildren(node, s);
  }
}

void RenderedDocumentBuilder::renderBlockChildren(Node node, const CQMarkdownRenderStyle& style) {
  bool first = true;
  for (Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (!first) runs_.emplace_back(kBlockSeparator, style);
    first = false;
    render(child, style);
  }
}

void RenderedDocumentBuilder::renderInlineChildren(Node node, const CQMarkdownRenderStyle& style) {
  for (Node child = node.firstChild(); child;) {
    if (const auto range = utf16Range(child)) {
      const auto covering = unsupported_.covering(*range);
      if (covering && isStringRange(source_, *covering)) {
        CQMarkdownRenderStyle plain;
        plain.linkURL = style.linkURL;
        appendRun(source_.mid(covering->location, covering->length), plain);
        child = siblingAfterCovered(child, *covering, [&](Node n) { return utf16Range(n); });
        continue;
      }
    }
    render(child, style);
    child = child.nextSibling();
  }
}

void RenderedDocumentBuilder::renderList(Node list, const CQMarkdownRenderStyle& style) {
  const QString separator = listItemSeparator(list);
  const bool ordered = list.kind() == NodeKind::orderedList;
  qint64 number = list.listStart();
  bool first = true;
  for (Node item = list.firstChild(); item; item = item.nextSibling()) {
    if (!first) runs_.emplace_back(separator, style);
    first = false;
    renderListItem(item, number, ordered, style);
    ++number;
  }
}

QString RenderedDocumentBuilder::listItemSeparator(Node list) const {
  const std::vector<Node> items = list.children();
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index + 1 < items.size()) {
      if (const auto text = sourceText(items[index]); text && !text->isEmpty()) {
        const Characters characters(*text);
        const QStringView last = characters.at(characters.previous(text->size()));
        if (isLineBreakScalar(firstScalar(last))) return kBlockSeparator;
      }
    }
    const std::vector<Node> children = items[index].children();
    for (std::size_t c = 0; c + 1 < children.size(); ++c) {
      const auto a = utf16Range(children[c]);
      const auto b = utf16Range(children[c + 1]);
      if (a && b && b->location >= a->end() &&
          isStringRange(source_, {a->end(), b->location - a->end()})) {
        if (containsBlankLine(QStringView(source_).mid(a->end(), b->location - a->end())))
          return kBlockSeparator;
      } else if (!isList(children[c + 1])) {
        return kBlockSeparator;
      }
    }
  }
  return kLineSeparator;
}

QString RenderedDocumentBuilder::blockSeparator(Node a, Node b) const {
  const auto ra = utf16Range(a);
  const auto rb = utf16Range(b);
  if (ra && rb && rb->location >= ra->end() &&
      isStringRange(source_, {ra->end(), rb->location - ra->end()}))
    return containsBlankLine(QStringView(source_).mid(ra->end(), rb->location - ra->end()))
               ? kBlockSeparator
               : kLineSeparator;
  return isList(b) ? kLineSeparator : kBlockSeparator;
}

void RenderedDocumentBuilder::renderListItem(Node item, std::optional<qint64> marker, bool ordered,
                                             const CQMarkdownRenderStyle& style) {
  if (marker) {
    QString text = QString(QStringLiteral("  ")).repeated(listDepth_);
    text += ordered ? QString::number(*marker) + QStringLiteral(". ") : QStringLiteral("\u2022 ");
    runs_.emplace_back(text, style);
    ++listDepth_;
  }
  Node previous;
  for (Node child = item.firstChild(); child; child = child.nextSibling()) {
    if (previous) runs_.emplace_back(blockSeparator(previous, child), style);
    render(child, style);
    previous = child;
  }
  if (marker) --listDepth_;
}

void RenderedDocumentBuilder::renderText(Node node, const CQMarkdownRenderStyle& style) {
  if (node.literalIsEmpty()) return;
  const QString literal = node.literal();
  const auto range = utf16Range(node);
  const auto pieces = decoratedPieces(source_, range, literal, highlights_, underlines_);
  if (!pieces) return appendRun(literal, style);
  for (const DecoratedPiece& piece : *pieces) {
    CQMarkdownRenderStyle pieceStyle = style;
    if (piece.isHighlighted) pieceStyle.isHighlighted = true;
    if (piece.isUnderlined) pieceStyle.isUnderlined = true;
    appendRun(piece.text, pieceStyle);
  }
}

bool RenderedDocumentBuilder::isUnderlineDelimiter(Node node) const {
  const auto range = utf16Range(node);
  return range && range->length >= 1 && underlines_.isDelimiter(*range);
}

} // namespace zentact::markdown
