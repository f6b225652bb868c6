#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

namespace zentact {

namespace markdown {

namespace {
constexpr int kPunctuationThreshold = 10;

bool isASCIIPunctuation(char16_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}
} // namespace

bool isBelowPunctuationThreshold(const QString& source) {
  int count = 0;
  for (QChar c : source)
    if (isASCIIPunctuation(c.unicode()) && ++count >= kPunctuationThreshold) return false;
  return true;
}

std::optional<ParsedSource> parse(const QString& source, bool collectsEditingMetadata) {
  QByteArray utf8 = source.toUtf8();
  auto map = std::make_shared<const CQMarkdownSourceMap>(utf8);
  auto document = std::make_shared<const Document>(std::move(utf8));
  // The depth test runs on the very tree the walks use: same bytes, options and
  // extensions as a parse of its own would have.
  if (!document->isValid()) return std::nullopt;
  if (!isBelowPunctuationThreshold(source) && !document->fitsDepthLimit()) return std::nullopt;
  auto collector =
      std::make_shared<CQMarkdownEditorSpanCollector>(collectsEditingMetadata, source, map);
  collector->visit(document->root(), {});
  return ParsedSource{source, std::move(document), std::move(map), std::move(collector)};
}

} // namespace markdown

bool CQMarkdownParser::fitsNestingLimit(const QString& source) {
  if (markdown::isBelowPunctuationThreshold(source)) return true;
  const markdown::Document document(source.toUtf8());
  return document.isValid() && document.fitsDepthLimit();
}

CQMarkdownEditorAnalysis CQMarkdownParser::editorAnalysis(const QString& source) const {
  if (source.isEmpty()) return CQMarkdownEditorAnalysis::empty(source);
  const auto parsed = markdown::parse(source, false);
  if (!parsed) return CQMarkdownEditorAnalysis::literal(source);
  return CQMarkdownEditorAnalysis::fromCollector(*parsed->collector);
}

std::vector<CQMarkdownEditorSpan> CQMarkdownParser::editorSpans(const QString& source) const {
  return editorAnalysis(source).spans();
}

std::pair<markdown::RangeList, markdown::RangeList> CQMarkdownParser::collectorRanges(
    const QString& source) const {
  if (source.isEmpty()) return {};
  const auto parsed = markdown::parse(source, false);
  if (!parsed) return {{{0, source.size()}}, {{0, source.size()}}};
  return {parsed->collector->codeExclusionRanges, parsed->collector->unsupportedSourceRanges};
}

markdown::RangeList CQMarkdownParser::codeExclusionRanges(const QString& source) const {
  return collectorRanges(source).first;
}

markdown::RangeList CQMarkdownParser::unsupportedSourceRanges(const QString& source) const {
  return collectorRanges(source).second;
}

CQMarkdownRenderedDocument CQMarkdownParser::renderedDocument(const QString& source) const {
  if (source.isEmpty()) return {};
  const auto parsed = markdown::parse(source, false);
  if (!parsed)
    return CQMarkdownRenderedDocument({CQMarkdownRenderedRun(source, CQMarkdownRenderStyle())});
  const auto decorations = markdown::customDecorationMatches(source, *parsed->collector, false);
  markdown::RenderedDocumentBuilder builder(source, parsed->sourceMap, decorations.highlights,
                                            decorations.underlines,
                                            parsed->collector->unsupportedSourceRanges);
  builder.render(parsed->document->root(), CQMarkdownRenderStyle());
  return CQMarkdownRenderedDocument(builder.takeRuns());
}

} // namespace zentact
