#include "ContactsMCPHTTP/ContactsMCPProfile.h"

#include "basis/core/Error.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace zentact {
namespace {

const QString kAccount = QStringLiteral("Q7MX2KD5TL.com.ostrel.zentact");

class ProfileTest : public ::testing::Test {
protected:
  std::shared_ptr<secrets::MemoryKeychain> keychain_ = std::make_shared<secrets::MemoryKeychain>();
  ContactsMCPKeychain store_{kContactsMCPKeychainService, keychain_};

  void put(const QByteArray& json) {
    keychain_->write(kContactsMCPKeychainService, kAccount, json);
  }
  QByteArray stored() const {
    return *keychain_->read(kContactsMCPKeychainService, kAccount).value;
  }
  basis::Error loadError() {
    try {
      store_.load();
    } catch (const basis::ErrorException& error) {
      return error.error();
    }
    ADD_FAILURE() << "loaded";
    return {};
  }
};

const QByteArray kKey(64, 'f');

TEST_F(ProfileTest, NothingStoredIsNoProfile) {
  EXPECT_EQ(store_.load(), std::nullopt);
  EXPECT_NO_THROW(store_.save(std::nullopt));
}

TEST_F(ProfileTest, SavesCompactJSONAndLoadsItBack) {
  ContactsMCPProfile profile{4242, QString::fromLatin1(kKey), std::nullopt};
  store_.save(profile);
  EXPECT_EQ(stored(), R"({"port":4242,"key":")" + kKey + R"("})");
  EXPECT_EQ(store_.load(), profile);

  profile.proxy = QUrl(QStringLiteral("https://proxy.example/mcp"));
  store_.save(profile);
  EXPECT_EQ(stored(),
            R"({"port":4242,"key":")" + kKey + R"(","proxy":"https://proxy.example/mcp"})");
  EXPECT_EQ(store_.load(), profile);
  store_.save(std::nullopt);
  EXPECT_EQ(store_.load(), std::nullopt);
}

TEST_F(ProfileTest, DamagedItemsFailToLoad) {
  struct Row {
    QByteArray json;
    QString domain;
    long long code;
  };
  const QString cocoa = QStringLiteral("NSCocoaErrorDomain");
  const Row rows[] = {
      {R"({"port":1,"key":")" + QByteArray(63, 'a') + R"("})", cocoa, 4864},
      {R"({"port":1,"key":")" + QByteArray(65, 'a') + R"("})", cocoa, 4864},
      {R"({"port":0,"key":")" + kKey + R"("})", cocoa, 4864},
      {R"({"port":65536,"key":")" + kKey + R"("})", cocoa, 4864},
      {R"({"key":")" + kKey + R"("})", cocoa, 4864},
      {"not json", cocoa, 4864},
      {R"({"port":1,"key":")" + kKey + R"(","proxy":"http://proxy.example/mcp"})",
       QStringLiteral("ContactsMCPError"), 1},
      {R"({"port":1,"key":")" + kKey + R"(","proxy":"https://proxy.example/mcp/"})",
       QStringLiteral("ContactsMCPError"), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json.toStdString());
    put(row.json);
    const basis::Error error = loadError();
    EXPECT_EQ(error.domain(), row.domain);
    EXPECT_EQ(error.code(), row.code);
  }
  // The key's characters are not examined; extra keys are ignored; a proxy is normalised.
  put(R"({"port":1,"extra":true,"key":")" + QByteArray(64, 'z') +
      R"(","proxy":"HTTPS://Proxy.Example:443/mcp"})");
  const auto profile = store_.load();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->proxy->toString(), QStringLiteral("https://proxy.example/mcp"));
}

TEST_F(ProfileTest, KeychainFailuresCarryTheirStatus) {
  keychain_->failWith(secrets::Status::interactionNotAllowed);
  const basis::Error error = loadError();
  EXPECT_EQ(error.domain(), QStringLiteral("NSOSStatusErrorDomain"));
  EXPECT_EQ(error.code(), -25308);
  EXPECT_THROW(store_.save(std::nullopt), basis::ErrorException);
}

TEST(AccessKeyTest, KeysAreFreshLowerCaseHex) {
  const QString first = generateContactsMCPAccessKey();
  const QString second = generateContactsMCPAccessKey();
  EXPECT_NE(first, second);
  for (const QString& key : {first, second}) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(key).hasMatch())
        << key.toStdString();
  }
}

} // namespace
} // namespace zentact
