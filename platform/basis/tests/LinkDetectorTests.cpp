#include "basis/links/LinkDetector.h"

#include <gtest/gtest.h>

using basis::detectLinks;
using basis::TextRange;

namespace {

struct Found {
  QString text;
  QString url;
};

std::vector<Found> found(const QString& text) {
  std::vector<Found> out;
  for (const auto& link : detectLinks(text)) {
    out.push_back({text.mid(link.range.location, link.range.length), link.url.absoluteString()});
  }
  return out;
}

} // namespace

TEST(LinkDetector, FindsEachKindOfLink) {
  struct Row {
    const char* text;
    const char* link; // the covered text; nullptr: no link
    const char* url;
    const char* proves;
  } rows[] = {
      {"see https://example.com/a?b=1 now", "https://example.com/a?b=1",
       "https://example.com/a?b=1", "scheme"},
      {"ftp://files.example.net/x", "ftp://files.example.net/x", "ftp://files.example.net/x",
       "other schemes"},
      {"go to www.example.com.", "www.example.com", "http://www.example.com",
       "www and trailing full stop"},
      {"example.org/path", "example.org/path", "http://example.org/path",
       "bare host with a real domain"},
      {"(see example.org)", "example.org", "http://example.org",
       "unbalanced bracket is not part of it"},
      {"https://en.wikipedia.org/wiki/A_(b)", "https://en.wikipedia.org/wiki/A_(b)",
       "https://en.wikipedia.org/wiki/A_(b)", "balanced brackets stay"},
      {"mail anna.b@example.de today", "anna.b@example.de", "mailto:anna.b@example.de",
       "e-mail as mailto"},
      {"mailto:x@example.com", "mailto:x@example.com", "mailto:x@example.com", "written mailto"},
      {"version 1.2.3", nullptr, nullptr, "numbers are no host"},
      {"file.notadomain", nullptr, nullptr, "unknown top-level domain"},
      {"x@y.notadomain", nullptr, nullptr, "unknown domain of an address"},
      {"hello", nullptr, nullptr, "plain word"},
      {"", nullptr, nullptr, "empty text"},
  };
  for (const Row& row : rows) {
    const auto links = found(QString::fromUtf8(row.text));
    if (!row.link) {
      EXPECT_TRUE(links.empty()) << row.proves;
      continue;
    }
    ASSERT_EQ(links.size(), 1u) << row.proves;
    EXPECT_EQ(links[0].text, QString::fromUtf8(row.link)) << row.proves;
    EXPECT_EQ(links[0].url, QString::fromUtf8(row.url)) << row.proves;
  }
}

TEST(LinkDetector, RangesAreUtf16AndInOrder) {
  const QString text = QStringLiteral("😀 https://a.example.com and b@example.org");
  const auto links = detectLinks(text);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].range, (TextRange{3, 21})); // the emoji counts two units
  EXPECT_FALSE(links[0].isEmailAddress());
  EXPECT_EQ(links[1].range, (TextRange{29, 13}));
  EXPECT_TRUE(links[1].isEmailAddress());
  EXPECT_EQ(basis::firstLink(text)->range, links[0].range);
  EXPECT_EQ(detectLinks(text, TextRange{25, 17}).size(), 1u); // a range limits the search
}

TEST(LinkDetector, NonAsciiIsEncodedAndTopLevelDomainsAreReal) {
  const auto links = detectLinks(QStringLiteral("https://example.com/café"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].url.absoluteString(), QStringLiteral("https://example.com/caf%C3%A9"));
  EXPECT_TRUE(basis::isTopLevelDomain(u"COM"));
  EXPECT_TRUE(basis::isTopLevelDomain(u"de"));
  EXPECT_FALSE(basis::isTopLevelDomain(u"notadomain"));
  EXPECT_FALSE(basis::isTopLevelDomain(u""));
}
