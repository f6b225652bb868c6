#include "CardDAVOAuthRemovalClient.h"

#include "ZentactModel/Accounts/OAuthCredentialStore.h"

namespace carddavtest {

namespace {

struct RemovalRecordingClient : zentact::OAuthClient {
  std::shared_ptr<QStringList> removed = std::make_shared<QStringList>();
  std::optional<QByteArray> archive(const zentact::OAuthAuthorization&) override {
    return std::nullopt;
  }
  std::shared_ptr<zentact::OAuthAuthorization> unarchive(const QByteArray&) override {
    return nullptr;
  }
  std::shared_ptr<zentact::OAuthAuthorization> readFromKeychain(const QString&) override {
    return nullptr;
  }
  bool saveToKeychain(const zentact::OAuthAuthorization&, const QString&) override { return false; }
  void removeFromKeychain(const QString& name) override { removed->append(name); }
  std::shared_ptr<zentact::OAuthAuthorization> readLegacy(const QString&, const QString&,
                                                          const QString&) override {
    return nullptr;
  }
  void removeLegacy(const QString& name) override {
    removed->append(QStringLiteral("legacy ") + name);
  }
};

} // namespace

std::shared_ptr<QStringList> installRemovalRecordingOAuthClient() {
  auto client = std::make_shared<RemovalRecordingClient>();
  zentact::OAuthCredentialStore::installClient(client);
  return client->removed;
}

void uninstallOAuthClient() {
  zentact::OAuthCredentialStore::installClient(nullptr);
}

} // namespace carddavtest
