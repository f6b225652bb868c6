#pragma once
// The launcher service's side of a hand-off: it trusts nothing in a replacement message
// that it can check itself. The installed application is the one that embeds the service;
// its identifier, version, build and team are read from that bundle on disk; the failure
// report may only go where the application itself looks for reports; the installer is the
// one inside the embedding bundle. Time budgets bound the steps before and after the
// administrator prompt, and every message gets exactly one reply.
//
// launchReplacement() resolves on the caller's thread and launches on a global queue;
// the progress and reply callbacks must be callable from any thread.

#include "updater/installer/LauncherMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zentact {

using MonotonicNanoseconds = std::function<std::uint64_t()>;
using LaunchProgressHandler = std::function<void(const VantoAppBundleInstallerLaunchProgress&)>;

// Starts the installer for a resolved request; one result per call.
class VantoAppBundleUpdateHelperLaunching {
public:
  virtual ~VantoAppBundleUpdateHelperLaunching() = default;
  virtual VantoAppBundleReplacementLaunchResult launchReplacement(
      const VantoAppBundleReplacementRequest& request,
      const LaunchProgressHandler& progressHandler) = 0;
};

// The two deadlines of one message, guarded by a lock (the launcher reads them from its task).
class VantoAppBundleInstallerLaunchPhaseBudget {
public:
  VantoAppBundleInstallerLaunchPhaseBudget(std::uint64_t preAuthorizationTimeoutNanoseconds,
                                           std::uint64_t postAuthorizationTimeoutNanoseconds,
                                           MonotonicNanoseconds monotonicTimeProvider);
  bool preAuthorizationShouldProceed();
  void beginPostAuthorizationPhase();
  bool postAuthorizationShouldProceed();

private:
  std::mutex lock_;
  std::uint64_t postAuthorizationTimeoutNanoseconds_;
  MonotonicNanoseconds monotonicTimeProvider_;
  std::optional<std::uint64_t> preAuthorizationDeadline_;
  std::optional<std::uint64_t> postAuthorizationDeadline_;
};

class VantoAppBundleInstallerLauncherServiceHostIdentityResolving {
public:
  virtual ~VantoAppBundleInstallerLauncherServiceHostIdentityResolving() = default;
  // Throws VantoAppBundleInstallerLaunchRefusal.
  virtual VantoAppBundleUpdateHostIdentity makeHostIdentity(
      const QString& containingApplication, const VantoAppBundleUpdateHostIdentity& requested) = 0;
};

// Identity from the embedding bundle's Info.plist and the team from its sealed manifest.
class VantoAppBundleInstallerLauncherServiceHostIdentityResolver final
    : public VantoAppBundleInstallerLauncherServiceHostIdentityResolving {
public:
  VantoAppBundleUpdateHostIdentity makeHostIdentity(
      const QString& containingApplication,
      const VantoAppBundleUpdateHostIdentity& requested) override;
};

class VantoAppBundleInstallerLauncherServiceLaunchResolver {
public:
  using PathProvider = std::function<std::optional<QString>()>;
  // An absent containing-application provider uses the service's own executable's bundle;
  // an absent launch user is this process's user.
  VantoAppBundleInstallerLauncherServiceLaunchResolver(
      PathProvider containingApplicationURLProvider,
      std::shared_ptr<VantoAppBundleInstallerLauncherServiceHostIdentityResolving>
          hostIdentityResolver,
      std::function<VantoAppBundleLaunchdUserContext()> launchUserContextProvider,
      std::function<std::int32_t()> hostProcessIdentifierProvider);

  // Throws VantoAppBundleInstallerLaunchRefusal, or VantoUpdateInstallerException
  // (replacementHelperUnavailable) when the installer is missing.
  VantoAppBundleXPCReplacementLaunch makeLaunch(const basis::Value& message) const;

  // "<x>.app/Contents/XPCServices/<y>.xpc" -> "<x>.app", from the resolved service bundle.
  static std::optional<QString> containingApplicationOfServiceBundle(const QString& serviceBundle);
  // The service bundle of the running executable (".../<y>.xpc/Contents/MacOS/<exe>").
  static QString ownServiceBundlePath();

private:
  std::optional<QString> resolvedFailureReportURL(
      const std::optional<QString>& requested, const VantoAppBundleUpdateHostIdentity& host,
      const VantoAppBundleLaunchdUserContext& user) const;

  PathProvider containingApplicationURLProvider_;
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceHostIdentityResolving>
      hostIdentityResolver_;
  std::function<VantoAppBundleLaunchdUserContext()> launchUserContextProvider_;
  std::function<std::int32_t()> hostProcessIdentifierProvider_;
};

class VantoAppBundleInstallerLauncherService {
public:
  using LauncherFactory = std::function<std::shared_ptr<VantoAppBundleUpdateHelperLaunching>(
      std::int32_t hostProcessIdentifier,
      std::shared_ptr<VantoAppBundleInstallerLaunchPhaseBudget> budget)>;
  using Reply = std::function<void(const basis::Value&)>;

  VantoAppBundleInstallerLauncherService(
      std::shared_ptr<VantoAppBundleInstallerLauncherServiceLaunchResolver> resolver,
      std::uint64_t preAuthorizationTimeoutNanoseconds,
      std::uint64_t postAuthorizationTimeoutNanoseconds, MonotonicNanoseconds monotonicTimeProvider,
      LaunchProgressHandler progressHandler, LauncherFactory launcherFactory);

  // Replies once: at once for a refusal or a spent budget, else from the launch's task.
  void launchReplacement(const basis::Value& message, Reply reply);

private:
  std::shared_ptr<VantoAppBundleInstallerLauncherServiceLaunchResolver> resolver_;
  std::uint64_t preAuthorizationTimeoutNanoseconds_;
  std::uint64_t postAuthorizationTimeoutNanoseconds_;
  MonotonicNanoseconds monotonicTimeProvider_;
  LaunchProgressHandler progressHandler_;
  LauncherFactory launcherFactory_;
};

} // namespace zentact
