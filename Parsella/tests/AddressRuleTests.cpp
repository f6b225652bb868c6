// The pure rules of address resolution: the user's own components, word sets and
// scores, country codes and postal regions, street casing and the normalisation of a
// resolver's answer, and the language model's reply handling.

#include "Parsella/Address/AddressResolutionService.h"

#include "basis/time/Locale.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using S = AddressResolutionService;

QString u8(const char* text) {
  return QString::fromUtf8(text);
}
std::optional<QString> opt(const char* text) {
  return text ? std::optional<QString>(u8(text)) : std::nullopt;
}

class AddressRuleTest : public ::testing::Test {
protected:
  void SetUp() override { basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US"))); }
  void TearDown() override { basis::Locale::resetCurrent(); }
};

AddressComponents comps(std::initializer_list<std::pair<const char*, const char*>> entries) {
  AddressComponents c;
  for (const auto& [k, v] : entries) c.insert(u8(k), u8(v));
  return c;
}

TEST_F(AddressRuleTest, UserAuthoredComponentsReadTheUsersSegments) {
  EXPECT_EQ(S::userAuthoredComponents(u8("1 Main St, Springfield, IL 62701, USA"), std::nullopt,
                                      std::nullopt),
            comps({{"street", "1 Main St"},
                   {"city", "Springfield"},
                   {"state", "IL"},
                   {"zip", "62701"},
                   {"country", "United States"}}));
  EXPECT_EQ(S::userAuthoredComponents(u8("10 Downing Street\nLondon\nSW1A 2AA\nUnited Kingdom"),
                                      std::nullopt, std::nullopt),
            comps({{"street", "10 Downing Street"},
                   {"city", "London"},
                   {"zip", "SW1A 2AA"},
                   {"country", "United Kingdom"}}));
  // "10115 Berlin" has eleven letters and digits: no postcode, and not a city or country.
  EXPECT_EQ(S::userAuthoredComponents(u8("Musterstraße 5, 10115 Berlin"), u8("DE"), std::nullopt),
            comps({{"street", "Musterstraße 5, 10115 Berlin"}}));
  EXPECT_EQ(S::userAuthoredComponents(u8("Rue X, France"), u8("FR"), std::nullopt),
            comps({{"street", "Rue X"}, {"country", "FR"}}));
  EXPECT_EQ(S::userAuthoredComponents(u8("Rue X, France"), u8("FR"), u8("France")),
            comps({{"street", "Rue X"}, {"country", "France"}}));
  // One segment is never a city.
  EXPECT_EQ(S::userAuthoredComponents(u8("Springfield"), std::nullopt, std::nullopt),
            comps({{"street", "Springfield"}}));
  EXPECT_EQ(S::userAuthoredComponents(u8("CA 94105"), std::nullopt, std::nullopt),
            comps({{"state", "CA"}, {"zip", "94105"}}));
  EXPECT_TRUE(S::userAuthoredComponents(u8(" ,\n "), std::nullopt, std::nullopt).isEmpty());
}

TEST_F(AddressRuleTest, PreferenceRulesAndScores) {
  struct Case {
    const char* user;
    const char* resolved;
    bool expected;
  };
  for (const Case& c :
       {Case{"94105-1234", "94105", true}, Case{"94105", "94105-1234", false},
        Case{"SW1A 1AA", "sw1a1aa", false}, Case{"10115", "10117", true},
        Case{"12345", nullptr, true}, Case{nullptr, "12345", false}, Case{"--", "12345", false}})
    EXPECT_EQ(S::shouldPreferUserPostal(opt(c.user), opt(c.resolved)), c.expected) << c.user;
  EXPECT_TRUE(S::shouldPreferUserStreet(u8("12 Rue de la Paix, Apt 4"), u8("12 Rue de la Paix")));
  EXPECT_FALSE(S::shouldPreferUserStreet(u8("12 Rue de la Paix"), u8("Rue de la Paix 12")));
  EXPECT_TRUE(S::shouldPreferUserStreet(u8("1 Main"), std::nullopt));
  EXPECT_FALSE(S::shouldPreferUserStreet(u8("..."), u8("Main")));
  // Three of four words: exactly 0.75 keeps the resolved street.
  EXPECT_FALSE(S::shouldPreferUserStreet(u8("a b c d"), u8("a b c")));

  const auto words = S::tokenSet(u8("12 Main St.,\nSpringfield  IL"));
  EXPECT_EQ(words, (S::TokenSet{u8("12"), u8("main"), u8("st"), u8("springfield"), u8("il")}));
  EXPECT_DOUBLE_EQ(S::similarityScore(words, words), 1.0);
  EXPECT_DOUBLE_EQ(S::similarityScore(words, {u8("x")}), 0.0);
  EXPECT_EQ(S::similarityScore({}, words), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(S::normalizedPostalCode(u8("SW1A 1AA")), u8("sw1a1aa"));

  AddressComponents target = comps({{"street", " "}, {"city", "Paris"}});
  S::fillBlanks(target, comps({{"street", "1 Rue"}, {"city", "Lyon"}, {"zip", ""}}));
  EXPECT_EQ(target, comps({{"street", "1 Rue"}, {"city", "Paris"}, {"zip", ""}}));
}

TEST_F(AddressRuleTest, CountryCodes) {
  struct Case {
    const char* shortName;
    const char* longName;
    const char* hint;
    const char* expected;
  };
  for (const Case& c :
       {Case{"de", nullptr, nullptr, "DE"}, Case{nullptr, "Germany", nullptr, "DE"},
        Case{nullptr, "Deutschland", nullptr, "DE"}, Case{nullptr, "Allemagne", nullptr, "DE"},
        Case{nullptr, "alemania", nullptr, "DE"}, Case{"uk", nullptr, nullptr, "UK"},
        Case{nullptr, "United Kingdom", nullptr, "GB"}, Case{nullptr, "u.k.", nullptr, "GB"},
        Case{nullptr, "Narnia", "fr", "FR"}, Case{"12", nullptr, nullptr, "12"},
        Case{" ", "\n", nullptr, nullptr}, Case{nullptr, nullptr, nullptr, nullptr}})
    EXPECT_EQ(S::resolvedCountryCode(opt(c.shortName), opt(c.longName), opt(c.hint)),
              opt(c.expected))
        << (c.longName ? c.longName : "");
}

TEST_F(AddressRuleTest, StreetNumberOrder) {
  struct Case {
    const char* street;
    const char* country;
    const char* expected;
  };
  for (const Case& c : {Case{"12 Hauptstrasse", "DE", "Hauptstrasse 12"},
                        Case{"12a Hauptstrasse, Hinterhaus", "DE", "Hauptstrasse 12a, Hinterhaus"},
                        Case{"3/5 Via Roma", "IT", "Via Roma 3/5"},
                        Case{"Hauptstrasse 12", "DE", "Hauptstrasse 12"},
                        Case{"12 Rue de Rivoli", "FR", "12 Rue de Rivoli"}, Case{"12", "DE", "12"}})
    EXPECT_EQ(S::reorderedStreetIfNeeded(u8(c.street), u8(c.country), std::nullopt, std::nullopt),
              u8(c.expected));
  EXPECT_TRUE(S::shouldPlaceStreetNumberSuffix(std::nullopt, u8("Österreich"), std::nullopt));
  EXPECT_FALSE(S::shouldPlaceStreetNumberSuffix(std::nullopt, std::nullopt, u8("us")));
}

TEST_F(AddressRuleTest, PostalRegionsAndFinishing) {
  EXPECT_EQ(S::postalRegion(u8("Scotland"), std::nullopt, u8("GB"), std::nullopt, std::nullopt),
            std::nullopt);
  EXPECT_EQ(S::postalRegion(u8("SCT"), std::nullopt, u8("GB"), std::nullopt, std::nullopt),
            std::nullopt);
  EXPECT_EQ(S::postalRegion(u8("Kent"), u8("Greater London"), u8("GB"), std::nullopt, std::nullopt),
            u8("Greater London"));
  EXPECT_EQ(S::postalRegion(u8("  CA "), u8("Alameda"), u8("US"), std::nullopt, std::nullopt),
            u8("CA"));
  EXPECT_EQ(S::postalRegion(u8(" "), std::nullopt, u8("US"), std::nullopt, std::nullopt),
            std::nullopt);

  struct Case {
    AddressComponents in;
    AddressComponents out;
  };
  for (const Case& c : {
           Case{comps({{"country", "wales"}, {"state", "Wales"}}),
                comps({{"country", "United Kingdom"}})},
           Case{comps({{"country", "gb"}, {"state", "SW1A 1AA"}}),
                comps({{"country", "GB"}, {"zip", "SW1A 1AA"}})},
           Case{comps({{"country", "United Kingdom"}, {"state", "SW"}, {"zip", "SW1A 1AA"}}),
                comps({{"country", "United Kingdom"}, {"zip", "SW1A 1AA"}})},
           Case{comps({{"country", "United Kingdom"},
                       {"state", "Greater London"},
                       {"zip", "SW1A 1AA"}}),
                comps({{"country", "United Kingdom"},
                       {"state", "Greater London"},
                       {"zip", "SW1A 1AA"}})},
           Case{comps({{"country", "de "}}), comps({{"country", "DE"}})},
           Case{comps({{"country", "usa"}, {"state", " "}}), comps({{"country", "usa"}})},
       })
    EXPECT_EQ(S::finalizedPostalComponents(c.in, std::nullopt), c.out)
        << S::summarizeComponents(c.in).toStdString();
}

TEST_F(AddressRuleTest, AuthoritativeStreetCasing) {
  struct Case {
    const char* street;
    const char* authoritative;
    const char* expected;
  };
  for (const Case& c :
       {Case{"123 MAIN ST", "123 Main St", "123 Main St"},
        Case{"123 n main street", "123 North Main St", "123 N Main Street"},
        Case{"Main St.", "main street", "main St."}, Case{"123 Main St", "Main St", "123 Main St"},
        Case{"5 Elm Road", "5 Oak Road", "5 Elm Road"}}) {
    const auto result = S::restoringAuthoritativeStreetCasing(comps({{"street", c.street}}),
                                                              u8(c.authoritative), std::nullopt);
    EXPECT_EQ(result.value(CONTACT_ADDRESS_STREET), u8(c.expected)) << c.street;
  }
  // In a Turkish address "İ" and "i" are one letter in two cases; elsewhere they are not.
  const auto turkish = S::restoringAuthoritativeStreetCasing(
      comps({{"street", "5 İSTİKLAL"}, {"country", "Turkey"}}), u8("5 istiklal"), std::nullopt);
  EXPECT_EQ(turkish.value(CONTACT_ADDRESS_STREET), u8("5 istiklal"));
  const auto american = S::restoringAuthoritativeStreetCasing(
      comps({{"street", "5 İSTİKLAL"}, {"country", "US"}}), u8("5 istiklal"), std::nullopt);
  EXPECT_EQ(american.value(CONTACT_ADDRESS_STREET), u8("5 İSTİKLAL"));
  EXPECT_EQ(S::localeForStreetComparison(u8("Deutschland"), std::nullopt), u8("de_DE"));
  EXPECT_EQ(S::localeForStreetComparison(std::nullopt, u8("jp")), u8("en_JP"));
  EXPECT_EQ(S::localeForStreetComparison(std::nullopt, std::nullopt), u8("en_US"));
}

TEST_F(AddressRuleTest, NormalisationRepairsAgainstTheText) {
  const auto normalize = [](const char* text, const AddressComponents& c,
                            const char* authoritative = nullptr,
                            bool treatAsAuthoritative = false) {
    return S::normalizedComponents(u8(text), c, std::nullopt, std::nullopt, opt(authoritative),
                                   treatAsAuthoritative, {});
  };
  // The authoritative path only trims the street and drops a duplicating postcode.
  EXPECT_EQ(normalize("whatever, 99999", comps({{"street", " Main St "}, {"zip", "12345 Main St"}}),
                      nullptr, true),
            comps({{"street", "Main St"}}));
  // Empty text: the duplicate check alone.
  EXPECT_EQ(normalize(" ", comps({{"street", "5"}, {"zip", "5"}})), comps({{"street", "5"}}));
  EXPECT_EQ(normalize(" ", comps({{"street", "12"}, {"zip", "12345"}})),
            comps({{"street", "12"}, {"zip", "12345"}}));
  EXPECT_EQ(normalize(" ", comps({{"street", "1234"}, {"zip", "12345"}})),
            comps({{"street", "1234"}, {"zip", "12345"}}));
  // The user's city fills a blank one and never replaces a resolved one.
  EXPECT_EQ(normalize("1 Main St, Springfield, IL 62701", comps({{"street", "1 Main St"}}))
                .value(CONTACT_ADDRESS_CITY),
            u8("Springfield"));
  EXPECT_EQ(normalize("1 Main St, Springfield, IL 62701",
                      comps({{"street", "1 Main St"}, {"city", "Chicago"}}))
                .value(CONTACT_ADDRESS_CITY),
            u8("Chicago"));
  // Two lines: the text's street line equals the resolver's, which stays.
  EXPECT_EQ(normalize("1 infinite loop\nCupertino, CA 95014", comps({{"street", "1 Infinite Loop"},
                                                                     {"city", "Cupertino"},
                                                                     {"state", "CA"},
                                                                     {"zip", "95014"}}))
                .value(CONTACT_ADDRESS_STREET),
            u8("1 Infinite Loop"));
  // Three lines: the text's two street lines win over the resolver's one.
  EXPECT_EQ(
      normalize("Flat 2\n10 Downing Street\nLondon SW1A 2AA",
                comps({{"street", "10 Downing Street"}, {"city", "London"}, {"zip", "SW1A 2AA"}}))
          .value(CONTACT_ADDRESS_STREET),
      u8("Flat 2\n10 Downing Street"));
  // Trailing locality segments of the street are dropped.
  EXPECT_EQ(
      normalize("10 Main St, Springfield, IL", comps({{"street", "10 Main St, Springfield, IL"},
                                                      {"city", "Springfield"},
                                                      {"state", "IL"}}))
          .value(CONTACT_ADDRESS_STREET),
      u8("10 Main St"));
  // A one-line text: the part before the locality tail matches the authoritative street.
  EXPECT_EQ(normalize("10 Main St Springfield IL 62701",
                      comps({{"city", "Springfield"}, {"state", "IL"}, {"zip", "62701"}}),
                      "10 Main Street")
                .value(CONTACT_ADDRESS_STREET),
            u8("10 Main St"));
  // German order for a German address.
  EXPECT_EQ(normalize("12 Hauptstrasse, 10115 Berlin", comps({{"street", "12 Hauptstrasse"},
                                                              {"city", "Berlin"},
                                                              {"zip", "10115"},
                                                              {"country", "Germany"}}))
                .value(CONTACT_ADDRESS_STREET),
            u8("Hauptstrasse 12"));
}

TEST_F(AddressRuleTest, ModelReplyParsing) {
  EXPECT_EQ(S::extractedJSONObjectText(u8("```json\n{\"city\": \"Berlin\"}\n```")),
            u8("{\"city\": \"Berlin\"}"));
  EXPECT_EQ(S::extractedJSONObjectText(u8("Sure! {\"a\": {\"b\": 1}} hope that helps")),
            u8("{\"a\": {\"b\": 1}}"));
  EXPECT_EQ(S::extractedJSONObjectText(u8("} oops {")), std::nullopt);
  EXPECT_EQ(S::extractedJSONObjectText(u8("  \n")), std::nullopt);

  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"~Berlin", "Berlin"}, Case{"NULL", nullptr}, Case{"\"null\"", nullptr},
                        Case{"  ", nullptr}, Case{"~", nullptr}, Case{"Ber~lin", "Berlin"},
                        Case{"\"", nullptr}, Case{"\" Paris \"", "Paris"}})
    EXPECT_EQ(S::cleanedPayloadValue(u8(c.in)), opt(c.out)) << c.in;

  const auto payload = S::decodeFoundationModelPayload(
      "{\"street\": null, \"city\": \"~Berlin\", \"zip\": \"10115\", \"extra\": 1}");
  EXPECT_EQ(S::componentsDictionary(payload), comps({{"city", "Berlin"}, {"zip", "10115"}}));
  EXPECT_THROW(S::decodeFoundationModelPayload("{\"zip\": 10115}"), basis::Exception);
  EXPECT_THROW(S::decodeFoundationModelPayload("[1]"), basis::Exception);
}

TEST_F(AddressRuleTest, ModelGroundingTest) {
  struct Case {
    AddressComponents components;
    const char* text;
    const char* keyHint;
    bool defer;
  };
  const Case cases[] = {
      {comps({{"street", "1 Main St"}, {"country", "US"}}), "1 Main St, Springfield", nullptr,
       true},
      {comps({{"city", "Springfield"}}), "1 Main St, Springfield", "street", true},
      {comps({{"city", "Springfield"}, {"zip", "62701"}}), "Springfield 62701", nullptr, false},
      {comps({{"city", "Chicago"}}), "1 Main St Springfield", nullptr, true},
      // One line: a grounded city and postcode anchor the street.
      {comps({{"street", "1 Main St"}, {"city", "Springfield"}, {"zip", "62701"}}),
       "1 Main St Springfield 62701", nullptr, false},
      {comps({{"street", "1 Main St"}, {"city", "Springfield"}}), "1 Main St Springfield", nullptr,
       true},
      // Several lines.
      {comps({{"street", "12"}, {"city", "Springfield"}}), "12, Springfield", nullptr, true},
      {comps({{"street", "1 Main St"}, {"city", "Springfield"}}), "1 Main St, Springfield", nullptr,
       false},
      {comps({{"street", "1 Main St"}, {"city", "Chicago"}}), "1 Main St, Springfield", nullptr,
       false},
      {comps({{"street", "1 Main St"}, {"city", "Chicago"}}), "1 Main St, Springfield", "street",
       true},
      {comps({{"street", "1 Main St"}, {"city", "Chicago"}, {"state", "IL"}}),
       "1 Main St, Springfield", nullptr, true},
      {comps({{"city", "Paris"}}), "!!!", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S::shouldDeferFoundationModelComponents(c.components, u8(c.text), opt(c.keyHint)),
              c.defer)
        << c.text << " / " << S::summarizeComponents(c.components).toStdString();
}

TEST_F(AddressRuleTest, LogForms) {
  EXPECT_EQ(S::summarizeComponents({}), u8("<empty>"));
  EXPECT_EQ(S::summarizeComponents(comps({{"zip", "1"}, {"city", "X"}})), u8("city=X, zip=1"));
  const QString text160(160, QLatin1Char('a'));
  EXPECT_EQ(S::truncatedLogValue(text160, 160), text160);
  EXPECT_EQ(S::truncatedLogValue(text160 + QLatin1Char('b'), 160), text160 + QChar(0x2026));
  // Characters are counted, not UTF-16 units.
  EXPECT_EQ(S::truncatedLogValue(u8("e\u0301e\u0301x"), 2), u8("e\u0301e\u0301\u2026"));
}

} // namespace
} // namespace zentact
