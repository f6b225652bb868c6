#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/MarkdownLinks.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

#include "basis/links/LinkDetector.h"

namespace zentact::markdown {

namespace {
bool isAngleBracketed(const QString& text) {
  return text.size() >= 2 && text.startsWith(u'<') && text.endsWith(u'>');
}

// The first link the detector finds in the host, or none (also when the detector is
// unavailable: its public suffix list is missing).
std::optional<basis::DetectedLink> detectedLink(const QString& host) {
  try {
    return basis::firstLink(host);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
} // namespace

std::optional<basis::Url> RenderedDocumentBuilder::linkURL(const QString& destination) {
  const auto direct = basis::Url::fromString(destination);
  const QString prefixed = destination.startsWith(QStringLiteral("//"))
                               ? QStringLiteral("https:") + destination
                               : QStringLiteral("https://") + destination;
  const auto candidate = basis::Url::fromString(prefixed);
  if (!candidate) return direct;
  if (candidate->user()) return direct;
  const auto host = candidate->host();
  if (!host || host->isEmpty()) return direct;
  if (direct && direct->scheme() && !candidate->port()) return direct;
  if (direct && direct->host()) return candidate;
  const auto link = detectedLink(*host);
  if (link && link->range.location == 0 && link->range.length == host->size()) {
    const auto scheme = link->url.scheme();
    if (scheme && (*scheme == u"http" || *scheme == u"https")) return candidate;
  }
  return direct;
}

std::optional<std::pair<QString, QString>> RenderedDocumentBuilder::schemePrefixedAutolink(
    Node link, const QString& text) const {
  if (!isAngleBracketed(text)) return std::nullopt;
  const auto range = utf16Range(link);
  if (!range || !isStringRange(source_, *range) || range->location == 0) return std::nullopt;
  const qsizetype colon = range->location - 1;
  if (source_[colon] != u':') return std::nullopt;
  const auto start = schemeStartBeforeColon(source_, colon);
  if (!start) return std::nullopt;
  const QString prefix = source_.mid(*start, colon + 1 - *start);
  return std::pair{prefix, prefix + text};
}

bool RenderedDocumentBuilder::showsAsSourceText(const QString& prefixedText,
                                                const std::optional<QString>& destination) {
  if (!destination) return true;
  if (destination->toLower().startsWith(QStringLiteral("mailto:")) &&
      !prefixedText.toLower().contains(QStringLiteral("<mailto:")))
    return true;
  const auto scheme = parsedScheme(*destination);
  return !scheme || scheme->isEmpty();
}

void RenderedDocumentBuilder::renderLink(Node link, const CQMarkdownRenderStyle& style) {
  const auto text = sourceText(link);
  const auto destination = link.destination();
  if (text) {
    if (const auto prefixed = schemePrefixedAutolink(link, *text);
        prefixed && showsAsSourceText(prefixed->second, destination))
      return appendRun(*text, style);
  }
  CQMarkdownRenderStyle linked = style;
  linked.linkURL = destination ? linkURL(*destination) : std::nullopt;
  const bool hasChildren = link.hasChildren();
  if (text && isAngleBracketed(*text)) {
    if (hasChildren) return renderInlineChildren(link, linked);
    return appendRun(text->mid(1, text->size() - 2), linked);
  }
  if (hasChildren) return renderInlineChildren(link, linked);
  if (destination) appendRun(*destination, linked);
}

} // namespace zentact::markdown
