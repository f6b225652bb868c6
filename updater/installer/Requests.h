#pragma once
// A seamless update as plain values: the job before download (update request), after
// download and checks (replacement request), the user the application is relaunched
// for, and the installer's command line, written here and read back by the installer.
// File locations are file-system paths. Plain values; any thread.

#include "updater/feed/UpdateFeed.h"
#include "updater/installer/CodeSignatureValidator.h"

#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace zentact {

struct VantoAppBundleLaunchdUserContext {
  std::uint32_t userIdentifier = 0;
  std::uint32_t groupIdentifier = 0;
  QString userName;
  QString homeDirectory;
  // Real user and group of this process, with the user database's name and home folder.
  static VantoAppBundleLaunchdUserContext currentProcess();
  bool operator==(const VantoAppBundleLaunchdUserContext&) const = default;
};

namespace VantoAppBundleUpdateHelperIdentity {
inline const QString executableName = QStringLiteral("VantoLicensingUpdateInstaller");
}

struct VantoAppBundleUpdateRequest {
  std::optional<QUrl> archiveURL;
  std::optional<QUrl> fallbackArchiveURL;
  QString archiveFileName;
  QString applicationName;
  QString installedApplicationURL;
  VantoAppBundleUpdateHostIdentity hostIdentity;
  std::optional<QString> helperExecutableURL;
  QString installerSubdirectoryName;
  std::optional<QString> failureReportAttemptIdentifier;

  // Reads "app-installer"; never fails (no usable value: no archive URL, empty file name).
  static VantoAppBundleUpdateRequest makeFromFeed(
      const FeedEntry& feed, const QString& applicationName, const QString& installedApplicationURL,
      const VantoAppBundleUpdateHostIdentity& hostIdentity,
      const std::optional<QString>& helperExecutableURL, const QString& installerSubdirectoryName,
      const std::optional<QString>& failureReportAttemptIdentifier);
  bool operator==(const VantoAppBundleUpdateRequest&) const = default;
};

// The legacy path: a zip archive holding an installer package that the desktop opens.
struct VantoUpdateInstallerRequest {
  std::optional<QUrl> archiveURL;
  std::optional<QUrl> fallbackArchiveURL;
  QString archiveFileName;
  QString installerFileName;
  QString applicationName;
  QString installerSubdirectoryName;

  // Reads "installer" and "installer-name"; never fails. Without a usable "installer-name"
  // the package name is defaultInstallerNameFormat with "%@" replaced by applicationName.
  static VantoUpdateInstallerRequest makeFromFeed(const FeedEntry& feed,
                                                  const QString& applicationName,
                                                  const QString& defaultInstallerNameFormat,
                                                  const QString& installerSubdirectoryName);
  bool operator==(const VantoUpdateInstallerRequest&) const = default;
};

// The last non-empty path component of a URL, without its query; empty without a URL.
QString archiveFileNameOf(const std::optional<QUrl>& url);

struct VantoAppBundleReplacementRequest {
  QString stagedApplicationURL;
  QString installedApplicationURL;
  std::optional<QString> helperExecutableURL;
  std::optional<VantoAppBundleUpdateHostIdentity> hostIdentity;
  bool shouldRequestAuthorizationIfNeeded = false;
  std::optional<VantoAppBundleLaunchdUserContext> launchUserContext;
  std::optional<QString> failureReportURL;
  std::optional<QString> failureReportAttemptIdentifier;

  // The installer's argument vector (without the program path). The given launch user and
  // report path win over the request's own.
  QStringList helperArguments(
      std::int32_t hostProcessIdentifier,
      const std::optional<VantoAppBundleLaunchdUserContext>& launchUserContext = {},
      const std::optional<QString>& failureReportURL = {}) const;
  bool operator==(const VantoAppBundleReplacementRequest&) const = default;
};

} // namespace zentact
