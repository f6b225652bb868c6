#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/HTMLRenderContext.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

namespace zentact {

using basis::TextRange;
using markdown::Node;
using markdown::NodeKind;

CQMarkdownHTMLRenderer::Options::Options(const QSet<QString>& schemes,
                                         std::optional<QString> cssClass)
    : highlightCSSClass(std::move(cssClass)) {
  for (const QString& scheme : schemes) safeLinkSchemes.insert(scheme.toLower());
}

QString CQMarkdownHTMLRenderer::escapedHTML(QStringView text) {
  QString escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        escaped += QStringLiteral("&amp;");
        break;
      case u'<':
        escaped += QStringLiteral("&lt;");
        break;
      case u'>':
        escaped += QStringLiteral("&gt;");
        break;
      case u'"':
        escaped += QStringLiteral("&quot;");
        break;
      case u'\'':
        escaped += QStringLiteral("&#39;");
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

QString CQMarkdownHTMLRenderer::renderedHTML(const QString& source, const Options& options) {
  if (source.isEmpty()) return QString();
  const auto parsed = markdown::parse(source, false);
  if (!parsed) return QStringLiteral("<pre>") + escapedHTML(source) + QStringLiteral("</pre>");
  const auto decorations = markdown::customDecorationMatches(source, *parsed->collector, false);
  const markdown::HTMLRenderContext context(source, parsed->sourceMap, decorations,
                                            parsed->collector->unsupportedSourceRanges,
                                            options.safeLinkSchemes, options.highlightCSSClass);
  markdown::CQMarkdownHTMLStyle style;
  style.highlightCSSClass = options.highlightCSSClass;
  return context.renderNode(parsed->document->root(), style);
}

namespace markdown {

QString CQMarkdownHTMLStyle::wrappedHTML(const QString& escaped) const {
  QString html = escaped;
  auto wrap = [&](QStringView open, QStringView close) {
    html = open.toString() + html + close.toString();
  };
  if (isCode) wrap(u"<code>", u"</code>");
  if (isStrong) wrap(u"<strong>", u"</strong>");
  if (isEmphasized) wrap(u"<em>", u"</em>");
  if (isStruckThrough) wrap(u"<del>", u"</del>");
  if (isUnderlined) wrap(u"<u>", u"</u>");
  if (isHighlighted) {
    if (highlightCSSClass && !highlightCSSClass->isEmpty())
      html = QStringLiteral("<mark class=\"") +
             CQMarkdownHTMLRenderer::escapedHTML(*highlightCSSClass) + QStringLiteral("\">") +
             html + QStringLiteral("</mark>");
    else
      wrap(u"<mark>", u"</mark>");
  }
  if (linkDestination) {
    QString open =
        QStringLiteral("<a href=\"") + CQMarkdownHTMLRenderer::escapedHTML(*linkDestination) + u'"';
    if (linkTitle)
      open += QStringLiteral(" title=\"") + CQMarkdownHTMLRenderer::escapedHTML(*linkTitle) + u'"';
    html = open + u'>' + html + QStringLiteral("</a>");
  }
  return html;
}

QString tagWrapped(const QString& content, QStringView tag) {
  if (content.isEmpty()) return content;
  return u'<' + tag.toString() + u'>' + content + QStringLiteral("</") + tag.toString() + u'>';
}

HTMLRenderContext::HTMLRenderContext(const QString& source_,
                                     std::shared_ptr<const CQMarkdownSourceMap> sourceMap_,
                                     const DecorationMatches& decorations,
                                     const RangeList& unsupported_, const QSet<QString>& schemes,
                                     const std::optional<QString>& cssClass)
    : source(source_),
      sourceMap(std::move(sourceMap_)),
      highlightMatches(decorations.highlights),
      underlineMatches(decorations.underlines),
      unsupported(unsupported_),
      safeLinkSchemes(schemes),
      highlightCSSClass(cssClass) {}

std::optional<TextRange> HTMLRenderContext::nodeRange(Node node) const {
  return sourceMap->utf16Range(node.sourceRange());
}

CQMarkdownHTMLStyle HTMLRenderContext::nodeStyle(Node node,
                                                 const CQMarkdownHTMLStyle& style) const {
  CQMarkdownHTMLStyle s = style;
  const auto range = nodeRange(node);
  if (range && range->length >= 1) {
    if (highlightMatches.contentContains(*range)) s.isHighlighted = true;
    if (underlineMatches.contentContains(*range)) s.isUnderlined = true;
  }
  return s;
}

namespace {
QString styled(const QString& text, const CQMarkdownHTMLStyle& style) {
  return style.wrappedHTML(CQMarkdownHTMLRenderer::escapedHTML(text));
}
} // namespace

QString HTMLRenderContext::renderNode(Node node, const CQMarkdownHTMLStyle& style) const {
  CQMarkdownHTMLStyle s = nodeStyle(node, style);
  switch (node.kind()) {
    case NodeKind::document:
      return renderBlockChildren(node, s);
    case NodeKind::paragraph:
      return tagWrapped(renderInlineChildren(node, s), u"p");
    case NodeKind::heading: {
      const int level = std::clamp(node.headingLevel(), 1, 6);
      return tagWrapped(renderInlineChildren(node, s), QString(QStringLiteral("h%1")).arg(level));
    }
    case NodeKind::text:
      return renderText(node, s);
    case NodeKind::codeSpan: {
      if (node.literalIsEmpty()) return QString();
      s.isCode = true;
      return styled(node.literal(), s);
    }
    case NodeKind::codeBlock:
      return QStringLiteral("<pre><code>") + CQMarkdownHTMLRenderer::escapedHTML(node.literal()) +
             QStringLiteral("</code></pre>");
    case NodeKind::inlineHTML: {
      const auto range = nodeRange(node);
      if (range && underlineMatches.isDelimiter(*range)) return QString();
      if (node.literalIsEmpty()) return QString();
      return styled(node.literal(), s);
    }
    case NodeKind::htmlBlock:
      if (node.literalIsEmpty()) return QString();
      return tagWrapped(styled(node.literal(), s), u"p");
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
      return QStringLiteral("<br>");
    case NodeKind::blockQuote:
      return tagWrapped(renderBlockChildren(node, s), u"blockquote");
    case NodeKind::unorderedList:
      return renderList(node, u"ul", std::nullopt, s);
    case NodeKind::orderedList:
      return renderList(node, u"ol", node.listStart(), s);
    case NodeKind::listItem:
      return tagWrapped(renderListItemContent(node, s), u"li");
    case NodeKind::thematicBreak:
      return QStringLiteral("<hr>");
    default:
      return renderInlineChildren(node, s);
  }
}

QString HTMLRenderContext::renderBlockChildren(Node node, const CQMarkdownHTMLStyle& style) const {
  QString html;
  for (Node child = node.firstChild(); child; child = child.nextSibling()) {
    const QString part = renderNode(child, style);
    if (part.isEmpty()) continue;
    if (!html.isEmpty()) html += u'\n';
    html += part;
  }
  return html;
}

QString HTMLRenderContext::renderList(Node list, QStringView tag, std::optional<int> start,
                                      const CQMarkdownHTMLStyle& style) const {
  QString body;
  bool any = false;
  for (Node child = list.firstChild(); child; child = child.nextSibling()) {
    QString entry;
    if (child.kind() == NodeKind::listItem) {
      entry =
          QStringLiteral("<li>") + renderListItemContent(child, style) + QStringLiteral("</li>");
    } else if (const QString html = renderNode(child, style); !html.isEmpty()) {
      entry = QStringLiteral("<li>") + html + QStringLiteral("</li>");
    } else {
      continue;
    }
    if (any) body += u'\n';
    body += entry;
    any = true;
  }
  if (!any) return QString();
  QString open = u'<' + tag.toString() + u'>';
  if (start && tag == u"ol" && *start != 1)
    open = QStringLiteral("<ol start=\"") + QString::number(*start) + QStringLiteral("\">");
  return open + u'\n' + body + u'\n' + QStringLiteral("</") + tag.toString() + u'>';
}

QString HTMLRenderContext::renderListItemContent(Node item,
                                                 const CQMarkdownHTMLStyle& style) const {
  QString html;
  bool first = true;
  for (Node child = item.firstChild(); child; child = child.nextSibling()) {
    const QString part = first && child.kind() == NodeKind::paragraph
                             ? renderInlineChildren(child, style)
                             : renderNode(child, style);
    first = false;
    if (part.isEmpty()) continue;
    if (!html.isEmpty()) html += u'\n';
    html += part;
  }
  return html;
}

QString HTMLRenderContext::renderInlineChildren(Node node, const CQMarkdownHTMLStyle& style) const {
  QString html;
  for (Node child = node.firstChild(); child;) {
    if (const auto range = nodeRange(child)) {
      const auto covering = unsupported.covering(*range);
      if (covering && isStringRange(source, *covering)) {
        CQMarkdownHTMLStyle plain;
        plain.linkDestination = style.linkDestination;
        plain.linkTitle = style.linkTitle;
        const QString text = source.mid(covering->location, covering->length);
        if (!text.isEmpty()) html += styled(text, plain);
        child = siblingAfterCovered(child, *covering, [&](Node n) { return nodeRange(n); });
        continue;
      }
    }
    html += renderNode(child, style);
    child = child.nextSibling();
  }
  return html;
}

QString HTMLRenderContext::renderText(Node node, const CQMarkdownHTMLStyle& style) const {
  if (node.literalIsEmpty()) return QString();
  const QString literal = node.literal();
  const auto pieces =
      decoratedPieces(source, nodeRange(node), literal, highlightMatches, underlineMatches);
  if (!pieces) return styled(literal, style);
  QString html;
  for (const DecoratedPiece& piece : *pieces) {
    if (piece.text.isEmpty()) continue;
    CQMarkdownHTMLStyle pieceStyle = style;
    if (piece.isHighlighted) pieceStyle.isHighlighted = true;
    if (piece.isUnderlined) pieceStyle.isUnderlined = true;
    html += styled(piece.text, pieceStyle);
  }
  return html;
}

} // namespace markdown

} // namespace zentact
