#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownListContinuationDecision.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact;

// Megabytes of the patterns that could make a walk quadratic (many escapes, unmatched
// and matched delimiters on one long line, references, raw HTML, list and definition
// lines) must go through every entry point; a quadratic path would not finish within the
// test's time-out.
TEST(MarkdownLargeSources, AdversarialPatternsComplete) {
  const char* const pieces[] = {
      "\\* ", ":: ", "<u>", "::a:: ", "<u>b</u> ", "&amp; ",        "&nosuchname; ",
      "`x` ", "[u]", "<b>", "**s** ", "a@b.co ",   "\u00E9\u0301 ",
  };
  QString line;
  for (int i = 0; line.size() < 400 * 1024; ++i) line += QString::fromUtf8(pieces[i % 13]);
  QString lines;
  for (int i = 0; lines.size() < 400 * 1024; ++i)
    lines +=
        QStringLiteral("- item ") + QString::number(i) + QStringLiteral(" <u>x</u>\n  [a]: /u\n");
  const QString source = line + QStringLiteral("\n\n") + lines;

  const CQMarkdownParser parser;
  EXPECT_FALSE(parser.renderedDocument(source).runs().empty());
  EXPECT_FALSE(parser.editorAnalysis(source).spans().empty());
  const CQMarkdownHTMLRenderer::Options options({QStringLiteral("mailto")}, std::nullopt);
  EXPECT_FALSE(CQMarkdownHTMLRenderer::renderedHTML(source, options).isEmpty());
  (void)CQMarkdownListContinuationDecision::decision(source, {source.size() - 1, 0});
  const auto edit = CQMarkdownUnderlineEdit::edit(source, {10, 1000});
  EXPECT_TRUE(edit.selection().isWithin(edit.source().size()));
}
