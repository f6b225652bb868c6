#include "updater/installer/DownloadClient.h"

#include "net/session/URLSession.h"
#include "net/testing/ScriptedTransport.h"

#include <future>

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

TEST(DownloadClient, ReceivesTheBodyWithProgress) {
  auto transport = std::make_shared<net::ScriptedTransport>();
  net::ScriptedResponse response;
  response.body = QByteArray(5000, 'z');
  response.headers.set(u"Content-Length"_qs, u"5000"_qs);
  transport->enqueue(response);
  VantoUpdateURLSessionInstallerNetworkClient client([transport] {
    net::URLSessionConfiguration configuration;
    configuration.transport = transport;
    return configuration;
  });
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
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), VantoUpdateInstallerDownloadProgress(5000, 5000));
}

} // namespace
