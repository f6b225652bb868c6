// The application's side of a hand-off for the tests: run from a bundle's Contents/MacOS,
// it hands one replacement to the bundle's launcher service through the application's
// launcher client and prints each progress event and the result, one line each.
//   updater_test_app STAGED_APP REPORT_PATH (empty: none)
#include "updater/installer/HelperClient.h"
#include "updater/installer/LauncherServiceMain.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <future>
#include <mutex>

int main(int argc, char** argv) {
  using namespace zentact;
  if (argc != 3) return 2;
  const QString app =
      QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() +
                      QStringLiteral("/../../.."));
  const QString service = app +
                          QStringLiteral("/Contents/XPCServices/Launcher.xpc/Contents/MacOS/") +
                          QString::fromLatin1(kLauncherServiceExecutableName);
  VantoAppBundleReplacementRequest request;
  request.stagedApplicationURL = QString::fromLocal8Bit(argv[1]);
  request.installedApplicationURL = app;
  request.hostIdentity =
      VantoAppBundleUpdateHostIdentity{QStringLiteral("com.example.zentact"), QStringLiteral("1.0"),
                                       100, QStringLiteral("TEAM123456"), false};
  if (argv[2][0] != '\0') request.failureReportURL = QString::fromLocal8Bit(argv[2]);
  std::promise<VantoAppBundleReplacementLaunchResult> done;
  VantoAppBundleXPCUpdateHelperLauncher launcher(
      std::make_shared<VantoAppBundleSocketLauncherServiceConnectionFactory>(service),
      VantoAppBundleInstallerLauncherServiceInfo::serviceName(
          request.hostIdentity->bundleIdentifier),
      30'000'000'000ULL, 15'000'000'000ULL);
  std::mutex out;
  launcher.launchReplacement(
      request,
      [&](const VantoAppBundleInstallerLaunchProgress& progress) {
        std::lock_guard guard(out);
        std::printf(
            "progress %s\n",
            xpcDictionary(progress)["event"].toString().value_or(QString()).toUtf8().constData());
      },
      [&](const VantoAppBundleReplacementLaunchResult& result) { done.set_value(result); });
  const auto result = done.get_future().get();
  std::lock_guard guard(out);
  std::printf("reply %s %s\n",
              xpcDictionary(result)["result"].toString().value_or(QString()).toUtf8().constData(),
              result.diagnostic ? result.diagnostic->description().toUtf8().constData() : "");
  std::fflush(stdout);
  return 0;
}
