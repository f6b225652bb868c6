#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zentact;

// The process-wide pieces (cmark-gfm's extension registry, the character-reference cache,
// the link detector) serve several threads at once: every thread gets the answer one
// thread alone gets.
TEST(MarkdownConcurrency, ThreadsShareTheProcessWideObjects) {
  QString source;
  for (int i = 0; i < 50; ++i)
    source +=
        QStringLiteral("::a &hellip; &copy%1; &AMP; b:: [l](example.org/%1) <u>x&eacute;</u>\n\n")
            .arg(i);
  const CQMarkdownHTMLRenderer::Options options({QStringLiteral("https")}, std::nullopt);
  const QString expectedHTML = CQMarkdownHTMLRenderer::renderedHTML(source, options);
  const auto expectedRuns = CQMarkdownParser().renderedDocument(source);
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        if (CQMarkdownHTMLRenderer::renderedHTML(source, options) != expectedHTML) ++failures[t];
        if (!(CQMarkdownParser().renderedDocument(source) == expectedRuns)) ++failures[t];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}
