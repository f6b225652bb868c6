#pragma once
// The installer's command line read back into one value (the writer is
// VantoAppBundleReplacementRequest::helperArguments). Every failure is one
// VantoLicensingUpdateInstallerArgumentError whose what() is its message.

#include "updater/installer/Requests.h"

#include <QMap>

#include <exception>

namespace zentact {

class VantoLicensingUpdateInstallerArgumentError : public std::exception {
public:
  enum class Case {
    missingRequiredArgument,
    missingValue,
    invalidHostProcessIdentifier,
    invalidApplicationBuild,
    invalidSameBuildReplacementPolicy,
    invalidLaunchUserContext,
  };
  VantoLicensingUpdateInstallerArgumentError(Case c, QString option = {});
  Case errorCase() const { return case_; }
  const QString& option() const { return option_; }
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

private:
  Case case_;
  QString option_;
  QString message_;
  QByteArray utf8_;
};

struct VantoLicensingUpdateInstallerArguments {
  QString stagedApplicationURL;
  QString installedApplicationURL;
  std::int32_t hostProcessIdentifier = 0;
  bool shouldRequestAuthorizationIfNeeded = false;
  VantoAppBundleUpdateHostIdentity hostIdentity;
  std::optional<VantoAppBundleLaunchdUserContext> launchUserContext;
  std::optional<QString> failureReportURL;
  std::optional<QString> failureReportAttemptIdentifier;

  // The argument vector without the program path.
  static VantoLicensingUpdateInstallerArguments parse(const QStringList& arguments);
  static std::optional<VantoAppBundleLaunchdUserContext> parseLaunchUserContext(
      const QMap<QString, QString>& options);
  bool operator==(const VantoLicensingUpdateInstallerArguments&) const = default;
};

} // namespace zentact
