#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

QString lineAt(const QString& text, basis::TextRange range) {
  return text.mid(range.location, range.length);
}

TEST(NameRepairTest, ReselectionByEmailLocalParts) {
  const auto parser = testing::makeParser();
  const QString text = u8("Hi Tom Miller\nAnna Berg\nSenior Engineer\nanna.berg@acme.com");
  std::optional<ParsedName> name = parser->parseName(u8("Tom Miller"));
  std::optional<QString> company;
  RangeMap ranges = {{ParsedRangeType::name(), {3, 10}}};
  const LabelMap emails = {{u8("other"), u8("anna.berg@acme.com")}};
  EXPECT_FALSE(parser->reselectNameByEmailLocalParts(text, name, company, emails, {}, ranges))
      << "the current name is no line of its own";

  const QString own = u8("Tom Miller\nAnna Berg\nanna.berg@acme.com");
  EXPECT_TRUE(parser->reselectNameByEmailLocalParts(own, name, company, emails, {}, ranges));
  EXPECT_EQ(name->lastName(), u8("Berg"));
  EXPECT_EQ(lineAt(own, ranges.at(ParsedRangeType::name())), u8("Anna Berg"));

  // Single-line text and texts without addresses are left alone.
  std::optional<ParsedName> kept = parser->parseName(u8("Tom Miller"));
  EXPECT_FALSE(parser->reselectNameByEmailLocalParts(u8("Tom Miller Anna Berg"), kept, company,
                                                     emails, {}, ranges));
  EXPECT_FALSE(parser->reselectNameByEmailLocalParts(own, kept, company, {}, {}, ranges));
}

TEST(NameRepairTest, RelocationFromUnsuitableLines) {
  const auto parser = testing::makeParser();
  const QString text = u8("Ben Ott\nSales | Anna\nAnna Berg\nacme.com");
  std::optional<ParsedName> name = parser->parseName(u8("Anna"));
  RangeMap ranges = {{ParsedRangeType::name(), {16, 4}}};
  parser->relocateNameFromUnsuitableLine(text, name, ranges);
  EXPECT_EQ(name->lastName(), u8("Ott")) << "at equal distance the line above wins";
  EXPECT_EQ(lineAt(text, ranges.at(ParsedRangeType::name())), u8("Ben Ott"));

  // A name line that is fine keeps its name.
  std::optional<ParsedName> fine = parser->parseName(u8("Anna Berg"));
  RangeMap fineRanges = {{ParsedRangeType::name(), {21, 9}}};
  parser->relocateNameFromUnsuitableLine(text, fine, fineRanges);
  EXPECT_EQ(fine->lastName(), u8("Berg"));
}

TEST(NameRepairTest, PipeSignatureLineAndPipeTests) {
  const auto parser = testing::makeParser();
  const QString text = u8("Anna Berg | Head of Sales | Acme GmbH\nanna@acme.de");
  std::optional<ParsedName> name;
  std::optional<QString> company;
  RangeMap ranges;
  parser->applyPipeSignatureNameLine(text, name, company, {}, {}, ranges);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->lastName(), u8("Berg"));
  EXPECT_EQ(name->jobTitle(), u8("Head of Sales"));
  EXPECT_EQ(company, u8("Acme GmbH"));
  EXPECT_EQ(lineAt(text, ranges.at(ParsedRangeType::name())), u8("Anna Berg"));

  const ParsedName jane = parser->parseName(u8("Jane Doe"));
  EXPECT_TRUE(parser->pipeLineStartsWithContactName(u8("Jane Doe | Head of Sales"), jane));
  EXPECT_FALSE(parser->pipeLineStartsWithContactName(u8("Jane Doe | John Smith"), jane));
  EXPECT_TRUE(parser->pipeLineStartsWithContactName(u8("Jane Doe | EMEA"), jane));
  EXPECT_FALSE(parser->pipeLineStartsWithContactName(u8("Jane Doe |  | "), jane));

  const QString line = u8("Jane Doe | +1 555 123 4567");
  const auto single = parser->nameCandidates(line, fullRange(line), line);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].first, u8("Jane Doe"));
  const QString plain = u8("Jane Doe");
  EXPECT_EQ(parser->nameCandidates(plain, fullRange(plain), plain).size(), 1u);

  const LabelMap emails = {{u8("other"), u8("ann@acme.com")}};
  const std::vector<ParsedLink> links = testing::linkTo("https://www.acme.com");
  EXPECT_TRUE(parser->lineHasCompanyEvidence(u8("Acme Widgets"), emails, links));
  EXPECT_FALSE(parser->lineHasCompanyEvidence(u8("The Acme Sales Team"), emails, links));
  EXPECT_FALSE(parser->lineHasCompanyEvidence(u8("Acme"), emails, {}));
  EXPECT_TRUE(parser->lineHasCompanyEvidence(u8("Other Ltd"), {}, {}));
}

} // namespace
} // namespace zentact
