#pragma once
// The walk of the HTML renderer: the style in force while inline content is walked and
// the state of one call, fixed before the walk and only read during it.

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace zentact::markdown {

struct CQMarkdownHTMLStyle {
  bool isEmphasized = false;
  bool isStrong = false;
  bool isCode = false;
  bool isStruckThrough = false;
  bool isHighlighted = false;
  std::optional<QString> highlightCSSClass;
  bool isUnderlined = false;
  std::optional<QString> linkDestination; // sanitised; none outside links and when refused
  std::optional<QString> linkTitle;

  // Tags around already escaped text; the first is innermost.
  QString wrappedHTML(const QString& escaped) const;
};

// "<tag>content</tag>", or nothing for empty content.
QString tagWrapped(const QString& content, QStringView tag);

class HTMLRenderContext {
public:
  HTMLRenderContext(const QString& source, std::shared_ptr<const CQMarkdownSourceMap> sourceMap,
                    const DecorationMatches& decorations, const RangeList& unsupported,
                    const QSet<QString>& safeLinkSchemes,
                    const std::optional<QString>& highlightCSSClass);

  QString renderNode(Node node, const CQMarkdownHTMLStyle& style) const;

  const QString& source;
  std::shared_ptr<const CQMarkdownSourceMap> sourceMap;
  MatchIndex highlightMatches;
  MatchIndex underlineMatches;
  UnsupportedRangeIndex unsupported;
  const QSet<QString>& safeLinkSchemes;
  const std::optional<QString>& highlightCSSClass;

private:
  std::optional<basis::TextRange> nodeRange(Node node) const;
  CQMarkdownHTMLStyle nodeStyle(Node node, const CQMarkdownHTMLStyle& style) const;
  QString renderBlockChildren(Node node, const CQMarkdownHTMLStyle& style) const;
  QString renderInlineChildren(Node node, const CQMarkdownHTMLStyle& style) const;
  QString renderList(Node list, QStringView tag, std::optional<int> start,
                     const CQMarkdownHTMLStyle& style) const;
  QString renderListItemContent(Node item, const CQMarkdownHTMLStyle& style) const;
  QString renderText(Node node, const CQMarkdownHTMLStyle& style) const;
  QString renderLink(Node link, const CQMarkdownHTMLStyle& style) const;
  // (scheme prefix, prefix followed by the bracketed source of the link).
  std::optional<std::pair<QString, QString>> schemePrefixedAutolink(
      Node link, const std::optional<QString>& sourceText) const;
  std::optional<basis::TextRange> angleBracketRange(qsizetype start, qsizetype end) const;
  bool showsAutolinkSourceLiterally(const QString& mergedText,
                                    const std::optional<QString>& destination) const;
};

} // namespace zentact::markdown
