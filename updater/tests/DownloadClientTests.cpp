#include "updater/installer/DownloadClient.h"

#include "net/http/URLError.h"
#include "net/session/URLSession.h"
#include "net/testing/ScriptedTransport.h"

#include <future>
#include <limits>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(DownloadProgress, FractionAndStatusLine) {
  using D = VantoUpdateInstallerDownloadProgress;
  EXPECT_EQ(D(-5, 10).bytesReceived, 0);
  EXPECT_EQ(D(5, std::nullopt).progressFraction(), std::nullopt);
  EXPECT_EQ(D(5, 0).progressFraction(), std::nullopt);
  EXPECT_EQ(D(5, 10).progressFraction(), 0.5);
  EXPECT_EQ(D(20, 10).progressFraction(), 1.0);
  EXPECT_EQ(D(1500, std::nullopt).statusText(), u"1.5 KB downloaded"_qs);
  EXPECT_EQ(D(12'300'000, 40'000'000).statusText(), u"12.3 MB of 40.0 MB"_qs);
  EXPECT_EQ(D(50, 10).statusText(), u"50 bytes of 50 bytes"_qs);
}

// A client whose one download gets `response`, announcing the body's length.
VantoUpdateURLSessionInstallerNetworkClient clientAnswering(net::ScriptedResponse response) {
  auto transport = std::make_shared<net::ScriptedTransport>();
  response.headers.set(u"Content-Length"_qs, QString::number(response.body.size()));
  transport->enqueue(response);
  return VantoUpdateURLSessionInstallerNetworkClient([transport] {
    net::URLSessionConfiguration configuration;
    configuration.transport = transport;
    return configuration;
  });
}

TEST(DownloadClient, ReceivesTheBodyWithProgress) {
  net::ScriptedResponse response;
  response.body = QByteArray(5000, 'z');
  auto client = clientAnswering(response);
  std::promise<VantoUpdateDownloadResult> done;
  std::vector<VantoUpdateInstallerDownloadProgress> progress;
  client.data(
      *basis::Url::fromString(u"https://updates.example.invalid/Zentact.zip"_qs),
      [&](const VantoUpdateInstallerDownloadProgress& p) { progress.push_back(p); },
      [&](const VantoUpdateDownloadResult& r) { done.set_value(r); });
  const auto result = done.get_future().get();
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.statusCode, 200);
  EXPECT_EQ(result.data, QByteArray(5000, 'z'));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), VantoUpdateInstallerDownloadProgress(0, 5000));
  EXPECT_EQ(progress.back(), VantoUpdateInstallerDownloadProgress(5000, 5000));
}

TEST(DownloadClient, CancellingStopsTheTransfer) {
  net::ScriptedResponse response;
  response.body = QByteArray(10, 'z');
  response.bodyDelay = std::numeric_limits<double>::infinity();
  auto client = clientAnswering(response);
  std::promise<void> headArrived;
  std::promise<VantoUpdateDownloadResult> done;
  int completions = 0;
  auto cancel = client.data(
      *basis::Url::fromString(u"https://updates.example.invalid/Zentact.zip"_qs),
      [&](const VantoUpdateInstallerDownloadProgress&) { headArrived.set_value(); },
      [&](const VantoUpdateDownloadResult& r) {
        ++completions;
        done.set_value(r);
      });
  headArrived.get_future().get();
  cancel();
  const auto result = done.get_future().get();
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code(), net::URLError::Cancelled);
  EXPECT_TRUE(result.data.isEmpty());
  cancel(); // a second cancel after the end changes nothing
  EXPECT_EQ(completions, 1);
}

// A transport that can only fetch, answering at once.
class FetchOnlyClient final : public VantoUpdateInstallerNetworkClient {
public:
  using VantoUpdateInstallerNetworkClient::data;
  VantoUpdateDownloadResult result;
  std::function<void()> data(const basis::Url&, Completion completion) override {
    completion(result);
    return [] {};
  }
};

TEST(DownloadClient, FetchOnlyClientsReportOnceAtTheEnd) {
  struct Case {
    std::optional<std::int64_t> announced;
    std::optional<basis::Error> error;
    std::vector<VantoUpdateInstallerDownloadProgress> expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {{4, 4}}},
      {9, std::nullopt, {{4, 9}}},
      {std::nullopt, net::makeURLError(net::URLError::TimedOut), {}},
  };
  for (const auto& c : cases) {
    FetchOnlyClient client;
    client.result.data = "abcd";
    client.result.expectedContentLength = c.announced;
    client.result.error = c.error;
    std::vector<VantoUpdateInstallerDownloadProgress> progress;
    int completions = 0;
    client.data(
        *basis::Url::fromString(u"https://updates.example.invalid/a.zip"_qs),
        [&](const VantoUpdateInstallerDownloadProgress& p) { progress.push_back(p); },
        [&](const VantoUpdateDownloadResult&) { ++completions; });
    EXPECT_EQ(progress, c.expected);
    EXPECT_EQ(completions, 1);
  }
}

} // namespace
