#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::makeParser;
using testing::opt;
using testing::u8;

// The first key-value match of the line with its key and value, as the key-value pass
// reads them.
struct KeyValue {
  basis::RegexMatch match{{}};
  QString key;
  QString value;
};

KeyValue keyValue(const Parsella& parser, const QString& line) {
  const auto match = parser.cachedFirstMatch(parser.keyValuePairRegexp(), line, fullRange(line));
  EXPECT_TRUE(match.has_value()) << line.toStdString();
  if (!match) return {};
  std::optional<QString> key, value;
  parser.parseKeyValuePair(line, *match, key, value);
  return {*match, key.value_or(QString()), value.value_or(QString())};
}

TEST(KeyValueGuardTest, HyphenatedEmailTokens) {
  const auto parser = makeParser();
  auto standalone = [&](const char* text) {
    const QString line = u8(text);
    const KeyValue kv = keyValue(*parser, line);
    const QString matched = line.mid(kv.match.range().location, kv.match.range().length);
    return parser->keyValueMatchLooksLikeStandaloneHyphenatedEmailToken(
        line, kv.match, kv.key, kv.value, matched.trimmed());
  };
  EXPECT_TRUE(standalone("anna-berg@example.com"));
  EXPECT_FALSE(standalone("anna - berg@example.com"));
  EXPECT_FALSE(standalone("Phone-555 1234"));
}

TEST(KeyValueGuardTest, HyphenatedNames) {
  const auto parser = makeParser();
  const std::pair<const char*, bool> cases[] = {
      {"Mary-Jane Smith", true}, {"Mary-O\u2019Neil Smith", true}, {"Mary-Jane: Smith", false},
      {"Phone-Home 555", false}, {"Anne-4 Smith", false},          {"Anne-Marie.Smith", false}};
  for (const auto& [text, expected] : cases) {
    const QString line = u8(text);
    const KeyValue kv = keyValue(*parser, line);
    EXPECT_EQ(parser->keyValueMatchLooksLikeHyphenatedNameToken(line, kv.match, kv.key, kv.value),
              expected)
        << text;
  }
  for (const char* yes : {"Anne", "O'Neil", "Jean-Luc"})
    EXPECT_TRUE(Parsella::looksLikeNamePart(u8(yes))) << yes;
  for (const char* no : {"", "-Anne", "Anne-", "4", "A.B", "Anne Marie"})
    EXPECT_FALSE(Parsella::looksLikeNamePart(u8(no))) << no;
}

TEST(KeyValueGuardTest, SplitEmailLabelsAndNameLabels) {
  const auto parser = makeParser();
  const std::pair<const char*, const char*> labels[] = {{"E-mail: anna@berg.de", "anna@berg.de"},
                                                        {"E-Dovi # anna@berg.de", "anna@berg.de"},
                                                        {"e-mail:-anna@berg.de", "anna@berg.de"},
                                                        {"E-mail:", nullptr}};
  for (const auto& [text, address] : labels) {
    const QString line = u8(text);
    const qsizetype dash = line.indexOf(u'-');
    const auto repaired = parser->rejoinedSplitEmailLabel(u8("E"), line.mid(dash + 1), line);
    if (!address) {
      EXPECT_EQ(repaired, std::nullopt) << text;
      continue;
    }
    ASSERT_TRUE(repaired) << text;
    EXPECT_EQ(repaired->first, u8("E-mail"));
    EXPECT_EQ(repaired->second, u8(address));
  }
  EXPECT_EQ(parser->rejoinedSplitEmailLabel(u8("X"), u8("mail: a@b.de"), u8("X-mail: a@b.de")),
            std::nullopt);

  const QString line = u8("Name: Jane Smith");
  const KeyValue kv = keyValue(*parser, line);
  EXPECT_EQ(parser->nameLabelRange(line, kv.match, kv.key, kv.value), (basis::TextRange{0, 6}));
  const QString hashed = u8("Name # Jane Smith");
  const KeyValue hkv = keyValue(*parser, hashed);
  EXPECT_EQ(parser->nameLabelRange(hashed, hkv.match, hkv.key, hkv.value), std::nullopt);
}

TEST(KeyValueGuardTest, EmailLabelRules) {
  for (const char* yes : {"Email:", "Work E-mail", "home/email", "Primary Work Dovi", "dovi"})
    EXPECT_TRUE(Parsella::emailKeyValueLabelAllowsHashSeparator(u8(yes))) << yes;
  for (const char* no : {"Business Email", "E-mail address", "Email 2", "Phone"})
    EXPECT_FALSE(Parsella::emailKeyValueLabelAllowsHashSeparator(u8(no))) << no;
  EXPECT_EQ(Parsella::normalizedEmailAddressKey(u8("E-Dovi")), u8("Email"));
  EXPECT_EQ(Parsella::normalizedEmailAddressKey(u8("E-MAIL")), u8("Email"));
  EXPECT_EQ(Parsella::normalizedEmailAddressKey(u8("Work Email")), u8("Work Email"));
}

TEST(KeyValueGuardTest, NameEndingInTheEmailLabel) {
  const auto parser = makeParser();
  const QString text = u8("Jane Smith, Email: jane@smith.org");
  const qsizetype labelStart = text.indexOf(u8("Email"));
  auto reparse = [&](const char* key, std::optional<ParsedName> name, RangeMap ranges) {
    parser->reparseNameEndingInEmailLabel(u8(key), labelStart, text, name, ranges);
    return std::pair{name, ranges};
  };
  const ParsedName swallowed(std::nullopt, std::nullopt, u8("Jane"), u8("Smith"), u8("Email"),
                             std::nullopt);
  const auto [fixed, ranges] = reparse("Email", swallowed, {});
  EXPECT_EQ(fixed->lastName(), opt("Smith"));
  EXPECT_EQ(fixed->middleName(), std::nullopt);
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 10}));

  EXPECT_EQ(reparse("Phone", swallowed, {}).first->lastName(), opt("Email"));
  const ParsedName other(std::nullopt, std::nullopt, u8("Jane"), std::nullopt, u8("Smith"),
                         std::nullopt);
  EXPECT_EQ(reparse("Email", other, {}).first->lastName(), opt("Smith"));
  // A recorded name range that ends before the label keeps the name.
  EXPECT_EQ(reparse("Email", swallowed, {{ParsedRangeType::name(), {0, 4}}}).first->lastName(),
            opt("Email"));
  // Only blanks and punctuation before the label: left alone.
  std::optional<ParsedName> alone = swallowed;
  RangeMap none;
  parser->reparseNameEndingInEmailLabel(u8("Email"), 3, u8(" , Email: a@b.de"), alone, none);
  EXPECT_EQ(alone->lastName(), opt("Email"));
  EXPECT_TRUE(none.empty());
}

TEST(FormattedEmailTest, DisplayNameAndAddress) {
  const auto parser = makeParser();
  struct Result {
    std::optional<ParsedName> name;
    LabelMap emails;
    RangeMap ranges;
  };
  auto parse = [&](const char* text, LabelMap emails = {}) {
    Result r{std::nullopt, std::move(emails), {}};
    parser->parseFormattedEmail(u8(text), r.name, r.emails, r.ranges);
    return r;
  };
  const Result plain = parse("Jane Smith <jane@smith.org>");
  EXPECT_EQ(plain.name->lastName(), opt("Smith"));
  EXPECT_EQ(plain.emails.value(u8("other")), u8("jane@smith.org"));
  EXPECT_EQ(plain.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 10}));
  EXPECT_EQ(plain.ranges.at(ParsedRangeType::emailAddress(u8("other"))),
            (basis::TextRange{12, 14}));

  const Result quoted = parse("\"Jane Smith\" <jane@smith.org>");
  EXPECT_EQ(quoted.ranges.at(ParsedRangeType::name()), (basis::TextRange{1, 11}));
  EXPECT_EQ(quoted.name->lastName(), opt("Smith"));

  const Result two = parse("Jane <a@b.org>, Bob <bob@c.org>");
  EXPECT_EQ(two.emails.value(u8("other")), u8("bob@c.org"));

  EXPECT_FALSE(parse("Jane Smith jane@smith.org").name);
  const Result malformed = parse("Jane Smith <see below>");
  EXPECT_EQ(malformed.name->firstName(), opt("Jane"));
  EXPECT_TRUE(malformed.emails.isEmpty());

  const Result next = parse("Jane Smith <jane@smith.org>",
                            {{u8("other"), u8("x@y.org")}, {u8("other-2"), u8("z@y.org")}});
  EXPECT_EQ(next.emails.value(u8("other-3")), u8("jane@smith.org"));
}

} // namespace
} // namespace zentact
