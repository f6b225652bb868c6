#include "Fundex/URL/URLShortener.h"

#include "net/http/URLError.h"
#include "net/testing/ScriptedTransport.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zentact::urls;
using Kind = URLShorteningError::Kind;

namespace {

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

class URLShortener : public ::testing::Test {
protected:
  void SetUp() override {
    basis::UserDefaults::standard()->set(kShortenerBaseURLKey,
                                         QStringLiteral("https://short.example.test"));
  }
  void TearDown() override {
    basis::UserDefaults::standard()->removeObject(kShortenerBaseURLKey);
    basis::UserDefaults::standard()->removeObject(kShortenerSigningKeyKey);
  }

  // Runs shortened() on the main queue of the test loop; its link, or the error it threw.
  struct Attempt {
    std::optional<QString> link;
    std::exception_ptr error;
  };
  Attempt attempt(const basis::Url& target) {
    Attempt result;
    auto body = [&]() -> basis::Task<void> {
      try {
        result.link = co_await shortened(target, transport);
      } catch (...) {
        result.error = std::current_exception();
      }
    };
    auto handle = basis::detach(body(), basis::DispatchQueue::main());
    EXPECT_TRUE(loop.runUntil([&] { return handle.isFinished(); }, 5));
    return result;
  }

  // Shortens with one scripted answer; the error kind and message when it fails.
  struct Outcome {
    std::optional<QString> link;
    std::optional<Kind> kind;
    QString description;
  };
  Outcome run(int status, const QByteArray& body) {
    net::ScriptedResponse response;
    response.statusCode = status;
    response.body = body;
    transport->enqueue(response);
    const Attempt result = attempt(url("https://example.com/a?b=c&d=e"));
    if (!result.error) return {result.link, std::nullopt, QString()};
    try {
      std::rethrow_exception(result.error);
    } catch (const URLShorteningError& error) {
      return {std::nullopt, error.kind(), error.errorDescription()};
    }
  }

  basis::TestLoop loop;
  std::shared_ptr<net::ScriptedTransport> transport = std::make_shared<net::ScriptedTransport>();
};

} // namespace

TEST_F(URLShortener, SendsOneSignedRequest) {
  const auto outcome =
      run(201, R"({"success":true,"data":{"slug":"x","short_url":"s.test/x","click_count":0}})");
  EXPECT_EQ(outcome.link, QStringLiteral("https://s.test/x"));
  ASSERT_EQ(transport->requests().size(), 1);
  const QList<net::TransportRequest> sent = transport->requests();
  const net::URLRequest& request = sent[0].request;
  EXPECT_EQ(request.url().absoluteString(),
            QStringLiteral("https://short.example.test/short_urls"));
  EXPECT_EQ(request.httpMethod(), u"POST");
  EXPECT_EQ(request.valueForHTTPHeaderField(QStringLiteral("Accept")), u"application/json");
  EXPECT_EQ(request.valueForHTTPHeaderField(QStringLiteral("Content-Type")), u"application/json");
  EXPECT_EQ(request.timeoutInterval(), 60);
  const auto body = nlohmann::json::parse(request.httpBody()->toStdString());
  const QString original = QString::fromStdString(body["data"]["original_url"].get<std::string>());
  const QString nonce = QString::fromStdString(body["data"]["nonce"].get<std::string>());
  const std::int64_t timestamp = body["data"]["timestamp"].get<std::int64_t>();
  EXPECT_EQ(original, QStringLiteral("https://example.com/a?b=c&d=e"));
  EXPECT_EQ(QString::fromStdString(body["signature"].get<std::string>()),
            testShortenerSignature(original, timestamp, nonce));
}

TEST_F(URLShortener, EvaluatesTheAnswer) {
  struct Row {
    int status;
    const char* body;
    std::optional<Kind> kind;
    const char* description; // the link on success
    const char* proves;
  } rows[] = {
      {201,
       R"({"success":true,"data":{"slug":"x","short_url":" HTTP://S.test/X ","click_count":1}})",
       std::nullopt, "HTTP://S.test/X", "scheme in capitals kept, text trimmed"},
      {200, R"({"success":true,"data":{"slug":"x","short_url":"s.test/x","click_count":1}})",
       Kind::unexpectedResponse, "Received an unexpected response from the URL shortener.",
       "only 201 succeeds"},
      {200, R"({"success":false,"error":"bad url"})", Kind::serviceRejected, "bad url",
       "other status with a message"},
      {201, R"({"success":false})", Kind::decodingFailed,
       "Unable to decode the URL shortener response.", "success false"},
      {201, R"({"success":true})", Kind::decodingFailed,
       "Unable to decode the URL shortener response.", "no data"},
      {201, R"({"success":true,"data":{"slug":"x","short_url":"","click_count":1}})",
       Kind::decodingFailed, "Unable to decode the URL shortener response.", "empty short link"},
      {201, R"({"success":true,"data":{"slug":"x","short_url":"s"}})", Kind::decodingFailed,
       "Unable to decode the URL shortener response.", "data without click_count does not decode"},
      {429, R"({"success":false,"errors":[""],"error":"slow down"})", Kind::rateLimited,
       "slow down", "an empty first error falls to the error text"},
      {429, "not json", Kind::rateLimited, "The URL shortener rate limit has been reached.",
       "no body: no message"},
      {401, R"({"success":false,"errors":["key"],"message":"m"})", Kind::serviceRejected, "key",
       "errors come first"},
      {422, R"({"success":false,"message":"invalid"})", Kind::serviceRejected, "invalid",
       "message last"},
      {422, "", Kind::serviceRejected, "The URL shortener rejected the request.",
       "422 without body"},
      {500, "oops", Kind::unexpectedResponse,
       "Received an unexpected response from the URL shortener.", "server error"},
  };
  for (const Row& row : rows) {
    const auto outcome = run(row.status, row.body);
    EXPECT_EQ(outcome.kind, row.kind) << row.proves;
    if (row.kind) {
      EXPECT_EQ(outcome.description, QString::fromUtf8(row.description)) << row.proves;
    } else {
      EXPECT_EQ(outcome.link, QString::fromUtf8(row.description)) << row.proves;
    }
  }
}

TEST_F(URLShortener, TransportErrorsPassThroughAndShortLinksStayLocal) {
  transport->enqueue(net::ScriptedResponse::failure(-1004));
  try {
    std::rethrow_exception(attempt(url("https://example.com/x")).error);
  } catch (const basis::ErrorException& error) {
    EXPECT_EQ(error.error().domain(), net::kURLErrorDomain);
    EXPECT_EQ(error.error().code(), -1004);
  }
  for (const char* local : {"https://SHORT.example.test/abc", "http://www.short.example.test./x",
                            "ftp://short.example.test:21"}) {
    EXPECT_EQ(attempt(url(local)).link, url(local).absoluteString()) << local;
  }
  EXPECT_EQ(transport->requests().size(), 1); // only the failed one was sent

  basis::UserDefaults::standard()->set(kShortenerBaseURLKey, QStringLiteral("not a url"));
  EXPECT_FALSE(shortener::isAlreadyShortened(url("https://short.example.test/x")));
  try {
    std::rethrow_exception(attempt(url("https://example.com/x")).error);
  } catch (const URLShorteningError& error) {
    EXPECT_EQ(error.kind(), Kind::requestConstructionFailed);
  }
}

TEST_F(URLShortener, SigningSteps) {
  EXPECT_EQ(shortener::canonicalText(
                {{"timestamp", "5"}, {"original_url", "https://a/?x=1&y=2"}, {"nonce", "N"}}),
            QStringLiteral("nonce=N&original_url=https://a/?x=1&y=2&timestamp=5"));
  EXPECT_EQ(shortener::sha256Hex(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const QString signature =
      testShortenerSignature(QStringLiteral("https://a"), 1, QStringLiteral("n"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(signature).hasMatch());
  EXPECT_EQ(signature, testShortenerSignature(QStringLiteral("https://a"), 1, QStringLiteral("n")));
  EXPECT_NE(signature, testShortenerSignature(QStringLiteral("https://b"), 1, QStringLiteral("n")));
  EXPECT_NE(signature, testShortenerSignature(QStringLiteral("https://a"), 2, QStringLiteral("n")));
  EXPECT_NE(signature, testShortenerSignature(QStringLiteral("https://a"), 1, QStringLiteral("m")));
  // The key is a setting: another key gives another signature.
  basis::UserDefaults::standard()->set(kShortenerSigningKeyKey,
                                       QStringLiteral("another shared key of 26 ch"));
  EXPECT_NE(signature, testShortenerSignature(QStringLiteral("https://a"), 1, QStringLiteral("n")));

  const QString nonce = shortener::shortenerNonce(24);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{24}$")).match(nonce).hasMatch());
  EXPECT_EQ(shortener::normalizedShortURL(QStringLiteral("   ")), u"");
  EXPECT_EQ(shortener::normalizedShortURL(QStringLiteral("s.test/x")), u"https://s.test/x");
  EXPECT_EQ(shortener::normalizedHost(url("https://WWW.Example.COM./p")), u"example.com");
  EXPECT_EQ(shortener::normalizedHost(url("file:///tmp")), std::nullopt);
}

TEST(URLDetect, ListsLinksWithUtf16Ranges) {
  EXPECT_TRUE(detect(u"").empty());
  const QString text = QStringLiteral("😀 see https://a.example.com and www.example.org.");
  const auto links = detect(text);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].range.location, 7); // the emoji before the link counts two units
  EXPECT_EQ(links[0].originalString, u"https://a.example.com");
  EXPECT_EQ(links[1].originalString, u"www.example.org");
  EXPECT_EQ(links[1].url.absoluteString(), u"http://www.example.org");
}
