#pragma once
// os::XdgWorkspace: the Workspace over the freedesktop.org registry of applications.
//
// - Applications are the .desktop files (Type=Application, not Hidden) under
//   <dataHome>/applications and <dataDir>/applications for each data dir, in that order;
//   a file id (relative path with "/" as "-") found first hides later ones.
// - Link handlers follow the mime-apps rules that xdg-mime applies: mimeapps.list files
//   (desktop-specific "<desktop>-mimeapps.list" before each plain one) in config home,
//   config dirs, data home and data dirs, in that order. The default is the first
//   installed, not removed entry of a [Default Applications] list (defaults.list of the
//   data dirs counts last); the handlers are the default, then [Added Associations] in
//   file order, then every entry whose MimeType lists the type, less [Removed
//   Associations] of more important files.
// - Running applications are the processes under the proc folder whose program name is
//   the program of an installed entry's Exec.
// - Programs start detached from the entry's Exec, split by the desktop-entry quoting
//   rules into an argument vector (field codes %u %U %f %F replaced, the rest dropped).
//
// Thread-safety: see Workspace; the object keeps only its folders and launcher.

#include "os/Workspace.h"

#include <functional>

namespace os {

struct XdgDirectories {
  QString configHome;
  QStringList configDirs;
  QString dataHome;
  QStringList dataDirs;
  // XDG_CURRENT_DESKTOP entries, lower-cased.
  QStringList desktops;
  QString procRoot = QStringLiteral("/proc");
  // From the XDG_* variables, with the XDG base-directory defaults where unset.
  static XdgDirectories fromEnvironment();
};

// Starts a program detached from an argument vector; true when it started.
using DetachedLauncher = std::function<bool(const QStringList& arguments)>;
// QProcess::startDetached with the first element as the program.
DetachedLauncher systemLauncher();

// Splits an Exec value into arguments (quotes and escapes resolved, field codes kept).
QStringList splitExec(const QString& exec);
// The Exec arguments with field codes expanded for the URLs; one vector per program
// start (%u with several URLs starts the program once per URL).
QList<QStringList> expandExec(const QStringList& exec, const QList<basis::Url>& urls);

class XdgWorkspace final : public Workspace {
public:
  explicit XdgWorkspace(XdgDirectories directories = XdgDirectories::fromEnvironment(),
                        DetachedLauncher launcher = systemLauncher());

  std::optional<QString> urlForApplicationToOpen(const basis::Url& url) const override;
  QStringList urlsForApplicationsToOpen(const basis::Url& url) const override;
  std::optional<QString> urlForApplication(const QString& bundleIdentifier) const override;
  std::optional<ApplicationInfo> applicationInfo(const QString& location) const override;
  QList<RunningApplication> runningApplications() const override;
  bool openURL(const basis::Url& url) override;
  bool openURLs(const QList<basis::Url>& urls, const QString& applicationLocation,
                bool activates) override;
  bool launchApplication(const QString& bundleIdentifier) override;
  // Linux desktops let no program raise another's window; the answer tells whether the
  // application runs, and its own window manager decides what comes to the front.
  bool activate(const QString& bundleIdentifier) override;

private:
  XdgDirectories dirs_;
  DetachedLauncher launcher_;
};

} // namespace os
