#include "ZentactModel/Sync/Utilities/XMLUtilities.h"

#include <gtest/gtest.h>

using zentact::XMLUtilities;

namespace {

const QByteArray kMultistatus =
    "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a/</d:href>"
    "</d:response></d:multistatus>";

QByteArray withText(const QByteArray& text) {
  return "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>" + text +
         "</d:href></d:response></d:multistatus>";
}

TEST(XMLUtilitiesTests, CascadeRepairsWhatServersSend) {
  struct Row {
    const char* what;
    QByteArray body;
    bool tidy;
    bool htmlCleaning;
    bool expectDocument;
    QString expectHref;
  };
  const Row rows[] = {
      {"well formed", kMultistatus, true, true, true, QStringLiteral("/a/")},
      {"invalid UTF-8 byte is dropped", withText("/a\xff/"), false, false, true,
       QStringLiteral("/a/")},
      {"vertical tab is removed", withText("/a\x0b/"), false, false, true, QStringLiteral("/a/")},
      {"raw ampersand, ampersand repair", withText("/a & b/"), true, false, true,
       QStringLiteral("/a & b/")},
      {"raw ampersand, HTML cleaning", withText("/a & b/"), true, true, true, {}},
      {"raw ampersand without tidy fails", withText("/a & b/"), false, false, false, {}},
      {"references are left alone", withText("/a &amp; &#66;/"), true, false, true,
       QStringLiteral("/a & B/")},
      {"cut off in transit",
       "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a/</d:response>",
       true,
       true,
       false,
       {}},
      {"JSON is not repaired", "  {\"error\": 1}", true, true, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::optional<basis::Error> error;
    auto document =
        XMLUtilities::xmlDocumentForData(row.body, 0, row.tidy, row.htmlCleaning, error);
    ASSERT_EQ(document.has_value(), row.expectDocument);
    if (!document) {
      EXPECT_TRUE(error.has_value());
      continue;
    }
    if (row.expectHref.isEmpty()) continue;
    const auto hrefs = document->root().descendants(QStringLiteral("DAV:"), QStringLiteral("href"));
    ASSERT_EQ(hrefs.size(), 1);
    EXPECT_EQ(hrefs.first()->text(), row.expectHref);
  }
}

TEST(XMLUtilitiesTests, TagMismatchKeepsItsErrorAndEmptyInputLeavesTheSlot) {
  std::optional<basis::Error> error;
  EXPECT_FALSE(XMLUtilities::xmlDocumentForData("<a><b></a>", 0, true, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), XMLUtilities::kTagNameMismatchError);

  error = basis::Error(QStringLiteral("earlier"), 7);
  EXPECT_FALSE(XMLUtilities::xmlDocumentForData(QByteArray(), 0, true, error));
  EXPECT_EQ(error->domain(), QStringLiteral("earlier"));
}

TEST(XMLUtilitiesTests, JSONSniffingLooksAtTheFirstTwentyBytes) {
  EXPECT_TRUE(XMLUtilities::isLikelyJSON("\n  [1, 2]"));
  EXPECT_TRUE(XMLUtilities::isLikelyJSON("{\"a\": 1}"));
  EXPECT_FALSE(XMLUtilities::isLikelyJSON(QByteArray(21, ' ') + "{}"));
  EXPECT_FALSE(XMLUtilities::isLikelyJSON("<a/>"));
  EXPECT_FALSE(XMLUtilities::isLikelyJSON(QByteArray()));
  EXPECT_FALSE(XMLUtilities::isLikelyJSON("\xff{"));
}

} // namespace
