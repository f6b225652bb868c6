#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/SSLUtilities.h"

#include "secrets/Keychain.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
struct Keychains {
  std::shared_ptr<secrets::MemoryKeychain> group = std::make_shared<secrets::MemoryKeychain>();
  std::shared_ptr<secrets::MemoryKeychain> legacy = std::make_shared<secrets::MemoryKeychain>();
  Keychains() { secrets::installKeychains({group, legacy}); }
  ~Keychains() { secrets::installKeychains({}); }
};
} // namespace

TEST(SSLUtilities, ReadsGroupThenLegacyAndWritesGroup) {
  Keychains k;
  k.legacy->write(u"svc"_qs, u"ann"_qs, "old");
  EXPECT_EQ(SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"ann"_qs), u"old");
  EXPECT_TRUE(k.group->items().isEmpty()); // a legacy item stays where it is

  EXPECT_TRUE(SSLUtilities::addGenericPasswordToKeychain(u"svc"_qs, u"ann"_qs, u"new"_qs));
  EXPECT_EQ(k.group->read(u"svc"_qs, u"ann"_qs).value, QByteArray("new"));
  EXPECT_EQ(SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"ann"_qs), u"new");

  // one delete touches one keychain
  EXPECT_TRUE(SSLUtilities::removeGenericPasswordFromKeychain(u"svc"_qs, u"ann"_qs));
  EXPECT_EQ(k.legacy->read(u"svc"_qs, u"ann"_qs).value, QByteArray("old"));
  EXPECT_TRUE(SSLUtilities::removeGenericPasswordFromKeychain(u"svc"_qs, u"ann"_qs));
  EXPECT_FALSE(SSLUtilities::removeGenericPasswordFromKeychain(u"svc"_qs, u"ann"_qs));

  k.group->failWith(secrets::Status::interactionNotAllowed);
  EXPECT_FALSE(SSLUtilities::addGenericPasswordToKeychain(u"svc"_qs, u"ann"_qs, u"x"_qs));
}

TEST(SSLUtilities, FallbackIsBase64AndStored) {
  Keychains k;
  EXPECT_EQ(SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"bo"_qs,
                                                    [] { return u"not base64!"_qs; }),
            std::nullopt);
  EXPECT_TRUE(k.group->items().isEmpty());
  EXPECT_EQ(
      SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"bo"_qs, [] { return u"c2VjcmV0"_qs; }),
      u"secret");
  EXPECT_EQ(k.group->read(u"svc"_qs, u"bo"_qs).value, QByteArray("secret"));
}

TEST(SSLUtilities, RemoveAllKeepsOtherServices) {
  Keychains k;
  ASSERT_FALSE(appName().isEmpty());
  k.group->write(appName() + u" CardDAV"_qs, u"a"_qs, "1");
  k.legacy->write(appName() + u" Exchange"_qs, u"b"_qs, "2");
  k.group->write(u"Other"_qs, u"c"_qs, "3");
  EXPECT_TRUE(SSLUtilities::removeAllPasswordItemsOwnedByApp());
  EXPECT_EQ(k.group->items(), (QList<secrets::ItemIdentity>{{u"Other"_qs, u"c"_qs}}));
  EXPECT_TRUE(k.legacy->items().isEmpty());
}

TEST(SSLUtilities, ServerTrustNeverAcceptsAnUntrustedChain) {
  net::ProtectionSpace space;
  space.host = u"dav.example.com"_qs;
  space.serverTrust = net::ServerTrust{{QByteArray("leaf-der")}, true, QString()};
  net::ProtectionSpace untrusted = space;
  untrusted.serverTrust->trustedBySystem = false;
  untrusted.serverTrust->evaluationError = u"self-signed certificate"_qs;
  net::ProtectionSpace noTrust = space;
  noTrust.serverTrust.reset();
  const auto given = net::Credential::user(u"anna"_qs, u"pw"_qs);

  struct Row {
    std::optional<net::ProtectionSpace> space;
    std::optional<net::Credential> credential;
    net::ChallengeDisposition disposition;
    std::optional<net::Credential::Kind> kind;
    const char* proves;
  } rows[] = {
      {std::nullopt, std::nullopt, net::ChallengeDisposition::PerformDefaultHandling, std::nullopt,
       "no space"},
      {noTrust, std::nullopt, net::ChallengeDisposition::PerformDefaultHandling, std::nullopt,
       "no trust data"},
      {untrusted, given, net::ChallengeDisposition::PerformDefaultHandling, std::nullopt,
       "an untrusted chain is refused even with a credential"},
      {space, given, net::ChallengeDisposition::UseCredential, net::Credential::Kind::UserPassword,
       "a trusted chain uses the given credential"},
      {space, std::nullopt, net::ChallengeDisposition::UseCredential,
       net::Credential::Kind::TrustedCertificate,
       "a trusted chain without credential pins its own certificate"},
  };
  for (const auto& row : rows) {
    std::optional<net::ChallengeDisposition> disposition;
    std::optional<net::Credential> answered;
    SSLUtilities::handleTrustedProtectionSpace(
        row.space, false, row.credential,
        [&](net::ChallengeDisposition d, std::optional<net::Credential> c) {
          disposition = d;
          answered = c;
        });
    EXPECT_EQ(disposition, row.disposition) << row.proves;
    EXPECT_EQ(answered ? std::optional(answered->kind()) : std::nullopt, row.kind) << row.proves;
    if (row.kind == net::Credential::Kind::TrustedCertificate) {
      EXPECT_EQ(answered->certificateSha256(), space.serverTrust->leafCertificateSha256())
          << row.proves;
    }
  }
}
