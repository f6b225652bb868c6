// Suite-name isolation: one mapping, installed before the first resolution.

#include "Fundex/UserDefaults/UbiquitousController.h"
#include "Fundex/UserDefaults/UserDefault.h"
#include "Fundex/UserDefaults/UserDefaultsStoreIsolation.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(UserDefaultsStoreIsolation, InstallsOnlyBeforeAnyResolutionAndOnlyOnce) {
  {
    UserDefaultsStoreIsolation isolation;
    EXPECT_TRUE(isolation.installMapping([](const std::optional<QString>& name) {
      return name ? std::optional<QString>(*name + u'x') : name;
    }));
    EXPECT_EQ(isolation.earlyResolutions(), 0);
    EXPECT_EQ(isolation.resolve(QStringLiteral("a")), QStringLiteral("ax"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(
        isolation.installMapping([](const std::optional<QString>&) { return std::nullopt; }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "UserDefaults isolation was already installed. Keeping the first mapping.\n");
    EXPECT_EQ(isolation.resolve(QStringLiteral("a")), QStringLiteral("ax"))
        << "the first mapping stays";
    EXPECT_EQ(isolation.earlyResolutions(), 0) << "mapped resolutions are not counted";
  }
  {
    UserDefaultsStoreIsolation isolation;
    EXPECT_EQ(isolation.resolve(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(isolation.resolve(std::nullopt), std::nullopt);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(isolation.installMapping([](const std::optional<QString>& name) { return name; }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "UserDefaults isolation was installed after 2 store resolutions. Keeping the "
              "existing stores.\n");
    (void)isolation.resolve(QStringLiteral("b"));
    EXPECT_EQ(isolation.earlyResolutions(), 3)
        << "nothing was installed; resolutions keep counting";
  }
}

TEST(UserDefaultsStoreIsolation, MapsTheStandardStoreAndNamesToStores) {
  UserDefaultsStoreIsolation isolation;
  ASSERT_TRUE(
      isolation.installMapping([](const std::optional<QString>& name) -> std::optional<QString> {
        if (!name) return QStringLiteral("com.ostrel.tests.isolated-standard");
        if (*name == QStringLiteral("to-standard")) return std::nullopt;
        return name;
      }));
  EXPECT_EQ(isolation.defaults(std::nullopt)->domainName(),
            QStringLiteral("com.ostrel.tests.isolated-standard"));
  EXPECT_EQ(isolation.defaults(QStringLiteral("to-standard")), basis::UserDefaults::standard());
  EXPECT_EQ(isolation.defaults(QStringLiteral("../bad")), nullptr)
      << "a name basis refuses gives no store";
}

// The process-wide isolation, in a fresh process of its own: everything made after the
// installation uses the mapped stores, cache slots and controllers.
TEST(UserDefaultsStoreIsolationDeathTest, ProcessWideMappingRedirectsWrappersAndControllers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool installed = UserDefaultsStoreIsolation::install(
            [](const std::optional<QString>& name) -> std::optional<QString> {
              return QStringLiteral("com.ostrel.tests.sandbox.") +
                     name.value_or(QStringLiteral("standard"));
            });
        UserDefault<int> wrapper(QStringLiteral("k"), 0, {.suiteName = QStringLiteral("group")});
        wrapper.setWrappedValue(5);
        const bool stored =
            basis::UserDefaults::suite(QStringLiteral("com.ostrel.tests.sandbox.group"))
                ->objectForKey(QStringLiteral("k")) == basis::Value(5);
        const bool slot =
            wrapper.cacheKey().suiteName == QStringLiteral("com.ostrel.tests.sandbox.group");
        const bool standard = UbiquitousController::shared()->localDefaults()->domainName() ==
                              QStringLiteral("com.ostrel.tests.sandbox.standard");
        const bool same = UbiquitousController::controller(QStringLiteral("standard"), true) ==
                          UbiquitousController::shared();
        std::exit(installed && stored && slot && standard && same &&
                          UserDefaultsStoreIsolation::storesResolvedBeforeInstallation() == 0
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
