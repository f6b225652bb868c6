#include "updater/installer/Requests.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace zentact {

VantoAppBundleLaunchdUserContext VantoAppBundleLaunchdUserContext::currentProcess() {
  VantoAppBundleLaunchdUserContext context;
  context.userIdentifier = ::getuid();
  context.groupIdentifier = ::getgid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(context.userIdentifier, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found) {
    context.userName = QString::fromLocal8Bit(found->pw_name);
    context.homeDirectory = QString::fromLocal8Bit(found->pw_dir);
  }
  return context;
}

QString archiveFileNameOf(const std::optional<QUrl>& url) {
  if (!url) return QString();
  const QStringList parts = url->path().split(u'/', Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString() : parts.last();
}

namespace {

// A text value of the entry parsed as a URL; absent when missing, empty or malformed.
std::optional<QUrl> feedURL(const FeedEntry& feed, const QString& key) {
  const QString text = feedString(feed, key);
  if (text.isEmpty()) return std::nullopt;
  QUrl parsed(text, QUrl::StrictMode);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

} // namespace

VantoAppBundleUpdateRequest VantoAppBundleUpdateRequest::makeFromFeed(
    const FeedEntry& feed, const QString& applicationName, const QString& installedApplicationURL,
    const VantoAppBundleUpdateHostIdentity& hostIdentity,
    const std::optional<QString>& helperExecutableURL, const QString& installerSubdirectoryName,
    const std::optional<QString>& failureReportAttemptIdentifier) {
  const auto url = feedURL(feed, VantoUpdateFeedKeys::appBundleInstallerURL);
  return {url,
          std::nullopt,
          archiveFileNameOf(url),
          applicationName,
          installedApplicationURL,
          hostIdentity,
          helperExecutableURL,
          installerSubdirectoryName,
          failureReportAttemptIdentifier};
}

VantoUpdateInstallerRequest VantoUpdateInstallerRequest::makeFromFeed(
    const FeedEntry& feed, const QString& applicationName,
    const QString& defaultInstallerNameFormat, const QString& installerSubdirectoryName) {
  const auto url = feedURL(feed, VantoUpdateFeedKeys::installerURL);
  QString installerFileName = feedString(feed, VantoUpdateFeedKeys::installerName);
  if (installerFileName.isEmpty()) {
    installerFileName = defaultInstallerNameFormat;
    installerFileName.replace(QStringLiteral("%@"), applicationName);
  }
  return {url,
          std::nullopt,
          archiveFileNameOf(url),
          installerFileName,
          applicationName,
          installerSubdirectoryName};
}

QStringList VantoAppBundleReplacementRequest::helperArguments(
    std::int32_t hostProcessIdentifier,
    const std::optional<VantoAppBundleLaunchdUserContext>& userArgument,
    const std::optional<QString>& reportArgument) const {
  QStringList arguments{QStringLiteral("--staged-app"),    stagedApplicationURL,
                        QStringLiteral("--installed-app"), installedApplicationURL,
                        QStringLiteral("--host-pid"),      QString::number(hostProcessIdentifier)};
  if (hostIdentity) {
    arguments << QStringLiteral("--bundle-id") << hostIdentity->bundleIdentifier
              << QStringLiteral("--app-version") << hostIdentity->applicationVersion
              << QStringLiteral("--app-build") << QString::number(hostIdentity->applicationBuild)
              << QStringLiteral("--allows-same-build-replacement")
              << (hostIdentity->allowsSameBuildReplacement ? QStringLiteral("1")
                                                           : QStringLiteral("0"));
    if (hostIdentity->expectedTeamIdentifier)
      arguments << QStringLiteral("--expected-team-id") << *hostIdentity->expectedTeamIdentifier;
  }
  if (shouldRequestAuthorizationIfNeeded) arguments << QStringLiteral("--authorize-if-needed");
  if (const auto& user = userArgument ? userArgument : launchUserContext) {
    arguments << QStringLiteral("--launch-user-id") << QString::number(user->userIdentifier)
              << QStringLiteral("--launch-group-id") << QString::number(user->groupIdentifier)
              << QStringLiteral("--launch-user-name") << user->userName
              << QStringLiteral("--launch-user-home") << user->homeDirectory;
  }
  if (const auto& report = reportArgument ? reportArgument : failureReportURL)
    arguments << QStringLiteral("--failure-report-url") << *report;
  if (failureReportAttemptIdentifier)
    arguments << QStringLiteral("--failure-report-attempt-id") << *failureReportAttemptIdentifier;
  return arguments;
}

} // namespace zentact
