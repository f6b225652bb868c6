#include "ZentactModel/Shared/Utilities/OpenableLinkCollector.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using namespace OpenableLinkCollector;

QStringList texts(const std::vector<basis::Url>& urls) {
  QStringList list;
  for (const auto& url : urls) list.append(url.absoluteString());
  return list;
}

TEST(OpenableLinkCollector, RawFieldTexts) {
  const struct {
    std::optional<QString> raw;
    std::optional<QString> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("two words"), std::nullopt},
      {QStringLiteral(" jane@example.com "), QStringLiteral("mailto:jane@example.com")},
      {QStringLiteral("example.com/u/@jane"), QStringLiteral("https://example.com/u/@jane")},
      {QStringLiteral("https://example.com/a b"), std::nullopt},
      {QStringLiteral("/Users/jane/My File.txt"),
       QStringLiteral("file:///Users/jane/My%20File.txt")},
  };
  for (const auto& c : cases) {
    const auto url = openableURL(c.raw);
    EXPECT_EQ(url ? std::optional<QString>(url->absoluteString()) : std::nullopt, c.expected)
        << c.raw.value_or(QStringLiteral("(none)")).toStdString();
  }
}

TEST(OpenableLinkCollector, CollectsEachDestinationOnceInDiscoveryOrder) {
  basis::AttributedString notes(
      QStringLiteral("Site: HTTPS://Example.COM/a and broken and www.more.org"));
  notes.addAttribute(attributed::kLinkAttribute, QStringLiteral("https://example.com/a"), {6, 21});
  // A link value that is no URL: the run's own text is scanned instead.
  notes.addAttribute(attributed::kLinkAttribute, QStringLiteral("::"), {32, 6});
  const auto urls =
      collectURLs({QStringLiteral("https://example.com/a"), QStringLiteral("nope nope")},
                  {QStringLiteral("Also https://example.com/A"), std::nullopt}, notes);
  EXPECT_EQ(texts(urls), (QStringList{QStringLiteral("https://example.com/a"),
                                      QStringLiteral("https://example.com/A"),
                                      QStringLiteral("http://www.more.org")}));
  EXPECT_TRUE(collectURLs({}, {}, basis::AttributedString()).empty());
  EXPECT_TRUE(deduplicate({}).empty());
  EXPECT_EQ(
      deduplicationKey(*basis::Url::fromString(QStringLiteral("HTTP://WWW.Example.com/Path"))),
      QStringLiteral("http://www.example.com/Path"));
}

} // namespace
} // namespace zentact
