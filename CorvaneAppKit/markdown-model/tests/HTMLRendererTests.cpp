#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"

#include "MarkdownTestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zentact;

namespace {
const CQMarkdownHTMLRenderer::Options kWebAndMail({QStringLiteral("http"), QStringLiteral("HTTPS"),
                                                   QStringLiteral("mailto")},
                                                  std::nullopt);

QString html(const char* source, const CQMarkdownHTMLRenderer::Options& options = kWebAndMail) {
  return CQMarkdownHTMLRenderer::renderedHTML(QString::fromUtf8(source), options);
}
} // namespace

TEST(CQMarkdownHTMLRenderer, BlocksInlineStylesAndEscaping) {
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},
      {"a < b & c", "<p>a &lt; b &amp; c</p>"},
      {"\"q\" 'a'", "<p>&quot;q&quot; &#39;a&#39;</p>"},
      {"# Title", "<h1>Title</h1>"},
      {"#", ""},
      {"one\n\ntwo", "<p>one</p>\n<p>two</p>"},
      {"line one\nline two", "<p>line one<br>line two</p>"},
      {"a  \nb", "<p>a<br>b</p>"},
      {"- a\n- b", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>"},
      {"3. a", "<ol start=\"3\">\n<li>a</li>\n</ol>"},
      {"0. a", "<ol start=\"0\">\n<li>a</li>\n</ol>"},
      {"1. a", "<ol>\n<li>a</li>\n</ol>"},
      {"- a\n\n  b", "<ul>\n<li>a\n<p>b</p></li>\n</ul>"},
      {"> q", "<blockquote><p>q</p></blockquote>"},
      {"```js\nx < 1\n```", "<pre><code>x &lt; 1\n</code></pre>"},
      {"***", "<hr>"},
      {"a <b>x</b> c", "<p>a &lt;b&gt;x&lt;/b&gt; c</p>"},
      {"<div>\nhi\n</div>", "<p>&lt;div&gt;\nhi\n&lt;/div&gt;\n</p>"},
      {"**a *b***", "<p><strong>a </strong><em><strong>b</strong></em></p>"},
      {"~~s~~", "<p><del>s</del></p>"},
      {"::hi::", "<p><mark>hi</mark></p>"},
      {"<u>x</u> [u]y[/u]", "<p><u>x</u> <u>y</u></p>"},
      {"<u>x", "<p>&lt;u&gt;x</p>"},
      {"![alt *t*](x.png)", "<p>alt <em>t</em></p>"},
      {"| a | b |\n|---|---|\n| 1 | 2 |", "ab12"},
      {"- [x] done", "<ul>\n<li>done</li>\n</ul>"},
  };
  for (const auto& [source, expected] : rows)
    EXPECT_EQ(html(source), QString::fromUtf8(expected)) << source;

  const CQMarkdownHTMLRenderer::Options classed({}, QStringLiteral("hl"));
  EXPECT_EQ(html("::hi::", classed), QStringLiteral("<p><mark class=\"hl\">hi</mark></p>"));
  const CQMarkdownHTMLRenderer::Options emptyClass({}, QString());
  EXPECT_EQ(html("::hi::", emptyClass), QStringLiteral("<p><mark>hi</mark></p>"));

  const QString deep = QString(26, u'>') + QStringLiteral(" [x](https://a.example) <b>");
  EXPECT_EQ(CQMarkdownHTMLRenderer::renderedHTML(deep, kWebAndMail),
            QStringLiteral("<pre>") + CQMarkdownHTMLRenderer::escapedHTML(deep) +
                QStringLiteral("</pre>"));
}

TEST(CQMarkdownHTMLRenderer, LinksPassTheSchemeRule) {
  const std::pair<const char*, const char*> rows[] = {
      {"[t](HTTPS://A.example/X)", "<p><a href=\"HTTPS://A.example/X\">t</a></p>"},
      {"[t](javascript:alert(1))", "<p>t</p>"},
      {"[t](ftp://a.example)", "<p>t</p>"},
      {"[t](/path)", "<p>t</p>"},
      {"[t](file.html)", "<p>t</p>"},
      {"[t](#frag)", "<p>t</p>"},
      {"[t](a@b.co)", "<p><a href=\"mailto:a@b.co\">t</a></p>"},
      {"[t](a@b)", "<p>t</p>"},
      {"[t](a@.b.co)", "<p>t</p>"},
      {"[t](a@b.co.)", "<p>t</p>"},
      {"[t](a@b@c.co)", "<p>t</p>"},
      {"[t](@b.co)", "<p>t</p>"},
      {"[t](a/b@c.co)", "<p>t</p>"},
      {"[t](http://a.example \"  T  \")", "<p><a href=\"http://a.example\" title=\"T\">t</a></p>"},
      {"[t](http://a.example \"  \")", "<p><a href=\"http://a.example\">t</a></p>"},
      {"[t](ftp://a.example \"T\")", "<p>t</p>"},
      {"[t](http://a.example/?a=1&b=2)", "<p><a href=\"http://a.example/?a=1&amp;b=2\">t</a></p>"},
      {"[](http://a.example)", "<p><a href=\"http://a.example\">http://a.example</a></p>"},
      {"[](ftp://a.example)", "<p>ftp://a.example</p>"},
      {"<https://a.example>", "<p><a href=\"https://a.example\">https://a.example</a></p>"},
      {"<a@b.example>", "<p><a href=\"mailto:a@b.example\">a@b.example</a></p>"},
      {"mailto:<a@b.example>", "<p>mailto:&lt;a@b.example&gt;</p>"},
      {"see:<https://a.example>", "<p>see:<a href=\"https://a.example\">https://a.example</a></p>"},
      {"[*e*](http://a.example)", "<p><a href=\"http://a.example\"><em>e</em></a></p>"},
  };
  for (const auto& [source, expected] : rows)
    EXPECT_EQ(html(source), QString::fromUtf8(expected)) << source;

  const CQMarkdownHTMLRenderer::Options none({}, std::nullopt);
  EXPECT_EQ(html("[t](http://a.example) [m](a@b.co)", none), QStringLiteral("<p>t m</p>"));
  // Assigned after construction, the set is taken as it is.
  CQMarkdownHTMLRenderer::Options upper({}, std::nullopt);
  upper.safeLinkSchemes = {QStringLiteral("HTTP")};
  EXPECT_EQ(html("[t](http://a.example)", upper), QStringLiteral("<p>t</p>"));
}

namespace {
// HTML with every run of white space made one space and none left between tags, and the
// void elements written one way, so that two renderers' layouts compare.
QString normalizedHTML(QString text) {
  text.replace(QStringLiteral("<br />"), QStringLiteral("<br>"));
  text.replace(QStringLiteral("<hr />"), QStringLiteral("<hr>"));
  text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
  text.replace(QRegularExpression(QStringLiteral("\\s*<br>\\s*")), QStringLiteral("<br>"));
  return text.trimmed();
}

QString cmarkHTML(const QString& source) {
  QProcess process;
  process.start(QStringLiteral(ZENTACT_CMARK_GFM_PROGRAM),
                {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-e"),
                 QStringLiteral("strikethrough"), QStringLiteral("-e"), QStringLiteral("tasklist"),
                 QStringLiteral("-t"), QStringLiteral("html")});
  process.write(source.toUtf8());
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(30000));
  return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

// Where both renderers render CommonMark the same way they must agree. Left out, and
// asserted above instead: raw HTML, unsafe schemes, decorations, images, tables, task-list
// checkboxes, soft breaks and loose lists, and styles nested across runs (tags here wrap
// each run on its own).
TEST(CQMarkdownHTMLRenderer, AgreesWithCmarkGfmOnCommonMark) {
  const char* const corpus[] = {
      "Hello *world*",
      "# Heading\n\nText with **strong** and `code`.",
      "> quoted *text*\n>\n> second",
      "- a\n- b\n- c",
      "1. one\n2. two",
      "3. three\n4. four",
      "- a\n  - nested\n- b",
      "> # h\n> - x",
      "```\ncode < here\n& there\n```",
      "    indented\n    code",
      "a  \nb",
      "a\\\nb",
      "***\n\n---",
      "~~gone~~ and ~kept~",
      "[link](https://example.org \"Title\")",
      "<https://example.org/path?q=1&r=2>",
      "Text & more < less > \"quoted\"",
      "\\*not emph\\* \\_x\\_",
      "&copy; &#65; &amp; &nbsp;",
      "`` a ` b ``",
      "__strong__ _em_",
      "Setext\n======\n\nText",
      "1) paren\n2) list",
      "> > nested quote",
      "héllo *wörld* 😀 **ü**",
  };
  for (const char* source : corpus) {
    const QString text = QString::fromUtf8(source);
    EXPECT_EQ(normalizedHTML(CQMarkdownHTMLRenderer::renderedHTML(text, kWebAndMail)),
              normalizedHTML(cmarkHTML(text)))
        << source;
  }
}
