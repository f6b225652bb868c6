#pragma once
// Shared pieces of the WebDAV client's tests: the recorded server answers, a fake
// owning task, and a loopback server that replays answers and records requests.

#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "basis/dispatch/TestLoop.h"
#include "net/testing/LoopbackServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace webdavtest {

// A recorded answer: "HTTP/1.x status reason", header fields, a blank line, the body.
inline net::LoopbackResponse recordedAnswer(const QString& name) {
  QFile file(QStringLiteral(ZENTACT_TEST_DATA_DIR "/webdav-answers/%1.http").arg(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  const QByteArray raw = file.readAll();
  const auto split = raw.indexOf("\r\n\r\n");
  net::LoopbackResponse answer;
  const auto lines = raw.left(split).split('\n');
  answer.status = lines.first().split(' ').value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const auto colon = line.indexOf(':');
    const QByteArray field = line.left(colon);
    // The loopback server writes its own length; the date is of no interest.
    if (colon < 0 || field.compare("Content-Length", Qt::CaseInsensitive) == 0 || field == "Date")
      continue;
    answer.addHeader(field, line.mid(colon + 1).trimmed());
  }
  answer.body = raw.mid(split + 4);
  return answer;
}

// The owning task: answers credential questions from a script and counts calls.
class FakeTask : public zentact::WebDAVClientDelegate {
public:
  bool webdavClientSupportsIncrementalOAuthScopes(zentact::WebDAVRequestClient&) override {
    return false;
  }
  void webdavClientAuthenticateForOAuthIfNeeded(zentact::WebDAVRequestClient&,
                                                const std::optional<QStringList>&,
                                                OAuthCompletion completion) override {
    ++oauthLookups;
    completion(oauthWrapper, std::nullopt);
  }
  void webdavClientOAuthTokensUpdated(const std::shared_ptr<zentact::WebDAVOauthRequestWrapper>&,
                                      std::function<void()> completion) override {
    ++tokensUpdated;
    completion();
  }
  void webdavClientOAuthTokenRevoked(zentact::WebDAVRequestClient&, const basis::Error&) override {
    ++revoked;
  }
  void webdavClientCredentials(zentact::WebDAVRequestClient&, const basis::Url& url,
                               long long previousFailureCount,
                               CredentialCompletion completion) override {
    {
      std::lock_guard lock(mutex);
      credentialQuestions.append({url.absoluteString(), previousFailureCount});
    }
    completion(credentialResult, user, password);
  }
  void webdavClientAddCookiesToRequest(zentact::WebDAVRequestClient&, net::URLRequest&) override {}
  void webdavClientSaveCookiesFromResponse(zentact::WebDAVRequestClient&,
                                           const net::HTTPURLResponse&) override {}
  void webdavClientDidFinish(zentact::WebDAVRequestClient&) override { ++finished; }
  void webdavClientRequestDidFail(zentact::WebDAVRequestClient&,
                                  const std::optional<net::URLRequest>&, bool,
                                  const std::optional<basis::Error>&) override {
    ++failed;
  }

  long long credentialResult = 1;
  QString user = QStringLiteral("ann");
  QString password = QStringLiteral("secret");
  std::shared_ptr<zentact::WebDAVOauthRequestWrapper> oauthWrapper;
  std::mutex mutex;
  QList<std::pair<QString, long long>> credentialQuestions;
  std::atomic<int> finished = 0;
  std::atomic<int> oauthLookups = 0;
  std::atomic<int> tokensUpdated = 0;
  std::atomic<int> revoked = 0;
  std::atomic<int> failed = 0;
};

// One request's outcome, filled on whatever thread the client reports on.
struct Outcome {
  std::atomic<bool> done = false;
  bool completed = false;
  bool failed = false;
  bool failedWithClient = false;
  std::optional<basis::Error> error;

  zentact::WebDAVRequestClient::FetchCompletion completion() {
    return [this] {
      completed = true;
      done = true;
    };
  }
  zentact::WebDAVRequestClient::ErrorCallback onError() {
    return [this](zentact::WebDAVRequestClient* client, const std::optional<net::URLRequest>&,
                  const std::optional<basis::Error>& e) {
      failed = true;
      failedWithClient = client != nullptr;
      error = e;
      done = true;
    };
  }
};

class WebDAVTest : public ::testing::Test {
protected:
  void SetUp() override {
    client = std::make_shared<zentact::WebDAVRequestClient>();
    client->setDelegate(task);
  }
  void TearDown() override { client->terminate(); }

  // Sends through the client and pumps until the request ended.
  template <typename Send>
  void run(Outcome& outcome, Send&& send) {
    send(outcome.completion(), outcome.onError());
    ASSERT_TRUE(loop.pumpUntil([&] { return outcome.done.load(); }, 30));
  }
  void replay(const QString& answer) {
    server.setHandler([answer](const net::LoopbackRequest&) { return recordedAnswer(answer); });
  }
  // Replays a recorded answer to a GET and hands back the result dictionary.
  std::optional<basis::Value::Dictionary> resultOf(const QString& answer) {
    replay(answer);
    Outcome outcome;
    run(outcome, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
    return client->unprocessedResultFromLastRequest();
  }

  basis::TestLoop loop;
  net::LoopbackServer server;
  std::shared_ptr<FakeTask> task = std::make_shared<FakeTask>();
  std::shared_ptr<zentact::WebDAVRequestClient> client;
};

} // namespace webdavtest
