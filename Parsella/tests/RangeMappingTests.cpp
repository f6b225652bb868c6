#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

std::optional<QString> s(const QString& text) {
  return text;
}

TEST(AddRangeTest, MapsMatchesAndTextsIntoTheOriginal) {
  const auto parser = testing::makeParser();
  const basis::Regex word(u"Acme");
  const QString base = QStringLiteral("Jane\nAcme Corp");
  const auto match = word.firstMatch(base);
  RangeMap ranges;

  parser->addRange(ranges, ParsedRangeType::companyName(), QStringLiteral("Acme"), match, base,
                   base, base);
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{5, 4}))
      << "base equals original: the match's own positions";

  const QString original = QStringLiteral("Hello Acme!\nJane\nAcme Corp");
  parser->addRange(ranges, ParsedRangeType::companyName(), QStringLiteral("Acme"), match, base,
                   base, original);
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{6, 4}))
      << "the first occurrence in the original wins";

  // Through the base text: the value is not literally in the original.
  const QString cleaned = QStringLiteral("x ACME");
  parser->addRange(ranges, ParsedRangeType::name(), QStringLiteral("ACME"),
                   basis::Regex(u"ACME").firstMatch(cleaned), cleaned, cleaned,
                   QStringLiteral("ACME x ACME"));
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 4}));

  // Without a match: case- and diacritic-insensitive search, then the collapsed search.
  ranges.clear();
  parser->addRange(ranges, ParsedRangeType::name(), QStringLiteral("JOSE MULLER"), std::nullopt,
                   std::nullopt, std::nullopt, QString::fromUtf8("Dr. José Müller"));
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{4, 11}));
  parser->addRange(ranges, ParsedRangeType::department(), QStringLiteral("abcd efgh"), std::nullopt,
                   std::nullopt, std::nullopt, QStringLiteral("abcd\n  efgh"));
  EXPECT_EQ(ranges.at(ParsedRangeType::department()), (basis::TextRange{0, 9}))
      << "approximate: the removed white space is not accounted for";
  const basis::RegexMatch empty({basis::TextRange{2, 0}});
  parser->addRange(ranges, ParsedRangeType::companyName(), QStringLiteral("efgh"), empty,
                   s(QStringLiteral("abcd efgh")), std::nullopt, std::nullopt);
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{5, 4}))
      << "an empty match is no match";
  const auto before = ranges.size();
  parser->addRange(ranges, ParsedRangeType::phoneNumber(QStringLiteral("other")),
                   QStringLiteral("zzz"), std::nullopt, std::nullopt, std::nullopt,
                   QStringLiteral("abc"));
  EXPECT_EQ(ranges.size(), before) << "nothing found, nothing recorded";
}

TEST(AddRangeTest, TracesItsDecisions) {
  const auto parser = testing::makeParser(true);
  RangeMap ranges;
  const QStringList lines = testing::capturedLines([&] {
    parser->addRange(ranges, ParsedRangeType::name(), QStringLiteral("Ann"), std::nullopt,
                     std::nullopt, std::nullopt, QStringLiteral("Ann Lee"));
  });
  EXPECT_EQ(
      lines,
      (QStringList{"addRange(to:type:matchedText:match:text:baseText:originalText:) Adding range "
                   "for type name, matchedText: 'Ann'",
                   "addRange(to:type:matchedText:match:text:baseText:originalText:) Found direct "
                   "string match"}));
}

TEST(GuardedQueriesTest, AbsentExpressionsFindNothing) {
  const auto parser = testing::makeParser();
  const QString text = QStringLiteral("a1b22");
  EXPECT_EQ(parser->safeNumberOfMatches(std::nullopt, text, fullRange(text)), 0);
  EXPECT_EQ(parser->safeNumberOfMatches(basis::Regex(u"\\d+"), text, fullRange(text)), 2);
  EXPECT_FALSE(parser->safeFirstMatch(basis::Regex(u""), text, fullRange(text)));
  EXPECT_EQ(parser->safeStringByReplacingMatches(std::nullopt, text, fullRange(text),
                                                 QStringLiteral("#")),
            text);
  EXPECT_EQ(parser->safeStringByReplacingMatches(basis::Regex(u"\\d"), text, fullRange(text),
                                                 QStringLiteral("#")),
            QStringLiteral("a#b##"));
}

} // namespace
} // namespace zentact
