#include "AccountTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/Accounts/OAuthCredentialStore.h"
#include "ZentactModel/Sync/TaskManager/TaskManagerDelegate.h"
#include "basis/dispatch/TestLoop.h"
#include "secrets/Keychain.h"

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

const QString kClient = QStringLiteral("client-1");
const QString kItem = QStringLiteral("Zentact - Google (me@x)");

struct FakeAuthorization : OAuthAuthorization {
  QString token;
  QString client;
  bool usable = true;
  std::optional<QString> refresh = QStringLiteral("refresh");
  FakeAuthorization(QString t, QString c, bool u = true)
      : token(std::move(t)), client(std::move(c)), usable(u) {}
  std::optional<QString> refreshToken() const override { return refresh; }
  QString clientID() const override { return client; }
  bool canAuthorize() const override { return usable; }
};

std::shared_ptr<FakeAuthorization> auth(const QString& token, const QString& client = kClient,
                                        bool usable = true) {
  return std::make_shared<FakeAuthorization>(token, client, usable);
}

// Archives are "token|client|usable"; the client's own and legacy storage are maps.
struct FakeClient : OAuthClient {
  QHash<QString, std::shared_ptr<FakeAuthorization>> standard, legacy;
  QStringList removed;
  bool saveWorks = true;
  std::optional<QByteArray> archive(const OAuthAuthorization& a) override {
    const auto& f = static_cast<const FakeAuthorization&>(a);
    return (f.token + QLatin1Char('|') + f.client + QLatin1Char('|') + QString::number(f.usable))
        .toUtf8();
  }
  std::shared_ptr<OAuthAuthorization> unarchive(const QByteArray& data) override {
    const auto parts = QString::fromUtf8(data).split(QLatin1Char('|'));
    if (parts.size() != 3) return nullptr;
    return auth(parts[0], parts[1], parts[2] == QStringLiteral("1"));
  }
  std::shared_ptr<OAuthAuthorization> readFromKeychain(const QString& name) override {
    return standard.value(name);
  }
  bool saveToKeychain(const OAuthAuthorization& a, const QString& name) override {
    if (saveWorks) standard.insert(name, auth(static_cast<const FakeAuthorization&>(a).token));
    return saveWorks;
  }
  void removeFromKeychain(const QString& name) override {
    removed.append(QStringLiteral("standard ") + name);
  }
  std::shared_ptr<OAuthAuthorization> readLegacy(const QString& name, const QString&,
                                                 const QString&) override {
    return legacy.value(name);
  }
  void removeLegacy(const QString& name) override {
    removed.append(QStringLiteral("legacy ") + name);
  }
};

struct Wrapper : OAuthRequestWrapper {
  std::shared_ptr<OAuthAuthorization> held;
  std::shared_ptr<OAuthAuthorization> oauthAuthorization() const override { return held; }
};

struct Delegate : TaskManagerDelegate {
  std::optional<bool> answer;
  std::optional<bool> oauthCredentialStoreShouldMirrorStateForRemoteService(
      RemoteServiceMO&) override {
    return answer;
  }
};

class OAuthStore : public ::testing::Test {
protected:
  OAuthStore() { OAuthCredentialStore::installClient(client); }
  ~OAuthStore() override { OAuthCredentialStore::installClient(nullptr); }

  secrets::Keychain& group() { return *secrets::installedKeychains().group; }
  void putSerialized(const QString& name, const std::shared_ptr<FakeAuthorization>& a) {
    group().write(name, QStringLiteral("OAuth"), *client->archive(*a));
  }
  std::optional<QString> load(
      RemoteServiceMO& s, bool mirror,
      OAuthCredentialLoadPrecedence p = OAuthCredentialLoadPrecedence::serializedFirst) {
    const auto found = OAuthCredentialStore::loadAuthorization(
        OAuthCredentialProvider::google, s, kClient, QStringLiteral("secret"), kItem, mirror, p);
    if (!found) return std::nullopt;
    return static_cast<FakeAuthorization&>(*found).token;
  }

  AccountFixture f;
  std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
  modeltest::LogRecorder log;
  basis::TestLoop loop;
};

} // namespace

TEST_F(OAuthStore, LoadOrderAndAcceptance) {
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    client->legacy.insert(kItem, auth(QStringLiteral("legacy")));
    putSerialized(kItem, auth(QStringLiteral("serialized")));
    EXPECT_EQ(load(*a, false), QStringLiteral("serialized"));
    EXPECT_EQ(log.count(QStringLiteral("OAuth credential load migrated")), 0);

    EXPECT_EQ(load(*a, false, OAuthCredentialLoadPrecedence::legacyFirst),
              QStringLiteral("legacy"));
    EXPECT_EQ(log.count(QStringLiteral("OAuth credential load migrated legacy Google state")), 1);
    EXPECT_EQ(client->standard.value(kItem)->token, QStringLiteral("legacy"))
        << "migrated into the standard copy without mirroring";

    // Only under the suffixed name; an empty recorded client ID is refused.
    group().remove(kItem, QStringLiteral("OAuth"));
    client->standard.insert(kItem, auth(QStringLiteral("empty client"), QString()));
    putSerialized(kItem + QStringLiteral(" OAuthState"), auth(QStringLiteral("suffixed")));
    EXPECT_EQ(load(*a, false), QStringLiteral("suffixed"));

    group().remove(kItem + QStringLiteral(" OAuthState"), QStringLiteral("OAuth"));
    client->legacy.clear();
    a->setEncryptedPassword(QString::fromLatin1(QByteArray("mirror|client-1|1").toBase64()));
    EXPECT_EQ(load(*a, false), std::nullopt) << "the mirror is read only when asked";
    EXPECT_EQ(log.count(QStringLiteral(
                  "OAuth credential load ignored standard keychain with a client ID mismatch")),
              1);
    EXPECT_EQ(log.lines().last(),
              QStringLiteral("OAuth credential load found no valid state for keychain: ") + kItem);
    EXPECT_EQ(load(*a, true), QStringLiteral("mirror"));
    a->setEncryptedPassword(QStringLiteral("%%% not base64"));
    EXPECT_EQ(load(*a, true), std::nullopt);

    client->standard.insert(kItem, auth(QStringLiteral("expired"), kClient, false));
    EXPECT_EQ(load(*a, false), std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("OAuth credential load ignored unusable standard keychain")),
              1);
    EXPECT_FALSE(OAuthCredentialStore::loadAuthorization(OAuthCredentialProvider::unsupported, *a,
                                                         kClient, {}, kItem, true, {}));
  });
}

TEST_F(OAuthStore, SaveChecksAndCopies) {
  int completions = 0;
  const auto done = [&] { ++completions; };
  std::shared_ptr<RemoteServiceMO> a;
  f.run([&] {
    a = f.account(kCardDAVServiceName);
    auto noRefresh = auth(QStringLiteral("t"));
    noRefresh->refresh = QString();
    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::google, *a, kClient, kItem,
                                            noRefresh, false, done);
    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::google, *a, kClient, kItem,
                                            auth(QStringLiteral("t"), QStringLiteral("other")),
                                            false, done);
    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::unsupported, *a, kClient,
                                            kItem, auth(QStringLiteral("t")), false, done);
    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::google, *a, kClient, kItem,
                                            nullptr, false, done);
    EXPECT_EQ(completions, 4);
    EXPECT_TRUE(client->standard.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("OAuth credential update skipped Google state without a "
                                       "refresh token")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("OAuth credential update skipped Google client ID "
                                       "mismatch (other != client-1)")),
              1);

    Wrapper wrapper;
    wrapper.held = auth(QStringLiteral("google"), QString());
    OAuthCredentialStore::updateAuthorization(OAuthCredentialProvider::google, *a, kClient, kItem,
                                              &wrapper, false, done);
    EXPECT_EQ(client->standard.value(kItem)->token, QStringLiteral("google"))
        << "an empty recorded client ID passes a save";
    EXPECT_EQ(completions, 5);

    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::other3, *a, kClient, kItem,
                                            auth(QStringLiteral("three")), false, done);
    EXPECT_FALSE(a->encryptedPassword());
  });
  ASSERT_TRUE(loop.runUntil([&] { return completions == 6; }, 5));
  EXPECT_EQ(*group().read(kItem, QStringLiteral("OAuth")).value, QByteArray("three|client-1|1"));
  f.run([&] {
    Delegate mirrorAll;
    Wrapper wrapper;
    mirrorAll.answer = true;
    wrapper.held = auth(QStringLiteral("mirrored"));
    OAuthCredentialStore::updateAuthorization(OAuthCredentialProvider::other3, *a, kClient, kItem,
                                              &wrapper, &mirrorAll, done);
    EXPECT_EQ(a->encryptedPassword(),
              QString::fromLatin1(QByteArray("mirrored|client-1|1").toBase64()))
        << "the mirror is set before the keychain write";
  });
  ASSERT_TRUE(loop.runUntil([&] { return completions == 7; }, 5));
  EXPECT_EQ(*group().read(kItem, QStringLiteral("OAuth")).value, QByteArray("mirrored|client-1|1"));
  EXPECT_EQ(client->standard.value(kItem)->token, QStringLiteral("google"))
      << "a serialized save leaves the standard copy alone";
}

TEST_F(OAuthStore, DeletionSparesASharedLogin) {
  f.run([&] {
    auto leaving = f.login(kCardDAVServiceName, QStringLiteral("A"), QStringLiteral("me@x"));
    auto twin = f.login(kCardDAVServiceName, QStringLiteral("B"), QStringLiteral("ME@x"));
    putSerialized(kItem, auth(QStringLiteral("s")));
    OAuthCredentialStore::deleteCredentials(*leaving, kItem);
    EXPECT_TRUE(client->removed.isEmpty());
    EXPECT_EQ(log.lines().last(),
              QStringLiteral("OAuth credential deletion skipped because a surviving service "
                             "shares the login: deletingUID=A, deletingLogin=me@x, "
                             "deletingMSALIdentifier=-, survivingUID=B, survivingLogin=ME@x, "
                             "survivingMSALIdentifier=-, keychain=") +
                  kItem);

    f.tasks->deleting.insert(QStringLiteral("B"));
    OAuthCredentialStore::deleteCredentials(*leaving, kItem);
    EXPECT_EQ(client->removed, (QStringList{QStringLiteral("legacy ") + kItem,
                                            QStringLiteral("standard ") + kItem}));
    EXPECT_FALSE(group().read(kItem, QStringLiteral("OAuth")).value);
  });
  EXPECT_EQ(OAuthCredentialStore::serializedKeychainItemNamesFor(QString()),
            (QStringList{QString(), QStringLiteral(" OAuthState")}));
}

TEST_F(OAuthStore, OtherServiceWithTheSameMicrosoftAccount) {
  f.run([&] {
    auto a = f.login(kMSGraphServiceName, QStringLiteral("A"), QStringLiteral("me"));
    auto b = f.login(kMSGraphServiceName, QStringLiteral("B"), QStringLiteral("me"));
    a->setMsalAccountIdentifier(QStringLiteral("1"));
    b->setMsalAccountIdentifier(QStringLiteral("2"));
    EXPECT_FALSE(a->otherServicesWithSameName());
    EXPECT_EQ(a->survivingServiceSharingCredentials(), b);
    b->setMsalAccountIdentifier(std::nullopt);
    EXPECT_EQ(a->otherServicesWithSameName(), b);
  });
}

TEST_F(OAuthStore, SecretServiceKeepsTheSerializedState) {
  if (qEnvironmentVariableIsEmpty("ZENTACT_SECRET_SERVICE"))
    GTEST_SKIP() << "runs under the ZentactModel_secret_service entry";
  secrets::installKeychains(
      {secrets::makeSecretServiceKeychain(secrets::KeychainKind::applicationGroup),
       secrets::makeSecretServiceKeychain(secrets::KeychainKind::application)});
  bool saved = false;
  std::shared_ptr<RemoteServiceMO> a;
  f.run([&] {
    a = f.account(kCardDAVServiceName);
    OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider::google, *a, kClient, kItem,
                                            auth(QStringLiteral("real")), true,
                                            [&] { saved = true; });
  });
  ASSERT_TRUE(loop.runUntil([&] { return saved; }, 30));
  f.run([&] {
    a->setEncryptedPassword(std::nullopt);
    EXPECT_EQ(load(*a, false), QStringLiteral("real"));
    OAuthCredentialStore::deleteCredentials(kItem);
    EXPECT_EQ(load(*a, false), std::nullopt);
  });
}
