// Links of the HTML renderer: the scheme rule that decides whether a link becomes an
// anchor, titles, and the shapes in which the parser splits what the writer meant as one
// link (a scheme written in front of an angle-bracket autolink, links without text).
//
// Destinations are parsed strictly (RFC 3986, basis::UrlComponents): text holding
// characters the syntax does not allow (spaces, angle brackets, non-ASCII letters) gets no
// anchor. A scheme prefix merged with a bracketed autolink always holds "<" and ">", so
// such a merge never forms an href; those links are decided by the literal-source rule
// of renderLink alone.

#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"
#include "CorvaneAppKit/markdown-model/HTMLRenderContext.h"
#include "CorvaneAppKit/markdown-model/MarkdownLinks.h"

namespace zentact {

using basis::TextRange;
using markdown::Node;

bool CQMarkdownHTMLRenderer::isEmailAddress(const QString& text) {
  for (QChar c : text)
    if (c.isSpace()) return false;
  if (text.contains(u'/') || text.contains(u':')) return false;
  const QStringList parts = text.split(u'@');
  if (parts.size() != 2 || parts[0].isEmpty()) return false;
  const QString& domain = parts[1];
  return domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.');
}

std::optional<QString> CQMarkdownHTMLRenderer::sanitizedLinkDestination(
    const std::optional<QString>& destination, const QSet<QString>& safeLinkSchemes) {
  if (!destination) return std::nullopt;
  const QString trimmed = markdown::trimmedWhitespaceAndNewlines(*destination);
  if (trimmed.isEmpty()) return std::nullopt;
  const auto scheme = markdown::parsedScheme(trimmed);
  if (scheme && !scheme->isEmpty()) {
    if (safeLinkSchemes.contains(*scheme)) return trimmed;
    return std::nullopt; // a refused scheme never falls through to the e-mail rule
  }
  if (safeLinkSchemes.contains(QStringLiteral("mailto")) && isEmailAddress(trimmed))
    return QStringLiteral("mailto:") + trimmed;
  return std::nullopt;
}

namespace markdown {

namespace {
std::optional<QString> normalizedLinkTitle(const std::optional<QString>& title) {
  if (!title) return std::nullopt;
  QString trimmed = trimmedWhitespaceAndNewlines(*title);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

bool isAngleBracketed(QStringView text) {
  return text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>');
}

QString styledText(const QString& text, const CQMarkdownHTMLStyle& style) {
  return style.wrappedHTML(CQMarkdownHTMLRenderer::escapedHTML(text));
}
} // namespace

std::optional<TextRange> HTMLRenderContext::angleBracketRange(qsizetype start,
                                                              qsizetype end) const {
  const QStringView text(source);
  qsizetype opening = basis::kNotFound;
  if (start < text.size() && text[start] == u'<')
    opening = start;
  else if (start > 0 && text[start - 1] == u'<')
    opening = start - 1;
  if (opening == basis::kNotFound) return std::nullopt;
  qsizetype closingEnd = basis::kNotFound;
  if (end > 0 && text[end - 1] == u'>')
    closingEnd = end;
  else if (end < text.size() && text[end] == u'>')
    closingEnd = end + 1;
  if (closingEnd == basis::kNotFound) return std::nullopt;
  return TextRange{opening, closingEnd - opening};
}

std::optional<std::pair<QString, QString>> HTMLRenderContext::schemePrefixedAutolink(
    Node link, const std::optional<QString>& sourceText) const {
  const auto range = nodeRange(link);
  std::optional<QString> text = sourceText;
  if (!text && range && isStringRange(source, *range))
    text = source.mid(range->location, range->length);
  if (!range) return std::nullopt;
  QString bracketed;
  qsizetype colon = 0;
  if (text && isAngleBracketed(*text) && range->location > 0) {
    bracketed = *text;
    colon = range->location - 1;
  } else {
    const auto brackets = angleBracketRange(range->location, range->end());
    if (!brackets || brackets->location == 0) return std::nullopt;
    bracketed = source.mid(brackets->location, brackets->length);
    colon = brackets->location - 1;
  }
  if (source[colon] != u':') return std::nullopt;
  const auto start = schemeStartBeforeColon(source, colon);
  if (!start) return std::nullopt;
  const QString prefix = source.mid(*start, colon + 1 - *start);
  return std::pair{prefix, prefix + bracketed};
}

bool HTMLRenderContext::showsAutolinkSourceLiterally(
    const QString& mergedText, const std::optional<QString>& destination) const {
  if (!destination) return true;
  if (destination->toLower().startsWith(QStringLiteral("mailto:")) &&
      !mergedText.toLower().contains(QStringLiteral("<mailto:")))
    return true;
  const auto scheme = parsedScheme(*destination);
  if (!scheme || scheme->isEmpty()) return true;
  return !safeLinkSchemes.contains(*scheme);
}

QString HTMLRenderContext::renderLink(Node link, const CQMarkdownHTMLStyle& style) const {
  std::optional<QString> text;
  if (const auto range = nodeRange(link); range && isStringRange(source, *range))
    text = source.mid(range->location, range->length);
  const auto destination = link.destination();
  if (text) {
    const auto prefixed = schemePrefixedAutolink(link, text);
    if (prefixed &&
        !CQMarkdownHTMLRenderer::sanitizedLinkDestination(prefixed->second, safeLinkSchemes) &&
        showsAutolinkSourceLiterally(prefixed->second, destination))
      return text->isEmpty() ? QString() : styledText(*text, style);
  }
  CQMarkdownHTMLStyle linked = style;
  linked.linkDestination =
      CQMarkdownHTMLRenderer::sanitizedLinkDestination(destination, safeLinkSchemes);
  linked.linkTitle = normalizedLinkTitle(link.title());
  const bool hasChildren = link.hasChildren();
  if (text && isAngleBracketed(*text) && !hasChildren) {
    const QString shown = text->mid(1, text->size() - 2);
    return shown.isEmpty() ? QString() : styledText(shown, linked);
  }
  if (!hasChildren) {
    if (!destination || destination->isEmpty()) return QString();
    return styledText(*destination, linked);
  }
  return renderInlineChildren(link, linked);
}

} // namespace markdown

} // namespace zentact
