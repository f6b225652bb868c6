#pragma once
// The application's side of a hand-off: one fresh connection to the launcher service per
// launch, the request sent as the replacement message, progress forwarded, and the wait
// bounded by two timers (before the administrator prompt, and afresh after it). The first
// of reply, connection error or timer decides; everything later is ignored. Timers run on
// basis's timer service, so tests drive them with the test clock.

#include "updater/installer/LauncherService.h"

#include <functional>
#include <memory>

namespace zentact {

class VantoAppBundleInstallerLauncherServiceConnection {
public:
  virtual ~VantoAppBundleInstallerLauncherServiceConnection() = default;
  virtual void resume() = 0;
  // False when nothing could be sent; didSubmitRequest runs just before the message leaves.
  virtual bool launchReplacement(
      const basis::Value& message, const std::function<void()>& didSubmitRequest,
      std::function<void(const VantoAppBundleReplacementLaunchResult&)> reply) = 0;
  virtual void invalidate() = 0;
};

class VantoAppBundleInstallerLauncherServiceConnectionMaking {
public:
  using ErrorHandler = std::function<void(const VantoAppBundleInstallerFailureDiagnostic&)>;
  virtual ~VantoAppBundleInstallerLauncherServiceConnectionMaking() = default;
  virtual std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> makeConnection(
      const QString& serviceName, ErrorHandler errorHandler,
      LaunchProgressHandler progressHandler) = 0;
};

// Starts the service program at a path over a socket pair (descriptor 3 in the service).
class VantoAppBundleSocketLauncherServiceConnectionFactory final
    : public VantoAppBundleInstallerLauncherServiceConnectionMaking {
public:
  explicit VantoAppBundleSocketLauncherServiceConnectionFactory(QString serviceExecutable);
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnection> makeConnection(
      const QString& serviceName, ErrorHandler errorHandler,
      LaunchProgressHandler progressHandler) override;

private:
  QString serviceExecutable_;
};

// What the installer coordinator hands a replacement request to: one result, delivered
// once from any thread, and progress meanwhile.
class VantoAppBundleReplacementLaunching {
public:
  using Completion = std::function<void(const VantoAppBundleReplacementLaunchResult&)>;
  virtual ~VantoAppBundleReplacementLaunching() = default;
  virtual void launchReplacement(const VantoAppBundleReplacementRequest& request,
                                 LaunchProgressHandler progressHandler, Completion completion) = 0;
};

class VantoAppBundleXPCUpdateHelperLauncher final : public VantoAppBundleReplacementLaunching {
public:
  VantoAppBundleXPCUpdateHelperLauncher(
      std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnectionMaking> factory,
      QString serviceName, std::uint64_t preAuthorizationTimeoutNanoseconds,
      std::uint64_t postAuthorizationTimeoutNanoseconds);
  // Calls completion exactly once, from whichever thread decided the outcome.
  void launchReplacement(const VantoAppBundleReplacementRequest& request,
                         LaunchProgressHandler progressHandler, Completion completion) override;

private:
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceConnectionMaking> factory_;
  QString serviceName_;
  std::uint64_t preAuthorizationTimeoutNanoseconds_;
  std::uint64_t postAuthorizationTimeoutNanoseconds_;
};

} // namespace zentact
