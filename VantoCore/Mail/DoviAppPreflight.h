#pragma once
// Before Group Dovi hands messages to a scripted mail client, the preflight makes sure the
// client can be scripted: that it runs and has finished launching (launching it without
// bringing it forward, polling every 0.1 s for at most 30 s), and that this application
// may drive it (the Automation status, os::automationConsentStatus on the desktop).
//
// Threads: prepare() is a task; its waits are sleeps on basis::Clock (a test's TestClock
// moves them), and the permission query runs on the global queue. A preflight holds no
// state between calls.

#include "os/Workspace.h"

#include "basis/core/Error.h"
#include "basis/tasks/Task.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace zentact::mail {

class DoviAppPreflightEnvironment {
public:
  virtual ~DoviAppPreflightEnvironment() = default;
  // Running applications with that identifier (case ignored), in the workspace's order.
  virtual QList<os::RunningApplication> runningApplications(
      const QString& bundleIdentifier) const = 0;
  // Starts the application without bringing it forward; the workspace's error, or none.
  // The desktop starts a program at once, so this does not suspend.
  virtual std::optional<basis::Error> launchApplication(const QString& applicationURL) = 0;
  // May block. 0 granted, -1743 refused, -1744 needs the user, -600 not running.
  virtual int automationPermissionStatus(const QString& bundleIdentifier, bool askUserIfNeeded) = 0;
  // The "version" of the application at the location; none when unknown.
  virtual std::optional<QString> shortVersion(const QString& applicationURL) const = 0;
};

// Over os::Workspace and the handler scripts the application carries.
class SystemDoviAppPreflightEnvironment final : public DoviAppPreflightEnvironment {
public:
  explicit SystemDoviAppPreflightEnvironment(
      std::shared_ptr<os::Workspace> workspace = os::sharedWorkspace());
  QList<os::RunningApplication> runningApplications(const QString& bundleIdentifier) const override;
  std::optional<basis::Error> launchApplication(const QString& applicationURL) override;
  int automationPermissionStatus(const QString& bundleIdentifier, bool askUserIfNeeded) override;
  std::optional<QString> shortVersion(const QString& applicationURL) const override;

private:
  std::shared_ptr<os::Workspace> workspace_;
};

// The error of a client that did not finish launching in time (its identifier as given).
basis::Error appDidNotFinishLaunchingError(const QString& bundleIdentifier);
inline const QString kDoviAppPreflightErrorDomain = QStringLiteral("DoviAppPreflightError");

struct DoviAppPreflightResult {
  enum class Kind { ready, consentRefused, consentNeedsUser, couldNotLaunch };
  Kind kind = Kind::ready;
  // For couldNotLaunch.
  std::optional<basis::Error> error;
};

class DoviAppPreflight {
public:
  DoviAppPreflight();
  explicit DoviAppPreflight(std::shared_ptr<DoviAppPreflightEnvironment> environment);

  basis::Task<DoviAppPreflightResult> prepare(QString bundleIdentifier, QString applicationURL,
                                              bool askUserIfNeeded) const;

  double launchTimeout = 30;
  double pollInterval = 0.1;

private:
  std::shared_ptr<DoviAppPreflightEnvironment> environment_;
};

} // namespace zentact::mail
