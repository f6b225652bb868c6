#include "VantoCore/Keychain/OAuthKeychainStorage.h"

#include "secrets/Keychain.h"

#include "basis/data/Base64.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

struct TestAuthorization {
  QString refreshToken;
};

class OAuthKeychain : public ::testing::Test {
protected:
  void SetUp() override {
    saved = secrets::installedKeychains();
    secrets::installKeychains({group, application});
    basis::ArchiveRegistry::shared().registerClass<TestAuthorization>(
        QStringLiteral("TestAuthorization"), {},
        [](const TestAuthorization& a, basis::KeyedArchiver& coder) {
          coder.encodeString(QStringLiteral("token"), a.refreshToken);
        },
        [](basis::KeyedUnarchiver& coder) {
          return std::make_shared<TestAuthorization>(
              TestAuthorization{coder.decodeString(QStringLiteral("token")).value_or(QString())});
        });
  }
  void TearDown() override { secrets::installKeychains(saved); }

  std::shared_ptr<TestAuthorization> read(const SSLUtilities::FallbackHandler& fallback = {}) {
    return oauth::deserializeAuthFromKeychain<TestAuthorization>(
        QStringLiteral("acct"), QStringLiteral("TestAuthorization"), fallback);
  }

  basis::TestLoop loop;
  secrets::KeychainPair saved;
  std::shared_ptr<secrets::MemoryKeychain> group = std::make_shared<secrets::MemoryKeychain>();
  std::shared_ptr<secrets::MemoryKeychain> application =
      std::make_shared<secrets::MemoryKeychain>();
};

TEST_F(OAuthKeychain, WritesReadsAndDeletes) {
  QByteArray announced;
  oauth::serializeAuthIntoKeychain(std::make_shared<TestAuthorization>(TestAuthorization{"r1"}),
                                   QStringLiteral("acct"),
                                   [&](const QByteArray& bytes) { announced = bytes; });
  EXPECT_EQ(group->read(QStringLiteral("acct"), QStringLiteral("OAuth")).value, announced)
      << "will-save sees the stored bytes";
  ASSERT_TRUE(read());
  EXPECT_EQ(read()->refreshToken, QStringLiteral("r1"));
  EXPECT_TRUE(oauth::deleteSerializedAuthFromKeychain(QStringLiteral("acct")));
  EXPECT_FALSE(oauth::deleteSerializedAuthFromKeychain(QStringLiteral("acct")));
  EXPECT_FALSE(read());
}

TEST_F(OAuthKeychain, CallbacksRunOnTheMainQueue) {
  std::optional<bool> saved;
  bool willSaveRan = false;
  oauth::serializeAuthIntoKeychain(
      std::make_shared<TestAuthorization>(TestAuthorization{"r2"}), QStringLiteral("acct"),
      [&](const QByteArray&) { willSaveRan = true; }, [&](bool ok) { saved = ok; });
  EXPECT_FALSE(willSaveRan) << "returns before archiving";
  ASSERT_TRUE(loop.runUntil([&] { return saved.has_value(); }, 5));
  EXPECT_TRUE(*saved);

  saved.reset();
  oauth::serializeAuthIntoKeychain(std::shared_ptr<TestAuthorization>(), QStringLiteral("acct"), {},
                                   [&](bool ok) { saved = ok; });
  ASSERT_TRUE(loop.runUntil([&] { return saved.has_value(); }, 5));
  EXPECT_FALSE(*saved);
  EXPECT_TRUE(read()) << "no authorization leaves the stored item";
}

TEST_F(OAuthKeychain, DamagedItemsAndFallbacks) {
  group->write(QStringLiteral("acct"), QStringLiteral("OAuth"), QByteArray("not an archive"));
  EXPECT_FALSE(read());
  group->write(QStringLiteral("acct"), QStringLiteral("OAuth"),
               basis::KeyedArchiver::archivedData(basis::Value(QStringLiteral("x"))));
  EXPECT_FALSE(read()) << "an archive of another kind";
  group->remove(QStringLiteral("acct"), QStringLiteral("OAuth"));

  EXPECT_FALSE(read([] { return QString(); }));
  EXPECT_FALSE(read([] { return QStringLiteral("***"); }));
  EXPECT_TRUE(group->items().isEmpty()) << "nothing stored from an unusable fallback";
  const QByteArray archive = basis::KeyedArchiver::archivedData(
      std::make_shared<TestAuthorization>(TestAuthorization{"r3"}));
  const auto restored = read([&] { return QString::fromLatin1(basis::base64Encode(archive)); });
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->refreshToken, QStringLiteral("r3"));
  EXPECT_TRUE(read()) << "kept for the next read";
}

} // namespace
