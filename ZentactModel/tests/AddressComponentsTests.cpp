#include "ZentactModel/Shared/Utilities/AddressComponents.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Details = TextCheckingDetails;

Details detect(const QString& text, Details details = {}) {
  detectAddressComponents(text, details);
  return details;
}

TEST(AddressComponents, SplitsAddressesByRegion) {
  const struct {
    const char* what;
    QString text;
    Details before;
    Details expected;
  } cases[] = {
      {"lines, standard rules",
       QStringLiteral("12 Main St\nSpringfield\nIL\n62704\nUSA"),
       {},
       {{kTextCheckingZIPKey, "62704"},
        {kTextCheckingCountryKey, "USA"},
        {kTextCheckingStreetKey, "12 Main St"},
        {kTextCheckingCityKey, "Springfield"},
        {kTextCheckingStateKey, "IL"}}},
      {"one line, UAE rules combine villa and street",
       QStringLiteral("Villa 12, Jumeirah Street, Dubai, UAE"),
       {},
       {{kTextCheckingCountryKey, "UAE"},
        {kTextCheckingStreetKey, "Villa 12 Jumeirah Street"},
        {kTextCheckingCityKey, "Dubai"}}},
      {"UK rules overwrite what the map held",
       QStringLiteral("14 Elm Road, Leeds, LS1 4AP, United Kingdom"),
       {{kTextCheckingStreetKey, "old"}, {kTextCheckingCityKey, "old"}},
       {{kTextCheckingZIPKey, "LS1 4AP"},
        {kTextCheckingCountryKey, "United Kingdom"},
        {kTextCheckingStreetKey, "14 Elm Road"},
        {kTextCheckingCityKey, "Leeds"}}},
      {"'uk' inside a word selects the UK rules",
       QStringLiteral("3 Duke Road, Bath, Somerset, Extra"),
       {{kTextCheckingStateKey, "x"}},
       {{kTextCheckingStreetKey, "3 Duke Road"},
        {kTextCheckingCityKey, "Bath"},
        {kTextCheckingStateKey, "Somerset"}}},
      {"standard rules keep what the map held and take the fourth as country",
       QStringLiteral("Apt 5 Rue X, Paris, IDF, Frankreich, More"),
       {{kTextCheckingCityKey, "Lyon"}},
       {{kTextCheckingStreetKey, "Apt 5"},
        {kTextCheckingCityKey, "Lyon"},
        {kTextCheckingStateKey, "IDF"},
        {kTextCheckingCountryKey, "Frankreich"}}},
      {"a ZIP already known leaves a postcode as an ordinary component (UK step 2 takes it)",
       QStringLiteral("1 High St, sw1a 2aa, England"),
       {{kTextCheckingZIPKey, "X"}},
       {{kTextCheckingZIPKey, "sw1a 2aa"},
        {kTextCheckingCountryKey, "England"},
        {kTextCheckingStreetKey, "1 High St"}}},
      {"one line without commas is a street",
       QStringLiteral("Somewhere far"),
       {},
       {{kTextCheckingStreetKey, "Somewhere far"}}},
      {"one line that is a postcode",
       QStringLiteral("12345-6789"),
       {},
       {{kTextCheckingZIPKey, "12345-6789"}}},
      {"empty text", QString(), {{kTextCheckingCityKey, "Kept"}}, {{kTextCheckingCityKey, "Kept"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect(c.text, c.before), c.expected) << c.what;
  }
}

TEST(AddressComponents, RecognisesPostcodes) {
  const struct {
    const char* text;
    bool isPostcode;
  } cases[] = {
      {"sw1a 2aa", true}, {"12345-6789", true}, {"1234", true},   {"123456", true},
      {"1234567", false}, {"١٢٣٤٥", false},     {"12-34", false},
  };
  for (const auto& c : cases) {
    const Details details = detect(QStringLiteral("Main St, ") + QString::fromUtf8(c.text));
    EXPECT_EQ(details.contains(kTextCheckingZIPKey), c.isPostcode) << c.text;
  }
}

TEST(AddressComponents, CleansComponents) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Springfield.;", "Springfield"},
      {"Main St, .", "Main St"},
      {"  \n Main St ,\n", "Main St"},
      {"Home 🏠", "Home 🏠"},
      // A full stop carrying a combining mark is no full stop.
      {"Abc.\u0301", "Abc.\u0301"},
      {" ,. ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanAddressComponent(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
        << c.text;
  }
}

TEST(AddressComponents, FindsUnitDesignatorsAndLogsEverySetComponent) {
  EXPECT_EQ(firstUnitDesignatorMatch(QStringLiteral("Villa 12 Al Wasl")),
            QStringLiteral("Villa 12"));
  EXPECT_EQ(firstUnitDesignatorMatch(QStringLiteral("x BUILDING 7b, apt 3")),
            QStringLiteral("apt 3"));
  EXPECT_FALSE(firstUnitDesignatorMatch(QStringLiteral("Villa Rosa")));

  modeltest::LogRecorder log;
  detect(QStringLiteral("12 Main St\nSpringfield"));
  EXPECT_EQ(
      log.lines(),
      (QStringList{QStringLiteral("NLP address: Setting standard street component: '12 Main St'"),
                   QStringLiteral("NLP address: Setting standard city component: 'Springfield'")}));
  EXPECT_THROW(makeRegularExpression(QStringLiteral("(")), basis::RegexError);
}

} // namespace
} // namespace zentact
