#include "VantoCore/Mail/DoviAppPreflight.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/DoviUtilities.h"

#include "os/ScriptRunner.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/time/Clock.h"

namespace zentact::mail {

namespace {

using Kind = DoviAppPreflightResult::Kind;

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The log lines, outside the coroutine (GCC cannot copy QStringLiteral's arrays into a
// coroutine frame).
void logPreparing(const QString& id, const QString& url, const std::optional<QString>& version,
                  bool running, bool ask) {
  logDetailed([&] {
    return QStringLiteral("Dorid Udode is preparing the mail app: app=") + id +
           QStringLiteral(" path=") + url + QStringLiteral(" version=") +
           version.value_or(QStringLiteral("unknown")) + QStringLiteral(" running=") +
           flag(running) + QStringLiteral(" mayAskForAutomation=") + flag(ask);
  });
}

void logLaunchFailed(const QString& id, const QString& url, const basis::Error& error) {
  logError([&] {
    return QStringLiteral("Dorid Udode could not launch ") + id + QStringLiteral(" from ") + url +
           QStringLiteral(": ") + error.localizedDescription() + QStringLiteral(" details=") +
           error.userInfo().debugDescription();
  });
}

void logStoppedWaiting(const QString& id) {
  logDetailed([&] {
    return QStringLiteral("Dorid Udode stopped waiting for the mail app to launch: app=") + id +
           QStringLiteral(" error=CancellationError");
  });
}

void logTimedOut(const QString& id, double timeout, const QString& url) {
  logError([&] {
    return QStringLiteral("Dorid Udode stopped waiting for ") + id +
           QStringLiteral(" because it did not finish launching within ") +
           QString::number(timeout) + QStringLiteral(" seconds: path=") + url;
  });
}

DoviAppPreflightResult mapStatus(const QString& id, int status, bool ask) {
  logDetailed([&] {
    return QStringLiteral("Dorid Udode received the Automation permission result: app=") + id +
           QStringLiteral(" status=") + QString::number(status) +
           QStringLiteral(" mayAskForAutomation=") + flag(ask);
  });
  switch (status) {
    case 0:
      return {Kind::ready, std::nullopt};
    case -1743:
      return {Kind::consentRefused, std::nullopt};
    case -1744:
      return {Kind::consentNeedsUser, std::nullopt};
    case -600:
      logError([&] {
        return QStringLiteral(
                   "Dorid Udode could not check Automation permission because the mail app quit: "
                   "app=") +
               id + QStringLiteral(" status=") + QString::number(status);
      });
      return {Kind::couldNotLaunch, basis::Error(QStringLiteral("NSOSStatusErrorDomain"), -600)};
    default:
      logWarn([&] {
        return QStringLiteral("Dorid Udode treats the unexpected automation consent status ") +
               QString::number(status) + QStringLiteral(" for ") + id +
               QStringLiteral(" as granted.");
      });
      return {Kind::ready, std::nullopt};
  }
}

bool anyFinished(const QList<os::RunningApplication>& running) {
  for (const auto& application : running)
    if (application.finishedLaunching) return true;
  return false;
}

DoviAppPreflightResult couldNotLaunch(basis::Error error) {
  return {Kind::couldNotLaunch, std::move(error)};
}

basis::Error cancelledError() {
  return basis::Error(QStringLiteral("NSCocoaErrorDomain"), 3072);
}

} // namespace

basis::Error appDidNotFinishLaunchingError(const QString& bundleIdentifier) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("bundleIdentifier"), basis::Value(bundleIdentifier));
  return basis::Error(kDoviAppPreflightErrorDomain, 0, basis::Value(info));
}

SystemDoviAppPreflightEnvironment::SystemDoviAppPreflightEnvironment(
    std::shared_ptr<os::Workspace> workspace)
    : workspace_(std::move(workspace)) {}

QList<os::RunningApplication> SystemDoviAppPreflightEnvironment::runningApplications(
    const QString& id) const {
  QList<os::RunningApplication> matching;
  for (const auto& application : workspace_->runningApplications())
    if (application.bundleIdentifier.compare(id, Qt::CaseInsensitive) == 0)
      matching.append(application);
  return matching;
}

namespace {
basis::Error launchFailed(const QString& applicationURL) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("NSFilePath"), basis::Value(applicationURL));
  return basis::Error(QStringLiteral("NSOSStatusErrorDomain"), -10814, basis::Value(info));
}
} // namespace

std::optional<basis::Error> SystemDoviAppPreflightEnvironment::launchApplication(
    const QString& applicationURL) {
  if (workspace_->openURLs({}, applicationURL, false)) return std::nullopt;
  return launchFailed(applicationURL);
}

int SystemDoviAppPreflightEnvironment::automationPermissionStatus(const QString& id, bool) {
  return os::automationConsentStatus(DoviUtilitiesScriptPathForClient(id));
}

std::optional<QString> SystemDoviAppPreflightEnvironment::shortVersion(
    const QString& applicationURL) const {
  const auto info = workspace_->applicationInfo(applicationURL);
  return info ? info->shortVersion : std::nullopt;
}

DoviAppPreflight::DoviAppPreflight()
    : environment_(std::make_shared<SystemDoviAppPreflightEnvironment>()) {}

DoviAppPreflight::DoviAppPreflight(std::shared_ptr<DoviAppPreflightEnvironment> environment)
    : environment_(std::move(environment)) {}

namespace {
// Steps 1-3: logs the start and launches the client when it does not run; a result
// only when the launch failed.
std::optional<DoviAppPreflightResult> launchIfNeeded(DoviAppPreflightEnvironment& environment,
                                                     const QString& id, const QString& url,
                                                     bool ask) {
  const bool running = !environment.runningApplications(id).isEmpty();
  logPreparing(id, url, environment.shortVersion(url), running, ask);
  if (running) return std::nullopt;
  const std::optional<basis::Error> failure = environment.launchApplication(url);
  if (!failure) return std::nullopt;
  logLaunchFailed(id, url, *failure);
  return couldNotLaunch(*failure);
}

// The task of prepare(). Everything it needs comes as parameters, so that it neither
// depends on the preflight object's life nor keeps owning locals in its frame (GCC 12
// has destroyed such locals twice).
basis::Task<DoviAppPreflightResult> preparing(
    std::shared_ptr<DoviAppPreflightEnvironment> environment, QString id, QString url, bool ask,
    double timeout, double interval) {
  std::optional<DoviAppPreflightResult> early = launchIfNeeded(*environment, id, url, ask);
  if (early) co_return *early;
  const double deadline = basis::Clock::current().monotonicNow() + timeout;
  while (!anyFinished(environment->runningApplications(id))) {
    if (basis::Clock::current().monotonicNow() >= deadline) {
      logTimedOut(id, timeout, url);
      co_return couldNotLaunch(appDidNotFinishLaunchingError(id));
    }
    bool cancelled = false;
    try {
      co_await basis::sleepFor(interval);
    } catch (const basis::CancellationError&) {
      cancelled = true;
    }
    if (cancelled) {
      logStoppedWaiting(id);
      co_return couldNotLaunch(cancelledError());
    }
  }
  // The query may block while the desktop asks the user: it runs on the global queue.
  // The task's own `environment` keeps the environment alive until it is resumed.
  DoviAppPreflightEnvironment* const env = environment.get();
  // Named before the co_await: GCC 12 destroys a capturing lambda written inside one twice.
  auto query = [env, id, ask](basis::CheckedContinuation<int> c) {
    basis::DispatchQueue::global().async(
        [env, id, ask, c] { c.resume(env->automationPermissionStatus(id, ask)); });
  };
  const int status = co_await basis::withCheckedContinuation<int>(std::move(query));
  co_return mapStatus(id, status, ask);
}
} // namespace

basis::Task<DoviAppPreflightResult> DoviAppPreflight::prepare(QString id, QString url,
                                                              bool ask) const {
  return preparing(environment_, std::move(id), std::move(url), ask, launchTimeout, pollInterval);
}

} // namespace zentact::mail
