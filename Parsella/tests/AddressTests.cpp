#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

std::optional<QString> o(const char* text) {
  return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

class AddressTest : public ::testing::Test {
protected:
  // The built-in word lists, so the cases do not depend on the shipped resources.
  void SetUp() override {
    Parsella::flushCaches();
    Parsella::loadKeywordResources(std::nullopt, testing::makeBundle({}));
    Parsella::setCachedJobTitleSet(QSet<QString>{u8("engineer"), u8("ceo")});
  }
  void TearDown() override { Parsella::flushCaches(); }

  std::unique_ptr<Parsella> parser_ = testing::makeParser();
};

TEST_F(AddressTest, WordListsAndCityLines) {
  EXPECT_TRUE(Parsella::isValidCountry(u8("  Germany ")));
  EXPECT_TRUE(Parsella::isValidCountry(u8("GERMANY")));
  EXPECT_TRUE(Parsella::isValidCountry(u8("Kingdom United")));
  EXPECT_FALSE(Parsella::isValidCountry(u8("kingdom united")));
  EXPECT_FALSE(Parsella::isValidCountry(u8("United  Kingdom")));
  EXPECT_FALSE(Parsella::isValidCountry(QString()));
  EXPECT_TRUE(Parsella::containsStreetIndicator(u8("12 Main St.")));
  EXPECT_TRUE(Parsella::containsStreetIndicator(u8("ROAD 5")));
  EXPECT_FALSE(Parsella::containsStreetIndicator(u8("Mainstreet 4")));
  EXPECT_FALSE(Parsella::containsStreetIndicator(QString()));

  const struct {
    const char* line;
    const char* city;
    const char* state;
    const char* zip;
  } rows[] = {
      {"Springfield, il 62704", "Springfield", "IL", "62704"},
      {"New York, NY 10001-1234", "New York", "NY", "10001-1234"},
      {"Washington, DC 20001", "Washington", "DC", "20001"},
      {"Salt Lake City UT 84101", "Salt Lake City", "UT", "84101"},
      {"Portland OR", "Portland", "OR", nullptr},
  };
  for (const auto& row : rows) {
    const auto found = Parsella::usCityStateZIP(u8(row.line));
    ASSERT_TRUE(found) << row.line;
    EXPECT_EQ(found->city, u8(row.city));
    EXPECT_EQ(found->state, u8(row.state));
    EXPECT_EQ(found->zip, o(row.zip));
  }
  for (const char* no : {"San Juan, PR 00901", "Paris, FR", "Boston, MA 0211", "Austin Texas"})
    EXPECT_FALSE(Parsella::usCityStateZIP(u8(no))) << no;

  std::optional<QString> target = u8("kept");
  parser_->lookupAndAssign(Parsella::cityKey(), target, {});
  EXPECT_EQ(target, u8("kept"));
  parser_->lookupAndAssign(Parsella::cityKey(), target, {{Parsella::cityKey(), QString()}});
  EXPECT_EQ(target, QString());
}

TEST_F(AddressTest, LineClassification) {
  const struct {
    const char* line;
    std::vector<const char*> neighbours;
    bool component;
  } rows[] = {
      {"+1 (555) 123-4567", {"123 Main Street"}, false},
      {"030 1234567", {}, false},
      {"www.example.com 12", {}, false},
      {"Springfield, IL 62704", {}, true},
      {"10115 Berlin", {}, true},
      {"Berlin 10115", {}, false},
      {"Bad Homburg 61348", {}, true},
      {"Berlin 10115", {"123 Main Street"}, true},
      {"Suite 200", {"123 Main Street"}, true},
      {"Suite 200", {}, false},
      {"Bristol BS1 4DJ", {}, false},
      {"Wien 1010, Austria", {}, true},
      {"1010 Wien", {}, false},
      {"Kalverstraat 12", {"123 Main Street"}, false},
      {"123 Main Street", {}, true},
      {"12 rue de la Paix", {}, true},
      {"Hauptstra\u00dfe 5", {}, true},
      {"Via Roma 10", {}, true},
      {"Calle 5", {}, false},
      {"Main Street", {}, false},
      {"Puerta del Sol 7", {"Madrid"}, true},
      {"Paseo Gracia 5", {"Madrid"}, false},
      {"Plaza del 5", {"Madrid"}, true},
      {"Puerta del Sol 7", {"Sample Widgets GmbH"}, false},
      {"Puerta del Sol 7", {"Engineer"}, false},
      {"Puerta del Sol 7", {"Germany"}, true},
  };
  for (const auto& row : rows) {
    QStringList neighbours;
    for (const char* n : row.neighbours) neighbours.append(u8(n));
    EXPECT_EQ(parser_->looksLikeAddressComponent(u8(row.line), neighbours), row.component)
        << row.line << " beside " << neighbours.join(u'/').toStdString();
  }
  EXPECT_EQ(Parsella::normalizedAddressTokens(u8("Haupt-Str. 5a")),
            (QStringList{"haupt", "str", "5a"}));

  parser_->setSoftPostalCodeMatchRegexp(std::nullopt);
  EXPECT_FALSE(parser_->looksLikeAddressComponent(u8("10115 Berlin"), {}));
  EXPECT_FALSE(parser_->looksLikeAddressComponent(u8("Springfield, IL 62704"), {}));
  EXPECT_TRUE(parser_->looksLikeAddressComponent(u8("Wien 1010, Austria"), {}));
}

struct AddressRow {
  const char* text;
  const char* street;
  const char* subLocality;
  const char* city;
  const char* state;
  const char* postalCode;
  const char* country;
};

TEST_F(AddressTest, AddressTextTable) {
  const AddressRow rows[] = {
      // Single-line and comma-separated forms.
      {"123 Main St, Springfield, IL 62704", "123 Main St", nullptr, "Springfield", "IL", "62704",
       nullptr},
      {"Springfield IL 62704", nullptr, nullptr, "Springfield", "IL", "62704", nullptr},
      {"Main Street 5, 12345 Berlin", "Main Street 5", nullptr, "Berlin", nullptr, "12345",
       nullptr},
      {"12345", nullptr, nullptr, nullptr, nullptr, "12345", nullptr},
      {"Hello world", "Hello world", nullptr, nullptr, nullptr, nullptr, nullptr},
      {"Paris, France", "Paris", nullptr, "France", nullptr, nullptr, nullptr},
      {"Flat 2, 10 High Street, Bristol, BS1 4DJ, UK", "Flat 2", "10 High Street", "Bristol",
       "BS1 4DJ", nullptr, "UK"},
      {"Springfield, 62704, USA", "Springfield", nullptr, "USA", nullptr, "62704", nullptr},
      // Multi-line forms: Japanese, German, bottom-up.
      {"\u3012100-0001\n\u6771\u4eac\u90fd\u6e2f\u533a\u864e\u30ce\u95801-2-3",
       "\u6771\u4eac\u90fd\u6e2f\u533a\u864e\u30ce\u95801-2-3", nullptr, "\u6771\u4eac\u90fd",
       nullptr, "100-0001", nullptr},
      {"\u3012530-0001\n\u5927\u962a\u5e02\u5317\u533a\u6885\u75301-1",
       "\u5927\u962a\u5e02\u5317\u533a\u6885\u75301-1", nullptr, "\u5927\u962a\u5e02", nullptr,
       "530-0001", nullptr},
      {"\u5c71\u7530\u592a\u90ce\n\u3012100-0001 \u6771\u4eac\u90fd\u6e2f\u533a", nullptr, nullptr,
       nullptr, nullptr, "100-0001", nullptr},
      {"Acme GmbH\nMusterstra\u00dfe 1\n10115 Berlin\nDeutschland", "Musterstra\u00dfe 1", nullptr,
       "Berlin", nullptr, "10115", "Deutschland"},
      {"123 Main Street\nSpringfield, IL 62704\nUSA", "123 Main Street", nullptr, "Springfield",
       "IL", "62704", "USA"},
      {"12 High Street\nBristol\nBS1 4DJ", "12 High Street, Bristol", nullptr, nullptr, nullptr,
       "BS1 4DJ", nullptr},
      {"Main Street 5\nSpringfield", "Main Street 5", nullptr, "Springfield", nullptr, nullptr,
       nullptr},
      {"Hauptstra\u00dfe 5\nWien 1010", "Hauptstra\u00dfe 5", nullptr, "Wien", nullptr, "1010",
       nullptr},
      {"\n123 Main St, Springfield, IL 62704\n\n", "123 Main St", nullptr, "Springfield", "IL",
       "62704", nullptr},
  };
  for (const auto& row : rows) {
    const auto address = parser_->parseAddress(u8(row.text), std::nullopt);
    ASSERT_TRUE(address) << row.text;
    EXPECT_EQ(*address, ParsedAddress(o(row.street), o(row.subLocality), o(row.city), o(row.state),
                                      o(row.postalCode), o(row.country)))
        << row.text << " -> "
        << address->localizedString(ParsedAddress::AddressFormattingStyle::singleLine)
               .toStdString();
  }
  for (const char* rejected :
       {"+49 30 1234567", "ann@example.com, Berlin", "St.Louis", "https://x.y", ", ,", ""})
    EXPECT_EQ(parser_->parseAddress(u8(rejected), std::nullopt), std::nullopt) << rejected;
  EXPECT_TRUE(parser_->parseAddress(u8("Room @ 5"), std::nullopt));
  EXPECT_TRUE(parser_->parseAddress(u8("St. Louis"), std::nullopt));
  EXPECT_EQ(parser_->parseAddress(u8("ignored"),
                                  Parsella::AddressComponents{{Parsella::cityKey(), u8("Berlin")}}),
            ParsedAddress(std::nullopt, std::nullopt, u8("Berlin"), std::nullopt, std::nullopt,
                          std::nullopt));
}

TEST_F(AddressTest, DebugLinesNameTheirSteps) {
  parser_->setDebugLogging(true);
  const QStringList lines = testing::capturedLines(
      [&] { parser_->parseAddress(u8("123 Main St, Springfield, IL 62704"), std::nullopt); });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(),
            u8("parseAddress(text:dictionary:) Called with text: 123 Main St, Springfield, IL "
               "62704, has dictionary: false"));
  EXPECT_TRUE(
      lines.contains(u8("addressComponents(from:) Found soft postal code match: IL 62704")));
  EXPECT_EQ(
      lines.last(),
      u8("addressComponents(from:) Final parsed address: 123 Main St, Springfield, IL 62704"));
}

TEST_F(AddressTest, ContainedAddressesAndLabelledLinks) {
  const ParsedAddress part(u8("1 Main St"), std::nullopt, u8("Springfield"), std::nullopt,
                           std::nullopt, std::nullopt);
  const ParsedAddress full(u8("1 Main St"), std::nullopt, u8("Springfield"), u8("IL"), u8("62701"),
                           u8("USA"));
  const ParsedAddress other(u8("9 Elm St"), std::nullopt, u8("Dover"), std::nullopt, std::nullopt,
                            std::nullopt);
  const ParsedAddress empty;
  auto reduced = Parsella::removingContainedAddresses({part, other, full});
  EXPECT_EQ(reduced, (std::vector<ParsedAddress>{other, full}));
  reduced = Parsella::removingContainedAddresses({full, part, other});
  EXPECT_EQ(reduced, (std::vector<ParsedAddress>{full, other}));
  EXPECT_EQ(Parsella::removingContainedAddresses({part, part}).size(), 2u);
  EXPECT_EQ(Parsella::removingContainedAddresses({empty, part}).size(), 2u);
  EXPECT_EQ(Parsella::removingContainedAddresses({part}).size(), 1u);

  QString text =
      u8("LinkedIn <https://LinkedIn.com/in/ann/> more\nWeb: example.com (https://example.com)\n"
         "Mail me <mailto:ann@example.com>\nBad [ann@example.com]\nWeb: other.org "
         "(https://example.com)");
  LinkSet links;
  parser_->parseFormattedLinks(text, links);
  EXPECT_EQ(text, u8(" more\n\nMail me\nBad [ann@example.com]\n"));
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links.links()[0],
            ParsedLink(u8("Web: other.org"), *basis::Url::fromString(u8("https://example.com"))));
  EXPECT_EQ(links.links()[1],
            ParsedLink(u8("Web"), *basis::Url::fromString(u8("https://example.com"))));
  EXPECT_EQ(links.links()[2],
            ParsedLink(u8("LinkedIn"), *basis::Url::fromString(u8("https://linkedin.com/in/ann"))));
  QString unchanged = u8("No links here");
  parser_->parseFormattedLinks(unchanged, links);
  EXPECT_EQ(unchanged, u8("No links here"));
}

TEST_F(AddressTest, ValueRanges) {
  const QString working = u8("a x b x");
  const QString target = u8("x y x z x");
  EXPECT_EQ(Parsella::correspondingRange(u8("x"), 6, working, std::nullopt, target),
            (basis::TextRange{4, 1}));
  EXPECT_EQ(Parsella::exactCorrespondingRange(u8("x"), 6, working, target),
            (basis::TextRange{4, 1}));
  EXPECT_EQ(Parsella::correspondingRange(u8("x"), 6, working, std::nullopt, u8("only x")),
            (basis::TextRange{5, 1}));
  EXPECT_EQ(Parsella::exactCorrespondingRange(u8("x"), 6, working, u8("only x")), std::nullopt);
  EXPECT_EQ(Parsella::correspondingRange(u8("x"), 2, working, u8("y x z"), target),
            (basis::TextRange{4, 1}))
      << "only the context block is searched";
  EXPECT_EQ(Parsella::caseInsensitiveRange(u8("ANNA"), u8("Hi Anna"), 2, 7),
            (basis::TextRange{3, 4}));

  const QString mail = u8("ann@example.com <ann@example.com> and < ann@example.com >");
  EXPECT_EQ(Parsella::angleBracketedRange(u8("ann@example.com"), mail), (basis::TextRange{17, 15}));
  RangeMap ranges;
  Parsella::recordEmailAddressRanges(
      {{u8("other"), u8("ann@example.com")}, {u8("work"), u8("gone@example.com")}}, mail, ranges);
  EXPECT_EQ(ranges.at(ParsedRangeType::emailAddress(u8("other"))), (basis::TextRange{17, 15}));
  EXPECT_EQ(ranges.count(ParsedRangeType::emailAddress(u8("work"))), 0u);
  EXPECT_TRUE(Parsella::isEnclosedInAngleBrackets({40, 15}, mail));
  EXPECT_FALSE(Parsella::isEnclosedInAngleBrackets({0, 15}, mail));

  const QString spaced = u8("Dear\nJane\n   Smith!");
  const ParsedName name(std::nullopt, std::nullopt, u8("Jane"), std::nullopt, u8("Smith"),
                        std::nullopt);
  RangeMap names;
  Parsella::refineNameRange(name, spaced, names);
  EXPECT_TRUE(names.empty()) << "only an existing name range is refined";
  names[ParsedRangeType::name()] = {0, 1};
  Parsella::refineNameRange(name, spaced, names);
  EXPECT_EQ(names.at(ParsedRangeType::name()), (basis::TextRange{5, 13}));
}

} // namespace
} // namespace zentact
