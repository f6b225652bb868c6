// Server trust over real TLS: a loopback server with a self-signed certificate.

#include "SessionTestSupport.h"

#include "net/http/URLError.h"
#include "net/testing/LoopbackServer.h"

#include "basis/data/Digest.h"

#include <openssl/ssl.h>

using namespace net;
using namespace net::testing;

namespace {

struct SessionTLS : ::testing::Test {
  basis::TestLoop loop;
  LoopbackServer server{{}, LoopbackTLS{true, 0}};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  basis::DispatchQueue queue{QStringLiteral("net.test.tls")};
};

} // namespace

TEST_F(SessionTLS, AnUntrustedCertificateFailsByDefault) {
  URLSession session({}, delegate, queue);
  auto result = fetch(loop, session, request(server.url()));
  EXPECT_EQ(result->errorCode(), URLError::ServerCertificateUntrusted);
  EXPECT_EQ(curlCode(*result->error), 60);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SessionTLS, TheDelegateSeesTheChainAndMayAcceptOnlyTheApprovedCertificate) {
  delegate->trustChallenges = true;
  struct Row {
    const char* why;
    RecordingDelegate::Answer answer;
    long long expectedError;
  };
  const Row rows[] = {
      {"default handling: the system does not know the certificate",
       {ChallengeDisposition::PerformDefaultHandling, {}},
       URLError::ServerCertificateUntrusted},
      {"a digest of some other certificate",
       {ChallengeDisposition::UseCredential, Credential::trustCertificate(basis::sha256("other"))},
       URLError::ServerCertificateUntrusted},
      {"the approved certificate",
       {ChallengeDisposition::UseCredential,
        Credential::trustCertificate(basis::sha256(server.certificateDer()))},
       0},
  };
  for (const Row& row : rows) {
    URLSession session({}, delegate, queue);
    delegate->challenges.clear();
    delegate->answers = {row.answer};
    auto result = fetch(loop, session, request(server.url(QStringLiteral("/card"))));
    EXPECT_EQ(result->errorCode(), row.expectedError) << row.why;
    const auto seen = delegate->seen();
    ASSERT_EQ(seen.size(), 1) << row.why;
    const auto& trust = seen[0].protectionSpace.serverTrust;
    ASSERT_TRUE(trust) << row.why;
    EXPECT_FALSE(trust->trustedBySystem) << row.why;
    EXPECT_FALSE(trust->evaluationError.isEmpty()) << row.why;
    ASSERT_FALSE(trust->certificateChain.isEmpty()) << row.why;
    EXPECT_EQ(trust->certificateChain.first(), server.certificateDer()) << row.why;
    if (row.expectedError == 0) {
      EXPECT_EQ(result->body, "ok") << row.why;
      // Later tasks of the session to the same server are not asked about again.
      EXPECT_EQ(fetch(loop, session, request(server.url(QStringLiteral("/again"))))->status(), 200)
          << row.why;
      EXPECT_EQ(delegate->seen().size(), 1) << row.why;
    }
  }
  EXPECT_EQ(server.requests().size(), 2) << "only the approved certificate's tasks were sent";
}

TEST_F(SessionTLS, ThePinDoesNotCarryToAnotherCertificate) {
  LoopbackServer other{{}, LoopbackTLS{true, 0}};
  delegate->trustChallenges = true;
  URLSession session({}, delegate, queue);
  delegate->answers = {{ChallengeDisposition::UseCredential,
                        Credential::trustCertificate(basis::sha256(server.certificateDer()))},
                       {ChallengeDisposition::UseCredential,
                        Credential::trustCertificate(basis::sha256(server.certificateDer()))}};
  EXPECT_EQ(fetch(loop, session, request(server.url()))->status(), 200);
  EXPECT_EQ(fetch(loop, session, request(other.url()))->errorCode(),
            URLError::ServerCertificateUntrusted);
  EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(SessionTLS, TheMinimumTLSVersionIsEnforced) {
  LoopbackServer old{{}, LoopbackTLS{true, TLS1_2_VERSION}};
  delegate->trustChallenges = true;
  const auto pin = Credential::trustCertificate(basis::sha256(old.certificateDer()));
  delegate->answers = {{ChallengeDisposition::UseCredential, pin},
                       {ChallengeDisposition::UseCredential, pin}};
  URLSession session({}, delegate, queue);
  URLRequest modern = request(old.url());
  modern.setMinimumTLSVersion(TLSVersion::TLS13);
  auto refused = fetch(loop, session, modern);
  EXPECT_EQ(refused->errorCode(), URLError::SecureConnectionFailed);
  EXPECT_EQ(curlCode(*refused->error), 35);
  URLRequest enough = request(old.url());
  enough.setMinimumTLSVersion(TLSVersion::TLS12);
  EXPECT_EQ(fetch(loop, session, enough)->status(), 200);
}
