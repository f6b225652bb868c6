#pragma once
// The walk over a parsed document that produces the runs of a rendered document: the text
// each node contributes, separators between blocks and list items, list markers, links,
// and the kit's highlight and underline decorations cut into the text with their
// delimiters dropped. One builder per build, on one thread.

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownRenderedDocument.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zentact::markdown {

// The raw HTML ranges the collector reports as unsupported, looked up by where they start.
class UnsupportedRangeIndex {
public:
  explicit UnsupportedRangeIndex(const RangeList& ranges);
  // The first range, in stored order, that starts where the child starts and reaches its end.
  std::optional<basis::TextRange> covering(const basis::TextRange& child) const;

private:
  std::unordered_map<qsizetype, std::vector<basis::TextRange>> byLocation_;
};

// The first sibling from `child` on that has no range or does not lie inside `covering`;
// at least the one after `child`.
template <typename RangeOf>
Node siblingAfterCovered(Node child, const basis::TextRange& covering, RangeOf rangeOf) {
  Node next = child.nextSibling();
  for (Node n = next; n; n = n.nextSibling()) {
    const std::optional<basis::TextRange> range = rangeOf(n);
    if (!range || !containsRange(covering, *range)) break;
    next = n.nextSibling();
  }
  return next;
}

class RenderedDocumentBuilder {
public:
  RenderedDocumentBuilder(QString source, std::shared_ptr<const CQMarkdownSourceMap> sourceMap,
                          const MatchList& highlightMatches, const MatchList& underlineMatches,
                          RangeList unsupportedSourceRanges);

  void render(Node node, const CQMarkdownRenderStyle& style);
  std::vector<CQMarkdownRenderedRun> takeRuns() { return std::move(runs_); }
  int listDepth() const { return listDepth_; }

  void appendRun(const QString& text, const CQMarkdownRenderStyle& style);
  void renderInlineChildren(Node node, const CQMarkdownRenderStyle& style);
  std::optional<basis::TextRange> utf16Range(Node node) const;
  std::optional<QString> sourceText(Node node) const;

  // Link rules, also used on their own by tests.
  static std::optional<basis::Url> linkURL(const QString& destination);
  // (scheme prefix, prefix followed by the link's source text) of an angle-bracket
  // autolink written right after a scheme and a colon.
  std::optional<std::pair<QString, QString>> schemePrefixedAutolink(Node link,
                                                                    const QString& text) const;
  static bool showsAsSourceText(const QString& prefixedText,
                                const std::optional<QString>& destination);

private:
  CQMarkdownRenderStyle decoratedStyle(Node node, const CQMarkdownRenderStyle& style) const;
  void renderBlockChildren(Node node, const CQMarkdownRenderStyle& style);
  void renderList(Node list, const CQMarkdownRenderStyle& style);
  void renderListItem(Node item, std::optional<qint64> marker, bool ordered,
                      const CQMarkdownRenderStyle& style);
  QString listItemSeparator(Node list) const;
  QString blockSeparator(Node a, Node b) const;
  void renderText(Node node, const CQMarkdownRenderStyle& style);
  void renderLink(Node link, const CQMarkdownRenderStyle& style);
  bool isUnderlineDelimiter(Node node) const;

  QString source_;
  std::shared_ptr<const CQMarkdownSourceMap> sourceMap_;
  MatchIndex highlights_;
  MatchIndex underlines_;
  UnsupportedRangeIndex unsupported_;
  std::vector<CQMarkdownRenderedRun> runs_;
  int listDepth_ = 0;
};

// A text node's literal text cut at the decoration boundaries inside its source range,
// delimiters dropped; none when the node meets no decoration or its source and literal
// text cannot be aligned (the caller then shows the whole text).
struct DecoratedPiece {
  QString text;
  bool isHighlighted = false;
  bool isUnderlined = false;
};
std::optional<std::vector<DecoratedPiece>> decoratedPieces(
    const QString& source, const std::optional<basis::TextRange>& range, const QString& literal,
    const MatchIndex& highlights, const MatchIndex& underlines);

// Whether the text holds a blank line (two line feeds once CR LF and CR became LF).
bool containsBlankLine(QStringView text);

} // namespace zentact::markdown
