#include "ZentactModel/Shared/Utilities/OccurrenceIdentifier.h"

#include <gtest/gtest.h>

#include <limits>

using zentact::OccurrenceIdentifier;

namespace {

using Seconds = std::optional<std::int64_t>;

TEST(OccurrenceIdentifier, SecondsAreStrictAsciiDecimalsADoubleCarries) {
  const struct {
    const char* text;
    Seconds expected;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"-0", 0},
      {"-5", -5},
      {"9007199254740992", 9007199254740992LL},
      {"9007199254740993", std::nullopt},
      {"9223372036854775807", std::nullopt},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"12345678901234567890", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"--5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"1 2", std::nullopt},
      {"\u0661\u0662", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OccurrenceIdentifier::secondsIn(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(OccurrenceIdentifier, ReferenceIntervalsTakeAnOptionalFraction) {
  EXPECT_EQ(OccurrenceIdentifier::referenceIntervalIn(QStringLiteral("12.5")), 12.5);
  EXPECT_EQ(OccurrenceIdentifier::referenceIntervalIn(QStringLiteral("-3.25")), -3.25);
  EXPECT_EQ(OccurrenceIdentifier::referenceIntervalIn(QStringLiteral("7")), 7.0);
  for (const char* refused : {"12.", ".5", "1e3", "1.2.3", "", "1.-5"})
    EXPECT_FALSE(OccurrenceIdentifier::referenceIntervalIn(QString::fromLatin1(refused)))
        << refused;
}

TEST(OccurrenceIdentifier, SecondsForAnInstantTruncateTowardZero) {
  EXPECT_EQ(OccurrenceIdentifier::secondsFor(basis::Date(0)), 0);
  EXPECT_EQ(OccurrenceIdentifier::secondsFor(basis::Date(-1.9)), -1);
  EXPECT_EQ(OccurrenceIdentifier::secondsFor(basis::Date(86400.7)), 86400);
  EXPECT_FALSE(OccurrenceIdentifier::secondsFor(basis::Date(1e19)));
  EXPECT_FALSE(
      OccurrenceIdentifier::secondsFor(basis::Date(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ((OccurrenceIdentifier{QStringLiteral("A"), 60}.date()), basis::Date(60));
  EXPECT_FALSE((OccurrenceIdentifier{QStringLiteral("A"), std::nullopt}.date()));
}

TEST(OccurrenceIdentifier, DatedFormSplitsAtTheLastPlus) {
  EXPECT_EQ(OccurrenceIdentifier::dated(QStringLiteral("a+b+12")),
            (OccurrenceIdentifier{QStringLiteral("a+b"), 12}));
  EXPECT_EQ(OccurrenceIdentifier::dated(QStringLiteral("abc+-5")),
            (OccurrenceIdentifier{QStringLiteral("abc"), -5}));
  for (const char* refused : {"+12", "abc", "abc+", "abc+1 2", "abc+--5", "abc+12.0"})
    EXPECT_FALSE(OccurrenceIdentifier::dated(QString::fromLatin1(refused))) << refused;

  EXPECT_EQ(OccurrenceIdentifier::datedHostLink(QStringLiteral("ABC+86400.0")),
            (OccurrenceIdentifier{QStringLiteral("ABC"), 86400}));
  EXPECT_FALSE(OccurrenceIdentifier::datedHostLink(QStringLiteral("ABC+86400.5")));
  const auto fields = OccurrenceIdentifier::datedFields(QStringLiteral("ABC+007"), false);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->secondsText, QStringLiteral("007"));
  EXPECT_EQ(fields->identity.seconds, 7);
}

TEST(OccurrenceIdentifier, DecodeMatchesTheExpectedUid) {
  const QString uid = QStringLiteral("series+42");
  // The uid itself wins over its dated reading.
  EXPECT_EQ(OccurrenceIdentifier::decode(uid, uid), (OccurrenceIdentifier{uid, std::nullopt}));
  EXPECT_EQ(OccurrenceIdentifier::decode(QStringLiteral("series+42+600"), uid),
            (OccurrenceIdentifier{uid, 600}));
  EXPECT_FALSE(OccurrenceIdentifier::decode(QStringLiteral("other+600"), uid));
  EXPECT_FALSE(OccurrenceIdentifier::decode(QString(), QString()));

  EXPECT_TRUE(OccurrenceIdentifier::legacyCandidates(QString()).empty());
  const auto candidates = OccurrenceIdentifier::legacyCandidates(QStringLiteral("X+5"));
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], (OccurrenceIdentifier{QStringLiteral("X+5"), std::nullopt}));
  EXPECT_EQ(candidates[1], (OccurrenceIdentifier{QStringLiteral("X"), 5}));
  EXPECT_EQ(OccurrenceIdentifier::legacyCandidates(QStringLiteral("X")).size(), 1u);
}

TEST(OccurrenceIdentifier, SerializedDropsEmptyParts) {
  const OccurrenceIdentifier dated{QStringLiteral("ABC"), 86400};
  EXPECT_EQ(dated.serialized(QStringLiteral("x-coredata://S/E/p5")),
            QStringLiteral("ABC+86400+x-coredata://S/E/p5"));
  EXPECT_EQ(dated.serialized(QString()), QStringLiteral("ABC+86400"));
  EXPECT_EQ((OccurrenceIdentifier{QString(), 5}.serialized()), QStringLiteral("5"));
  EXPECT_EQ((OccurrenceIdentifier{QStringLiteral("A"), -3}.serialized()), QStringLiteral("A+-3"));
}

TEST(OccurrenceIdentifier, CanonicalUuidsAndOccurrences) {
  const QString upper = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_TRUE(OccurrenceIdentifier::isCanonicalUUID(upper));
  EXPECT_TRUE(OccurrenceIdentifier::isCanonicalUUID(upper.toLower()));
  EXPECT_FALSE(OccurrenceIdentifier::isCanonicalUUID(QLatin1Char('{') + upper + QLatin1Char('}')));
  EXPECT_FALSE(OccurrenceIdentifier::isCanonicalUUID(QString(upper).remove(QLatin1Char('-'))));

  EXPECT_EQ(OccurrenceIdentifier::canonicalOccurrence(upper),
            (OccurrenceIdentifier{upper, std::nullopt}));
  EXPECT_EQ(OccurrenceIdentifier::canonicalOccurrence(upper + QStringLiteral("+60")),
            (OccurrenceIdentifier{upper, 60}));
  // Leading zeros do not survive serializing, so the text is not canonical.
  EXPECT_FALSE(OccurrenceIdentifier::canonicalOccurrence(upper + QStringLiteral("+060")));
  EXPECT_FALSE(OccurrenceIdentifier::canonicalOccurrence(QStringLiteral("plain+60")));
}

} // namespace
