#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::makeParser;
using testing::opt;
using testing::u8;

struct NameCase {
  const char* line;
  const char* first;
  const char* middle;
  const char* last;
  const char* suffix;
  const char* title;
};

TEST(NameLineTest, FirstLastLines) {
  const auto parser = makeParser();
  const NameCase cases[] = {
      {"Anna Maria Lopez", "Anna", "Maria", "Lopez", nullptr, nullptr},
      {"Anna de la Cruz", "Anna", nullptr, "de la Cruz", nullptr, nullptr},
      {"Anna De La Cruz", "Anna", "De", "Cruz", nullptr, nullptr},
      {"Mary Ann Lee Smith", "Mary", "Ann", "Smith", nullptr, nullptr},
      {"John Smith Jr.", "John", nullptr, "Smith", "Jr.", nullptr},
      {"John Smith III", "John", nullptr, "Smith", "III", nullptr},
      {"Mary Ann Lee Smith Jr.", "Mary", "Ann", "Smith", "Jr.", nullptr},
      {"John Smith MBA", "John", nullptr, "Smith", nullptr, nullptr},
      {"Smith, John", "John", nullptr, nullptr, nullptr, nullptr},
      {"John Smith, PhD", "John", nullptr, "Smith", "PhD", nullptr},
      {"John Smith, Manager", "John", nullptr, "Smith", nullptr, "Manager"},
      {"John Smith, Chief Executive", "John", nullptr, "Smith", nullptr, nullptr},
      {"Jane Doe Manager", "Jane", nullptr, "Doe", nullptr, "Manager"},
      {"42 Smith", "Smith", nullptr, nullptr, nullptr, nullptr},
      {"Dr.", "Dr", nullptr, nullptr, nullptr, nullptr},
      {"ANNA LOPEZ", "Anna", nullptr, "Lopez", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const ParsedName name = parser->parseName(QString::fromUtf8(c.line));
    EXPECT_EQ(name.firstName(), opt(c.first)) << c.line;
    EXPECT_EQ(name.middleName(), opt(c.middle)) << c.line;
    EXPECT_EQ(name.lastName(), opt(c.last)) << c.line;
    EXPECT_EQ(name.suffix(), opt(c.suffix)) << c.line;
    EXPECT_EQ(name.jobTitle(), opt(c.title)) << c.line;
  }
  const ParsedName titled = parser->parseName(QStringLiteral("Dr. Anna Lopez"));
  EXPECT_EQ(titled.prefix(), opt("Dr."));
  EXPECT_EQ(titled.firstName(), opt("Anna"));
  // Titles in a row are one prefix.
  Parsella german(NameOrder::firstLast, QStringLiteral("de"), false);
  const ParsedName professor = german.parseName(QStringLiteral("Prof. Dr. Stefan Braun"));
  EXPECT_EQ(professor.prefix(), opt("Prof. Dr."));
  EXPECT_EQ(professor.firstName(), opt("Stefan"));
  EXPECT_EQ(professor.lastName(), opt("Braun"));
}

TEST(NameLineTest, RefusedLinesGiveNoParts) {
  const auto parser = makeParser();
  for (const char* line :
       {"", "   \n ", "http://example.com", "www.example.com", "+1 (555) 010-2030",
        "anna@example.com", "Anna Lopez <a@b.de>", "Hello Anna", "Musterstrasse 12"}) {
    EXPECT_TRUE(parser->parseName(QString::fromUtf8(line)).components().isEmpty()) << line;
  }
}

TEST(NameLineTest, LastFirstOrderTakesTheFamilyNameFirst) {
  Parsella parser(NameOrder::lastFirst, std::nullopt, false);
  const ParsedName name = parser.parseName(QStringLiteral("Smith John Paul"));
  EXPECT_EQ(name.lastName(), opt("Smith"));
  EXPECT_EQ(name.firstName(), opt("John Paul"));
  EXPECT_EQ(name.middleName(), std::nullopt);
  const ParsedName titled = parser.parseName(QStringLiteral("Dr. Smith John"));
  EXPECT_EQ(titled.prefix(), opt("Dr."));
  EXPECT_EQ(titled.lastName(), opt("Smith"));
  // No particle, title or suffix rules in this order.
  const ParsedName particles = parser.parseName(QStringLiteral("de la Cruz Anna"));
  EXPECT_EQ(particles.lastName(), opt("de"));
  EXPECT_EQ(particles.firstName(), opt("la Cruz Anna"));
  EXPECT_EQ(parser.parseName(QStringLiteral("Smith John Jr.")).suffix(), std::nullopt);
}

TEST(NameLineTest, SuffixWords) {
  const auto parser = makeParser();
  for (const char* yes : {"jr", "Ph.D.", "m.d.", "v", "VIII", "Jr."})
    EXPECT_TRUE(parser->isNameSuffix(QString::fromUtf8(yes))) << yes;
  for (const char* no : {"Jnr", "Smith", ""})
    EXPECT_FALSE(parser->isNameSuffix(QString::fromUtf8(no))) << no;
  EXPECT_FALSE(parser->isNameSuffix(std::nullopt));
  parser->setNameSuffixRegexp(basis::Regex(u"Jnr"));
  EXPECT_TRUE(parser->isNameSuffix(QStringLiteral("Jnr")));
}

TEST(NameLineTest, SuffixBoundaries) {
  const auto parser = makeParser();
  parser->setNameSuffixRegexp(basis::Regex(u"Jr"));
  const std::pair<const char*, const char*> cases[] = {
      {"Smith Jr", "Jr"},         {"Smith Jr.", "Jr"},
      {"Smith Jr, Boston", "Jr"}, {"Smith Jr., Boston", nullptr},
      {"Smith Jrx", nullptr},     {"Smith Jr.x", nullptr},
      {"Smith Jr+1", nullptr},    {"Smith Jrx Jr", nullptr},
      {"Smith", nullptr}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parser->nameSuffix(QString::fromUtf8(text)), opt(expected)) << text;
  EXPECT_EQ(parser->namePrefix(QStringLiteral("Dr. Anna")), opt("Dr."));
  EXPECT_EQ(parser->namePrefix(QStringLiteral("Anna")), std::nullopt);
}

TEST(NameLineTest, DebugLinesOnlyWhenAsked) {
  const auto quiet = makeParser(false);
  EXPECT_TRUE(
      testing::capturedLines([&] { quiet->parseName(QStringLiteral("Anna Lopez")); }).isEmpty());
  const auto loud = makeParser(true);
  const QStringList lines =
      testing::capturedLines([&] { loud->isNameSuffix(QStringLiteral("Jr")); });
  EXPECT_TRUE(lines.contains(
      QStringLiteral("isNameSuffix(component:) 'Jr' is suffix: true (pattern: true, known: true)")))
      << lines.join(u'\n').toStdString();
}

TEST(NameLineTest, JobTitleSearchHelpers) {
  EXPECT_EQ(Parsella::firstNonBlankString(
                {QStringLiteral("\t"), QStringLiteral(" "), QStringLiteral(" Sales")}),
            opt(" Sales"));
  EXPECT_EQ(Parsella::firstNonEmptyString({QStringLiteral("  "), QStringLiteral("x")}), opt("  "));
  EXPECT_EQ(Parsella::firstNonEmptyString({}), std::nullopt);
  EXPECT_EQ(Parsella::firstString({QStringLiteral("Acme"), QStringLiteral("Jane Doe, CEO"),
                                   QStringLiteral("Head of Sales")},
                                  QStringLiteral("Acme"), QStringLiteral("Jane Doe")),
            opt("Head of Sales"));

  LabelMap emails{{QStringLiteral("other"), QStringLiteral("a@b.de")},
                  {QStringLiteral("work"), QStringLiteral("c@d.de")}};
  RangeMap ranges;
  EXPECT_EQ(Parsella::earliestEmailAddressRange(emails, ranges, std::nullopt), std::nullopt);
  ranges[ParsedRangeType::emailAddress(QStringLiteral("work"))] = {4, 6};
  ranges[ParsedRangeType::emailAddress(QStringLiteral("other"))] = {10, 6};
  EXPECT_EQ(Parsella::earliestEmailAddressRange(emails, ranges, std::nullopt),
            (basis::TextRange{4, 6}));
  EXPECT_EQ(Parsella::earliestEmailAddressRange(emails, ranges, basis::TextRange{1, 1}),
            (basis::TextRange{1, 1}));
}

TEST(NameLineTest, LastFirstContinuations) {
  const auto parser = makeParser();
  struct Case {
    const char* text;
    bool present;
    const char* middle;
    const char* trailing;
    const char* particles;
  };
  const Case cases[] = {
      {"Jan van der", true, "Jan", nullptr, "van der"},
      {"Jan van der Berg", true, "Jan", "van der Berg", nullptr},
      {"van Berg", true, nullptr, "van Berg", nullptr},
      {"Jan van der Berg Jr", true, "Jan", "van der Berg", nullptr},
      {"Jan Maria", false, nullptr, nullptr, nullptr},
      {"Jan van Max Berg", false, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto result = parser->lastFirstContinuation(QString::fromUtf8(c.text));
    ASSERT_EQ(result.has_value(), c.present) << c.text;
    if (!result) continue;
    EXPECT_EQ(result->middleName, opt(c.middle)) << c.text;
    EXPECT_EQ(result->trailingContinuation, opt(c.trailing)) << c.text;
    EXPECT_EQ(result->parsedParticlePrefix, opt(c.particles)) << c.text;
  }
  EXPECT_EQ(parser->lastFirstContinuation(QString()), std::nullopt);

  EXPECT_EQ(
      parser->joinedLastFirstContinuation(QStringLiteral("van der Berg"), opt("Jan"), std::nullopt),
      QStringLiteral("Jan van der Berg"));
  EXPECT_EQ(
      parser->joinedLastFirstContinuation(QStringLiteral("Jan Berg"), opt("jan"), std::nullopt),
      QStringLiteral("Jan Berg"));
  EXPECT_EQ(
      parser->joinedLastFirstContinuation(QStringLiteral("Dr. Berg"), opt("Jan"), std::nullopt),
      QStringLiteral("Jan Berg"));
  EXPECT_EQ(parser->joinedLastFirstContinuation(QStringLiteral("Smith van Berg | +49 30 1234"),
                                                std::nullopt, opt("smith")),
            QStringLiteral("van Berg"));

  for (const char* yes : {"Berg", "berg2"})
    EXPECT_TRUE(parser->lineLooksLikeNameContinuation(QString::fromUtf8(yes))) << yes;
  for (const char* no : {"berg", "Berg Jr", "Berg @home", "", "www.berg.de"})
    EXPECT_FALSE(parser->lineLooksLikeNameContinuation(QString::fromUtf8(no))) << no;
}

} // namespace
} // namespace zentact
