#pragma once
// Starts the installer for a resolved request, inside the launcher service: decides
// whether administrator rights are needed (write probe, ownership matcher), asks for them
// only when the request allows it, keeps to the phase budget, and submits the installer
// as a detached job. Rights come through pkexec and the shipped polkit action; the
// authorization provider and the job submitter are injected so tests run without them.

#include "updater/installer/LauncherService.h"
#include "updater/installer/ReplacementExecutor.h"

namespace zentact {

inline constexpr std::int32_t kAuthorizationDenied = -60005;
inline constexpr std::int32_t kAuthorizationCanceled = -60006;

class VantoAppBundleAuthorizationProviding {
public:
  virtual ~VantoAppBundleAuthorizationProviding() = default;
  // 0 when rights are granted, else kAuthorizationDenied or kAuthorizationCanceled.
  virtual std::int32_t authorize() = 0;
};

class VantoAppBundleJobSubmitting {
public:
  virtual ~VantoAppBundleJobSubmitting() = default;
  // The program and its arguments as one argument vector; privileged: run with root rights.
  virtual bool submit(const QStringList& programArguments, bool privileged) = 0;
};

// pkexec asks for the rights when the job starts, under the shipped polkit action, so
// there is nothing to obtain beforehand.
class VantoAppBundlePolkitAuthorizationProvider final
    : public VantoAppBundleAuthorizationProviding {
public:
  std::int32_t authorize() override { return 0; }
};

// A detached process; privileged jobs run through /usr/bin/pkexec.
class VantoAppBundleDetachedJobSubmitter final : public VantoAppBundleJobSubmitting {
public:
  bool submit(const QStringList& programArguments, bool privileged) override;
};

class VantoAppBundleLaunchdHelperLauncher final : public VantoAppBundleUpdateHelperLaunching {
public:
  VantoAppBundleLaunchdHelperLauncher(
      std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker,
      std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher,
      std::shared_ptr<VantoAppBundleAuthorizationProviding> authorizationProvider,
      std::shared_ptr<VantoAppBundleJobSubmitting> jobSubmitter, std::int32_t hostProcessIdentifier,
      std::shared_ptr<VantoAppBundleInstallerLaunchPhaseBudget> budget,
      MonotonicNanoseconds monotonicTimeProvider);
  VantoAppBundleReplacementLaunchResult launchReplacement(
      const VantoAppBundleReplacementRequest& request,
      const LaunchProgressHandler& progressHandler) override;

private:
  std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker_;
  std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher_;
  std::shared_ptr<VantoAppBundleAuthorizationProviding> authorizationProvider_;
  std::shared_ptr<VantoAppBundleJobSubmitting> jobSubmitter_;
  std::int32_t hostProcessIdentifier_;
  std::shared_ptr<VantoAppBundleInstallerLaunchPhaseBudget> budget_;
  MonotonicNanoseconds monotonicTimeProvider_;
};

} // namespace zentact
