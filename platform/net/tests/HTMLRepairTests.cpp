#include "net/html/HTMLRepair.h"
#include "net/xml/XMLDocument.h"

#include <gtest/gtest.h>

using namespace net;

TEST(HTMLRepair, BrokenMarkupComesOutAsAWholeDocument) {
  const QByteArray broken = "<title>t</title><p>fish & chips<p>second <b>bold</i>";
  auto xhtml = repairHTML(broken, HTMLOutput::XHTML);
  ASSERT_TRUE(std::holds_alternative<QByteArray>(xhtml));
  const QByteArray out = std::get<QByteArray>(xhtml);
  EXPECT_TRUE(out.contains("fish &amp; chips"));
  // XHTML output is well-formed XML.
  auto parsed = XMLDocument::parse(out);
  ASSERT_TRUE(parsed.document) << parsed.error->message.toStdString();
  EXPECT_EQ(parsed.document->root().localName(), "html");
  EXPECT_EQ(parsed.document->root().descendants("http://www.w3.org/1999/xhtml", "p").size(), 2);

  auto html = repairHTML(broken, HTMLOutput::HTML);
  ASSERT_TRUE(std::holds_alternative<QByteArray>(html));
  EXPECT_TRUE(std::get<QByteArray>(html).contains("<p>"));
}

TEST(HTMLRepair, PlainTextKeepsWhatAReaderSees) {
  struct Row {
    const char* why;
    QByteArray html;
    QString expected;
  };
  const Row rows[] = {
      {"blocks and breaks become lines",
       "<p>One</p><div>Two<br>Three</div><ul><li>a</li><li>b</li></ul>", "One\nTwo\nThree\na\nb"},
      {"entities decoded, white space collapsed",
       "<p>Fish&nbsp;&amp;   chips\n  &eacute;t&#233;</p>",
       QStringLiteral("Fish\u00a0& chips \u00e9t\u00e9")},
      {"scripts, styles and the head dropped",
       "<html><head><title>T</title><style>p{}</style></head><body><script>alert(1)</script>Hi</"
       "body></html>",
       "Hi"},
      {"pre keeps its lines", "<pre>a\n  b</pre>", "a\n  b"},
      {"table cells apart", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>",
       "1 2\n3"},
      {"broken markup still reads", "<p>open <b>bold", "open bold"},
      {"nothing", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(plainTextFromHTML(row.html), row.expected) << row.why;
}
