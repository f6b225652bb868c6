#include "Fundex/AttributedStrings/TextAttributes.h"
#include "GuiTestSupport.h"
#include "VantoCore/Utilities/HTMLEntities.h"
#include "VantoCore/Utilities/MiscCategories+HTML.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(HTML, ContainsHTMLScansTags) {
  struct Row {
    const char16_t* text;
    bool expected;
    const char* proves;
  } rows[] = {
      {u"a < b and c > d", false, "comparisons are no tags"},
      {u"x<5", false, "too short"},
      {u"<p>hello", true, "known element"},
      {u"<foo bar='1'>", true, "attribute assignment"},
      {u"<foo/>", true, "self-closed"},
      {u"<h7>x", true, "h and a digit"},
      {u"fish &amp; chips", true, "entity"},
      {u"<!-- x -->", true, "comment"},
      {u"<thisisaverylongname>", false, "19-letter names are no tags"},
      {u"  <div>x</div>", true, "document prefix after white space"},
      {u"see <a href=\"x\">", true, "simple anchor"},
      {u"<foo bar>", false, "unknown name without assignment"},
  };
  for (const auto& row : rows) EXPECT_EQ(containsHTML(row.text), row.expected) << row.proves;
}

TEST(HTML, XmlSafetyAndEscapes) {
  const QString bad =
      u"a"_qs + QChar(0x01) + u"b"_qs + QChar(0xFFFE) + QChar(0xFFFD) + QChar(0xD7FF) + u"😀"_qs;
  EXPECT_EQ(validXMLString(bad), u"ab"_qs + QChar(0xFFFD) + QChar(0xD7FF) + u"😀"_qs);
  EXPECT_EQ(replaceAmpersand(u"Tom & Jerry &amp; co &#39;"_qs), u"Tom &amp; Jerry &amp; co &#39;");
  EXPECT_EQ(stringWithNewLinesAsBRs(u"a\r\nb"), u"a<br />b");
  EXPECT_EQ(stringWithNewLinesAsBRs(u"a\n\nb"), u"a<br /><br />b");
  EXPECT_EQ(stringByRemovingNewLinesAndWhitespace(u"  a \n\t b  "), u"a b");
  EXPECT_EQ(
      stringByLinkifyingURLs(u"go https://ex.com/a. and <a href=\"https://x.org\">"_qs),
      u"go <a href=\"https://ex.com/a\">https://ex.com/a</a>. and <a href=\"https://x.org\">");
}

TEST(HTML, PlainTextConversions) {
  EXPECT_EQ(stringByStrippingHTML(u"<b>x</b> &amp;"_qs), u"x &amp;");
  EXPECT_EQ(stringByRemovingHTML(u"<P>one<BR>two</p>"_qs), u"\none\ntwo");
  EXPECT_EQ(stringByRemovingHTML(u"a<>b>c"_qs), u"ac");
  EXPECT_EQ(stringByRemovingHTML(u"x \"<b>\" y"_qs), u"x \"<b>\" y");
  EXPECT_EQ(stringByStrippingTags(u"<b>bold</b> and <em>it</em>"_qs), u"bold and it");
  EXPECT_EQ(stringByPreservingNonHTMLTags(u"<b>hi</b> <name@x.com> \n"_qs),
            u"<b>hi</b> &lt;name@x.com&gt;");
  EXPECT_TRUE(isValidHTMLTag(u"<ahref=\"x\">"));
  EXPECT_FALSE(isValidHTMLTag(u"<table>"));

  HTMLToPlainTextConverter xml("<html><body>one<br/>two<p>three</p></body></html>");
  EXPECT_EQ(xml.plainText(), u"one\ntwo\nthree");
  HTMLToPlainTextConverter html("<p>one<br>two & more"); // not XML: the HTML parser reads it
  EXPECT_TRUE(html.plainText().contains(u"two & more"));
}

TEST(HTML, Entities) {
  EXPECT_EQ(stringByDecodingHTMLEntities(
                u"Tom &amp; Jerry &lt;3 &eacute;t&#233; &#x1F600; &bogus; & x"_qs),
            u"Tom & Jerry <3 été 😀 &bogus; & x");
  EXPECT_EQ(stringByEncodingHTMLEntities(u"a<b & \"é\" 😀"_qs),
            u"a&lt;b &amp; &quot;&eacute;&quot; &#128512;");
  EXPECT_EQ(stringByEncodingHTMLEntities(u"a<b é"_qs, true), u"a&lt;b é");
}

TEST(HTML, StyledTextFromHTML) {
  ensureGuiApplication();
  using namespace zentact::attributed;
  const QString html =
      QStringLiteral("<p>one</p><p>two <b>bold</b>\n<a href=\"https://example.com/\">link</a></p>");
  const auto styled =
      attributedStringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(html, 20, false);
  EXPECT_EQ(styled.string(), QStringLiteral("one\ntwo bold link"));
  // Fonts in their stored form: the system font, regular and bold, at the given size.
  EXPECT_EQ(styled.attribute(kFontAttribute, 0), basis::Value(QStringLiteral("r/20")));
  EXPECT_EQ(styled.attribute(kFontAttribute, 8), basis::Value(QStringLiteral("b/20")));
  EXPECT_EQ(styled.attribute(kLinkAttribute, 13),
            basis::Value(QStringLiteral("https://example.com/")));
  EXPECT_TRUE(colorFromValue(styled.attribute(kForegroundColorAttribute, 13)));
  EXPECT_TRUE(styled.attribute(kLinkAttribute, 8).isNull());

  EXPECT_EQ(stringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(
                QStringLiteral("a\r\nb <i>c\nd</i><br>e"), 0),
            QStringLiteral("a\nb c\nd\ne"))
      << "source line breaks kept, CR LF as one";
  EXPECT_EQ(stringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(
                QStringLiteral("<table><tr><td>x</td><td>y</td></tr></table>"), 0),
            QStringLiteral("x\ny"))
      << "no empty blocks around the table";
}
