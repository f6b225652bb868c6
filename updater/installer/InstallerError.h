#pragma once
// The one error of the install machinery, from download to relaunch. It carries no
// text: whoever shows it to the user chooses the words. Thrown as VantoUpdateInstallerException.

#include "updater/installer/LaunchTypes.h"

#include <exception>

namespace zentact {

struct VantoUpdateInstallerError {
  enum class Case {
    replacementHelperLaunchFailed,
    replacementHelperProtocolFailure,
    replacementHelperLaunchTimedOut,
    authorizationDenied,
    authorizationCancelled,
    missingArchiveURL,
    downloadFailed,
    writeFailed,
    unzipFailed,
    launchFailed,
    invalidArchive,
    noAppBundleFound,
    multipleAppBundlesFound,
    bundleIdentifierMismatch,
    teamIdentifierMismatch,
    nonNewerBundleVersion,
    minimumOSVersionUnsupported,
    missingExecutable,
    signatureValidationFailed,
    replacementHelperUnavailable,
    replacementLaunchFailed,
    destinationNotWritable,
    replacementFailed,
    relaunchFailed,
  };
  Case errorCase = Case::invalidArchive;
  // The first two cases.
  std::optional<VantoAppBundleInstallerFailureDiagnostic> diagnostic;
  // replacementHelperLaunchTimedOut.
  std::optional<VantoAppBundleInstallerLaunchPhase> phase;
  // The two authorization cases.
  std::optional<std::int32_t> status;

  VantoUpdateInstallerError() = default;
  VantoUpdateInstallerError(Case c) : errorCase(c) {}
  bool operator==(const VantoUpdateInstallerError&) const = default;
  // The case's name ("invalidArchive"), for logs and the failure report.
  QString caseName() const;
};

class VantoUpdateInstallerException : public std::exception {
public:
  explicit VantoUpdateInstallerException(VantoUpdateInstallerError error)
      : error_(std::move(error)) {}
  const VantoUpdateInstallerError& error() const { return error_; }
  const char* what() const noexcept override;

private:
  VantoUpdateInstallerError error_;
  mutable QByteArray what_;
};

[[noreturn]] inline void throwInstallerError(VantoUpdateInstallerError::Case c) {
  throw VantoUpdateInstallerException(VantoUpdateInstallerError(c));
}

} // namespace zentact
