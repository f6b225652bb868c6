#include "updater/installer/InstallerArguments.h"

#include "updater/core/Decimal.h"

namespace zentact {
namespace {

using Error = VantoLicensingUpdateInstallerArgumentError;

const QString& required(const QMap<QString, QString>& options, const QString& name) {
  const auto it = options.find(name);
  if (it == options.end()) throw Error(Error::Case::missingRequiredArgument, name);
  return *it;
}

std::optional<QString> optional(const QMap<QString, QString>& options, const char* name) {
  const auto it = options.find(QString::fromLatin1(name));
  return it == options.end() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

VantoLicensingUpdateInstallerArgumentError::VantoLicensingUpdateInstallerArgumentError(
    Case c, QString option)
    : case_(c), option_(std::move(option)) {
  switch (c) {
    case Case::missingRequiredArgument:
      message_ = QStringLiteral("Missing required argument: ") + option_;
      break;
    case Case::missingValue:
      message_ = QStringLiteral("Missing value for argument: ") + option_;
      break;
    case Case::invalidHostProcessIdentifier:
      message_ = QStringLiteral("Invalid host process identifier");
      break;
    case Case::invalidApplicationBuild:
      message_ = QStringLiteral("Invalid application build");
      break;
    case Case::invalidSameBuildReplacementPolicy:
      message_ = QStringLiteral("Invalid same-build replacement policy");
      break;
    case Case::invalidLaunchUserContext:
      message_ = QStringLiteral("Invalid launch user context");
      break;
  }
  utf8_ = message_.toUtf8();
}

std::optional<VantoAppBundleLaunchdUserContext>
VantoLicensingUpdateInstallerArguments::parseLaunchUserContext(
    const QMap<QString, QString>& options) {
  const auto uid = optional(options, "--launch-user-id");
  const auto gid = optional(options, "--launch-group-id");
  const auto name = optional(options, "--launch-user-name");
  const auto home = optional(options, "--launch-user-home");
  const int present = int(bool(uid)) + int(bool(gid)) + int(bool(name)) + int(bool(home));
  if (present == 0) return std::nullopt;
  if (present != 4) throw Error(Error::Case::invalidLaunchUserContext);
  const auto userId = parseDecimal<std::uint32_t>(*uid);
  const auto groupId = parseDecimal<std::uint32_t>(*gid);
  if (!userId || !groupId || name->isEmpty() || home->isEmpty())
    throw Error(Error::Case::invalidLaunchUserContext);
  return VantoAppBundleLaunchdUserContext{*userId, *groupId, *name, *home};
}

VantoLicensingUpdateInstallerArguments VantoLicensingUpdateInstallerArguments::parse(
    const QStringList& arguments) {
  const QString flag = QStringLiteral("--authorize-if-needed");
  QMap<QString, QString> options;
  for (qsizetype i = 0; i < arguments.size();) {
    const QString& element = arguments[i];
    if (element == flag || !element.startsWith(u"--")) {
      ++i;
      continue;
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(u"--"))
      throw Error(Error::Case::missingValue, element);
    options[element] = arguments[i + 1];
    i += 2;
  }
  VantoLicensingUpdateInstallerArguments result;
  const QString& staged = required(options, QStringLiteral("--staged-app"));
  const QString& installed = required(options, QStringLiteral("--installed-app"));
  const auto pid = parseDecimal<std::int32_t>(required(options, QStringLiteral("--host-pid")));
  if (!pid) throw Error(Error::Case::invalidHostProcessIdentifier);
  result.hostIdentity.bundleIdentifier = required(options, QStringLiteral("--bundle-id"));
  result.hostIdentity.applicationVersion = required(options, QStringLiteral("--app-version"));
  const auto build = parseDecimal<std::int64_t>(required(options, QStringLiteral("--app-build")));
  if (!build) throw Error(Error::Case::invalidApplicationBuild);
  const QString& sameBuild = required(options, QStringLiteral("--allows-same-build-replacement"));
  if (sameBuild != u"1" && sameBuild != u"0")
    throw Error(Error::Case::invalidSameBuildReplacementPolicy);
  result.launchUserContext = parseLaunchUserContext(options);
  result.failureReportURL = optional(options, "--failure-report-url");
  result.failureReportAttemptIdentifier = optional(options, "--failure-report-attempt-id");
  result.stagedApplicationURL = staged;
  result.installedApplicationURL = installed;
  result.hostProcessIdentifier = *pid;
  result.hostIdentity.applicationBuild = *build;
  result.hostIdentity.allowsSameBuildReplacement = sameBuild == u"1";
  result.shouldRequestAuthorizationIfNeeded = arguments.contains(flag);
  result.hostIdentity.expectedTeamIdentifier = optional(options, "--expected-team-id");
  return result;
}

} // namespace zentact
