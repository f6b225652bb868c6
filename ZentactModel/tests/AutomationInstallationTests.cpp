#include "ZentactModel/automation/transport/AutomationInstallation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zentact::automation;
using Kind = AutomationInstallationResolverError::Kind;

namespace {

const AutomationAppVariant kA{QStringLiteral("com.x.a"), QStringLiteral("G.a")};
const AutomationAppVariant kB{QStringLiteral("com.x.b"), QStringLiteral("G.b")};
const AutomationAppVariant kManual{QStringLiteral("com.x.manual"), QStringLiteral("G.m")};
const AutomationInstallationResolver kResolver({kA, kB, kManual}, {kA, kB});

// The resolved identifier, or the error's kind and identifiers.
QString resolve(std::optional<QString> override, QStringList installed, QStringList running,
                QStringList reachable) {
  try {
    return kResolver.resolveVariant(override, installed, running, reachable).bundleIdentifier;
  } catch (const AutomationInstallationResolverError& e) {
    return QStringLiteral("error %1 %2").arg(int(e.kind())).arg(e.identifiers().join(u','));
  }
}

AutomationInstallationCandidate at(const AutomationAppVariant& v, const QString& path) {
  return {v, QUrl::fromLocalFile(path)};
}

} // namespace

TEST(AutomationInstallationResolver, ChoosesTheEdition) {
  const QString a = kA.bundleIdentifier, b = kB.bundleIdentifier;
  EXPECT_EQ(resolve(QStringLiteral("  "), {b}, {}, {}), b);
  EXPECT_EQ(resolve(QStringLiteral("com.x.a "), {a}, {}, {}), QStringLiteral("error 0 com.x.a "));
  EXPECT_EQ(resolve(QStringLiteral("com.x.manual"), {}, {}, {}), QStringLiteral("com.x.manual"));
  EXPECT_EQ(resolve(std::nullopt, {b, a}, {}, {}), a);
  EXPECT_EQ(resolve(std::nullopt, {a, b}, {b}, {a}), QStringLiteral("error 2 com.x.b,com.x.a"));
  EXPECT_EQ(resolve(std::nullopt, {a, b}, {a}, {a}), a);
  EXPECT_EQ(resolve(std::nullopt, {a, b}, {b}, {}), b);
  EXPECT_EQ(resolve(std::nullopt, {a, b}, {a, b}, {a, b}),
            QStringLiteral("error 3 com.x.a,com.x.b"));
  EXPECT_EQ(resolve(std::nullopt, {a, b}, {a, b}, {}), QStringLiteral("error 2 com.x.a,com.x.b"));
  EXPECT_EQ(resolve(std::nullopt, {a}, {b}, {}), a); // running but not installed: ignored
  EXPECT_EQ(resolve(std::nullopt, {QStringLiteral("com.x.manual")}, {a}, {}),
            QStringLiteral("error 4 "));
}

TEST(AutomationInstallationResolver, Messages) {
  const QString name = QStringLiteral("Zentact");
  EXPECT_EQ(AutomationInstallationResolverError(Kind::applicationNotInstalled).description(name),
            QStringLiteral("Zentact is not installed."));
  EXPECT_EQ(
      AutomationInstallationResolverError(Kind::unsupportedBundleIdentifier, {QStringLiteral("x")})
          .description(name),
      QStringLiteral("Unsupported Zentact bundle identifier: x"));
  EXPECT_EQ(AutomationInstallationResolverError(Kind::ambiguousRunningVariants,
                                                {QStringLiteral("a"), QStringLiteral("b")})
                .description(name),
            QStringLiteral("Multiple Zentact editions are currently running (a, b). Quit the extra "
                           "edition so Claude targets the correct database."));
}

TEST(AutomationInstallationResolver, ChoosesOneInstallationPerEdition) {
  const QString home = QDir::homePath();
  const auto chosen = kResolver.automaticInstallationCandidates({
      at(kA, QStringLiteral("/Applications/Tools/Zentact.app")),
      at(kA, home + QStringLiteral("/Applications/Zentact.app")),
      at(kA, QStringLiteral("/Applications/Zentact.app")),
      at(kB, QStringLiteral("/Applications/Zentact 10.app")),
      at(kB, QStringLiteral("/Applications/Zentact 2.app")),
  });
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].appURL.toLocalFile(), QStringLiteral("/Applications/Zentact.app"));
  EXPECT_EQ(chosen[1].appURL.toLocalFile(), QStringLiteral("/Applications/Zentact 2.app"));

  const auto fallback =
      kResolver.automaticInstallationCandidates({at(kA, QStringLiteral("/work/Build/Zentact.app")),
                                                 at(kA, QStringLiteral("/srv/me/Zentact.app")),
                                                 at(kB, QStringLiteral("/srv/one/Zentact.app")),
                                                 at(kB, QStringLiteral("/srv/two/Zentact.app"))});
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback[0].appURL.toLocalFile(), QStringLiteral("/srv/me/Zentact.app"));
}

TEST(AutomationInstallationCandidate, EligibilityFollowsLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + QStringLiteral("/Applications");
  const QString build = dir.path() + QStringLiteral("/project/DerivedData/Zentact.app");
  ASSERT_TRUE(QDir().mkpath(root));
  ASSERT_TRUE(QDir().mkpath(build));
  ASSERT_TRUE(QFile::link(build, root + QStringLiteral("/Zentact.app")));
  const auto linked = at(kA, root + QStringLiteral("/Zentact.app"));
  EXPECT_FALSE(linked.isEligibleForAutomaticResolution({root}));
  EXPECT_TRUE(linked.isLikelyDeveloperArtifact());
  EXPECT_TRUE(
      at(kA, root + QStringLiteral("/Sub/Other.app")).isEligibleForAutomaticResolution({root}));
  EXPECT_FALSE(at(kA, root).isEligibleForAutomaticResolution({root}));
  EXPECT_TRUE(at(kA, QStringLiteral("/x/My.xcarchive/Zentact.app")).isLikelyDeveloperArtifact());
  EXPECT_FALSE(at(kA, QStringLiteral("/x/builder/Zentact.app")).isLikelyDeveloperArtifact());
}
