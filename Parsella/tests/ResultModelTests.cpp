#include "Parsella/Result/ParsedContact.h"

#include "basis/values/JsonCoding.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

std::optional<QString> s(const char* text) {
  return QString::fromUtf8(text);
}
constexpr std::nullopt_t none = std::nullopt;

TEST(ParsedNameTest, InitialiserCleansPartsAsItsRulesSay) {
  const ParsedName name(s("CEO"), s("dr."), s("JOHN"), s("J."), s("SMITH."), s("jr."));
  EXPECT_EQ(name.jobTitle(), s("Ceo"));
  EXPECT_EQ(name.prefix(), s("dr.")) << "prefix and suffix are kept as given";
  EXPECT_EQ(name.firstName(), s("John"));
  EXPECT_EQ(name.middleName(), s("J"));
  EXPECT_EQ(name.lastName(), s("Smith"));
  EXPECT_EQ(name.suffix(), s("jr."));
  EXPECT_EQ(ParsedName(none, none, s("john"), none, s("O'NEIL"), none).lastName(), s("O'neil"));
  EXPECT_EQ(ParsedName(s("Chief Executive Officer"), none, none, none, none, none).jobTitle(),
            s("Chief Executive Officer"));
}

TEST(ParsedNameTest, NormalizedNamePartTable) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {" jr ", "JR"},
      {"III", "III"},
      {"JOHN III", "John Iii"},
      {"123", "123"},
      {"王小明", "王小明"},
      {" JOHN ", "John"},
      {" John ", " John "},
      {"MARY ANN", "Mary Ann"},
      {"JEAN-PIERRE", "Jean-pierre"},
      {"SMITH  JR", "Smith Jr"},
      {"mcDonald", "mcDonald"},
      {"Phd", "PHD"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ParsedName::normalizedNamePart(QString::fromUtf8(row.in)), QString::fromUtf8(row.out))
        << row.in;
}

TEST(ParsedNameTest, DisplayFormsScoreAndCopies) {
  const ParsedName name(s("Director"), s("Dr"), s("Ann"), none, s("Lee"), none);
  EXPECT_EQ(name.localizedString(NameOrder::firstLast, true),
            QStringLiteral("Director Dr Ann Lee"));
  EXPECT_EQ(name.localizedString(NameOrder::lastFirst, true),
            QStringLiteral("Director Dr Lee Ann"));
  EXPECT_EQ(ParsedName(s("Director"), s("Dr"), s("Ann"), s("Marie"), s("Lee"), none)
                .localizedString(NameOrder::lastFirst, true),
            QStringLiteral("Director Dr Lee Marie Ann"));
  EXPECT_EQ(ParsedName(s("Director"), s("Dr"), s("Ann"), none, none, none)
                .localizedString(NameOrder::lastFirst, true),
            QStringLiteral("Director Dr Ann"));
  EXPECT_EQ(name.localizedString(NameOrder::firstLast, false), QStringLiteral("Dr Ann Lee"))
      << "the formatter leaves the job title out";
  EXPECT_EQ(name.localizedString(NameOrder::lastFirst, false), QStringLiteral("Dr Lee Ann"));
  EXPECT_EQ(ParsedName(none, none, s("太郎"), none, s("山田"), none)
                .localizedString(NameOrder::firstLast, false),
            QStringLiteral("山田太郎"));
  EXPECT_EQ(ParsedName(s("CTO"), none, none, none, none, none)
                .localizedString(NameOrder::firstLast, false),
            QStringLiteral("Cto"))
      << "nothing for the formatter: the fallback shows the title";

  EXPECT_DOUBLE_EQ(ParsedName(none, none, none, none, s("Lee"), none).completenessScore(), 0.25);
  EXPECT_DOUBLE_EQ(name.completenessScore(), 0.75);
  const ParsedName withEmptyMiddle(none, none, s("Ann"), s(""), s("Lee"), none);
  EXPECT_EQ(withEmptyMiddle.components(), (QStringList{"Ann", "", "Lee"}));

  const ParsedName suffixed(none, none, s("ANN"), none, s("Lee"), s("Jr"));
  EXPECT_EQ(suffixed.withSuffix(none).suffix(), none);
  EXPECT_EQ(suffixed.withPrefix(none).firstName(), s("Ann"));
  EXPECT_EQ(name.withJobTitle(s("CEO")).jobTitle(), s("Ceo"));
  EXPECT_EQ(nameOrderFromRawValue(2), NameOrder::formatterDefault);
  EXPECT_EQ(nameOrderFromRawValue(3), std::nullopt);
  EXPECT_EQ(nameOrderFromRawValue(-1), std::nullopt);
}

ParsedAddress address(const char* street, const char* city, std::optional<QString> state,
                      std::optional<QString> postal, const char* country) {
  auto opt = [](const char* t) { return t ? s(t) : std::nullopt; };
  return ParsedAddress(opt(street), none, opt(city), std::move(state), std::move(postal),
                       opt(country));
}

TEST(ParsedAddressTest, SingleLineForms) {
  EXPECT_EQ(address("1 Main St", "Springfield", s("IL"), s("62701"), "USA")
                .localizedString(ParsedAddress::AddressFormattingStyle::singleLine),
            QStringLiteral("1 Main St, Springfield, IL 62701, USA"));
  EXPECT_EQ(address(nullptr, "Springfield", none, s("62701"), nullptr)
                .localizedString(ParsedAddress::AddressFormattingStyle::singleLine),
            QStringLiteral("Springfield, 62701"));
  EXPECT_EQ(address(nullptr, "Springfield", s(""), s("62701"), nullptr)
                .localizedString(ParsedAddress::AddressFormattingStyle::singleLine),
            QStringLiteral("Springfield,  62701"));
  EXPECT_EQ(address("1 Main St,", "Springfield", none, none, nullptr)
                .localizedString(ParsedAddress::AddressFormattingStyle::singleLine),
            QStringLiteral("1 Main St, Springfield"));
  EXPECT_EQ(ParsedAddress().localizedString(ParsedAddress::AddressFormattingStyle::singleLine),
            QString());
}

TEST(ParsedAddressTest, MultiLineFollowsTheCountry) {
  using Style = ParsedAddress::AddressFormattingStyle;
  EXPECT_EQ(address("1 Main St", "Springfield", s("IL"), s("62701"), "USA")
                .localizedString(Style::multiLine),
            QStringLiteral("1 Main St\nSpringfield, IL 62701\nUSA"));
  EXPECT_EQ(address("Musterstraße 1", "Berlin", none, s("10115"), "Deutschland")
                .localizedString(Style::multiLine),
            QStringLiteral("Musterstraße 1\n10115 Berlin\nDeutschland"));
  EXPECT_EQ(address("10 High Street", "Bristol", none, s("BS1 4DJ"), "UK")
                .localizedString(Style::multiLine),
            QStringLiteral("10 High Street\nBristol\nBS1 4DJ\nUK"));
  EXPECT_EQ(address("虎ノ門1-2-3", "港区", s("東京都"), s("100-0001"), "Japan")
                .localizedString(Style::multiLine),
            QStringLiteral("100-0001\n東京都港区\n虎ノ門1-2-3\nJapan"));
}

TEST(ParsedAddressTest, MergedComponentTable) {
  const struct {
    std::optional<QString> a, b, out;
  } rows[] = {
      {s("1 Main St"), s("1 main st, Suite 5"), s("1 main st, Suite 5")},
      {s("Springfield"), s("Chicago"), s("Springfield")},
      {s("Boston"), s("Austin"), s("Boston")},
      {s(" Paris "), none, s("Paris")},
      {s("  "), s(" "), none},
      {none, s("Lyon"), s("Lyon")},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ParsedAddress::mergedComponent(row.a, row.b), row.out)
        << row.a.value_or("nil").toStdString();
}

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

TEST(ParsedLinkTest, IdentityNormalisationAndJson) {
  const ParsedLink a(QStringLiteral("Website"), url("https://example.com/a"));
  EXPECT_EQ(a, ParsedLink(QStringLiteral("Website"), url("https://example.com/a")));
  EXPECT_NE(a, ParsedLink(QStringLiteral("website"), url("https://example.com/a")));
  EXPECT_EQ(a.id(), QStringLiteral("Website:https://example.com/a"));
  LinkSet set;
  EXPECT_TRUE(set.insert(a));
  EXPECT_FALSE(set.insert(ParsedLink(QStringLiteral("Website"), url("https://example.com/a"))));
  EXPECT_TRUE(set.insert(ParsedLink(QStringLiteral("Blog"), url("https://example.com/a"))));
  EXPECT_EQ(set.size(), 2u);

  EXPECT_EQ(normalizedLinkURL(url("https://EXAMPLE.com/Path/"))->absoluteString(),
            QStringLiteral("https://example.com/Path"));
  EXPECT_EQ(normalizedLinkURL(url("https://example.com/"))->absoluteString(),
            QStringLiteral("https://example.com"));
  EXPECT_EQ(normalizedLinkURL(url("https://example.com//"))->absoluteString(),
            QStringLiteral("https://example.com/"));

  basis::Json json;
  basis::JsonEncoder out(json);
  out.setValue(a);
  EXPECT_EQ(json.dump(), R"({"type":"Website","url":"https://example.com/a"})");
  EXPECT_EQ(ParsedLink::decode(basis::JsonDecoder(json)), a);
  const basis::Json missing = basis::Json::parse(R"({"type":"Website"})");
  EXPECT_THROW(ParsedLink::decode(basis::JsonDecoder(missing)), basis::CodingException);
}

TEST(ParsedContactTest, RangeTypeJsonRoundTripAndErrors) {
  const ParsedRangeType types[] = {
      ParsedRangeType::name(),
      ParsedRangeType::companyName(),
      ParsedRangeType::department(),
      ParsedRangeType::phoneNumber(QStringLiteral("work")),
      ParsedRangeType::emailAddress(QStringLiteral("other-2")),
      ParsedRangeType::addresses(QStringLiteral("1 Main St, Springfield")),
      ParsedRangeType::link(url("https://example.com/x")),
  };
  for (const auto& type : types) {
    basis::Json json;
    basis::JsonEncoder out(json);
    out.setValue(type);
    EXPECT_EQ(ParsedRangeType::decode(basis::JsonDecoder(json)), type) << json.dump();
  }
  basis::Json phone;
  basis::JsonEncoder(phone).setValue(ParsedRangeType::phoneNumber(QStringLiteral("work")));
  EXPECT_EQ(phone.dump(), R"({"phoneNumber":{"key":"work"}})");
  basis::Json department;
  basis::JsonEncoder(department).setValue(ParsedRangeType::department());
  EXPECT_EQ(department.dump(), R"({"department":{}})");

  for (const char* bad : {R"({})", R"({"other":{}})", R"({"name":{},"department":{}})"}) {
    try {
      ParsedRangeType::decode(basis::JsonDecoder(basis::Json::parse(bad)));
      ADD_FAILURE() << bad;
    } catch (const basis::CodingException& e) {
      EXPECT_EQ(e.reason(), QStringLiteral("Invalid number of keys found, expected one.")) << bad;
    }
  }
  EXPECT_EQ(ParsedRangeType::decode(basis::JsonDecoder(basis::Json::parse(R"({"name":{},"x":1})"))),
            ParsedRangeType::name());
  EXPECT_THROW(
      ParsedRangeType::decode(basis::JsonDecoder(basis::Json::parse(R"({"phoneNumber":{}})"))),
      basis::CodingException);
}

TEST(ParsedContactTest, Lookups) {
  RangeMap ranges;
  ranges[ParsedRangeType::phoneNumber(QStringLiteral("work"))] = {0, 5};
  ranges[ParsedRangeType::emailAddress(QStringLiteral("work"))] = {6, 5};
  ranges[ParsedRangeType::link(url("https://example.com"))] = {12, 3};
  // Canonically equivalent keys are one key.
  ranges[ParsedRangeType::addresses(QString::fromUtf8("Caf\u00e9"))] = {20, 4};
  const ParsedContact contact(none, none, none, none, {}, {}, {},
                              {ParsedLink(QStringLiteral("linkedin"), url("https://a.example")),
                               ParsedLink(QStringLiteral("LinkedIn"), url("https://b.example"))},
                              ranges);
  EXPECT_EQ(contact.range(QStringLiteral("work")), (basis::TextRange{0, 5}));
  EXPECT_EQ(contact.range(QStringLiteral("https://example.com")), std::nullopt);
  EXPECT_EQ(contact.range(QString::fromUtf8("Cafe\u0301")), (basis::TextRange{20, 4}));
  EXPECT_EQ(contact.linkURL(QStringLiteral("LinkedIn"))->absoluteString(),
            QStringLiteral("https://a.example"));
  EXPECT_EQ(contact.linkURL(QStringLiteral("Twitter")), std::nullopt);
  EXPECT_EQ(fullRange(QString::fromUtf8("😀")).length, 2);
}

} // namespace
} // namespace zentact
