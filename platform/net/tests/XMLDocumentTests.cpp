#include "net/xml/XMLDocument.h"

#include <gtest/gtest.h>

using namespace net;

TEST(XMLDocument, ParsesNamespacesAndFindsElementsByNamespaceAndName) {
  const QByteArray multistatus = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
  <D:response>
    <D:href>/book/a.vcf</D:href>
    <D:propstat><D:prop><D:getetag>"e1"</D:getetag><C:address-data><![CDATA[BEGIN:VCARD & co]]></C:address-data></D:prop>
    <D:status>HTTP/1.1 200 OK</D:status></D:propstat>
  </D:response>
  <D:response xmlns="DAV:"><href>/book/b%20c.vcf</href><status a:x="1" xmlns:a="urn:a">HTTP/1.1 404 Not Found</status></D:response>
</D:multistatus>)";
  auto parsed = XMLDocument::parse(multistatus);
  ASSERT_TRUE(parsed.document);
  EXPECT_FALSE(parsed.error);
  const XMLElement& root = parsed.document->root();
  EXPECT_TRUE(root.is(kDAVNamespace, "multistatus"));
  const auto responses = root.children(kDAVNamespace, "response");
  ASSERT_EQ(responses.size(), 2);
  EXPECT_EQ(responses[1]->firstChild(kDAVNamespace, "href")->text(), "/book/b%20c.vcf")
      << "default namespace";
  const auto data = root.descendants("urn:ietf:params:xml:ns:carddav", "address-data");
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(data[0]->text(), "BEGIN:VCARD & co");
  EXPECT_EQ(root.descendants(kDAVNamespace, "getetag")[0]->text(), "\"e1\"");
  EXPECT_EQ(root.descendants(kDAVNamespace, "status")[1]->attribute("x", "urn:a"),
            QStringLiteral("1"));
  EXPECT_FALSE(root.firstChild("urn:other", "response")) << "same name, other namespace";
}

TEST(XMLDocument, StrictParseFailsWithLibxml2ErrorNumbers) {
  struct Row {
    const char* why;
    QByteArray input;
    int code;
  };
  const Row rows[] = {
      {"empty document", "", 4},
      {"only blanks", "   ", 4},
      {"tag name mismatch (a body cut off or mangled)", "<a><b></a>", 76},
      {"raw ampersand", "<a>fish & chips</a>", 68},
      {"undeclared prefix", "<x:a/>", 201},
      {"premature end", "<a><b>", 77},
  };
  for (const Row& row : rows) {
    auto parsed = XMLDocument::parse(row.input);
    EXPECT_FALSE(parsed.document) << row.why;
    ASSERT_TRUE(parsed.error) << row.why;
    EXPECT_EQ(parsed.error->code, row.code)
        << row.why << ": " << parsed.error->message.toStdString();
  }
}

TEST(XMLDocument, RecoveringParseMendsWhatItCan) {
  auto parsed = XMLDocument::parseRecovering("<a><b>fish & chips</b><c>");
  ASSERT_TRUE(parsed.document);
  ASSERT_TRUE(parsed.error) << "what was mended is reported";
  EXPECT_EQ(parsed.document->root().firstChild("", "b")->text(), "fish  chips");
  EXPECT_TRUE(parsed.document->root().firstChild("", "c"));
  EXPECT_FALSE(XMLDocument::parseRecovering("").document);
}

TEST(XMLDocument, NeverFetchesExpandsOrIncludes) {
  const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE a [<!ENTITY ext SYSTEM "file:///etc/passwd">]><a>&ext;</a>)";
  const QByteArray internal = R"(<?xml version="1.0"?>
<!DOCTYPE a [<!ENTITY e "expanded">]><a>x&e;y&amp;&#65;</a>)";
  const QByteArray xinclude =
      R"(<a xmlns:xi="http://www.w3.org/2001/XInclude"><xi:include href="file:///etc/passwd" parse="text"/></a>)";
  QByteArray bomb = R"(<?xml version="1.0"?><!DOCTYPE l [<!ENTITY l0 "lol">)";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY l" + QByteArray::number(i) + " \"" +
            QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
  bomb += "]><l>&l9;</l>";

  auto ext = XMLDocument::parseRecovering(external);
  ASSERT_TRUE(ext.document);
  EXPECT_FALSE(ext.document->root().text().contains("root:")) << "no file was read";
  auto in = XMLDocument::parse(internal);
  ASSERT_TRUE(in.document);
  EXPECT_EQ(in.document->root().text(), "xy&A")
      << "declared entities stay unexpanded; predefined ones decode";
  auto inc = XMLDocument::parse(xinclude);
  ASSERT_TRUE(inc.document);
  EXPECT_TRUE(inc.document->root().firstChild("http://www.w3.org/2001/XInclude", "include"));
  auto b = XMLDocument::parseRecovering(bomb);
  if (b.document) {
    EXPECT_LT(b.document->root().text().size(), 100);
  }
}

TEST(XMLDocument, WritesGeneratedPrefixesInOrderOfFirstUse) {
  XMLElement root("urn:x", "root");
  XMLElement& prop = root.addChild(kDAVNamespace, "prop");
  prop.addChild("urn:ietf:params:xml:ns:carddav", "address-data")
      .setAttribute("content-type", "text/vcard");
  prop.addChild("urn:y", "thing").setAttribute("flag", "a\"<&\n", "urn:z");
  prop.addChild(kDAVNamespace, "getetag");
  root.addChild("", "plain").addText("1 < 2 & \"q\"");
  const QByteArray expected =
      R"(<?xml version="1.0" encoding="utf-8"?>)"
      "\n"
      R"(<a:root xmlns:a="urn:x" xmlns:d="DAV:" xmlns:b="urn:ietf:params:xml:ns:carddav" xmlns:c="urn:y" xmlns:e="urn:z">)"
      R"(<d:prop><b:address-data content-type="text/vcard"/><c:thing e:flag="a&quot;&lt;&amp;&#10;"/><d:getetag/></d:prop>)"
      R"(<plain>1 &lt; 2 &amp; "q"</plain></a:root>)";
  EXPECT_EQ(XMLDocument(root).serialize(), expected);
  // What is written reads back as the same tree.
  auto again = XMLDocument::parse(XMLDocument(root).serialize(true));
  ASSERT_TRUE(again.document);
  EXPECT_EQ(again.document->root().descendants("urn:y", "thing")[0]->attribute("flag", "urn:z"),
            QStringLiteral("a\"<&\n"));
  EXPECT_EQ(again.document->root().firstChild("", "plain")->text(), "1 < 2 & \"q\"");
}
