// The address stage over a whole text: contamination, leftovers, the block scan, and
// the filters that clean leftover pieces.
#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::opt;
using testing::u8;

ParsedAddress streetOnly(const char* street) {
  return ParsedAddress(u8(street), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt);
}

ParsedName titled(const char* title) {
  return ParsedName(u8(title), std::nullopt, u8("Ann"), std::nullopt, u8("Lee"), std::nullopt);
}

LinkSet linkSet(const char* url) {
  LinkSet links;
  for (const ParsedLink& link : testing::linkTo(url)) links.insert(link);
  return links;
}

TEST(AddressAssemblyTest, Contamination) {
  const LabelMap phones = {{u8("work"), u8("+1 (415) 555-1234")}};
  const struct {
    const char* street;
    const char* title;
    bool phones;
    bool contaminated;
  } rows[] = {
      {"Sales Director, 1 Main Street", "Sales Director", false, true},
      {"1 Main Street", "", false, false},
      {"14155551234 Main Street", nullptr, true, true},
      {"555-1234 Main Street", nullptr, true, false},
      {"14155551234 Main Street", nullptr, false, false},
  };
  for (const auto& row : rows) {
    const std::optional<ParsedName> name =
        row.title ? std::optional<ParsedName>(titled(row.title)) : std::nullopt;
    EXPECT_EQ(Parsella::addressLooksContaminated(streetOnly(row.street), name,
                                                 row.phones ? phones : LabelMap{}),
              row.contaminated)
        << row.street;
  }
  EXPECT_TRUE(Parsella::firstAddressIsIncomplete({streetOnly("1 Main Street")}));
  EXPECT_FALSE(Parsella::firstAddressIsIncomplete({ParsedAddress(
      u8("1 Main Street"), std::nullopt, u8("Boston"), std::nullopt, std::nullopt, std::nullopt)}));
}

TEST(AddressAssemblyTest, ClaimedRangesAndGaps) {
  const RangeMap ranges = {{ParsedRangeType::name(), {0, 10}},
                           {ParsedRangeType::companyName(), {10, 10}},
                           {ParsedRangeType::department(), {12, 3}},
                           {ParsedRangeType::emailAddress(u8("other")), {25, 5}}};
  const std::vector<basis::TextRange> merged = Parsella::mergedClaimedRanges(ranges);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], (basis::TextRange{0, 20}));
  EXPECT_EQ(merged[1], (basis::TextRange{25, 5}));

  const QString text = u8("Ann Lee\n  Acme\nBerlin.\n\nx");
  EXPECT_EQ(Parsella::unclaimedLines(text, {}),
            (QStringList{u8("Ann Lee"), u8("  Acme"), u8("Berlin."), u8(""), u8("x")}));
  EXPECT_EQ(Parsella::unclaimedLines(text, {{0, 7}, {8, 6}}),
            (QStringList{u8("Berlin."), u8(""), u8("x")}));
  EXPECT_TRUE(Parsella::unclaimedLines(text, {{0, text.size()}}).isEmpty());
}

TEST(AddressAssemblyTest, ComponentFilters) {
  const auto parser = testing::makeParser();
  const LabelMap phones = {{u8("work"), u8("+1 415 555 9876")}};
  const LinkSet links = linkSet("https://acme.com");
  const struct {
    const char* piece;
    bool withPhones;
    bool withLinks;
    bool passes;
  } rows[] = {
      {"Phone:", false, false, false},
      {"Office: 3rd floor", false, false, false},
      {"Phones are here", false, false, true},
      {"Homestead Road", false, false, true},
      {"+44 (20) 7946-0958", false, false, true},
      {"+44 (20) 7946-0958", true, false, false},
      {"9876", true, false, false},
      {"876", true, false, true},
      {"acme.org", false, false, true},
      {"acme.org", false, true, false},
      {"visit acme.com today", false, true, false},
      {"acme widgets", false, false, false},
      {"Company Name", false, false, false},
      {"Serving since 1990", false, false, false},
      {"About us", false, false, false},
      {"LLC", false, false, false},
      {"solutions,", false, false, false},
      {"Acme Solutions", false, false, true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parser->addressComponentPassesFilters(
                  u8(row.piece), row.withPhones ? phones : LabelMap{},
                  row.withLinks ? links : LinkSet{}, opt("Acme Widgets")),
              row.passes)
        << row.piece;

  EXPECT_EQ(parser->filteredAddressComponents(
                {u8(" ,Berlin. "), u8(", Mitte"), u8("."), u8(" \t"), u8("LLC")}, {}, {}, {}),
            (QStringList{u8("Berlin"), u8(" Mitte")}));
  const QStringList lines = testing::capturedLines([&] {
    parser->setDebugLogging(true);
    parser->addressComponentPassesFilters(u8("Fax: 1"), {}, {}, {});
    parser->setDebugLogging(false);
  });
  EXPECT_EQ(lines, QStringList{u8("parse(text:) Filtering out field label from address "
                                  "components: 'Fax: 1'")});
}

TEST(AddressAssemblyTest, LeftoversStrategy) {
  const auto parser = testing::makeParser();
  const QString text = u8("Ann Lee\n221B Baker Street\nLondon NW1 6XE\n+44 20 7946 0958");
  const LabelMap phones = {{u8("work"), u8("+44 20 7946 0958")}};
  RangeMap ranges = {{ParsedRangeType::name(), {0, 7}},
                     {ParsedRangeType::phoneNumber(u8("work")), {text.indexOf(u8("+44")), 16}}};

  // A contaminated list is replaced; the first old address loses its range entry.
  const ParsedAddress old = streetOnly("Sales 442079460958");
  const QString oldKey = old.localizedString(ParsedAddress::AddressFormattingStyle::singleLine);
  ranges[ParsedRangeType::addresses(oldKey)] = {0, 3};
  std::vector<ParsedAddress> addresses = {old, streetOnly("Other")};
  parser->applyLeftoversStrategy(true, std::nullopt, addresses, phones, {}, ranges, text);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].street(), u8("221B Baker Street"));
  EXPECT_FALSE(ranges.contains(ParsedRangeType::addresses(oldKey)));
  // The joined leftover text is not in the input: no range for it.
  EXPECT_FALSE(
      ranges.contains(ParsedRangeType::addresses(u8("221B Baker Street, London NW1 6XE"))));

  // Nothing parsable left: the contaminated addresses stay.
  std::vector<ParsedAddress> kept = {old};
  RangeMap all = {{ParsedRangeType::name(), {0, text.size()}}};
  parser->applyLeftoversStrategy(true, std::nullopt, kept, phones, {}, all, text);
  EXPECT_EQ(kept, std::vector<ParsedAddress>{old});
}

TEST(AddressAssemblyTest, StageDecisions) {
  const auto parser = testing::makeParser();
  const QString text =
      u8("Ann Lee\nSales Director\nAcme Widgets\n1200 Market Street\nSan Francisco, CA 94103\n"
         "ann@acme.com");
  const LabelMap emails = {{u8("other"), u8("ann@acme.com")}};

  // No address: the block of address lines is parsed and recorded.
  {
    std::vector<ParsedAddress> addresses;
    RangeMap ranges;
    parser->assembleAddresses(std::nullopt, opt("Acme Widgets"), addresses, emails, {}, {}, ranges,
                              text);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0].city(), u8("San Francisco"));
    const QString block = u8("1200 Market Street\nSan Francisco, CA 94103");
    EXPECT_EQ(ranges.at(ParsedRangeType::addresses(block)),
              (basis::TextRange{text.indexOf(block), block.size()}));
  }
  // A street without locality is replaced by the block; a complete one stays.
  {
    std::vector<ParsedAddress> addresses = {streetOnly("1200 Market Street")};
    RangeMap ranges;
    parser->assembleAddresses(std::nullopt, {}, addresses, emails, {}, {}, ranges, text);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0].postalCode(), u8("94103"));
    const ParsedAddress complete(u8("1 Main St"), std::nullopt, u8("Boston"), std::nullopt,
                                 std::nullopt, std::nullopt);
    std::vector<ParsedAddress> unchanged = {complete};
    parser->assembleAddresses(std::nullopt, {}, unchanged, emails, {}, {}, ranges, text);
    EXPECT_EQ(unchanged, std::vector<ParsedAddress>{complete});
  }
  // A job title and a phone but no address: the leftovers, which find nothing here.
  {
    std::vector<ParsedAddress> addresses;
    RangeMap ranges = {{ParsedRangeType::name(), {0, text.size()}}};
    const QStringList lines = testing::capturedLines([&] {
      parser->setDebugLogging(true);
      parser->assembleAddresses(titled("Sales Director"), {}, addresses, emails,
                                {{u8("work"), u8("+1 555 0100")}}, {}, ranges, text);
      parser->setDebugLogging(false);
    });
    EXPECT_TRUE(addresses.empty());
    EXPECT_EQ(lines, QStringList{u8("parse(text:) Detected contaminated address or complex "
                                    "business card structure, applying leftovers strategy")});
  }
}

TEST(AddressAssemblyTest, BlockScan) {
  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->findTraditionalAddressBlock(u8("東京都千代田区\nAnn"), {}, {}, {}, {}),
            u8("東京都千代田区"));
  EXPECT_EQ(parser->findTraditionalAddressBlock(u8("Ann Lee\nann@acme.com"), {}, {}, {}, {}),
            std::nullopt);
  // A non-matching line between two address lines is part of the block.
  EXPECT_EQ(parser->findTraditionalAddressBlock(
                u8("Ann Lee\n  Hauptstraße 12\nHaus B\n10115 Berlin\nann@acme.de"), {}, {}, {}, {}),
            u8("Hauptstraße 12\nHaus B\n10115 Berlin"));
}

} // namespace
} // namespace zentact
