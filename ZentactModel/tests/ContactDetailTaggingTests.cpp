#include "ZentactModel/Shared/Utilities/ContactDetailTagging.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Details = TextCheckingDetails;

// Tags the words of the text as scripted, each with its confidence.
class ScriptedTagger : public NameTagger {
public:
  struct Word {
    const char* text;
    const char* tag;
    double confidence;
  };
  explicit ScriptedTagger(std::vector<Word> words) : words_(std::move(words)) {}

  QString text() const {
    QStringList parts;
    for (const Word& w : words_) parts.append(QString::fromUtf8(w.text));
    return parts.join(QStringLiteral(", "));
  }
  void requestAssets() override { ++assetRequests; }
  std::vector<Token> tokens(const QString& text) override {
    std::vector<Token> tokens;
    qsizetype from = 0;
    for (const Word& w : words_) {
      const qsizetype at = text.indexOf(QString::fromUtf8(w.text), from);
      tokens.push_back({w.tag ? std::optional<QString>(QString::fromUtf8(w.tag)) : std::nullopt,
                        {at, QString::fromUtf8(w.text).size()}});
      from = at + 1;
    }
    return tokens;
  }
  double confidence(const QString&, qsizetype position, const QString& tag) override {
    const auto all = tokens(text());
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].range.location == position && all[i].tag == tag) return words_[i].confidence;
    return 0;
  }
  int assetRequests = 0;

private:
  std::vector<Word> words_;
};

Details identify(std::vector<ScriptedTagger::Word> words, bool preferAddress) {
  ScriptedTagger tagger(std::move(words));
  return NaturalLanguageEditing::identifyContactDetailsUsingTagger(tagger.text(), preferAddress,
                                                                   tagger);
}

TEST(ContactDetailTagging, TurnsTaggedWordsIntoDetails) {
  const struct {
    const char* what;
    std::vector<ScriptedTagger::Word> words;
    bool preferAddress;
    Details expected;
  } cases[] = {
      {"other words after a name become the job title, the last one staying",
       {{"Engineer", "OtherWord", 0.9},
        {"Jane Doe", "PersonalName", 0.95},
        {"Senior", "OtherWord", 0.8},
        {"Manager", "OtherWord", 0.7},
        {"Lowly", "OtherWord", 0.5}},
       false,
       {{kTextCheckingNameKey, "Jane Doe"}, {kTextCheckingJobTitleKey, "Manager"}}},
      {"no job title once an organization is known",
       {{"Jane Doe", "PersonalName", 0.95},
        {"Acme", "OrganizationName", 0.92},
        {"Manager", "OtherWord", 0.9}},
       false,
       {{kTextCheckingNameKey, "Jane Doe"}, {kTextCheckingOrganizationKey, "Acme"}}},
      {"a token below its threshold ends the pass",
       {{"Jane Doe", "PersonalName", 0.95},
        {"Paris", "PlaceName", 0.8},
        {"Acme", "OrganizationName", 0.99}},
       false,
       {{kTextCheckingNameKey, "Jane Doe"}}},
      {"place names in a row: street, then city, then the city replaced",
       {{"Elm", "PlaceName", 0.75}, {"Leeds", "PlaceName", 0.8}, {"York", "PlaceName", 0.9}},
       true,
       {{kTextCheckingStreetKey, "Elm"}, {kTextCheckingCityKey, "York"}}},
      {"a house number joins the unit named in an earlier entry, whose city goes; the "
       "address pass then fills city and state from the components",
       {{"Villa Rosa", "PlaceName", 0.9}, {"12", "OtherWord", 0.9}, {"Lazio", "OtherWord", 0.9}},
       true,
       {{kTextCheckingStreetKey, "Villa Rosa 12"},
        {kTextCheckingCityKey, "12"},
        {kTextCheckingStateKey, "Lazio"}}},
      {"words without digits fill state, then country",
       {{"Boston", "PlaceName", 0.9},
        {"12 Main Street", "OtherWord", 0.9},
        {"Massachusetts", "OtherWord", 0.9},
        {"America", "OtherWord", 0.9}},
       true,
       {{kTextCheckingCityKey, "Boston"},
        {kTextCheckingStreetKey, "12 Main Street"},
        {kTextCheckingStateKey, "Massachusetts"},
        {kTextCheckingCountryKey, "America"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(identify(c.words, c.preferAddress), c.expected) << c.what;
  }
}

TEST(ContactDetailTagging, AddressDetectionFillsWhatTaggingLeftMissing) {
  // The tagger stops early; the rule-based pass still runs over the whole text.
  ScriptedTagger tagger(
      {{"12 Main St", nullptr, 0}, {"Springfield", "PlaceName", 0.5}, {"62704", "OtherWord", 0.9}});
  modeltest::LogRecorder log;
  const Details details =
      NaturalLanguageEditing::identifyContactDetailsUsingTagger(tagger.text(), true, tagger);
  EXPECT_EQ(details, (Details{{kTextCheckingStreetKey, "12 Main St"},
                              {kTextCheckingCityKey, "Springfield"},
                              {kTextCheckingZIPKey, "62704"}}));
  EXPECT_EQ(log.count(QStringLiteral("... ignoring 'PlaceName' Springfield, confidence: 0.5")), 1);
  EXPECT_EQ(tagger.assetRequests, 1);

  // Street and city from the tagger: no address detection, so no postcode.
  EXPECT_EQ(
      identify({{"Elm", "PlaceName", 0.9}, {"Leeds", "PlaceName", 0.9}, {"LS1 4AP", nullptr, 0}},
               true),
      (Details{{kTextCheckingStreetKey, "Elm"}, {kTextCheckingCityKey, "Leeds"}}));
  EXPECT_TRUE(identify({}, true).isEmpty());
}

} // namespace
} // namespace zentact
