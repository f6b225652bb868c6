#include "updater/installer/HelperLauncher.h"

#include "updater/installer/DetachedProcess.h"

namespace zentact {

bool VantoAppBundleDetachedJobSubmitter::submit(const QStringList& programArguments,
                                                bool privileged) {
  return spawnDetached(privileged
                           ? QStringList{QStringLiteral("/usr/bin/pkexec")} + programArguments
                           : programArguments);
}

VantoAppBundleLaunchdHelperLauncher::VantoAppBundleLaunchdHelperLauncher(
    std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker,
    std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher,
    std::shared_ptr<VantoAppBundleAuthorizationProviding> authorizationProvider,
    std::shared_ptr<VantoAppBundleJobSubmitting> jobSubmitter, std::int32_t hostProcessIdentifier,
    std::shared_ptr<VantoAppBundleInstallerLaunchPhaseBudget> budget,
    MonotonicNanoseconds monotonicTimeProvider)
    : permissionChecker_(std::move(permissionChecker)),
      ownershipMatcher_(std::move(ownershipMatcher)),
      authorizationProvider_(std::move(authorizationProvider)),
      jobSubmitter_(std::move(jobSubmitter)),
      hostProcessIdentifier_(hostProcessIdentifier),
      budget_(std::move(budget)),
      monotonicTimeProvider_(std::move(monotonicTimeProvider)) {}

VantoAppBundleReplacementLaunchResult VantoAppBundleLaunchdHelperLauncher::launchReplacement(
    const VantoAppBundleReplacementRequest& request, const LaunchProgressHandler& progress) {
  using R = VantoAppBundleReplacementLaunchResult;
  using P = VantoAppBundleInstallerLaunchProgress;
  using Phase = VantoAppBundleInstallerLaunchPhase;
  if (!request.helperExecutableURL) return R::helperUnavailable();
  if (!budget_->preAuthorizationShouldProceed()) return R::timedOut(Phase::preAuthorization);
  const bool writable =
      permissionChecker_->destinationParentIsWritable(request.installedApplicationURL);
  const bool preserve =
      ownershipMatcher_->processCanMatchInstalledOwnership(request.installedApplicationURL);
  const bool privileged = !writable || !preserve;
  if (privileged) {
    progress(P::authorizationRequired(writable, preserve));
    if (!request.shouldRequestAuthorizationIfNeeded)
      return R::authorizationDenied(kAuthorizationDenied);
    if (!budget_->preAuthorizationShouldProceed()) return R::timedOut(Phase::preAuthorization);
    progress(P::authorizationBegan());
    const std::uint64_t start = monotonicTimeProvider_();
    const std::int32_t status = authorizationProvider_->authorize();
    const std::uint64_t end = monotonicTimeProvider_();
    progress(P::authorizationEnded(end >= start ? end - start : 0));
    if (status == kAuthorizationCanceled) return R::authorizationCancelled(status);
    if (status != 0) return R::authorizationDenied(status);
  }
  budget_->beginPostAuthorizationPhase();
  const QStringList job =
      QStringList{*request.helperExecutableURL} + request.helperArguments(hostProcessIdentifier_);
  if (!budget_->postAuthorizationShouldProceed()) return R::timedOut(Phase::postAuthorization);
  if (!jobSubmitter_->submit(job, privileged))
    return R::launchFailed({Phase::jobSubmission, QStringLiteral("VantoLicensing.JobSubmission"),
                            std::nullopt,
                            QStringLiteral("The installer job could not be started.")});
  progress(P::jobSubmitted());
  return R::launched();
}

} // namespace zentact
