// The session's own logic (challenges, time-outs, trust answers) over the scripted
// transport, on the virtual clock.

#include "SessionTestSupport.h"

#include "net/http/URLError.h"
#include "net/testing/ScriptedTransport.h"

#include "basis/data/Digest.h"

#include <cmath>

using namespace net;
using namespace net::testing;

namespace {

struct SessionScripted : ::testing::Test {
  basis::TestLoop loop;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  basis::DispatchQueue queue{QStringLiteral("net.test.scripted")};
  std::unique_ptr<URLSession> session = makeSession({});

  std::unique_ptr<URLSession> makeSession(URLSessionConfiguration config) {
    config.transport = transport;
    return std::make_unique<URLSession>(std::move(config), delegate, queue);
  }
  std::shared_ptr<TaskResult> run(const URLRequest& req, double virtualSeconds = 0) {
    auto result = start(*session, req);
    loop.runUntil([&] { return result->done.load(); }, virtualSeconds);
    return result;
  }
  URLRequest req(const QString& path = QStringLiteral("/dav/")) {
    return request(QStringLiteral("https://dav.example.test") + path);
  }
  static ScriptedResponse ok(const QByteArray& body = "ok") {
    ScriptedResponse r;
    r.body = body;
    return r;
  }
};

using D = ChallengeDisposition;

} // namespace

TEST_F(SessionScripted, ChallengeAnswersDecideWhatHappensNext) {
  const QString basic = R"(Basic realm="b")";
  const QString digest = R"(Digest realm="d", nonce="n")";
  const auto anna = Credential::user("anna", "pw");
  struct Row {
    const char* why;
    QList<RecordingDelegate::Answer> answers;
    int expectedStatus;
    long long expectedError;
    int expectedRequests;
    QList<AuthScheme> askedSchemes;
  };
  const Row rows[] = {
      {"use-credential sends again with the credential for the offered scheme",
       {{D::UseCredential, anna}},
       200,
       0,
       2,
       {AuthScheme::Digest}},
      {"default handling delivers the 401 as the response",
       {{D::PerformDefaultHandling, {}}},
       401,
       0,
       1,
       {AuthScheme::Digest}},
      {"reject tries the next offer",
       {{D::RejectProtectionSpace, {}}, {D::UseCredential, anna}},
       200,
       0,
       2,
       {AuthScheme::Digest, AuthScheme::Basic}},
      {"rejecting every offer delivers the 401",
       {{D::RejectProtectionSpace, {}}, {D::RejectProtectionSpace, {}}},
       401,
       0,
       1,
       {AuthScheme::Digest, AuthScheme::Basic}},
      {"cancel fails the task as a cancelled authentication",
       {{D::CancelAuthenticationChallenge, {}}},
       0,
       URLError::UserCancelledAuthentication,
       1,
       {AuthScheme::Digest}},
      {"use-credential without one is a cancelled authentication",
       {{D::UseCredential, {}}},
       0,
       URLError::UserCancelledAuthentication,
       1,
       {AuthScheme::Digest}},
  };
  for (const Row& row : rows) {
    transport = std::make_shared<ScriptedTransport>();
    session = makeSession({});
    delegate->challenges.clear();
    delegate->answers = row.answers;
    transport->enqueue(ScriptedResponse::challenge({digest, basic}));
    transport->enqueue(ok());
    auto result = run(req());
    ASSERT_TRUE(result->done) << row.why;
    EXPECT_EQ(result->status(), row.expectedStatus) << row.why;
    EXPECT_EQ(result->errorCode(), row.expectedError) << row.why;
    if (row.expectedStatus == 401) {
      EXPECT_EQ(result->body, "unauthorized") << row.why;
    }
    const auto sent = transport->requests();
    EXPECT_EQ(sent.size(), row.expectedRequests) << row.why;
    EXPECT_FALSE(sent[0].credential) << row.why;
    if (row.expectedRequests == 2) {
      ASSERT_TRUE(sent[1].credential) << row.why;
      EXPECT_EQ(sent[1].credential->user(), QStringLiteral("anna")) << row.why;
      EXPECT_EQ(sent[1].credentialScheme, row.askedSchemes.last()) << row.why;
    }
    QList<AuthScheme> asked;
    for (const auto& ch : delegate->seen()) asked.append(ch.protectionSpace.authenticationMethod);
    EXPECT_EQ(asked, row.askedSchemes) << row.why;
  }
}

TEST_F(SessionScripted, ACredentialKeptForTheSessionIsProposedAndUsedByDefault) {
  transport->setHandler([](const TransportRequest& r) {
    return r.credential ? ok() : ScriptedResponse::challenge({R"(Basic realm="b")"});
  });
  delegate->answers = {
      {D::UseCredential, Credential::user("anna", "pw", CredentialPersistence::ForSession)}};
  EXPECT_EQ(run(req())->status(), 200);
  // The second task is challenged too; the delegate answers default handling, and the
  // kept credential is offered and used.
  auto second = run(req(QStringLiteral("/dav/other")));
  EXPECT_EQ(second->status(), 200);
  const auto seen = delegate->seen();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_FALSE(seen[0].proposedCredential);
  ASSERT_TRUE(seen[1].proposedCredential);
  EXPECT_EQ(seen[1].proposedCredential->user(), QStringLiteral("anna"));
}

TEST_F(SessionScripted, ProxyChallengesCarryTheProxyFlag) {
  transport->enqueue(ScriptedResponse::challenge({R"(Basic realm="proxy")"}, 407));
  transport->enqueue(ok());
  delegate->answers = {{D::UseCredential, Credential::user("p", "q")}};
  EXPECT_EQ(run(req())->status(), 200);
  EXPECT_TRUE(delegate->seen()[0].protectionSpace.isProxy);
  EXPECT_TRUE(transport->requests()[1].proxyCredential);
}

TEST_F(SessionScripted, TimeOutsRunOnTheVirtualClock) {
  struct Row {
    const char* why;
    ScriptedResponse response;
    double idle;
    std::optional<double> total;
    double advance;
    long long expectedError;
  };
  ScriptedResponse slowHead = ok();
  slowHead.delay = 45;
  ScriptedResponse stalledBody = ok();
  stalledBody.bodyDelay = INFINITY;
  ScriptedResponse slowBody = ok();
  slowBody.bodyDelay = 50;
  const Row rows[] = {
      {"an answer within the idle time-out arrives", slowHead, 60, {}, 100, 0},
      {"no answer within the idle time-out", slowHead, 30, {}, 100, URLError::TimedOut},
      {"a body that never comes", stalledBody, 60, {}, 100, URLError::TimedOut},
      {"the total time-out bounds an exchange whose bytes keep moving", slowBody, 60, 40.0, 100,
       URLError::TimedOut},
      {"a transport failure after a delay",
       ScriptedResponse::failure(URLError::CannotFindHost, 5),
       60,
       {},
       100,
       URLError::CannotFindHost},
  };
  for (const Row& row : rows) {
    transport->enqueue(row.response);
    URLRequest r = req();
    r.setTimeoutInterval(row.idle);
    r.setTotalTimeout(row.total);
    auto result = run(r, row.advance);
    ASSERT_TRUE(result->done) << row.why;
    EXPECT_EQ(result->errorCode(), row.expectedError) << row.why;
    EXPECT_EQ(result->completions, 1) << row.why;
  }
}

TEST_F(SessionScripted, ATimeOutDoesNotRunWhileTheDelegateIsAnswering) {
  struct SlowDelegate : RecordingDelegate {
    ChallengeCompletion pending;
    void didReceiveChallenge(URLSessionTask&, const AuthenticationChallenge&,
                             ChallengeCompletion c) override {
      pending = std::move(c);
    }
  };
  auto slow = std::make_shared<SlowDelegate>();
  URLSessionConfiguration config;
  config.transport = transport;
  URLSession s(config, slow, queue);
  transport->enqueue(ScriptedResponse::challenge({R"(Basic realm="b")"}));
  transport->enqueue(ok());
  URLRequest r = req();
  r.setTimeoutInterval(10);
  auto result = start(s, r);
  loop.advance(600); // a person takes their time over the password prompt
  EXPECT_FALSE(result->done);
  ASSERT_TRUE(slow->pending);
  // Answered from another thread, twice: only the first answer counts.
  std::thread([&] {
    slow->pending(D::UseCredential, Credential::user("a", "b"));
    slow->pending(D::CancelAuthenticationChallenge, std::nullopt);
  }).join();
  loop.runUntil([&] { return result->done.load(); }, 1);
  EXPECT_EQ(result->status(), 200);
}

TEST_F(SessionScripted, ServerTrustAnswers) {
  ServerTrust selfSigned;
  selfSigned.certificateChain = {QByteArray("leaf-der"), QByteArray("ca-der")};
  selfSigned.trustedBySystem = false;
  selfSigned.evaluationError = QStringLiteral("self-signed certificate");
  ServerTrust trusted = selfSigned;
  trusted.trustedBySystem = true;
  trusted.evaluationError.clear();
  const QByteArray pin = basis::sha256(QByteArray("leaf-der"));
  struct Row {
    const char* why;
    ServerTrust trust;
    RecordingDelegate::Answer answer;
    long long expectedError;
    std::optional<QByteArray> expectedPin;
  };
  const Row rows[] = {
      {"default handling keeps the system's yes",
       trusted,
       {D::PerformDefaultHandling, {}},
       0,
       std::nullopt},
      {"default handling keeps the system's no",
       selfSigned,
       {D::PerformDefaultHandling, {}},
       URLError::ServerCertificateUntrusted,
       {}},
      {"the approved certificate is accepted by its digest",
       selfSigned,
       {D::UseCredential, Credential::trustCertificate(pin)},
       0,
       pin},
      {"another certificate's digest is refused",
       selfSigned,
       {D::UseCredential, Credential::trustCertificate(basis::sha256("other"))},
       URLError::ServerCertificateUntrusted,
       {}},
      {"a password is no answer to an untrusted certificate",
       selfSigned,
       {D::UseCredential, Credential::user("a", "b")},
       URLError::ServerCertificateUntrusted,
       {}},
      {"the delegate may refuse a certificate the system trusts",
       trusted,
       {D::RejectProtectionSpace, {}},
       URLError::ServerCertificateUntrusted,
       {}},
      {"cancel", trusted, {D::CancelAuthenticationChallenge, {}}, URLError::Cancelled, {}},
  };
  delegate->trustChallenges = true;
  for (const Row& row : rows) {
    transport = std::make_shared<ScriptedTransport>();
    session = makeSession({});
    transport->setServerTrust(row.trust);
    transport->setHandler([](const TransportRequest&) { return ok(); });
    delegate->challenges.clear();
    delegate->answers = {row.answer};
    auto result = run(req());
    ASSERT_TRUE(result->done) << row.why;
    EXPECT_EQ(result->errorCode(), row.expectedError) << row.why;
    const auto seen = delegate->seen();
    ASSERT_EQ(seen.size(), 1) << row.why;
    EXPECT_EQ(seen[0].protectionSpace.authenticationMethod, AuthScheme::ServerTrust) << row.why;
    EXPECT_EQ(seen[0].protectionSpace.serverTrust->certificateChain, row.trust.certificateChain)
        << row.why;
    if (row.expectedError == 0) {
      ASSERT_EQ(transport->requests().size(), 1) << row.why;
      EXPECT_EQ(transport->requests()[0].pinnedCertificateSha256, row.expectedPin) << row.why;
      // The answer holds for the host for the session's life: no second question.
      EXPECT_EQ(run(req(QStringLiteral("/again")))->errorCode(), 0) << row.why;
      EXPECT_EQ(delegate->seen().size(), 1) << row.why;
    } else {
      EXPECT_TRUE(transport->requests().isEmpty())
          << row.why << ": nothing is sent to an untrusted server";
    }
  }
}

TEST_F(SessionScripted, SessionSettingsApplyWhereTheRequestLeavesThemOpen) {
  URLSessionConfiguration config;
  config.minimumTLSVersion = TLSVersion::TLS12;
  config.additionalHeaders.set("User-Agent", "Zentact-1.0");
  config.additionalHeaders.set("Cache-Control", "no-cache");
  session = makeSession(config);
  transport->setHandler([](const TransportRequest&) { return ok(); });
  URLRequest own = req();
  own.setValue("Custom/2", "User-Agent");
  own.setMinimumTLSVersion(TLSVersion::TLS13);
  run(req());
  run(own);
  const auto sent = transport->requests();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].request.valueForHTTPHeaderField("User-Agent"), QStringLiteral("Zentact-1.0"));
  EXPECT_EQ(sent[0].request.minimumTLSVersion(), TLSVersion::TLS12);
  EXPECT_EQ(sent[1].request.valueForHTTPHeaderField("User-Agent"), QStringLiteral("Custom/2"));
  EXPECT_EQ(sent[1].request.valueForHTTPHeaderField("Cache-Control"), QStringLiteral("no-cache"));
  EXPECT_EQ(sent[1].request.minimumTLSVersion(), TLSVersion::TLS13);
}

TEST_F(SessionScripted, InvalidatingEndsEveryTaskOnce) {
  ScriptedResponse never = ok();
  never.delay = INFINITY;
  transport->setHandler([&](const TransportRequest&) { return never; });
  auto running = start(*session, req());
  auto suspended = std::make_shared<TaskResult>();
  auto idle = session->dataTask(req(), [&](const QByteArray&, const auto&, const auto& e) {
    suspended->error = e;
    suspended->done = true;
  });
  loop.drain();
  session->invalidateAndCancel();
  loop.drain();
  EXPECT_EQ(running->errorCode(), URLError::Cancelled);
  EXPECT_EQ(suspended->errorCode(), URLError::Cancelled);
  // A task made after invalidation ends at once when resumed.
  auto late = start(*session, req());
  loop.drain();
  EXPECT_EQ(late->errorCode(), URLError::Cancelled);
}

TEST_F(SessionScripted, RequestsThatWouldSmuggleLinesAreRefused) {
  transport->setHandler([](const TransportRequest&) { return ok(); });
  struct Row {
    const char* why;
    QString method;
    QString name;
    QString value;
  };
  const Row rows[] = {
      {"line break in a value", "GET", "X-Name", "a\r\nCookie: stolen"},
      {"bare line feed in a value", "GET", "X-Name", "a\nb"},
      {"separator in a name", "GET", "X Name", "a"},
      {"method with a space", "GET / HTTP/1.1\r\nHost: evil", "X-Name", "a"},
      {"empty method", "", "X-Name", "a"},
  };
  for (const Row& row : rows) {
    URLRequest r = req();
    r.setHttpMethod(row.method);
    r.setValue(row.value, row.name);
    auto result = run(r);
    ASSERT_TRUE(result->done) << row.why;
    EXPECT_EQ(result->errorCode(), URLError::Unknown) << row.why;
  }
  EXPECT_TRUE(transport->requests().isEmpty());
  URLRequest fine = req();
  fine.setHttpMethod("PROPFIND");
  fine.setValue("\"quoted\", tab\tand unicode \u00e9", "X-Fine");
  EXPECT_EQ(run(fine)->status(), 200);
}
