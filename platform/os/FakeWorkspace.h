#pragma once
// os::FakeWorkspace: a Workspace whose applications, link handlers and running processes
// a test sets, and which records what it was asked to open or launch.
//
// Thread-safety: every member may be called from any thread (one lock).

#include "os/Workspace.h"

#include <QHash>
#include <mutex>

namespace os {

class FakeWorkspace final : public Workspace {
public:
  struct OpenRequest {
    QList<basis::Url> urls;
    // Empty for openURL() (the default application).
    QString applicationLocation;
    bool activates = true;
  };

  // Installs an application; its location is "/apps/<identifier>.desktop" unless given.
  QString addApplication(ApplicationInfo info);
  // Handlers of a scheme, in the system's order; `defaultLocation` may be empty.
  void setHandlers(const QString& scheme, const QStringList& locations,
                   const QString& defaultLocation);
  void setRunning(const QList<RunningApplication>& running);
  // What openURL/openURLs/launchApplication answer.
  void setOpenSucceeds(bool succeeds);

  QList<OpenRequest> openRequests() const;
  QStringList launched() const;
  QStringList activated() const;

  std::optional<QString> urlForApplicationToOpen(const basis::Url& url) const override;
  QStringList urlsForApplicationsToOpen(const basis::Url& url) const override;
  std::optional<QString> urlForApplication(const QString& bundleIdentifier) const override;
  std::optional<ApplicationInfo> applicationInfo(const QString& location) const override;
  QList<RunningApplication> runningApplications() const override;
  bool openURL(const basis::Url& url) override;
  bool openURLs(const QList<basis::Url>& urls, const QString& applicationLocation,
                bool activates) override;
  bool launchApplication(const QString& bundleIdentifier) override;
  bool activate(const QString& bundleIdentifier) override;

private:
  mutable std::mutex mutex_;
  QList<ApplicationInfo> applications_;
  QHash<QString, QStringList> handlers_;
  QHash<QString, QString> defaults_;
  QList<RunningApplication> running_;
  bool openSucceeds_ = true;
  QList<OpenRequest> opened_;
  QStringList launched_;
  QStringList activated_;
};

} // namespace os
