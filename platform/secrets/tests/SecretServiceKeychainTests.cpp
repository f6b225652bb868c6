#include "secrets/Keychain.h"

#include <gtest/gtest.h>

using namespace secrets;

namespace {
// These tests run inside a private D-Bus session with gnome-keyring's Secret Service
// (see CMakeLists.txt); without one they fail with this message.
void requireSecretService() {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      << "no D-Bus session: run through ctest, which starts dbus-run-session and "
         "gnome-keyring-daemon";
}
} // namespace

TEST(SecretServiceKeychain, ReadWriteReplaceDelete) {
  requireSecretService();
  auto keychain = makeSecretServiceKeychain(KeychainKind::applicationGroup);
  const QString service = u"CardDAV test"_qs;
  EXPECT_EQ(keychain->read(service, u"anna"_qs).status, Status::itemNotFound);
  ASSERT_EQ(keychain->write(service, u"anna"_qs, QByteArray("p\0w", 3)), Status::success);
  const auto read = keychain->read(service, u"anna"_qs);
  EXPECT_EQ(read.status, Status::success);
  EXPECT_EQ(read.value, QByteArray("p\0w", 3)); // bytes, NUL included
  ASSERT_EQ(keychain->write(service, u"anna"_qs, "second"), Status::success);
  EXPECT_EQ(keychain->read(service, u"anna"_qs).value, QByteArray("second"));
  EXPECT_EQ(keychain->items(), (QList<ItemIdentity>{{service, u"anna"_qs}}));
  EXPECT_EQ(keychain->remove(service, u"anna"_qs), Status::success);
  EXPECT_EQ(keychain->remove(service, u"anna"_qs), Status::itemNotFound);
  EXPECT_EQ(keychain->read(service, u"anna"_qs).status, Status::itemNotFound);
}

TEST(SecretServiceKeychain, TheTwoKeychainsAreSeparate) {
  requireSecretService();
  auto group = makeSecretServiceKeychain(KeychainKind::applicationGroup);
  auto application = makeSecretServiceKeychain(KeychainKind::application);
  ASSERT_EQ(application->write(u"svc"_qs, u"bob"_qs, "legacy"), Status::success);
  EXPECT_EQ(group->read(u"svc"_qs, u"bob"_qs).status, Status::itemNotFound);
  ASSERT_EQ(group->write(u"svc"_qs, u"bob"_qs, "new"), Status::success);
  EXPECT_EQ(application->read(u"svc"_qs, u"bob"_qs).value, QByteArray("legacy"));
  EXPECT_EQ(group->read(u"svc"_qs, u"bob"_qs).value, QByteArray("new"));
  EXPECT_EQ(group->remove(u"svc"_qs, u"bob"_qs), Status::success);
  EXPECT_EQ(application->remove(u"svc"_qs, u"bob"_qs), Status::success);
}

TEST(MemoryKeychain, BehavesLikeTheStoreAndFailsOnDemand) {
  MemoryKeychain keychain;
  EXPECT_EQ(keychain.read(u"s"_qs, u"a"_qs).status, Status::itemNotFound);
  EXPECT_EQ(keychain.write(u"s"_qs, u"a"_qs, "v"), Status::success);
  EXPECT_EQ(keychain.read(u"s"_qs, u"a"_qs).value, QByteArray("v"));
  keychain.failWith(Status::interactionNotAllowed);
  EXPECT_EQ(keychain.read(u"s"_qs, u"a"_qs).status, Status::interactionNotAllowed);
  keychain.failWith(Status::success);
  EXPECT_EQ(keychain.remove(u"s"_qs, u"a"_qs), Status::success);
  EXPECT_TRUE(keychain.items().isEmpty());
}
