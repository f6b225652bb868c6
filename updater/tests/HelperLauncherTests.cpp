#include "updater/installer/HelperLauncher.h"

#include "basis/time/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace zentact;
using R = VantoAppBundleReplacementLaunchResult;
using P = VantoAppBundleInstallerLaunchProgress;
using Phase = VantoAppBundleInstallerLaunchPhase;

namespace {

struct Checks : VantoAppBundleReplacementPermissionChecking,
                VantoAppBundleReplacementOwnershipMatching {
  bool writable = true;
  bool preserve = true;
  bool destinationParentIsWritable(const QString&) override { return writable; }
  bool processCanMatchInstalledOwnership(const QString&) override { return preserve; }
  void matchOwnerAndGroupOfItem(const QString&, const QString&) override {}
};
struct Authorization : VantoAppBundleAuthorizationProviding {
  std::int32_t status = 0;
  basis::TestClock* clock = nullptr;
  int calls = 0;
  std::int32_t authorize() override {
    ++calls;
    clock->advance(3); // the administrator takes three seconds
    return status;
  }
};
struct Jobs : VantoAppBundleJobSubmitting {
  bool answer = true;
  QStringList job;
  std::optional<bool> privileged;
  bool submit(const QStringList& arguments, bool p) override {
    job = arguments;
    privileged = p;
    return answer;
  }
};

struct LaunchScene {
  basis::TestClock clock;
  std::shared_ptr<Checks> checks = std::make_shared<Checks>();
  std::shared_ptr<Authorization> authorization = std::make_shared<Authorization>();
  std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>();
  std::vector<P> progress;
  std::uint64_t preTimeout = 25'000'000'000ULL;
  std::uint64_t postTimeout = 10'000'000'000ULL;

  R launch(bool allowAuthorization = true) {
    authorization->clock = &clock;
    auto now = [this] { return static_cast<std::uint64_t>(clock.monotonicNow() * 1e9); };
    auto budget =
        std::make_shared<VantoAppBundleInstallerLaunchPhaseBudget>(preTimeout, postTimeout, now);
    VantoAppBundleLaunchdHelperLauncher launcher(checks, checks, authorization, jobs, 77, budget,
                                                 now);
    VantoAppBundleReplacementRequest request;
    request.stagedApplicationURL = u"/s/Z.app"_qs;
    request.installedApplicationURL = u"/i/Z.app"_qs;
    request.helperExecutableURL = u"/i/Z.app/Contents/MacOS/VantoLicensingUpdateInstaller"_qs;
    request.hostIdentity =
        VantoAppBundleUpdateHostIdentity{u"b"_qs, u"1"_qs, 1, std::nullopt, false};
    request.shouldRequestAuthorizationIfNeeded = allowAuthorization;
    return launcher.launchReplacement(request, [this](const P& p) { progress.push_back(p); });
  }
};

TEST(HelperLauncher, SubmitsWithoutRightsWhenNoneAreNeeded) {
  LaunchScene scene;
  EXPECT_EQ(scene.launch(), R::launched());
  EXPECT_EQ(scene.progress, std::vector<P>{P::jobSubmitted()});
  EXPECT_EQ(scene.jobs->privileged, false);
  EXPECT_EQ(scene.authorization->calls, 0);
  EXPECT_EQ(scene.jobs->job.mid(0, 7),
            (QStringList{u"/i/Z.app/Contents/MacOS/VantoLicensingUpdateInstaller"_qs,
                         u"--staged-app"_qs, u"/s/Z.app"_qs, u"--installed-app"_qs, u"/i/Z.app"_qs,
                         u"--host-pid"_qs, u"77"_qs}));
}

TEST(HelperLauncher, AsksForRightsOnlyWhenAllowed) {
  LaunchScene scene;
  scene.checks->writable = false;
  EXPECT_EQ(scene.launch(), R::launched());
  EXPECT_EQ(scene.progress,
            (std::vector<P>{P::authorizationRequired(false, true), P::authorizationBegan(),
                            P::authorizationEnded(3'000'000'000ULL), P::jobSubmitted()}));
  EXPECT_EQ(scene.jobs->privileged, true);

  LaunchScene refused;
  refused.checks->preserve = false;
  EXPECT_EQ(refused.launch(false), R::authorizationDenied(kAuthorizationDenied));
  EXPECT_EQ(refused.authorization->calls, 0);
  EXPECT_FALSE(refused.jobs->privileged);

  LaunchScene cancelled;
  cancelled.checks->writable = false;
  cancelled.authorization->status = kAuthorizationCanceled;
  EXPECT_EQ(cancelled.launch(), R::authorizationCancelled(kAuthorizationCanceled));
  EXPECT_FALSE(cancelled.jobs->privileged);
}

TEST(HelperLauncher, KeepsToTheBudgetsAndReportsSubmissionFailures) {
  LaunchScene pre;
  pre.preTimeout = 0;
  EXPECT_EQ(pre.launch(), R::timedOut(Phase::preAuthorization));
  LaunchScene post;
  post.checks->writable = false;
  post.postTimeout = 0;
  EXPECT_EQ(post.launch(), R::timedOut(Phase::postAuthorization));
  LaunchScene failing;
  failing.jobs->answer = false;
  const R result = failing.launch();
  EXPECT_EQ(result.kind, R::Kind::launchFailed);
  EXPECT_EQ(result.diagnostic->phase, Phase::jobSubmission);
}

} // namespace

// pkexec only shows the shipped action's prompt when the action names the installer's
// installed path exactly; otherwise it falls back to its generic action.
TEST(PolkitAction, NamesTheInstalledInstaller) {
  QFile file(QStringLiteral(ZENTACT_UPDATE_POLICY));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QMap<QString, QString> found;
  QString actionId;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"action") {
      actionId = xml.attributes().value(QStringLiteral("id")).toString();
    } else if (xml.name() == u"annotate") {
      const QString key = xml.attributes().value(QStringLiteral("key")).toString();
      found.insert(key, xml.readElementText());
    } else if (xml.name() == u"message" || xml.name() == u"allow_active") {
      const QString name = xml.name().toString();
      found.insert(name, xml.readElementText());
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(actionId, QStringLiteral(ZENTACT_UPDATE_RIGHT_NAME));
  EXPECT_TRUE(actionId.endsWith(u".vantolicensing-update"));
  const QString path = found.value(u"org.freedesktop.policykit.exec.path"_qs);
  EXPECT_EQ(path, QStringLiteral(ZENTACT_UPDATE_INSTALLER_PATH));
  EXPECT_TRUE(path.startsWith(u'/'));
  EXPECT_EQ(QFileInfo(path).fileName(), VantoAppBundleUpdateHelperIdentity::executableName);
  EXPECT_EQ(found.value(u"allow_active"_qs), u"auth_admin"_qs);
  EXPECT_EQ(found.value(u"message"_qs),
            u"Zentact needs permission to update the installed app."_qs);
}
