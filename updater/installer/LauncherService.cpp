#include "updater/installer/LauncherService.h"

#include "updater/core/Decimal.h"
#include "updater/installer/BundleSeal.h"
#include "updater/installer/FailureReport.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <limits>

namespace zentact {
namespace {

using Refusal = VantoAppBundleInstallerLaunchRefusal;

std::optional<std::uint64_t> deadlineAfter(std::uint64_t now, std::uint64_t timeout) {
  if (timeout == 0) return std::nullopt;
  return now > std::numeric_limits<std::uint64_t>::max() - timeout
             ? std::numeric_limits<std::uint64_t>::max()
             : now + timeout;
}

// The path with links resolved; the cleaned path itself when it does not exist.
QString resolved(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool sameParentAndFileName(const QString& requested, const QString& allowed) {
  if (QFileInfo(requested).fileName() != QFileInfo(allowed).fileName()) return false;
  struct stat a {
  }, b{};
  const QByteArray pa = QFile::encodeName(resolved(QFileInfo(requested).path()));
  const QByteArray pb = QFile::encodeName(resolved(QFileInfo(allowed).path()));
  return ::stat(pa.constData(), &a) == 0 && ::stat(pb.constData(), &b) == 0 && S_ISDIR(a.st_mode) &&
         S_ISDIR(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

VantoAppBundleInstallerLaunchPhaseBudget::VantoAppBundleInstallerLaunchPhaseBudget(
    std::uint64_t preAuthorizationTimeoutNanoseconds,
    std::uint64_t postAuthorizationTimeoutNanoseconds, MonotonicNanoseconds monotonicTimeProvider)
    : postAuthorizationTimeoutNanoseconds_(postAuthorizationTimeoutNanoseconds),
      monotonicTimeProvider_(std::move(monotonicTimeProvider)) {
  std::lock_guard guard(lock_);
  preAuthorizationDeadline_ =
      deadlineAfter(monotonicTimeProvider_(), preAuthorizationTimeoutNanoseconds);
}

bool VantoAppBundleInstallerLaunchPhaseBudget::preAuthorizationShouldProceed() {
  std::lock_guard guard(lock_);
  return preAuthorizationDeadline_ && monotonicTimeProvider_() <= *preAuthorizationDeadline_;
}

void VantoAppBundleInstallerLaunchPhaseBudget::beginPostAuthorizationPhase() {
  std::lock_guard guard(lock_);
  postAuthorizationDeadline_ =
      deadlineAfter(monotonicTimeProvider_(), postAuthorizationTimeoutNanoseconds_);
}

bool VantoAppBundleInstallerLaunchPhaseBudget::postAuthorizationShouldProceed() {
  std::lock_guard guard(lock_);
  return postAuthorizationDeadline_ && monotonicTimeProvider_() <= *postAuthorizationDeadline_;
}

VantoAppBundleUpdateHostIdentity
VantoAppBundleInstallerLauncherServiceHostIdentityResolver::makeHostIdentity(
    const QString& app, const VantoAppBundleUpdateHostIdentity& requested) {
  if (!QFileInfo(app).isDir())
    throw Refusal::withTexts(Refusal::Case::containingApplicationUnreadable, {app});
  basis::Value::Dictionary info;
  QFile file(app + QStringLiteral("/Contents/Info.plist"));
  if (file.open(QIODevice::ReadOnly)) {
    try {
      info = basis::readPropertyList(file.readAll())
                 .toDictionary()
                 .value_or(basis::Value::Dictionary());
    } catch (const std::exception&) {
      throw Refusal::withTexts(Refusal::Case::containingApplicationUnreadable, {app});
    }
  }
  const QString identifier =
      info.value(QStringLiteral("CFBundleIdentifier")).toString().value_or(QString());
  if (identifier.isEmpty())
    throw Refusal::withTexts(Refusal::Case::containingApplicationBundleIdentifierMissing, {app});
  if (identifier != requested.bundleIdentifier)
    throw Refusal::withTexts(Refusal::Case::bundleIdentifierMismatch,
                             {requested.bundleIdentifier, identifier});
  const QString version =
      info.value(QStringLiteral("CFBundleShortVersionString")).toString().value_or(QString());
  const auto buildEntry = info.find(QStringLiteral("CFBundleVersion"));
  std::optional<std::int64_t> build;
  if (buildEntry != info.end() && buildEntry->isString())
    build = parseDecimal<std::int64_t>(*buildEntry->stringIf());
  if (!build) {
    QString raw = QStringLiteral("<missing>");
    if (buildEntry != info.end())
      raw = buildEntry->isString() ? *buildEntry->stringIf() : buildEntry->debugDescription();
    throw Refusal::withTexts(Refusal::Case::invalidContainingApplicationBuild, {raw});
  }
  std::optional<QString> team;
  try {
    team = bundleSealTeamIdentifier(app);
  } catch (const BundleSealError& error) {
    throw Refusal::codeSignatureMetadataUnreadable(
        -1, error.reason() + QStringLiteral(" appPath=") + app);
  }
  if (!team)
    throw Refusal::withTexts(Refusal::Case::teamIdentifierUnavailable,
                             {QStringLiteral("No signed Team ID exists for appPath=") + app});
  if (requested.expectedTeamIdentifier && *requested.expectedTeamIdentifier != *team)
    throw Refusal::withTexts(Refusal::Case::teamIdentifierMismatch,
                             {*requested.expectedTeamIdentifier, *team});
  return {identifier, version, *build, team, requested.allowsSameBuildReplacement};
}

VantoAppBundleInstallerLauncherServiceLaunchResolver::
    VantoAppBundleInstallerLauncherServiceLaunchResolver(
        PathProvider containingApplicationURLProvider,
        std::shared_ptr<VantoAppBundleInstallerLauncherServiceHostIdentityResolving>
            hostIdentityResolver,
        std::function<VantoAppBundleLaunchdUserContext()> launchUserContextProvider,
        std::function<std::int32_t()> hostProcessIdentifierProvider)
    : containingApplicationURLProvider_(
          containingApplicationURLProvider
              ? std::move(containingApplicationURLProvider)
              : PathProvider(
                    [] { return containingApplicationOfServiceBundle(ownServiceBundlePath()); })),
      hostIdentityResolver_(std::move(hostIdentityResolver)),
      launchUserContextProvider_(launchUserContextProvider
                                     ? std::move(launchUserContextProvider)
                                     : &VantoAppBundleLaunchdUserContext::currentProcess),
      hostProcessIdentifierProvider_(std::move(hostProcessIdentifierProvider)) {}

QString VantoAppBundleInstallerLauncherServiceLaunchResolver::ownServiceBundlePath() {
  // /proc/self/exe is ".../<y>.xpc/Contents/MacOS/<exe>": the bundle is three levels up.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QDir::cleanPath(exe + QStringLiteral("/../../.."));
}

std::optional<QString>
VantoAppBundleInstallerLauncherServiceLaunchResolver::containingApplicationOfServiceBundle(
    const QString& serviceBundle) {
  const QString service = resolved(serviceBundle);
  if (QFileInfo(service).suffix().compare(u"xpc", Qt::CaseInsensitive) != 0) return std::nullopt;
  const QString app = QDir::cleanPath(service + QStringLiteral("/../../.."));
  if (QFileInfo(app).suffix().compare(u"app", Qt::CaseInsensitive) != 0) return std::nullopt;
  return app;
}

std::optional<QString>
VantoAppBundleInstallerLauncherServiceLaunchResolver::resolvedFailureReportURL(
    const std::optional<QString>& requested, const VantoAppBundleUpdateHostIdentity& host,
    const VantoAppBundleLaunchdUserContext& user) const {
  if (!requested) return std::nullopt;
  const QString requestedPath = resolved(*requested);
  QStringList candidates, allowed;
  for (const auto& candidate :
       {VantoAppBundleUpdateFailureReportStore::userApplicationSupportReportURL(
            host.bundleIdentifier, user.homeDirectory),
        VantoAppBundleUpdateFailureReportStore::sandboxContainerReportURL(host.bundleIdentifier,
                                                                          user.homeDirectory)}) {
    if (!candidate) continue;
    candidates << *candidate;
    allowed << resolved(*candidate);
  }
  for (qsizetype i = 0; i < allowed.size(); ++i)
    if (allowed[i] == requestedPath || sameParentAndFileName(requestedPath, allowed[i]))
      return candidates[i];
  throw Refusal::failureReportPathNotAllowed(requestedPath, allowed);
}

VantoAppBundleXPCReplacementLaunch VantoAppBundleInstallerLauncherServiceLaunchResolver::makeLaunch(
    const basis::Value& message) const {
  const VantoAppBundleReplacementRequest parsed =
      VantoAppBundleXPCReplacementMessage::parse(message);
  const auto app = containingApplicationURLProvider_();
  if (!app)
    throw Refusal::withTexts(Refusal::Case::serviceNotEmbeddedInApplication,
                             {resolved(ownServiceBundlePath())});
  const QString requestedPath = resolved(parsed.installedApplicationURL);
  const QString containingPath = resolved(*app);
  if (requestedPath != containingPath)
    throw Refusal::withTexts(Refusal::Case::installedApplicationPathMismatch,
                             {requestedPath, containingPath});
  if (!parsed.hostIdentity) throw Refusal::missingHostIdentity();
  const VantoAppBundleUpdateHostIdentity host =
      hostIdentityResolver_->makeHostIdentity(*app, *parsed.hostIdentity);
  const VantoAppBundleLaunchdUserContext user = launchUserContextProvider_();
  const auto report = resolvedFailureReportURL(parsed.failureReportURL, host, user);
  const QString helper = *app + QStringLiteral("/Contents/MacOS/") +
                         VantoAppBundleUpdateHelperIdentity::executableName;
  const QFileInfo helperInfo(helper);
  if (!helperInfo.isFile() || !helperInfo.isExecutable())
    throw VantoUpdateInstallerException(
        VantoUpdateInstallerError::Case::replacementHelperUnavailable);
  VantoAppBundleReplacementRequest request{parsed.stagedApplicationURL,
                                           *app,
                                           helper,
                                           host,
                                           parsed.shouldRequestAuthorizationIfNeeded,
                                           user,
                                           report,
                                           parsed.failureReportAttemptIdentifier};
  const std::int32_t pid = hostProcessIdentifierProvider_();
  if (pid <= 0) throw Refusal::hostProcessIdentifierUnavailable(pid);
  return {std::move(request), pid};
}

VantoAppBundleInstallerLauncherService::VantoAppBundleInstallerLauncherService(
    std::shared_ptr<VantoAppBundleInstallerLauncherServiceLaunchResolver> resolver,
    std::uint64_t preAuthorizationTimeoutNanoseconds,
    std::uint64_t postAuthorizationTimeoutNanoseconds, MonotonicNanoseconds monotonicTimeProvider,
    LaunchProgressHandler progressHandler, LauncherFactory launcherFactory)
    : resolver_(std::move(resolver)),
      preAuthorizationTimeoutNanoseconds_(preAuthorizationTimeoutNanoseconds),
      postAuthorizationTimeoutNanoseconds_(postAuthorizationTimeoutNanoseconds),
      monotonicTimeProvider_(std::move(monotonicTimeProvider)),
      progressHandler_(std::move(progressHandler)),
      launcherFactory_(std::move(launcherFactory)) {}

void VantoAppBundleInstallerLauncherService::launchReplacement(const basis::Value& message,
                                                               Reply reply) {
  using R = VantoAppBundleReplacementLaunchResult;
  const auto phase = VantoAppBundleInstallerLaunchPhase::messageResolution;
  progressHandler_(VantoAppBundleInstallerLaunchProgress::handoffStarted());
  auto budget = std::make_shared<VantoAppBundleInstallerLaunchPhaseBudget>(
      preAuthorizationTimeoutNanoseconds_, postAuthorizationTimeoutNanoseconds_,
      monotonicTimeProvider_);
  std::optional<VantoAppBundleXPCReplacementLaunch> launch;
  try {
    launch = resolver_->makeLaunch(message);
  } catch (const VantoUpdateInstallerException& error) {
    if (error.error().errorCase == VantoUpdateInstallerError::Case::replacementHelperUnavailable) {
      reply(xpcDictionary(R::helperUnavailable()));
      return;
    }
    reply(xpcDictionary(R::protocolFailure({phase, QStringLiteral("VantoUpdateInstallerError"),
                                            static_cast<std::int64_t>(error.error().errorCase),
                                            error.error().caseName()})));
    return;
  } catch (const Refusal& refusal) {
    reply(xpcDictionary(R::protocolFailure(
        {phase, QStringLiteral("VantoAppBundleInstallerLaunchRefusal"),
         static_cast<std::int64_t>(refusal.refusalCase()), refusal.description()})));
    return;
  }
  if (!budget->preAuthorizationShouldProceed()) {
    reply(xpcDictionary(R::timedOut(phase)));
    return;
  }
  auto launcher = launcherFactory_(launch->hostProcessIdentifier, budget);
  basis::DispatchQueue::global().async(
      [launcher, request = launch->request, progress = progressHandler_, reply = std::move(reply),
       budget] { reply(xpcDictionary(launcher->launchReplacement(request, progress))); });
}

} // namespace zentact
