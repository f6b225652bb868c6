#include "updater/installer/LauncherServiceMain.h"

#include "updater/installer/HelperLauncher.h"
#include "updater/installer/InstallerMain.h"
#include "updater/installer/LocalChannel.h"

#include <QFileInfo>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zentact {
namespace {

std::uint64_t uptimeNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The peer must be this user's process running the embedding application's executable.
bool peerIsEmbeddingApplication(const PeerCredentials& peer, const QString& app) {
  if (peer.userIdentifier != ::getuid() || peer.processIdentifier <= 0) return false;
  const auto executable = bundleExecutablePath(app);
  if (!executable) return false;
  const QString peerExecutable =
      QFileInfo(QStringLiteral("/proc/%1/exe").arg(peer.processIdentifier)).canonicalFilePath();
  return !peerExecutable.isEmpty() && peerExecutable == QFileInfo(*executable).canonicalFilePath();
}

} // namespace

int launcherServiceProgramMain(int argc, char** argv,
                               std::function<VantoAppBundleLaunchdUserContext()> launchUserContextProvider) {
  if (argc == 2 && std::strcmp(argv[1], "--check-runtime") == 0) {
    std::printf("%s\n", kRuntimeCheckLine);
    return 0;
  }
  const int fd = kLauncherServiceSocket;
  const auto peer = peerCredentials(fd);
  const auto app =
      VantoAppBundleInstallerLauncherServiceLaunchResolver::containingApplicationOfServiceBundle(
          VantoAppBundleInstallerLauncherServiceLaunchResolver::ownServiceBundlePath());
  if (!peer || !app || !peerIsEmbeddingApplication(*peer, *app)) {
    std::fprintf(stderr, "%s: refusing a peer that is not the embedding application\n",
                 kLauncherServiceExecutableName);
    return 1;
  }
  const std::int32_t hostPid = peer->processIdentifier;

  std::mutex lock;
  std::condition_variable idle;
  int inFlight = 0;
  auto send = [&](const basis::Value& frame) {
    std::lock_guard guard(lock);
    writeFrame(fd, frame);
  };
  auto resolver = std::make_shared<VantoAppBundleInstallerLauncherServiceLaunchResolver>(
      nullptr, std::make_shared<VantoAppBundleInstallerLauncherServiceHostIdentityResolver>(),
      std::move(launchUserContextProvider), [hostPid] { return hostPid; });
  VantoAppBundleInstallerLauncherService service(
      resolver, 25'000'000'000ULL, 10'000'000'000ULL, uptimeNanoseconds,
      [&](const VantoAppBundleInstallerLaunchProgress& progress) {
        send(basis::Value(
            basis::Value::Dictionary{{QStringLiteral("progress"), xpcDictionary(progress)}}));
      },
      [](std::int32_t pid, std::shared_ptr<VantoAppBundleInstallerLaunchPhaseBudget> budget) {
        return std::make_shared<VantoAppBundleLaunchdHelperLauncher>(
            std::make_shared<VantoAppBundleReplacementWriteProbe>(),
            std::make_shared<VantoAppBundleReplacementOwnershipMatcher>(),
            std::make_shared<VantoAppBundlePolkitAuthorizationProvider>(),
            std::make_shared<VantoAppBundleDetachedJobSubmitter>(), pid, std::move(budget),
            uptimeNanoseconds);
      });
  while (const auto message = readFrame(fd)) {
    {
      std::lock_guard guard(lock);
      ++inFlight;
    }
    service.launchReplacement(*message, [&](const basis::Value& reply) {
      send(basis::Value(basis::Value::Dictionary{{QStringLiteral("reply"), reply}}));
      std::lock_guard guard(lock);
      if (--inFlight == 0) idle.notify_all();
    });
  }
  // The application hung up: finish the launches already under way before leaving.
  std::unique_lock guard(lock);
  idle.wait(guard, [&] { return inFlight == 0; });
  return 0;
}

} // namespace zentact
