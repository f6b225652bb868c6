#include "ZentactModel/automation/transport/AutomationProcessRole.h"

#include "ZentactModel/Store/DBController.h"

#include <gtest/gtest.h>

using namespace zentact::automation;
using Role = AutomationProcessRole;
using Dict = basis::Value::Dictionary;

TEST(AutomationProcessRole, Classification) {
  struct Case {
    const char* identifier;
    std::optional<QString> extension;
    std::optional<Dict> info;
    Role expected;
  };
  const Dict xpc{{QStringLiteral("CFBundlePackageType"), basis::Value(QStringLiteral("XPC!"))}};
  const Dict appl{{QStringLiteral("CFBundlePackageType"), basis::Value(QStringLiteral("APPL"))}};
  const Dict numericType{{QStringLiteral("CFBundlePackageType"), basis::Value(5)}};
  const Dict watch{{QStringLiteral("WKWatchKitApp"), basis::Value(true)}};
  const Dict extension{{QStringLiteral("NSExtension"), basis::Value(Dict{})}};
  const Case cases[] = {
      {"com.x.helper.watchkitapp", std::nullopt, std::nullopt, Role::auxiliaryHelper},
      {"com.x.app", QStringLiteral("APPEX"), xpc, Role::appExtension},
      {"com.x.app", QStringLiteral("appex"), watch, Role::watchApp},
      {"com.x.App.WatchKitExtension.part", std::nullopt, std::nullopt, Role::watchApp},
      {"com.x.app", std::nullopt, appl, Role::containingApp},
      {"com.x.app", std::nullopt, xpc, Role::xpcService},
      {"com.x.app", std::nullopt, numericType, Role::containingApp},
      {"com.x.share", std::nullopt, xpc, Role::appExtension},
      {"com.x.app", std::nullopt, extension, Role::appExtension},
      {"com.x.app", std::nullopt, Dict{}, Role::containingApp},
      {"com.x.shared.thing", std::nullopt, Dict{}, Role::appExtension},
      {"com.x.intents", std::nullopt, std::nullopt, Role::appExtension},
      {"com.x.app", std::nullopt, std::nullopt, Role::containingApp},
  };
  const QSet<QString> helpers{QStringLiteral("com.x.helper.watchkitapp")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(
        ProcessRoles::classify(QString::fromLatin1(c.identifier), c.extension, c.info, helpers),
        c.expected);
  }
  EXPECT_EQ(ProcessRoles::classify(std::nullopt, std::nullopt, std::nullopt, {QString()}),
            Role::auxiliaryHelper);
}

TEST(AutomationProcessRole, RawValuesAndAuthor) {
  EXPECT_EQ(ProcessRoles::fromRawValue(4), Role::watchApp);
  EXPECT_FALSE(ProcessRoles::fromRawValue(5));
  EXPECT_FALSE(ProcessRoles::fromRawValue(-1));
  EXPECT_EQ(ProcessRoles::currentPersistentHistoryTransactionAuthor(),
            zentact::DBController::persistentHistoryAuthorName());
  EXPECT_TRUE(ProcessRoles::currentPersistentHistoryTransactionAuthor().startsWith(
      QStringLiteral("VantoModel.")));
}

TEST(AutomationProcessRole, BacklogSnapshotsCompareByContent) {
  using Snapshot = AutomationCrossProcessChangeBacklog::Snapshot;
  EXPECT_EQ((Snapshot{{QStringLiteral("a")}, true}), (Snapshot{{QStringLiteral("a")}, true}));
  EXPECT_NE((Snapshot{{QStringLiteral("a")}, true}), (Snapshot{{QStringLiteral("a")}, false}));
}
