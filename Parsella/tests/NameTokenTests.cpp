#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

TEST(NameTokenTest, ParticlesAndTokens) {
  EXPECT_TRUE(Parsella::surnameParticleSequenceIsIncomplete(u8("Van Der")));
  EXPECT_FALSE(Parsella::surnameParticleSequenceIsIncomplete(u8("van der Berg")));
  EXPECT_FALSE(Parsella::surnameParticleSequenceIsIncomplete(u8("   ")));
  for (const char* yes : {"Berg", "berg", "3M"})
    EXPECT_TRUE(Parsella::isCasedOrNumericNonParticleToken(u8(yes))) << yes;
  for (const char* no : {"van", "\u5c0f\u660e", "-"})
    EXPECT_FALSE(Parsella::isCasedOrNumericNonParticleToken(u8(no))) << no;
  EXPECT_EQ(Parsella::surnameMatchKeys(u8("van der Berg")),
            (QSet<QString>{u8("vanderberg"), u8("derberg"), u8("berg")}));
  EXPECT_EQ(Parsella::surnameMatchKeys(u8("Anne Berg")), (QSet<QString>{u8("anneberg")}));

  const auto compound = Parsella::compoundSurnameEmailCandidates(u8("Anna"), u8("A"), std::nullopt,
                                                                 u8("van der Berg"));
  EXPECT_EQ(compound.full, (QStringList{"annavanderberg"}));
  EXPECT_EQ(compound.initial, (QStringList{"avanderberg"}));
  EXPECT_EQ(compound.surname, (QStringList{"vanderberg"}));
  EXPECT_TRUE(
      Parsella::compoundSurnameEmailCandidates(u8("Anna"), u8("A"), std::nullopt, u8("Berg"))
          .full.isEmpty());
  const auto particle =
      Parsella::particleSurnameEmailCandidates(u8("Anna"), u8("A"), u8("van der Berg"));
  EXPECT_EQ(particle.finalWord, u8("berg"));
  EXPECT_TRUE(particle.matches(u8("x.annaberg")));
  EXPECT_TRUE(particle.matches(u8("berg")));
  EXPECT_FALSE(particle.matches(u8("bergman")));
  EXPECT_FALSE(Parsella::particleSurnameEmailCandidates(u8("Anna"), u8("A"), u8("Berg"))
                   .matches(u8("berg")));
}

TEST(NameTokenTest, RangesAndSeparators) {
  const QString sales = u8("Anna van der Berg, Sales");
  EXPECT_EQ(Parsella::rangeOfTokenSequence({u8("van"), u8("der"), u8("Berg")}, sales, 4),
            (basis::TextRange{5, 12}));
  const QString phone = u8("Anna van der Berg,+1 555 0100");
  EXPECT_EQ(Parsella::rangeOfTokenSequence({u8("van"), u8("der"), u8("Berg")}, phone, 4),
            (basis::TextRange{5, 12}));
  EXPECT_EQ(Parsella::rangeOfTokenSequence({u8("van"), u8("Dijk")}, sales, 4), std::nullopt);
  for (const char* text : {"Tom O'Brien", "Tom O\u2019Brien"})
    EXPECT_EQ(Parsella::rangeOfNameToken(u8("OBrien"), u8(text), 3), (basis::TextRange{4, 7}))
        << text;
  EXPECT_EQ(Parsella::rangeOfTokenAndFollowingWord(u8("van"), u8("Anna van Dijk-Smit, x"), 4),
            (basis::TextRange{5, 13}));
  EXPECT_EQ(Parsella::rangeOfTokenAndFollowingWord(std::nullopt, u8("x"), 0), std::nullopt);

  RangeMap ranges;
  ranges[ParsedRangeType::name()] = {10, 9};
  const QString text = u8("anna berg\nAnna Berg");
  EXPECT_EQ(Parsella::nameRange(u8("Anna Berg"), text, ranges), (basis::TextRange{10, 9}));
  EXPECT_EQ(Parsella::nameRange(u8("Anna Berg"), text, {}), (basis::TextRange{0, 9}));

  EXPECT_EQ(Parsella::textAfterLeadingName(u8("anna berg  Director."), u8("Anna Berg")),
            u8("Director"));
  EXPECT_EQ(Parsella::textAfterLeadingName(u8("Anna Berg, Director"), u8("Anna Berg")),
            u8("Anna Berg, Director"));
  EXPECT_EQ(Parsella::textAfterLeadingName(u8("Anna Berg:"), u8("Anna Berg")), u8("Anna Berg"));
  const struct {
    const char* in;
    const char* out;
  } cuts[] = {
      {"Anna Berg,+1 555 0100", "Anna Berg"},
      {"Anna Berg, Director", "Anna Berg, Director"},
      {"Anna Berg | +1 555 0100", "Anna Berg"},
      {"Anna Berg |", "Anna Berg"},
      {"", ""},
  };
  for (const auto& row : cuts)
    EXPECT_EQ(Parsella::textBeforeContactDataSeparator(u8(row.in)), u8(row.out)) << row.in;
  const QString link = u8("see https://example.com/anna");
  EXPECT_TRUE(Parsella::tokenIsInsideURL(link, {24, 4}));
  EXPECT_FALSE(Parsella::tokenIsInsideURL(link, {0, 3}));
}

TEST(NameTokenTest, TrailingSurnameExtension) {
  const ParsedName current(std::nullopt, std::nullopt, u8("ANNA"), std::nullopt, u8("van der"),
                           std::nullopt);
  const ParsedName parsed(std::nullopt, std::nullopt, u8("Other"), std::nullopt, u8("x"),
                          std::nullopt);
  const auto extended =
      Parsella::extendedNameWithTrailingSurname(parsed, current, u8("van der"), u8("Berg"));
  ASSERT_TRUE(extended);
  EXPECT_EQ(extended->firstName(), u8("Anna"));
  EXPECT_EQ(extended->lastName(), u8("van der Berg"));
  const ParsedName same(std::nullopt, std::nullopt, u8("ANNA"), std::nullopt, u8("van der Berg"),
                        std::nullopt);
  EXPECT_EQ(Parsella::extendedNameWithTrailingSurname(same, current, u8("van der"), u8("Berg"))
                ->lastName(),
            u8("van der Berg"));
  EXPECT_FALSE(Parsella::extendedNameWithTrailingSurname(parsed, current, u8("van der"), u8("--")));
}

// Outside input of any size or shape never crashes or hangs the helpers.
TEST(BadInputTest, EmptyHugeAndBinaryLikeTexts) {
  const auto parser = testing::makeParser();
  QString binary;
  for (int i = 0; i < 4096; ++i) binary += QChar(static_cast<char16_t>((i * 7919) % 0xD7FF + 1));
  QString huge;
  while (huge.size() < 1'000'000)
    huge += u8("Ann Lee | CEO | ann@example.com\n123 Main St, Springfield, IL 62704\n");
  for (const QString& text : {QString(), binary, huge}) {
    parser->sanitize(text);
    parser->parseAddress(text, std::nullopt);
    parser->looksLikeAddressComponent(text.left(2000), {text.left(200)});
    parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(text.left(5000));
    parser->sanitizePhoneNumber(text);
    Parsella::trimmedLinesWithRanges(text);
    Parsella::normalizeSignatureToken(text.left(5000));
  }
  // Thousands of plain occurrences before the bracketed one: the text is folded once.
  QString repeated;
  for (int i = 0; i < 30000; ++i) repeated += u8("ann@example.com ");
  repeated += u8("<Ann@Example.com>");
  RangeMap ranges;
  Parsella::recordEmailAddressRanges({{u8("other"), u8("ann@example.com")}}, repeated, ranges);
  EXPECT_EQ(ranges.at(ParsedRangeType::emailAddress(u8("other"))).location, 30000 * 16 + 1);
}

} // namespace
} // namespace zentact
