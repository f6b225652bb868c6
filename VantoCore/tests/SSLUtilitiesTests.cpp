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
  EXPECT_TRUE(k.group->items().isEmpty());  // a legacy item stays where it is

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
  EXPECT_EQ(SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"bo"_qs, [] { return u"not base64!"_qs; }),
            std::nullopt);
  EXPECT_TRUE(k.group->items().isEmpty());
  EXPECT_EQ(SSLUtilities::genericPasswordInKeychain(u"svc"_qs, u"bo"_qs, [] { return u"c2VjcmV0"_qs; }), u"secret");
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
