#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

struct Outcome {
  QString remaining;
  LabelMap emails;
  LabelMap phones;
  RangeMap ranges;
  std::optional<ParsedName> name;
};

Outcome run(const Parsella& parser, const QString& text,
            std::optional<ParsedName> name = std::nullopt) {
  Outcome o{text, {}, {}, {}, std::move(name)};
  parser.detectKeyValueLines(text, o.remaining, o.name, o.emails, o.phones, o.ranges, std::nullopt,
                             std::nullopt);
  return o;
}

TEST(KeyValueLineTest, PhonesUnderTheirLabels) {
  const auto parser = testing::makeParser();
  const QString text = u8("Anna Berg\nPhone: (555)123-4567\nMobile: (555)123-4567");
  const Outcome o = run(*parser, text);
  EXPECT_EQ(o.phones, (LabelMap{{u8("Mobile"), u8("5551234567")}}))
      << "the later line is read first";
  EXPECT_EQ(o.remaining, u8("Anna Berg"));
  const auto range = o.ranges.at(ParsedRangeType::phoneNumber(u8("Mobile")));
  EXPECT_EQ(text.mid(range.location, range.length), u8("Mobile: (555)123-4567"));

  const struct {
    const char* text;
  } untouched[] = {{"Phone: 12 34"}, {"Suite: 5551234567"}, {"Tel 030-1234567"}};
  for (const auto& row : untouched) {
    const Outcome u = run(*parser, u8(row.text));
    EXPECT_TRUE(u.phones.isEmpty()) << row.text;
  }
}

TEST(KeyValueLineTest, EmailLabelsUrlsAndHandles) {
  const auto parser = testing::makeParser();
  const Outcome twice = run(*parser, u8("E-mail: ann@acme.com\nE-mail: bob@acme.com"));
  EXPECT_EQ(twice.emails,
            (LabelMap{{u8("Email"), u8("bob@acme.com")}, {u8("Email-2"), u8("ann@acme.com")}}));
  EXPECT_TRUE(twice.remaining.isEmpty());

  const Outcome url = run(*parser, u8("Anna https://acme.com/team"));
  EXPECT_TRUE(url.emails.isEmpty() && url.phones.isEmpty());
  EXPECT_EQ(url.remaining, u8("Anna"));

  const Outcome handle = run(*parser, u8("Twitter: @anna_b"));
  EXPECT_EQ(handle.remaining, u8("@anna_b"));
  EXPECT_TRUE(handle.emails.isEmpty());

  const Outcome path = run(*parser, u8("Ref: ?to=ann@acme.com"));
  EXPECT_TRUE(path.emails.isEmpty());
  EXPECT_FALSE(path.remaining.contains(u8("ann@acme.com")));
}

} // namespace
} // namespace zentact
