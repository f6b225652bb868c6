#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::linkTo;
using testing::makeParser;
using testing::opt;
using testing::u8;

struct Inferred {
  std::optional<ParsedName> name;
  std::optional<QString> company;
  bool allowDomainFallback = false;
};

// The text with the name at `nameAt` and, when given, the company and e-mail at theirs.
Inferred infer(const Parsella& parser, const char* text, const char* nameText,
               const char* companyText = nullptr, std::optional<QString> company = std::nullopt,
               LabelMap emails = {}) {
  const QString t = u8(text);
  Inferred r{parser.parseName(u8(nameText)), std::move(company), false};
  RangeMap ranges{{ParsedRangeType::name(), {t.indexOf(u8(nameText)), u8(nameText).size()}}};
  if (companyText)
    ranges[ParsedRangeType::companyName()] = {t.indexOf(u8(companyText)), u8(companyText).size()};
  for (auto it = emails.cbegin(); it != emails.cend(); ++it)
    ranges[ParsedRangeType::emailAddress(it.key())] = {t.indexOf(it.value()), it.value().size()};
  parser.parseJobTitle(t, r.name, r.company, emails, {}, ranges, r.allowDomainFallback);
  return r;
}

const LabelMap kMail{{u8("other"), u8("anna@acme.com")}};

TEST(JobTitleInferenceTest, TitleBetweenNameAndCompany) {
  const auto parser = makeParser();
  const Inferred r =
      infer(*parser, "Anna Berg\nProduct Manager\nGlobex", "Anna Berg", "Globex", u8("Globex"));
  EXPECT_EQ(r.name->jobTitle(), opt("Product Manager"));
  EXPECT_EQ(r.company, opt("Globex"));
  EXPECT_EQ(
      infer(*parser, "Anna Berg\nBerg Sales Lead\nGlobex", "Anna Berg", "Globex", u8("Globex"))
          .name->jobTitle(),
      opt("Sales Lead"));
}

TEST(JobTitleInferenceTest, CompanyAboveTheName) {
  const auto parser = makeParser();
  EXPECT_EQ(
      infer(*parser, "Globex\nAnna Berg\nSenior Engineer", "Anna Berg", "Globex", u8("Globex"))
          .name->jobTitle(),
      opt("Senior Engineer"));
  EXPECT_EQ(infer(*parser, "Globex\nAnna Berg\n+49 (30) 1234", "Anna Berg", "Globex", u8("Globex"))
                .name->jobTitle(),
            std::nullopt);
}

TEST(JobTitleInferenceTest, TitleBeforeTheEmail) {
  const auto parser = makeParser();
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Anna Berg\nDirector | Acme\nanna@acme.com", "Director", "Acme"},
      {"Anna Berg\nDirector | Sales | Acme\nanna@acme.com", "Director | Sales", "Acme"},
      {"Anna Berg\nDirector | Amtsgericht Berlin HRB 12345\nanna@acme.com", nullptr, nullptr},
      {"Anna Berg\n| Acme\nanna@acme.com", "Acme", "Acme"},
      {"Anna Berg\nAcme |\nanna@acme.com", nullptr, "Acme"},
      {"Anna Berg\nEmail:\nanna@acme.com", nullptr, nullptr},
      // A greeting above the name is passed over for the line after the title.
      {"Kind regards,\nAnna Berg\nDirector\nAcme Widgets\nanna@acme.com", "Director",
       "Acme Widgets"},
  };
  for (const auto& [text, title, company] : cases) {
    const Inferred r = infer(*parser, text, "Anna Berg", nullptr, std::nullopt, kMail);
    EXPECT_EQ(r.name->jobTitle(), opt(title)) << text;
    EXPECT_EQ(r.company, opt(company)) << text;
  }
  // The address right after the name: nothing, not even the line above.
  const Inferred direct = infer(*parser, "Acme Holdings Inc.\nAnna Berganna@acme.com", "Anna Berg",
                                nullptr, std::nullopt, kMail);
  EXPECT_EQ(direct.company, std::nullopt);
}

TEST(JobTitleInferenceTest, GuardsAndTheLineAboveTheName) {
  auto quiet = makeParser();
  Inferred titled{
      ParsedName(u8("Head"), std::nullopt, u8("Anna"), std::nullopt, u8("Berg"), std::nullopt),
      std::nullopt, false};
  RangeMap ranges{{ParsedRangeType::name(), {0, 9}}};
  const auto loud = makeParser(true);
  const QStringList lines = testing::capturedLines([&] {
    loud->parseJobTitle(u8("Anna Berg\nSales"), titled.name, titled.company, {}, {}, ranges,
                        titled.allowDomainFallback);
  });
  EXPECT_EQ(titled.name->jobTitle(), opt("Head"));
  EXPECT_TRUE(lines.join(u'\n').contains(u8("jobTitle nil: false")));

  const char* text = "Acme Holdings Inc.\nAnna Berg\nSales Manager\nanna@acme.com";
  EXPECT_EQ(infer(*quiet, text, "Anna Berg", nullptr, std::nullopt, kMail).company,
            opt("Acme Holdings Inc."));
  EXPECT_EQ(infer(*quiet, text, "Anna Berg", nullptr, u8("Acme"), kMail).company,
            opt("Acme Holdings Inc."));
  EXPECT_EQ(infer(*quiet, text, "Anna Berg", nullptr, u8("Other Corp"), kMail).company,
            opt("Other Corp"));
}

TEST(JobTitleInferenceTest, CompetingPersonAllowsTheDomainFallback) {
  const auto parser = makeParser();
  const Inferred r = infer(*parser, "Anna Berg\nSales Manager\nBob Berg\nanna@acme.com",
                           "Anna Berg", nullptr, std::nullopt, kMail);
  EXPECT_EQ(r.name->jobTitle(), opt("Sales Manager"));
  EXPECT_EQ(r.company, std::nullopt);
  EXPECT_TRUE(r.allowDomainFallback);
}

TEST(SignatureTitleTest, OneLineTitleAndCompany) {
  const auto parser = makeParser();
  const LabelMap emails{{u8("work"), u8("anna@acme.com")}};
  using TC = Parsella::TitleAndCompany;
  EXPECT_EQ(parser->jobTitleAndCompany(u8("CTO AT Acme"), emails, {}), (TC{u8("CTO"), u8("Acme")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("CTO at Globex"), emails, {}), TC{});
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Director en Globex GmbH"), {}, {}),
            (TC{u8("Director"), u8("Globex GmbH")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Engineer - Acme"), emails, {}),
            (TC{u8("Engineer"), u8("Acme")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Engineer - Globex GmbH"), emails, {}), TC{});
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Engineer-Acme"), emails, {}), TC{});
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Acme | Sales Manager | EMEA"), emails, {}),
            (TC{u8("Sales Manager"), u8("Acme")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Acme | www.acme.com"), emails, {}),
            (TC{std::nullopt, u8("Acme")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Globex | www.globex.org"), emails, {}), TC{});
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Sales Manager | Acme"), emails, {}),
            (TC{u8("Sales Manager"), u8("Acme")}));
  EXPECT_EQ(parser->jobTitleAndCompany(u8("Acme | Sales Manager"), emails, {}),
            (TC{u8("Sales Manager"), u8("Acme")}));

  const std::optional<ParsedName> name =
      ParsedName(u8("Sales"), std::nullopt, u8("Anna"), std::nullopt, u8("Berg"), std::nullopt);
  EXPECT_EQ(parser->companyNameRemovingLeadingPersonWords(u8("Berg Acme"), name, emails),
            u8("Acme"));
  EXPECT_EQ(parser->companyNameRemovingLeadingPersonWords(u8("Berg Acme Group"), name, emails),
            u8("Berg Acme Group"));
  EXPECT_EQ(parser->companyNameRemovingLeadingPersonWords(u8("Sales Acme"), name, emails),
            u8("Acme"));
  EXPECT_EQ(parser->companyNameRemovingLeadingPersonWords(u8("Sales"), name, emails), u8("Sales"));
}

} // namespace
} // namespace zentact
