// libFuzzer entry for the Markdown model: whatever text a user types or pastes, the parser
// facade, the HTML renderer, the list continuation and the underline edit must neither
// crash nor hang; the HTML must hold no markup but the renderer's own tags, and an edit's
// selection must lie in its source.

#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownListContinuationDecision.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace zentact;

namespace {

// Every "<" of the output must open or close one of the renderer's own elements.
bool holdsOnlyOwnTags(const QString& html) {
  static const char16_t* const kTags[] = {u"<p>",           u"</p>",
                                          u"<h1>",          u"<h2>",
                                          u"<h3>",          u"<h4>",
                                          u"<h5>",          u"<h6>",
                                          u"</h1>",         u"</h2>",
                                          u"</h3>",         u"</h4>",
                                          u"</h5>",         u"</h6>",
                                          u"<em>",          u"</em>",
                                          u"<strong>",      u"</strong>",
                                          u"<code>",        u"</code>",
                                          u"<del>",         u"</del>",
                                          u"<u>",           u"</u>",
                                          u"<mark>",        u"<mark class=\"",
                                          u"</mark>",       u"<a href=\"",
                                          u"</a>",          u"<pre>",
                                          u"</pre>",        u"<blockquote>",
                                          u"</blockquote>", u"<ul>",
                                          u"</ul>",         u"<ol>",
                                          u"<ol start=\"",  u"</ol>",
                                          u"<li>",          u"</li>",
                                          u"<hr>",          u"<br>"};
  for (qsizetype i = html.indexOf(u'<'); i >= 0; i = html.indexOf(u'<', i + 1)) {
    bool known = false;
    for (const char16_t* tag : kTags)
      known = known || QStringView(html).mid(i).startsWith(QStringView(tag));
    if (!known) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const qsizetype location = data[0];
  const qsizetype length = data[1] % 16;
  const QString source =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

  const CQMarkdownParser parser;
  (void)parser.renderedDocument(source).string();
  (void)parser.editorAnalysis(source);

  const CQMarkdownHTMLRenderer::Options options(
      {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")},
      QStringLiteral("hl\"<"));
  if (!holdsOnlyOwnTags(CQMarkdownHTMLRenderer::renderedHTML(source, options))) std::abort();

  const qsizetype caret = source.isEmpty() ? 0 : location % (source.size() + 1);
  (void)CQMarkdownListContinuationDecision::decision(source, {caret, 0});

  const auto edit = CQMarkdownUnderlineEdit::edit(source, {caret, length});
  if (!edit.selection().isWithin(edit.source().size())) std::abort();
  return 0;
}
