#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::makeParser;
using testing::opt;
using testing::u8;

// A tagger that answers from a script: the tags of every text, with a confidence each.
class ScriptedTagger : public NameTagger {
public:
  struct Entry {
    NameTag tag;
    const char* token;
    std::optional<double> confidence;
  };
  explicit ScriptedTagger(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  bool hasNameTypeScheme(const QString&) const override { return true; }
  std::optional<QString> dominantLanguage(const QString&) const override { return std::nullopt; }
  std::vector<NameTagHit> tags(const QString& text, const QString&) const override {
    std::vector<NameTagHit> hits;
    for (const Entry& e : entries_) {
      const qsizetype at = text.indexOf(u8(e.token));
      if (at >= 0)
        hits.push_back({e.tag, QStringLiteral("Tag%1").arg(int(e.tag)), {at, u8(e.token).size()}});
    }
    return hits;
  }
  std::optional<double> confidence(const QString& text, const QString&, qsizetype position,
                                   NameTag tag) const override {
    for (const Entry& e : entries_)
      if (e.tag == tag && text.indexOf(u8(e.token)) == position) return e.confidence;
    return std::nullopt;
  }

private:
  std::vector<Entry> entries_;
};

struct Tagged {
  std::optional<ParsedName> name;
  std::optional<QString> company;
  RangeMap ranges;
};

Tagged tag(Parsella& parser, const char* text, Tagged start = {}) {
  parser.parseNLP(u8(text), start.name, start.company, start.ranges);
  return start;
}

TEST(NameTaggingTest, BlankTextChangesNothing) {
  const auto parser = makeParser(true);
  Tagged result;
  const QStringList lines = testing::capturedLines([&] { result = tag(*parser, " \n\t "); });
  EXPECT_EQ(lines, QStringList{u8("parseNLP(text:name:companyName:ranges:) Text is empty after "
                                  "trimming, skipping NLP parsing")});
  EXPECT_FALSE(result.name);
  EXPECT_FALSE(parser->nlLanguage());
}

TEST(NameTaggingTest, ChineseFallbackAndStoredLanguage) {
  const auto parser = makeParser(true);
  Tagged result;
  testing::capturedLines([&] { result = tag(*parser, "Tel 123 \u738b \u5c0f\u660e, Beijing"); });
  EXPECT_EQ(parser->nlLanguage(), opt("zh-Hans"));
  ASSERT_TRUE(result.name);
  EXPECT_EQ(result.name->firstName(), opt("\u738b \u5c0f\u660e"));
  EXPECT_EQ(result.ranges.at(ParsedRangeType::name()), (basis::TextRange{8, 4}));

  const QStringList second =
      testing::capturedLines([&] { tag(*parser, "Anna Berg anna@berg.de"); });
  EXPECT_TRUE(
      second.contains(u8("parseNLP(text:name:companyName:ranges:) Using pre-set "
                         "language: zh-Hans")))
      << second.join(u'\n').toStdString();
}

TEST(NameTaggingTest, LanguagesByScriptAndDetection) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u0645\u062d\u0645\u062f \u0639\u0644\u064a", "ar"},
      {"\u0930\u093e\u091c \u0915\u0941\u092e\u093e\u0930", "hi"},
      {"Sehr geehrte Damen und Herren, vielen Dank f\u00fcr Ihre freundliche Nachricht und "
       "die schnelle Antwort auf unsere Anfrage.",
       "de"},
      {"12345 67890", "en"}};
  for (const auto& [text, language] : cases) {
    const auto parser = makeParser();
    tag(*parser, text);
    EXPECT_EQ(parser->nlLanguage(), opt(language)) << text;
  }
  Parsella hinted(NameOrder::firstLast, u8("fr"), false);
  tag(hinted, "\u738b\u5c0f\u660e");
  EXPECT_EQ(hinted.nlLanguage(), opt("fr"));
}

TEST(NameTaggingTest, ArabicAndHeuristicFallbacks) {
  const auto parser = makeParser();
  const Tagged arabic = tag(*parser, "\u0645\u062d\u0645\u062f \u0628\u0646 \u0639\u0644\u064a");
  ASSERT_TRUE(arabic.name);
  EXPECT_EQ(arabic.name->firstName(), opt("\u0645\u062d\u0645\u062f"));
  EXPECT_EQ(arabic.name->middleName(), opt("\u0628\u0646"));
  EXPECT_EQ(arabic.name->lastName(), opt("\u0639\u0644\u064a"));
  EXPECT_TRUE(arabic.ranges.empty());

  Parsella english(NameOrder::firstLast, u8("en"), false);
  const Tagged named = tag(english, "Anna Berg, anna@berg.de");
  ASSERT_TRUE(named.name);
  EXPECT_EQ(named.name->lastName(), opt("Berg"));
  EXPECT_EQ(named.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 9}));
  EXPECT_FALSE(tag(english, "anna@berg.de Anna Berg").name);
  EXPECT_FALSE(tag(english, "Anna Maria Berg von Acme").name);
  EXPECT_FALSE(tag(english, "Anna").name);
  // The two words are extended over a family name that would end on particles.
  const Tagged particles = tag(english, "Jan van der Berg");
  ASSERT_TRUE(particles.name);
  EXPECT_EQ(particles.name->lastName(), opt("van der Berg"));
  EXPECT_EQ(particles.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 16}));
}

TEST(NameTaggingTest, ScriptedTaggerThresholds) {
  using E = ScriptedTagger::Entry;
  Parsella parser(NameOrder::firstLast, u8("en"), false);
  parser.setNameTagger(std::make_shared<ScriptedTagger>(std::vector<E>{
      {NameTag::personalName, "Anna Berg", 0.85}, {NameTag::personalName, "Jan de Vries", 0.95}}));
  const Tagged english = tag(parser, "Hi Anna Berg and Jan de Vries");
  ASSERT_TRUE(english.name);
  EXPECT_EQ(english.name->firstName(), opt("Jan"));
  EXPECT_EQ(english.ranges.at(ParsedRangeType::name()), (basis::TextRange{17, 12}));

  // With Chinese characters the threshold drops to 0.7.
  Parsella chinese(NameOrder::firstLast, std::nullopt, false);
  chinese.setNameTagger(
      std::make_shared<ScriptedTagger>(std::vector<E>{{NameTag::personalName, "Anna Berg", 0.75}}));
  EXPECT_EQ(tag(chinese, "\u738b Anna Berg").name->lastName(), opt("Berg"));

  // A name already as complete is kept; no hypothesis means no decision.
  parser.setNameTagger(std::make_shared<ScriptedTagger>(std::vector<E>{
      {NameTag::personalName, "Bob Lee", 0.99}, {NameTag::personalName, "Eve Roe", std::nullopt}}));
  Tagged start;
  start.name =
      ParsedName(std::nullopt, std::nullopt, u8("Ann"), std::nullopt, u8("Kim"), std::nullopt);
  const Tagged kept = tag(parser, "Bob Lee Eve Roe", start);
  EXPECT_EQ(kept.name->firstName(), opt("Ann"));
  EXPECT_TRUE(kept.ranges.empty());
}

TEST(NameTaggingTest, ScriptedTaggerOrganisations) {
  using E = ScriptedTagger::Entry;
  Parsella parser(NameOrder::firstLast, u8("en"), false);
  parser.setNameTagger(std::make_shared<ScriptedTagger>(
      std::vector<E>{{NameTag::organizationName, "NY", 0.9},
                     {NameTag::organizationName, "NYC", 0.9},
                     {NameTag::organizationName, "Suite 200", 0.9},
                     {NameTag::organizationName, "12 Main Street", 0.9},
                     {NameTag::organizationName, "he/him", 0.9},
                     {NameTag::organizationName, "Globex", 0.3},
                     {NameTag::organizationName, "Acme", 0.5}}));
  Tagged start;
  start.company = u8("Initech");
  const Tagged result = tag(parser, "NY NYC Suite 200 12 Main Street he/him Globex Acme", start);
  EXPECT_EQ(result.company, opt("Acme"));
  EXPECT_EQ(result.ranges.at(ParsedRangeType::companyName()), (basis::TextRange{46, 4}));

  start.company = u8("Acme Corp");
  EXPECT_EQ(tag(parser, "Acme", start).company, opt("Acme Corp"));
  for (const char* yes : {"NY", "DC", "ST"}) EXPECT_TRUE(Parsella::isUSStateAbbreviation(u8(yes)));
  for (const char* no : {"ny", "XX", "NYC"}) EXPECT_FALSE(Parsella::isUSStateAbbreviation(u8(no)));
}

} // namespace
} // namespace zentact
