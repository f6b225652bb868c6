#pragma once
// os::Workspace: which installed applications open which links, where an application
// lies, which run, and opening links and starting applications. The desktop's registry
// of default applications stands behind it: XdgWorkspace reads mimeapps.list and .desktop
// files with xdg-mime's rules; FakeWorkspace serves tests.
//
// An application is a desktop entry. Its location is the path of its .desktop file, its
// bundle identifier the desktop file id without ".desktop" ("org.mozilla.thunderbird").
// Links are matched by scheme ("x-scheme-handler/<scheme>").
//
// Thread-safety: the queries are synchronous and read-only and may run on any thread;
// XdgWorkspace reads the files anew at every call. Opening and launching start detached
// programs with argument vectors (never through a shell) and return at once.

#include "basis/url/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace os {

// What a desktop entry tells about an application (the information values of a bundle).
struct ApplicationInfo {
  // The .desktop file.
  QString path;
  // The desktop file id without ".desktop"; empty when the entry has none.
  QString bundleIdentifier;
  // The localized Name (CFBundleDisplayName) and the plain Name (CFBundleName).
  QString displayName;
  QString bundleName;
  // The file's base name without ".desktop": what a file manager would show.
  QString fileDisplayName;
  // X-Zentact-Version or Version-like key of the entry; none when absent.
  std::optional<QString> shortVersion;
  // Exec split into an argument vector, field codes kept.
  QStringList exec;
};

struct RunningApplication {
  QString bundleIdentifier;
  qint64 processIdentifier = 0;
  // True once the process is up (a desktop process has no later "launched" signal).
  bool finishedLaunching = true;
};

class Workspace {
public:
  virtual ~Workspace() = default;
  // The location of the application that opens the URL by default; none when none does.
  virtual std::optional<QString> urlForApplicationToOpen(const basis::Url& url) const = 0;
  // Every application able to open the URL, the default first, without repeats.
  virtual QStringList urlsForApplicationsToOpen(const basis::Url& url) const = 0;
  // The location of the application with that identifier (case ignored); none when not installed.
  virtual std::optional<QString> urlForApplication(const QString& bundleIdentifier) const = 0;
  // Reads the entry at a location; none when it is not a readable application entry.
  virtual std::optional<ApplicationInfo> applicationInfo(const QString& location) const = 0;
  // Running applications, in process order.
  virtual QList<RunningApplication> runningApplications() const = 0;
  // Opens the URL with the default application; false when none could be started.
  virtual bool openURL(const basis::Url& url) = 0;
  // Opens the URLs with the application at the location. `activates` asks for the
  // application to come to the front (desktops decide themselves on Linux).
  virtual bool openURLs(const QList<basis::Url>& urls, const QString& applicationLocation,
                        bool activates) = 0;
  // Starts the application with that identifier, without arguments.
  virtual bool launchApplication(const QString& bundleIdentifier) = 0;
  // Brings the running application to the front; false when it does not run.
  virtual bool activate(const QString& bundleIdentifier) = 0;
};

// The workspace the process uses: an XdgWorkspace on the user's directories unless a
// test installed another.
std::shared_ptr<Workspace> sharedWorkspace();
void installWorkspace(std::shared_ptr<Workspace> workspace);

} // namespace os
