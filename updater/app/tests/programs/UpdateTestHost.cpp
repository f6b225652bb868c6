// An application for the end-to-end update tests, run from a bundle's Contents/MacOS with
// the update coordinator wired as the application wires it, but for three stand-ins: the
// prompt answers "Install Update", "Install and Relaunch" is pressed as soon as it shows,
// and alerts are answered "Cancel" and written down. The bundle's seal is checked against
// the test fixtures' key.
//   updater_app_test_host check FEED_URL   one manual check; quits after a hand-off
//   updater_app_test_host                  the next start: judges the installer's outcome
// Every line goes to $ZENTACT_TEST_MARKER (appended), since a relaunched copy has no
// standard output anyone reads.
#include "updater/app/UpdateCoordinator.h"
#include "updater/installer/BundleSeal.h"

#include "os/Workspace.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/QtMainLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdlib>

using namespace zentact;

namespace {

void note(const QString& line) {
  QFile marker(QString::fromLocal8Bit(std::getenv("ZENTACT_TEST_MARKER")));
  if (marker.open(QIODevice::Append)) marker.write((line + u'\n').toUtf8());
}

QString bundlePath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
}

std::shared_ptr<VantoLicensingUpdateCoordinator> makeCoordinator(const QString& feedURL) {
  const basis::Bundle& bundle = basis::Bundle::main();
  VantoLicensingUpdateHostConfiguration c;
  c.applicationName = [] { return QStringLiteral("Zentact"); };
  c.applicationVersion = [bundle] {
    return bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString().value_or(QString());
  };
  c.applicationBuild = [bundle] {
    return bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString().value_or(QString());
  };
  c.bundleIdentifier = [bundle] { return bundle.bundleIdentifier(); };
  c.installedApplicationURL = [] { return bundlePath(); };
  c.feedURL = [feedURL] { return feedURL; };
  c.expectedTeamIdentifier = QStringLiteral("TEAM123456");
  c.shouldApplyUserStaggering = false;

  VantoLicensingUpdateHostPreferences p;
  p.defaults = basis::UserDefaults::standard();
  p.checkUpdatesAfterHours = [] { return std::int64_t(0); };
  p.userPrefersBetaReleases = [] { return false; };
  p.setUserPrefersBetaReleases = [](bool) {};
  p.shouldOfferBetaToggle = [] { return false; };
  p.userStaggerGroup = [] { return std::int64_t(0); };
  p.didChangeBetaPreference = [] {};
  p.trackBetaPreferenceChange = [](bool) {};

  auto progress = std::make_shared<VantoUpdateProgressWindowPresenter>();
  auto alerts = std::make_shared<VantoUpdateAlertPresenter>(
      [](const QUrl&) { return true; },
      [](QMessageBox& alert) -> QAbstractButton* {
        note(QStringLiteral("alert ") + alert.text());
        for (QAbstractButton* b : alert.buttons())
          if (b->text() == QLatin1String("Cancel")) return b;
        return alert.buttons().value(0);
      });
  auto installer = std::make_shared<VantoUpdateInstallerCoordinator>(
      std::make_shared<VantoUpdateURLSessionInstallerNetworkClient>(), std::make_shared<VantoUpdateSystemUnzipper>(),
      std::make_shared<VantoUpdateWorkspaceInstallerLauncher>(os::sharedWorkspace()),
      std::make_shared<VantoAppBundleCodeSignatureValidator>(
          [](const QString& line) { note(QStringLiteral("validator ") + line); },
          std::vector<QByteArray>{bundleSealPublicKey(QByteArray(32, 7))}),
      std::make_shared<VantoAppBundleXPCUpdateHelperLauncher>(
          std::make_shared<VantoAppBundleSocketLauncherServiceConnectionFactory>(
              VantoLicensingUpdatesUIFacade::launcherServiceExecutable()),
          VantoAppBundleInstallerLauncherServiceInfo::serviceName(bundle.bundleIdentifier()), 30'000'000'000ULL,
          15'000'000'000ULL),
      [] { return VantoAppBundleLaunchdUserContext::currentProcess(); });
  auto facade = std::make_shared<VantoLicensingUpdatesUIFacade>(progress, alerts, installer,
                                                                std::make_shared<VantoUpdatePromptPresenter>());
  auto log = [](const QString& line) { note(QStringLiteral("log ") + line); };
  auto d = VantoLicensingUpdateCoordinator::defaultDependencies(facade, log, log, log, log, [] {
    note(QStringLiteral("terminate"));
    QCoreApplication::exit(0);
  });
  d.presentUpdatePrompt = [](const VantoUpdatePromptInput& input, VantoUpdatePromptPresenter::ActionHandler action) {
    note(QStringLiteral("prompt ") + feedString(input.feed, QStringLiteral("current")));
    basis::DispatchQueue::main().async([action, feed = input.feed] { action(VantoUpdatePromptAction::install(feed)); });
    return true;
  };
  return VantoLicensingUpdateCoordinator::create(c, p, d);
}

// Presses the progress window's "Install and Relaunch" once it shows.
void pressInstallWhenReady() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* button = findProgressWindowPart<VantoUpdateProgressActionButton>(
          window, VantoUpdateProgressWindowIdentifiers::actionButton);
      if (button && button->isVisible() && button->isEnabled()) {
        note(QStringLiteral("confirm"));
        button->click();
        timer->stop();
        return;
      }
    }
  });
  timer->start(50);
}

basis::Task<void> check(std::shared_ptr<VantoLicensingUpdateCoordinator> coordinator) {
  try {
    const auto result = co_await coordinator->performUpdateCheck(VantoLicensingUpdateCheckMode::manual);
    note(QString::fromLatin1("checked processed=") + (result.didProcessSelectedUpdate ? QString::fromLatin1("1") : QString::fromLatin1("0")));
  } catch (const std::exception& e) {
    note(QString::fromLatin1("check failed ") + QString::fromUtf8(e.what()));
    QCoreApplication::exit(2);
  }
}

QString recordState(const VantoLicensingUpdateCoordinator& c, const QString& key) {
  const auto record = c.pendingManualUpdateRecovery(key);
  if (!record) return QStringLiteral("none");
  return QStringLiteral("%1(%2)->%3(%4)").arg(record->sourceVersion).arg(record->sourceBuild).arg(record->targetVersion).arg(record->targetBuild);
}

} // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  auto loop = basis::QtMainLoop::install();
  const QStringList args = application.arguments().mid(1);
  const QString version =
      basis::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString().value_or(QString());
  int status = 0;
  if (args.value(0) == QLatin1String("check")) {
    note(QStringLiteral("running ") + version + QStringLiteral(" check"));
    auto coordinator = makeCoordinator(args.value(1));
    pressInstallWhenReady();
    auto handle = basis::detach(check(coordinator), basis::DispatchQueue::main());
    status = application.exec();
  } else {
    note(QStringLiteral("running ") + version + QStringLiteral(" start"));
    auto coordinator = makeCoordinator(QString());
    coordinator->processInstallerFailureReport();
    // The re-checks of a missing report come about a second apart.
    QTimer::singleShot(4500, [coordinator] {
      note(QStringLiteral("pending ") + recordState(*coordinator, VantoLicensingUpdateCoordinator::pendingRecoveryKey));
      note(QStringLiteral("completed ") + recordState(*coordinator, VantoLicensingUpdateCoordinator::completedRecoveryKey));
      note(QStringLiteral("done"));
      QCoreApplication::exit(0);
    });
    status = application.exec();
  }
  basis::MainLoop::install(nullptr);
  return status;
}
