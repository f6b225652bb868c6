#include "ParsellaTestSupport.h"

#include "basis/time/Locale.h"

namespace zentact {
namespace {

using testing::u8;

// Answers the results it was given.
class ScriptedDetector : public DataDetector {
public:
  explicit ScriptedDetector(std::vector<DetectedData> results) : results_(std::move(results)) {}
  std::vector<DetectedData> matches(const QString&) const override { return results_; }

private:
  std::vector<DetectedData> results_;
};

struct Results {
  std::vector<ParsedAddress> addresses;
  LabelMap emails;
  LabelMap phones;
  LinkSet links;
  RangeMap ranges;
};

QString detect(const Parsella& parser, const QString& text, Results& r,
               const std::optional<QString>& company = std::nullopt,
               const std::optional<ParsedName>& name = std::nullopt) {
  return parser.dataDetectFoundationTypes(text, std::nullopt, name, company, r.addresses, r.emails,
                                          r.phones, r.links, r.ranges, std::nullopt, std::nullopt);
}

TEST(DataDetectionTest, SystemDetectorPhonesLinksAndAddresses) {
  const auto parser = testing::makeParser();
  Results r;
  const QString plain = u8("Nothing to see here");
  EXPECT_EQ(detect(*parser, plain, r), plain);
  EXPECT_TRUE(r.phones.isEmpty() && r.emails.isEmpty() && r.links.isEmpty() && r.ranges.empty());

  const QString text = u8("ann@acme.com www.acme.com\nMobile: +1 650-253-0000");
  const QString rest = detect(*parser, text, r);
  EXPECT_EQ(r.phones, (LabelMap{{u8("Mobile"), u8("+16502530000")}}));
  EXPECT_EQ(r.emails, (LabelMap{{u8("other"), u8("ann@acme.com")}}));
  EXPECT_TRUE(r.links.contains(
      ParsedLink(u8("Website"), *basis::Url::fromString(u8("https://www.acme.com")))))
      << (r.links.isEmpty() ? std::string() : r.links.links()[0].id().toStdString());
  EXPECT_FALSE(rest.contains(u8("650")));
  EXPECT_FALSE(rest.contains(u8("acme")));
  EXPECT_EQ(r.ranges.at(ParsedRangeType::phoneNumber(u8("Mobile"))).location, 34);

  // A second occurrence only records a range; a short number takes a generated label.
  Results again;
  again.phones.insert(u8("work"), u8("+16502530000"));
  detect(*parser, u8("+1 650-253-0000"), again);
  EXPECT_EQ(again.phones.size(), 1);
  EXPECT_TRUE(again.ranges.contains(ParsedRangeType::phoneNumber(u8("work"))));
}

TEST(DataDetectionTest, AddressResultsMergeAndSkipDuplicates) {
  const auto parser = testing::makeParser();
  const QString text = u8("1 Main St, Springfield\n1 main st, 62704\n1 Main St, Springfield");
  auto address = [&](qsizetype at, qsizetype length, std::map<QString, QString> parts) {
    DetectedData d;
    d.type = DetectedData::Type::address;
    d.range = {at, length};
    d.addressComponents = QMap<QString, QString>(parts);
    return d;
  };
  parser->setDataDetectorFactory([&] {
    return std::make_unique<ScriptedDetector>(std::vector<DetectedData>{
        address(0, 22, {{u8("Street"), u8("1 Main St")}, {u8("City"), u8("Springfield")}}),
        address(23, 16, {{u8("Street"), u8("1 main st")}, {u8("ZIP"), u8("62704")}}),
        address(40, 22, {{u8("Street"), u8("1 Main St")}, {u8("City"), u8("Springfield")}})});
  });
  Results r;
  const QString rest = detect(*parser, text, r);
  ASSERT_EQ(r.addresses.size(), 1u);
  EXPECT_EQ(r.addresses[0].city(), u8("Springfield"));
  EXPECT_EQ(r.addresses[0].postalCode(), u8("62704"));
  EXPECT_TRUE(r.ranges.contains(ParsedRangeType::addresses(
      r.addresses[0].localizedString(ParsedAddress::AddressFormattingStyle::singleLine))));
  EXPECT_EQ(rest.trimmed(), QString());

  parser->setDataDetectorFactory([]() -> std::unique_ptr<DataDetector> {
    throw basis::Exception(QStringLiteral("no detector"));
  });
  Results failed;
  EXPECT_THROW(detect(*parser, text, failed), basis::Exception);
}

TEST(DataDetectionTest, LinkTypes) {
  const auto parser = testing::makeParser();
  const struct {
    const char* text;
    const char* company;
    const char* type;
  } rows[] = {
      {"see twitter.com/ann", nullptr, "Twitter"},
      {"see LinkedIn.com/in/ann", nullptr, "Website"},
      {"see acmewidgets.com", "Acme Widgets", "Company"},
      {"see annlee.com", nullptr, "Personal"},
      {"see example.org", "Acme", "Website"},
  };
  for (const auto& row : rows) {
    Results r;
    detect(*parser, u8(row.text), r, testing::opt(row.company), parser->parseName(u8("Ann Lee")));
    ASSERT_EQ(r.links.size(), 1u) << row.text;
    EXPECT_EQ(r.links.links()[0].type(), u8(row.type)) << row.text;
  }
  // A URL label whose value is no URL drops the result and keeps the text.
  Results r;
  const QString text = u8("Website: exa mple.com");
  EXPECT_EQ(detect(*parser, text, r), text);
  EXPECT_TRUE(r.links.isEmpty());
}

TEST(DataDetectionTest, PipeLinesAreTakenWhole) {
  const auto parser = testing::makeParser();
  Results r;
  const QString rest =
      detect(*parser, u8("Anna Berg\n+49 30 1234567 | anna@acme.com | acme.com"), r);
  EXPECT_EQ(rest, u8("Anna Berg\n"));
  EXPECT_EQ(r.emails.value(u8("other")), u8("anna@acme.com"));
  EXPECT_EQ(r.phones.value(u8("other")), u8("+49301234567"));
  EXPECT_EQ(r.links.size(), 1u);
}

} // namespace
} // namespace zentact
