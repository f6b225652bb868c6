#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

struct Found {
  std::optional<ParsedName> name;
  std::optional<QString> company;
  std::optional<QString> department;
  std::vector<ParsedAddress> addresses;
  LabelMap emails;
  LabelMap phones;
  LinkSet links;
  RangeMap ranges;
};

void detect(Parsella& parser, const QString& text, Found& f,
            const std::optional<QString>& original = std::nullopt) {
  parser.detectDataTypes(text, f.name, f.company, f.department, f.addresses, f.emails, f.phones,
                         f.links, f.ranges, std::nullopt, original);
}

QString display(const std::optional<ParsedName>& name) {
  return name ? name->localizedString(NameOrder::firstLast, true) : QStringLiteral("-");
}

TEST(FieldDetectionTest, SingleTokenFastPath) {
  const auto parser = testing::makeParser();
  Found f;
  detect(*parser, u8("ann@acme.com"), f);
  EXPECT_EQ(f.emails, (LabelMap{{u8("other"), u8("ann@acme.com")}}));
  EXPECT_EQ(f.ranges.at(ParsedRangeType::emailAddress(u8("other"))), (basis::TextRange{0, 12}));
  detect(*parser, u8("ann@acme.com"), f);
  EXPECT_EQ(f.emails.size(), 1);

  Found mailto;
  detect(*parser, u8("MAILTO:Ann@Acme.COM"), mailto);
  EXPECT_EQ(mailto.emails.value(u8("other")), u8("ann@acme.com"));

  Found nothing;
  detect(*parser, u8("@@x.y"), nothing);
  EXPECT_TRUE(nothing.emails.isEmpty() && !nothing.name);

  Found link;
  detect(*parser, u8("https://acme.com/team"), link);
  ASSERT_EQ(link.links.size(), 1u);
  EXPECT_EQ(link.links.links()[0].type(), u8("Website"));

  Found word;
  detect(*parser, u8("Anna"), word);
  EXPECT_EQ(display(word.name), u8("Anna"));
}

TEST(FieldDetectionTest, FormattedEmailAndDirectPhone) {
  const auto parser = testing::makeParser();
  Found f;
  const QString line = u8("Anna Berg <anna@acme.com>");
  detect(*parser, line, f);
  EXPECT_EQ(display(f.name), u8("Anna Berg"));
  EXPECT_EQ(f.emails.value(u8("other")), u8("anna@acme.com"));
  EXPECT_EQ(f.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 9}));

  Found phone;
  detect(*parser, u8("+49 30 1234 5678"), phone);
  EXPECT_EQ(phone.phones, (LabelMap{{u8("other"), u8("+4930123456"
                                                     "78")}}));
  Found indented;
  detect(*parser, u8(" +49 30 1234 5678"), indented);
  EXPECT_FALSE(indented.phones.isEmpty()) << "still found by the data detector";
}

TEST(FieldDetectionTest, ContextsOfASignature) {
  // The contexts as the parse gives them: one line each, in turn, into the same results.
  const auto parser = testing::makeParser();
  Found f;
  const QString original =
      u8("Anna Berg\nPhone: +49 30 12345678\nanna@acme.de\n"
         "Department of Physics, Acme GmbH\n@anna_b");
  for (const QString& context : original.split(u'\n')) detect(*parser, context, f, original);
  EXPECT_EQ(f.phones.value(u8("Phone")), u8("+493012345678"));
  EXPECT_EQ(f.emails.value(u8("other")), u8("anna@acme.de"));
  EXPECT_EQ(f.department, u8("Physics"));
  EXPECT_EQ(display(f.name), u8("Anna Berg"));
  const basis::Url profile = *basis::Url::fromString(u8("https://twitter.com/anna_b"));
  EXPECT_TRUE(f.links.contains(ParsedLink(u8("Twitter"), profile)));
  const auto phone = f.ranges.at(ParsedRangeType::phoneNumber(u8("Phone")));
  EXPECT_EQ(original.mid(phone.location, phone.length), u8("+49 30 12345678"));
  const auto handle = f.ranges.at(ParsedRangeType::link(profile));
  EXPECT_EQ(original.mid(handle.location, handle.length), u8("@anna_b"));
}

TEST(FieldDetectionTest, CompanyStages) {
  const auto parser = testing::makeParser();
  Found pipe;
  pipe.name = parser->parseName(u8("Anna Berg"));
  detect(*parser, u8("Acme Ltd | acme.co.uk"), pipe);
  EXPECT_EQ(pipe.company, u8("Acme Ltd"));

  Found edu;
  edu.name = parser->parseName(u8("Anna Berg"));
  detect(*parser, u8("Anna Berg\nUniversity of Somewhere"), edu);
  EXPECT_EQ(edu.company, u8("University of Somewhere"));
}

} // namespace
} // namespace zentact
