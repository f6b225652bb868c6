#include "ParsellaTestSupport.h"

#include "Parsella/Pipeline/RegexMatchCache.h"

namespace zentact {
namespace {

using testing::makeBundle;
using testing::makeParser;
using testing::patternList;
using Slot = Parsella::ExpressionSlot;

constexpr Slot kAllSlots[] = {
    Slot::multipleSpaces,
    Slot::namePrefix,
    Slot::nameSuffix,
    Slot::formattedEmail,
    Slot::idnValidEmailAddress,
    Slot::softPostalCodeMatch,
    Slot::companyNameIdentifier,
    Slot::keyValuePair,
    Slot::formattedContactNumber,
    Slot::counter,
    Slot::multipleLineBreaks,
    Slot::formattedLinkKeyPairs,
    Slot::enhancedPhone,
    Slot::postalCode,
    Slot::streetNumber1,
    Slot::streetNumber2,
    Slot::combinedAddress,
    Slot::pronoun,
    Slot::department,
};

TEST(ParserObjectTest, CreationFillsEveryExpressionWithTheShippedPatterns) {
  // An explicit hint: without one the pattern list follows the user's languages.
  const auto parser = std::make_unique<Parsella>(NameOrder::firstLast, QStringLiteral("en"), false);
  EXPECT_EQ(parser->nameOrder(), NameOrder::firstLast);
  EXPECT_EQ(makeParser()->nlLanguage(), std::nullopt);
  EXPECT_FALSE(parser->debugLogging());
  for (Slot slot : kAllSlots) {
    ASSERT_TRUE(parser->expression(slot).has_value()) << static_cast<int>(slot);
    EXPECT_EQ(parser->expression(slot)->pattern(), Parsella::builtInPattern(slot))
        << "the bundle's base list holds the built-in patterns";
  }
  EXPECT_EQ(parser->keyValuePairRegexp()->options(), basis::Regex::UseUnicodeWordBoundaries);
  EXPECT_EQ(parser->pronounRegex()->options(), basis::Regex::CaseInsensitive);
  EXPECT_TRUE(parser->pronounRegex()->hasMatch(u"She/Her"));
  EXPECT_EQ(Parsella::otherKey(), QStringLiteral("other"));

  const Parsella german(NameOrder::lastFirst, QStringLiteral("de"), false);
  EXPECT_EQ(german.nlLanguage(), QStringLiteral("de"));
  EXPECT_TRUE(german.namePrefixRegexp()->hasMatch(u"Herr Müller")) << "the German pattern list";
  EXPECT_FALSE(parser->namePrefixRegexp()->hasMatch(u"Herr Müller"));
}

TEST(ParserObjectTest, PatternListsOverrideKeyByKey) {
  const basis::Bundle bundle = makeBundle({
      {QStringLiteral("regexp.plist"),
       patternList({{QStringLiteral("namePrefix"), QStringLiteral("(unclosed")},
                    {QStringLiteral("enhancedPhone"), QStringLiteral("tel:\\d+")},
                    {QStringLiteral("postalCode"), QStringLiteral("x")}})},
      {QStringLiteral("fr.lproj/regexp.plist"),
       patternList({{QStringLiteral("counter"), QStringLiteral("fr")}})},
  });
  auto parser = makeParser();
  parser->setNamePrefixRegexp(std::nullopt);
  parser->initializeRegexPatterns(QStringLiteral("de"), bundle);
  EXPECT_EQ(parser->namePrefixRegexp()->pattern(), Parsella::builtInPattern(Slot::namePrefix))
      << "a pattern that does not compile falls back to the built-in one";
  EXPECT_EQ(parser->enhancedPhoneRegex()->pattern(), QStringLiteral("tel:\\d+"));
  EXPECT_EQ(parser->postalCodeRegex()->pattern(), QStringLiteral("\\d{4,7}"))
      << "keyless entries always take their built-in pattern";

  // Once filled, a parser keeps its expressions whatever hint a later call passes.
  parser->initializeRegexPatterns(QStringLiteral("fr"), bundle);
  EXPECT_EQ(parser->counterRegexp()->pattern(), Parsella::builtInPattern(Slot::counter));

  parser->setNamePrefixRegexp(std::nullopt);
  parser->initializeRegexPatterns(QStringLiteral("fr"), bundle);
  EXPECT_EQ(parser->counterRegexp()->pattern(), QStringLiteral("fr"));
  EXPECT_EQ(parser->enhancedPhoneRegex()->pattern(), Parsella::builtInPattern(Slot::enhancedPhone))
      << "a localized list is used whole, not merged with the base one";

  const basis::Bundle empty = makeBundle({});
  EXPECT_THROW(parser->loadLocalizedRegexPatterns(QStringLiteral("en"), empty),
               basis::ErrorException);
  const basis::Bundle broken =
      makeBundle({{QStringLiteral("regexp.plist"), QByteArray("<plist><array/></plist>")}});
  EXPECT_THROW(parser->loadLocalizedRegexPatterns(std::nullopt, broken), basis::Exception);
}

TEST(ParserObjectTest, PatternTracesFollowTheDebugSwitch) {
  const basis::Bundle bundle =
      makeBundle({{QStringLiteral("regexp.plist"),
                   patternList({{QStringLiteral("counter"), QString(60, u'a')}})}});
  auto parser = makeParser();
  const QStringList quiet = testing::capturedLines(
      [&] { parser->loadLocalizedRegexPatterns(QStringLiteral("xx"), bundle); });
  EXPECT_TRUE(quiet.isEmpty());
  parser->setDebugLogging(true);
  const QStringList lines = testing::capturedLines(
      [&] { parser->loadLocalizedRegexPatterns(QStringLiteral("xx"), bundle); });
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.first(),
            QStringLiteral("loadLocalizedRegexPatterns(languageHint:) Localized plist "
                           "not found for xx, falling back to base localization"));
  EXPECT_EQ(lines.last(), QStringLiteral("loadRegexPatterns(from:) Pattern 'counter': ") +
                              QString(50, u'a') + QStringLiteral("..."));
}

class KeywordResourcesTest : public ::testing::Test {
protected:
  void TearDown() override { Parsella::flushCaches(); }
};

TEST_F(KeywordResourcesTest, WordListsMergeCountriesAndReplaceStreetIndicators) {
  const basis::Bundle bundle = makeBundle({
      {QStringLiteral("en.lproj/countries.txt"), QByteArray("Germany\n  France \t\n\nGermany\n")},
      {QStringLiteral("de.lproj/countries.txt"), QByteArray("Deutschland\r\nFrankreich")},
      {QStringLiteral("en.lproj/street_indicators.txt"), QByteArray("Street\n")},
      {QStringLiteral("de.lproj/street_indicators.txt"), QByteArray("Straße\n")},
      {QStringLiteral("fr.lproj/street_indicators.txt"), QByteArray(" \n\t\n")},
      {QStringLiteral("jobTitles.json"), QByteArray(R"(["ceo", "head of sales"])")},
  });
  const auto de = QStringLiteral("de");
  EXPECT_EQ(Parsella::loadWordList(QStringLiteral("countries"), de, true, bundle),
            (QSet<QString>{"Germany", "France", "Deutschland", "Frankreich"}));
  EXPECT_EQ(Parsella::loadWordList(QStringLiteral("street_indicators"), de, false, bundle),
            (QSet<QString>{QString::fromUtf8("Straße")}));
  EXPECT_EQ(Parsella::loadWordList(QStringLiteral("street_indicators"), QStringLiteral("fr"), false,
                                   bundle),
            (QSet<QString>{"Street"}))
      << "a blank localized list gives the English one";
  EXPECT_EQ(Parsella::loadWordList(QStringLiteral("countries"), QStringLiteral("en"), true, bundle),
            (QSet<QString>{"Germany", "France"}));

  Parsella::flushCaches();
  Parsella::loadKeywordResources(de, bundle);
  EXPECT_EQ(Parsella::countryNames().size(), 4);
  EXPECT_EQ(Parsella::streetIndicators(), (QSet<QString>{QString::fromUtf8("Straße")}));
  EXPECT_EQ(Parsella::cachedJobTitles(), (QStringList{"ceo", "head of sales"}));
  EXPECT_EQ(Parsella::cachedJobTitleSet(), (QSet<QString>{"ceo", "head of sales"}));

  // Filled lists are never reloaded: another language changes nothing.
  Parsella::loadKeywordResources(QStringLiteral("fr"), bundle);
  EXPECT_EQ(Parsella::countryNames().size(), 4);
  EXPECT_EQ(Parsella::countryNamesSnapshot(QStringLiteral("fr")).size(), 4);
}

TEST_F(KeywordResourcesTest, MissingResourcesGiveBuiltInListsAndNoJobTitles) {
  const basis::Bundle empty = makeBundle({
      {QStringLiteral("en.lproj/countries.txt"), QByteArray("\n \n")},
      {QStringLiteral("jobTitles.json"), QByteArray(R"({"ceo": 1})")},
  });
  Parsella::flushCaches();
  Parsella::loadKeywordResources(std::nullopt, empty);
  EXPECT_EQ(Parsella::countryNames().size(), 14);
  EXPECT_TRUE(Parsella::countryNames().contains(QStringLiteral("USA")));
  EXPECT_EQ(Parsella::streetIndicators().size(), 16);
  EXPECT_EQ(Parsella::cachedJobTitleSet(), std::nullopt);

  // The shipped bundle: job titles of six languages and generated country names.
  Parsella::loadKeywordResources(std::nullopt);
  const auto titles = Parsella::jobTitleSetSnapshot();
  ASSERT_TRUE(titles.has_value());
  for (const char* title :
       {"ceo", "geschäftsführer", "directeur", "gerente", "direttore", "eigenaar"})
    EXPECT_TRUE(titles->contains(QString::fromUtf8(title))) << title;
  EXPECT_EQ(Parsella::countryNames().size(), 14) << "filled lists stay until a flush";
  Parsella::flushCaches();
  const QSet<QString> german = Parsella::countryNamesSnapshot(QStringLiteral("de"));
  for (const char* name : {"Deutschland", "Germany", "Frankreich", "USA"})
    EXPECT_TRUE(german.contains(QString::fromUtf8(name))) << name;
  EXPECT_TRUE(
      Parsella::streetIndicatorsSnapshot(std::nullopt).contains(QString::fromUtf8("Straße")));
}

TEST_F(KeywordResourcesTest, FlushEmptiesTheListsAndTheMatchCache) {
  const auto parser = makeParser();
  parser->cachedFirstMatch(parser->enhancedPhoneRegex(), QStringLiteral("+1 555"), {0, 6});
  const auto generation = RegexMatchCache::shared().generation();
  EXPECT_GT(RegexMatchCache::shared().entryCount(), 0);
  Parsella::flushCaches();
  EXPECT_EQ(RegexMatchCache::shared().entryCount(), 0);
  EXPECT_EQ(RegexMatchCache::shared().generation(), generation + 1);
  EXPECT_TRUE(Parsella::countryNames().isEmpty());
  EXPECT_EQ(Parsella::cachedJobTitles(), std::nullopt);
  Parsella::prewarmCaches(std::nullopt);
  EXPECT_FALSE(Parsella::countryNames().isEmpty());
}

} // namespace
} // namespace zentact
