#include "ZentactModel/Shared/Utilities/PlainTextTelephoneURISanitizer.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using namespace PlainTextTelephoneURISanitizer;

TEST(PlainTextTelephoneURISanitizer, ShowsWrittenTelephoneLinksAsNumbers) {
  const QString us = QStringLiteral("US");
  const struct {
    std::optional<QString> text;
    std::optional<QString> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {QString(), QString()},
      {QStringLiteral("No links here."), QStringLiteral("No links here.")},
      // A number found in prose is no written link.
      {QStringLiteral("Call +1 415 555 0132."), QStringLiteral("Call +1 415 555 0132.")},
      {QStringLiteral("Call TEL:+14155550132 or tel:+1%20415%20555%200133 now"),
       QStringLiteral("Call +1 415-555-0132 or +1 415-555-0133 now")},
      // Pauses and tones are accepted; what the formatter cannot make valid stays bare.
      {QStringLiteral("tel:123,45#"), QStringLiteral("123,45#")},
      {QStringLiteral("tel:+1415555013A"), QStringLiteral("tel:+1415555013A")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitizedPlainTextByReplacingTelephoneURIs(c.text, us), c.expected)
        << c.text.value_or(QStringLiteral("(none)")).toStdString();
  }
}

TEST(PlainTextTelephoneURISanitizer, SmallRules) {
  EXPECT_FALSE(isPlainTelephoneText(QStringLiteral("+1 (415) 555-0132;ext=1")));
  EXPECT_TRUE(isPlainTelephoneText(QStringLiteral("*31#, 5")));
  EXPECT_FALSE(isPlainTelephoneText(QStringLiteral("()-")));
  EXPECT_FALSE(isPlainTelephoneText(QString()));
  EXPECT_EQ(countryCode(QStringLiteral(" de ")), QStringLiteral("DE"));
  EXPECT_FALSE(countryCode(QStringLiteral("USA")));
  EXPECT_FALSE(countryCode(std::nullopt));
}

} // namespace
} // namespace zentact
