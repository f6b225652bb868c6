#include "os/FakeWorkspace.h"

namespace os {

QString FakeWorkspace::addApplication(ApplicationInfo info) {
  std::lock_guard lock(mutex_);
  if (info.path.isEmpty())
    info.path = QStringLiteral("/apps/") + info.bundleIdentifier + QStringLiteral(".desktop");
  applications_.append(info);
  return info.path;
}

void FakeWorkspace::setHandlers(const QString& scheme, const QStringList& locations,
                                const QString& defaultLocation) {
  std::lock_guard lock(mutex_);
  handlers_.insert(scheme.toLower(), locations);
  defaults_.insert(scheme.toLower(), defaultLocation);
}

void FakeWorkspace::setRunning(const QList<RunningApplication>& running) {
  std::lock_guard lock(mutex_);
  running_ = running;
}

void FakeWorkspace::setOpenSucceeds(bool succeeds) {
  std::lock_guard lock(mutex_);
  openSucceeds_ = succeeds;
}

QList<FakeWorkspace::OpenRequest> FakeWorkspace::openRequests() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

QStringList FakeWorkspace::launched() const {
  std::lock_guard lock(mutex_);
  return launched_;
}

QStringList FakeWorkspace::activated() const {
  std::lock_guard lock(mutex_);
  return activated_;
}

std::optional<QString> FakeWorkspace::urlForApplicationToOpen(const basis::Url& url) const {
  std::lock_guard lock(mutex_);
  const QString location = defaults_.value(url.scheme().value_or(QString()).toLower());
  return location.isEmpty() ? std::nullopt : std::optional<QString>(location);
}

QStringList FakeWorkspace::urlsForApplicationsToOpen(const basis::Url& url) const {
  std::lock_guard lock(mutex_);
  return handlers_.value(url.scheme().value_or(QString()).toLower());
}

std::optional<QString> FakeWorkspace::urlForApplication(const QString& bundleIdentifier) const {
  std::lock_guard lock(mutex_);
  if (bundleIdentifier.isEmpty()) return std::nullopt;
  for (const ApplicationInfo& info : applications_)
    if (info.bundleIdentifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0) return info.path;
  return std::nullopt;
}

std::optional<ApplicationInfo> FakeWorkspace::applicationInfo(const QString& location) const {
  std::lock_guard lock(mutex_);
  for (const ApplicationInfo& info : applications_)
    if (info.path == location) return info;
  return std::nullopt;
}

QList<RunningApplication> FakeWorkspace::runningApplications() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool FakeWorkspace::openURL(const basis::Url& url) {
  std::lock_guard lock(mutex_);
  opened_.append({{url}, QString(), true});
  return openSucceeds_;
}

bool FakeWorkspace::openURLs(const QList<basis::Url>& urls, const QString& applicationLocation,
                             bool activates) {
  std::lock_guard lock(mutex_);
  opened_.append({urls, applicationLocation, activates});
  return openSucceeds_;
}

bool FakeWorkspace::launchApplication(const QString& bundleIdentifier) {
  std::lock_guard lock(mutex_);
  launched_.append(bundleIdentifier);
  return openSucceeds_;
}

bool FakeWorkspace::activate(const QString& bundleIdentifier) {
  std::lock_guard lock(mutex_);
  activated_.append(bundleIdentifier);
  for (const RunningApplication& application : running_)
    if (application.bundleIdentifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

} // namespace os
