#include "ZentactModel/Shared/Utilities/PostCodeLookup.h"

#include "ModelTestSupport.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/values/JsonCoding.h"
#include "net/testing/LoopbackServer.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

QString hostOf(const net::LoopbackServer& server) {
  return QStringLiteral("127.0.0.1:") + QString::number(server.port());
}

class PostCodeLookupTest : public ::testing::Test {
protected:
  PostCodeLookupTest()
      : uk_([this](const net::LoopbackRequest&) { return ukAnswer_; }),
        international_([this](const net::LoopbackRequest&) { return internationalAnswer_; }),
        lookup_(PostCodeLookupSettings{QStringLiteral("http"), hostOf(international_), hostOf(uk_),
                                       nullptr}) {}

  struct Answer {
    bool called = false;
    std::optional<QString> queryID;
    std::optional<QList<PostCodeMatch>> matches;
  };
  Answer lookup(const std::optional<QString>& zip, const std::optional<QString>& country) {
    auto answer = std::make_shared<Answer>();
    lookup_.lookupCityAndStateFromZIP(zip, country, QStringLiteral("q1"),
                                      [answer](const auto& queryID, const auto& matches) {
                                        answer->called = true;
                                        answer->queryID = queryID;
                                        answer->matches = matches;
                                      });
    loop_.pumpUntil([&] { return answer->called; }, 10);
    return *answer;
  }

  basis::TestLoop loop_;
  net::LoopbackResponse ukAnswer_ = net::LoopbackResponse::text(404, "{}");
  net::LoopbackResponse internationalAnswer_ = net::LoopbackResponse::text(404, "{}");
  net::LoopbackServer uk_;
  net::LoopbackServer international_;
  PostCodeLookup lookup_;
};

TEST_F(PostCodeLookupTest, BuildsPathsPerService) {
  const QString ukHost = hostOf(uk_);
  const QString other = hostOf(international_);
  EXPECT_EQ(lookup_.makePath(QStringLiteral("US"), QStringLiteral("12345-6789"), other),
            QStringLiteral("/us/12345"));
  EXPECT_EQ(lookup_.makePath(QStringLiteral("CA"), QStringLiteral("12345-6789"), other),
            QStringLiteral("/ca/12345-6789"));
  EXPECT_EQ(lookup_.makePath(std::nullopt, QStringLiteral("12345-6789"), other),
            QStringLiteral("/us/12345"));
  EXPECT_EQ(lookup_.makePath(QStringLiteral("GB"), QStringLiteral("LS1 4AP"), ukHost),
            QStringLiteral("/postcodes/LS1%204AP"));
  // A code from a card stays one segment: it cannot climb or add a query.
  EXPECT_EQ(lookup_.makePath(QStringLiteral("US"), QStringLiteral("../a?b#c"), other),
            QStringLiteral("/us/%2E%2E%2Fa%3Fb%23c"));
  EXPECT_EQ(lookup_.makePath(QStringLiteral("x/.."), QStringLiteral("1"), other),
            QStringLiteral("/x%2F%2E%2E/1"));
}

TEST_F(PostCodeLookupTest, AsksTheUKServiceAndCachesEvenEmptyAnswers) {
  ukAnswer_ = net::LoopbackResponse::text(
      200, R"({"status":200,"result":{"postcode":"LS1 4AP","country":"England",
              "admin_district":"Leeds","longitude":-1.5,"codes":{"ccg_id":"x"}}})");
  auto answer = lookup(QStringLiteral(" LS1 4AP "), QStringLiteral("GB"));
  EXPECT_EQ(answer.queryID, QStringLiteral("q1"));
  ASSERT_TRUE(answer.matches);
  EXPECT_EQ(*answer.matches,
            (QList<PostCodeMatch>{
                {{"city", "Leeds"}, {"state", "Leeds"}, {"country", "United Kingdom"}}}));
  ASSERT_EQ(uk_.requests().size(), 1);
  EXPECT_EQ(uk_.requests()[0].target, QByteArray("/postcodes/LS1%204AP"));

  // Cached under "LS1 4AP-GB": answered at once, in the caller's thread.
  modeltest::LogRecorder log;
  bool called = false;
  lookup_.lookupCityAndStateFromZIP(QStringLiteral("LS1 4AP"), QStringLiteral("GB"), {},
                                    [&](const auto&, const auto& matches) {
                                      called = true;
                                      EXPECT_EQ(matches->size(), 1);
                                    });
  EXPECT_TRUE(called);
  EXPECT_EQ(log.count(QStringLiteral(
                "PostCode lookup, returning cached results for ZIP: LS1 4AP, Country: GB")),
            1);

  // "United Kingdom" selects the same service; an empty result is an empty, cached
  // answer. Keys keep their case.
  ukAnswer_ = net::LoopbackResponse::text(200, R"({"status":404,"result":{}})");
  EXPECT_EQ(lookup(QStringLiteral("X1 1XX"), QStringLiteral("united kingdom")).matches,
            QList<PostCodeMatch>());
  EXPECT_EQ(lookup(QStringLiteral("X1 1XX"), QStringLiteral("united kingdom")).matches,
            QList<PostCodeMatch>());
  EXPECT_EQ(uk_.requests().size(), 2);
  EXPECT_EQ(lookup(QStringLiteral("LS1 4AP"), QStringLiteral("gb")).matches,
            QList<PostCodeMatch>());
  EXPECT_EQ(uk_.requests().size(), 3);
}

TEST_F(PostCodeLookupTest, AsksTheInternationalServiceAndCachesNoFailure) {
  internationalAnswer_ = net::LoopbackResponse::text(200, R"({"country":"Germany","places":[
              {"place name":"München","state":"Bayern","state abbreviation":""},
              {"place name":"Garching","state":"Bayern","state abbreviation":"BY"}]})");
  const auto answer = lookup(QStringLiteral("80331"), QStringLiteral("DE"));
  EXPECT_EQ(answer.matches, (QList<PostCodeMatch>{
                                {{"city", "München"}, {"state", "Bayern"}, {"country", "Germany"}},
                                {{"city", "Garching"}, {"state", "BY"}, {"country", "Germany"}}}));
  EXPECT_EQ(international_.requests()[0].target, QByteArray("/de/80331"));

  // "UK" is not the UK service.
  internationalAnswer_ = net::LoopbackResponse::text(404, "{}");
  modeltest::LogRecorder log;
  EXPECT_FALSE(lookup(QStringLiteral("SW1A"), QStringLiteral("UK")).matches);
  EXPECT_EQ(international_.requests().last().target, QByteArray("/uk/SW1A"));
  EXPECT_EQ(log.count(QStringLiteral("PostCode lookup received HTTP 404")), 1);
  EXPECT_FALSE(lookup(QStringLiteral("SW1A"), QStringLiteral("UK")).matches);
  EXPECT_EQ(international_.requests().size(), 3);
}

TEST_F(PostCodeLookupTest, MissingCodeAnswersAtOnceAndMissingCountryMeansUS) {
  bool called = false;
  lookup_.lookupCityAndStateFromZIP(std::nullopt, QStringLiteral("US"), QStringLiteral("id"),
                                    [&](const auto& queryID, const auto& matches) {
                                      called = true;
                                      EXPECT_EQ(queryID, QStringLiteral("id"));
                                      EXPECT_FALSE(matches);
                                    });
  EXPECT_TRUE(called);
  EXPECT_TRUE(uk_.requests().isEmpty());
  EXPECT_TRUE(international_.requests().isEmpty());

  for (const auto& country : {QStringLiteral("GB"), QStringLiteral("gb"),
                              QStringLiteral("United Kingdom"), QStringLiteral("UNITED KINGDOM")})
    EXPECT_EQ(lookup_.hostForCode(country), hostOf(uk_)) << country.toStdString();
  for (const auto& country :
       {std::optional<QString>(QStringLiteral("us")), std::optional<QString>(QStringLiteral("US")),
        std::optional<QString>(QStringLiteral("de")), std::optional<QString>(QStringLiteral("")),
        std::optional<QString>()})
    EXPECT_EQ(lookup_.hostForCode(country), hostOf(international_));

  internationalAnswer_ = net::LoopbackResponse::text(
      200, R"({"country":"United States","places":[{"place name":"Schenectady",
              "state":"New York","state abbreviation":"NY"}]})");
  EXPECT_EQ(lookup(QStringLiteral("12345-6789"), std::nullopt).matches,
            (QList<PostCodeMatch>{
                {{"city", "Schenectady"}, {"state", "NY"}, {"country", "United States"}}}));
  EXPECT_EQ(international_.requests().last().target, QByteArray("/us/12345"));
  // An empty country code is sent as it is.
  lookup(QStringLiteral("12345"), QStringLiteral(""));
  EXPECT_EQ(international_.requests().last().target, QByteArray("//12345"));
}

TEST_F(PostCodeLookupTest, UKPlacesPreferTheParishAndAvoidRepeatingTheCity) {
  const QString ukHost = hostOf(uk_);
  struct Case {
    const char* result;
    PostCodeMatch expected;
  };
  const Case cases[] = {
      // The parish up to its comma repeats the district: the statistical area without its
      // number is the state, and as that repeats the city too, the region.
      {R"({"parish":"Westminster, unparished area","admin_district":"Westminster",
           "msoa":"Westminster 018","region":"London"})",
       {{"city", "Westminster"}, {"state", "London"}, {"country", "United Kingdom"}}},
      {R"({"parish":"Horsforth","admin_district":"Leeds","msoa":"Leeds 012"})",
       {{"city", "Horsforth"}, {"state", "Leeds"}, {"country", "United Kingdom"}}},
      {R"({"admin_district":"Leeds","msoa":"Headingley 111"})",
       {{"city", "Leeds"}, {"state", "Headingley"}, {"country", "United Kingdom"}}},
      {R"({"parish":"","admin_district":"Leeds","msoa":"Ab"})",
       {{"city", "Leeds"}, {"state", "Ab"}, {"country", "United Kingdom"}}},
      // A member of another type counts as absent.
      {R"({"parish":7,"admin_district":"York","msoa":null,"region":"Yorkshire"})",
       {{"city", "York"}, {"state", "Yorkshire"}, {"country", "United Kingdom"}}},
      {R"({"parish":"Ham"})", {{"city", "Ham"}, {"country", "United Kingdom"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lookup_.matches(QByteArray(R"({"result":)") + c.result + "}", ukHost),
              QList<PostCodeMatch>{c.expected})
        << c.result;
  EXPECT_EQ(lookup_.matches(QByteArray(R"({"result":null})"), ukHost), QList<PostCodeMatch>());
}

TEST_F(PostCodeLookupTest, BodiesOfNoUseAreNoAnswer) {
  const QString ukHost = hostOf(uk_);
  const QString other = hostOf(international_);
  modeltest::LogRecorder log;
  // A body of no use is no answer (and so not cached) from either service.
  EXPECT_FALSE(lookup_.matches(QByteArray("not json"), ukHost));
  EXPECT_FALSE(lookup_.matches(std::nullopt, other));
  EXPECT_FALSE(lookup_.matches(QByteArray("[1]"), other));
  EXPECT_FALSE(lookup_.matches(QByteArray("{}"), other));
  EXPECT_FALSE(lookup_.matches(QByteArray("{"), other));
  EXPECT_EQ(log.count(QStringLiteral("PostCode lookup JSON data is not a dictionary or is empty.")),
            2);
  EXPECT_EQ(log.count(QStringLiteral("PostCode lookup JSON parsing error: ")), 2);
  EXPECT_EQ(lookup_.matches(QByteArray(R"({"country":"X","places":"none"})"), other),
            QList<PostCodeMatch>());
  EXPECT_EQ(lookup_.matches(QByteArray("{}"), QStringLiteral("elsewhere")), QList<PostCodeMatch>());

  // The UK record encodes its present fields only, under the service's keys.
  PostCodeIOLookupResponse response;
  response.result = PostCodeIOResult{};
  response.result->parliamentaryConstituency2024 = QStringLiteral("Leeds Central");
  EXPECT_EQ(basis::encodeJsonBytes(response),
            QByteArray(R"({"result":{"parliamentary_constituency_2024":"Leeds Central"}})"));
}

} // namespace
} // namespace zentact
