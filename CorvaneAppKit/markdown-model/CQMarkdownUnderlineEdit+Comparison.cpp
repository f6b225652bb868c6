// What the underline edit compares before and after a rewrite, so that it accepts only a
// rewrite that changes underlining and nothing else: the rendered text as runs of equal
// style, with the white space that lays out plain text made canonical, and the block
// structure with each block's blank-trimmed content range.

#include "CorvaneAppKit/markdown-model/CQMarkdownDecorations.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownEditorSpanCollector.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"
#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"
#include "CorvaneAppKit/markdown-model/MarkdownText.h"
#include "CorvaneAppKit/markdown-model/RenderedDocumentBuilder.h"

#include "basis/text/Normalization.h"

namespace zentact {

using basis::TextRange;
using markdown::Node;
using markdown::NodeKind;
using Edit = CQMarkdownUnderlineEdit;

bool Edit::SemanticRun::operator==(const SemanticRun& other) const {
  return style == other.style && (text == other.text || basis::canonicallyEqual(text, other.text));
}

void Edit::appendSemanticRun(const QString& text, const CQMarkdownRenderStyle& style,
                             std::vector<SemanticRun>& runs) {
  if (text.isEmpty()) return;
  if (!runs.empty() && runs.back().style == style)
    runs.back().text += text;
  else
    runs.push_back({text, style});
}

std::vector<Edit::SemanticRun> Edit::semanticRuns(const std::vector<CQMarkdownRenderedRun>& input,
                                                  bool keepingUnderline) {
  std::vector<SemanticRun> runs;
  for (const auto& run : input) {
    CQMarkdownRenderStyle style = run.style();
    if (!keepingUnderline) style.isUnderlined = false;
    appendSemanticRun(run.text(), style, runs);
  }
  return runs;
}

namespace {
bool isLayoutWhitespace(QStringView c) {
  return c == u" " || c == u"\t" || c == u"\n" || c == u"\r\n" || c == u"\r";
}
bool isLineBreakCharacter(QStringView c) {
  return c == u"\n" || c == u"\r\n" || c == u"\r";
}
} // namespace

std::vector<Edit::SemanticRun> Edit::normalizedSemanticRuns(
    const std::vector<CQMarkdownRenderedRun>& input) {
  std::vector<SemanticRun> result;
  QString pending;
  std::vector<qsizetype> pendingBreakEnds; // where each line break of pending ends
  auto flush = [&] {
    if (!result.empty() && !pending.isEmpty()) {
      if (pendingBreakEnds.empty()) {
        appendSemanticRun(pending, CQMarkdownRenderStyle(), result);
      } else {
        const qsizetype breaks =
            std::min<qsizetype>(static_cast<qsizetype>(pendingBreakEnds.size()), 2);
        appendSemanticRun(QString(breaks, u'\n') + pending.mid(pendingBreakEnds.back()),
                          CQMarkdownRenderStyle(), result);
      }
    }
    pending.clear();
    pendingBreakEnds.clear();
  };
  for (const SemanticRun& run : semanticRuns(input, true)) {
    const CQMarkdownRenderStyle& s = run.style;
    const bool layout = !s.isEmphasized && !s.isStrong && !s.isCode && !s.isStruckThrough &&
                        !s.isHighlighted && !s.isUnderlined && !s.isThematicBreak && !s.linkURL;
    const markdown::Characters characters(run.text);
    for (qsizetype i = 0; i < characters.size();) {
      const qsizetype next = characters.next(i);
      const QStringView c = QStringView(run.text).mid(i, next - i);
      if (layout && isLayoutWhitespace(c)) {
        pending += c;
        if (isLineBreakCharacter(c)) pendingBreakEnds.push_back(pending.size());
      } else {
        flush();
        if (!result.empty() && result.back().style == run.style)
          result.back().text += c;
        else
          result.push_back({c.toString(), run.style});
      }
      i = next;
    }
  }
  return result;
}

std::vector<CQMarkdownRenderedRun> Edit::Snapshot::renderedRuns(
    const CQMarkdownDelimitedSpanMatch& added) const {
  const auto decorations = markdown::customDecorationMatches(source, *collector, false);
  markdown::MatchList underlineMatches = decorations.underlines;
  underlineMatches.push_back(added);
  markdown::RenderedDocumentBuilder builder(source, sourceMap, decorations.highlights,
                                            underlineMatches, collector->unsupportedSourceRanges);
  builder.render(document->root(), CQMarkdownRenderStyle());
  return builder.takeRuns();
}

namespace {
std::optional<Edit::BlockSignature> blockKind(Node node) {
  using K = Edit::BlockSignature::Kind;
  switch (node.kind()) {
    case NodeKind::paragraph:
      return Edit::BlockSignature{K::paragraph};
    case NodeKind::blockQuote:
      return Edit::BlockSignature{K::quote};
    case NodeKind::unorderedList:
      return Edit::BlockSignature{K::unorderedList};
    case NodeKind::orderedList:
      return Edit::BlockSignature{K::orderedList};
    case NodeKind::listItem:
      return Edit::BlockSignature{K::listItem};
    case NodeKind::codeBlock:
      return Edit::BlockSignature{K::code};
    case NodeKind::thematicBreak:
      return Edit::BlockSignature{K::thematicBreak};
    case NodeKind::htmlBlock:
      return Edit::BlockSignature{K::html};
    case NodeKind::heading:
      return Edit::BlockSignature{K::heading, node.headingLevel()};
    default:
      return std::nullopt;
  }
}

bool isBlankUnit(QChar c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}
} // namespace

std::vector<Edit::BlockSignature> Edit::Snapshot::blockSignatures(
    std::optional<TextRange> skipping) const {
  std::vector<BlockSignature> signatures;
  auto inSkip = [&](qsizetype p) { return skipping && skipping->contains(p); };
  auto visit = [&](auto&& self, Node node) -> void {
    if (auto signature = blockKind(node)) {
      const auto range = sourceMap->utf16Range(node.sourceRange());
      if (range) {
        const qsizetype start = range->location, end = range->end();
        qsizetype g = start;
        while (g < end) {
          if (inSkip(g))
            g = std::min(skipping->end(), end);
          else if (isBlankUnit(source[g]))
            ++g;
          else
            break;
        }
        qsizetype l = end;
        bool found = g < end;
        while (found) {
          qsizetype u = l - 1;
          if (inSkip(u))
            u = std::max(g, skipping->location);
          else if (!isBlankUnit(source[u]))
            break;
          if (g >= u) {
            found = false;
            break;
          }
          l = u;
        }
        if (found) {
          qsizetype g2 = g, l2 = l;
          if (skipping) {
            if (g >= skipping->end()) g2 -= skipping->length;
            if (l >= skipping->end()) l2 -= skipping->length;
          }
          signature->contentRange = {g2, l2 - g2};
          signatures.push_back(*signature);
        }
      }
    }
    for (Node child = node.firstChild(); child; child = child.nextSibling()) self(self, child);
  };
  visit(visit, document->root());
  return signatures;
}

} // namespace zentact
