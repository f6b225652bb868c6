#include "VantoCore/Location/W3WAPIService.h"

#include "net/testing/ScriptedTransport.h"

#include "basis/data/Base64.h"
#include "basis/data/Digest.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

TEST(W3WAPIService, RecognisesAddresses) {
  struct Row {
    const char* why;
    QString text;
    std::optional<QString> found;
  } rows[] = {
      {"leading slashes are dropped", "///one.two.three", "one.two.three"},
      {"found inside a sentence", "Meet me at one.two.three tonight", "one.two.three"},
      {"ideographic full stops", QString::fromUtf8("一\xE3\x80\x82二\xE3\x80\x82三"),
       QString::fromUtf8("一\xE3\x80\x82二\xE3\x80\x82三")},
      {"spaces are no separators", "one two three", std::nullopt},
      {"two words are not enough", "one.two", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(W3WAPIService::extractW3WLocation(row.text), row.found) << row.why;
}

TEST(W3WAPIService, SignsWithTheTimestamp) {
  basis::ScopedTestClock clock(basis::Date::fromUnix(1700000000.75));
  net::URLRequest request(*basis::Url::fromString(QStringLiteral("https://proxy.test/")));
  request.setValue(QStringLiteral("Bearer x"), QStringLiteral("Authorization"));
  W3WAPIService::signLambdaRequest(request, QStringLiteral("secret"));
  const QString expected =
      QString::fromLatin1(basis::base64Encode(basis::hmacSha256("secret", "1700000000"))) +
      QStringLiteral(":1700000000");
  EXPECT_EQ(expected.size(), 44 + 1 + 10);
  EXPECT_EQ(request.valueForHTTPHeaderField(QStringLiteral("Authorization")),
            QStringLiteral("Bearer x,") + expected);
}

class W3WConversion : public ::testing::Test {
protected:
  void SetUp() override {
    basis::UserDefaults::standard()->set(kW3WProxyBaseURLKey,
                                         QStringLiteral("https://proxy.test/"));
    basis::UserDefaults::standard()->set(kW3WProxySigningKeyKey, QStringLiteral("shared"));
  }
  void TearDown() override {
    basis::UserDefaults::standard()->removeObject(kW3WProxyBaseURLKey);
    basis::UserDefaults::standard()->removeObject(kW3WProxySigningKeyKey);
  }

  struct Attempt {
    std::optional<LocationCoordinate2D> coordinate;
    std::exception_ptr error;
  };
  Attempt convert(const QString& words, int status, const QByteArray& body) {
    net::ScriptedResponse response;
    response.statusCode = status;
    response.body = body;
    transport->enqueue(response);
    Attempt result;
    bool done = false;
    auto run = [&]() -> basis::Task<void> {
      try {
        result.coordinate = co_await W3WAPIService::shared().convertToCoordinates(words, transport);
      } catch (...) {
        result.error = std::current_exception();
      }
      done = true;
    };
    auto handle = basis::detach(run(), basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return done; }, 5));
    return result;
  }
  static std::optional<W3WAPIError> error(const Attempt& attempt) {
    if (!attempt.error) return std::nullopt;
    try {
      std::rethrow_exception(attempt.error);
    } catch (const W3WAPIError& e) {
      return e;
    } catch (...) {
      return std::nullopt;
    }
  }

  basis::TestLoop loop;
  std::shared_ptr<net::ScriptedTransport> transport = std::make_shared<net::ScriptedTransport>();
};

TEST_F(W3WConversion, SendsOneSignedRequestAndReadsTheAnswer) {
  const auto ok = convert(
      QStringLiteral("one.two.three\n"), 200,
      R"({"country":"GB","square":{"southwest":{"lng":-0.1,"lat":51.5},"northeast":{"lng":-0.09,"lat":51.51}},
                              "nearestPlace":"London","coordinates":{"lng":-0.195543,"lat":51.520847},"words":"one.two.three",
                              "language":"en","map":"https://w3w.co/one.two.three"})");
  ASSERT_TRUE(ok.coordinate);
  EXPECT_EQ(*ok.coordinate, (LocationCoordinate2D{51.520847, -0.195543}));
  ASSERT_EQ(transport->requests().size(), 1);
  const net::URLRequest sent = transport->requests()[0].request;
  EXPECT_EQ(sent.url().absoluteString(), QStringLiteral("https://proxy.test/?w3w=one.two.three"));
  EXPECT_EQ(sent.timeoutInterval(), 60.0);
  EXPECT_TRUE(sent.valueForHTTPHeaderField(QStringLiteral("Authorization")));

  // Words are one query value: separators of the query are escaped.
  convert(QStringLiteral("a.b.c&key=x#y"), 200, "{}");
  EXPECT_EQ(transport->requests()[1].request.url().absoluteString(),
            QStringLiteral("https://proxy.test/?w3w=a.b.c%26key%3Dx%23y"));
}

TEST_F(W3WConversion, ErrorsOfTheAnswer) {
  const auto api = error(convert(QStringLiteral("a.b.c"), 200,
                                 R"({"error":{"code":"BadWords","message":"Invalid words"}})"));
  ASSERT_TRUE(api);
  EXPECT_EQ(api->kind(), W3WAPIError::Kind::apiError);
  EXPECT_EQ(api->errorDescription(), QStringLiteral("Invalid words"));
  EXPECT_EQ(api->code(), QStringLiteral("BadWords"));
  const auto empty = error(convert(QStringLiteral("a.b.c"), 500, ""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->kind(), W3WAPIError::Kind::parsingError);
  EXPECT_TRUE(empty->errorDescription().startsWith(QStringLiteral("Failed to parse response: ")));
  const auto partial =
      error(convert(QStringLiteral("a.b.c"), 200, R"({"coordinates":{"lng":1,"lat":2}})"));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->kind(), W3WAPIError::Kind::parsingError) << "every key is required";

  net::ScriptedResponse failure;
  failure.errorCode = -1001;
  transport->enqueue(failure);
  Attempt result;
  bool done = false;
  auto run = [&]() -> basis::Task<void> {
    try {
      co_await W3WAPIService::shared().convertToCoordinates(QStringLiteral("a.b.c"), transport);
    } catch (...) {
      result.error = std::current_exception();
    }
    done = true;
  };
  auto handle = basis::detach(run(), basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return done; }, 5));
  EXPECT_THROW(std::rethrow_exception(result.error), basis::ErrorException)
      << "the transport's error unchanged";
}

} // namespace
