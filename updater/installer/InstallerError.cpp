#include "updater/installer/InstallerError.h"

namespace zentact {

QString VantoUpdateInstallerError::caseName() const {
  using C = Case;
  switch (errorCase) {
    case C::replacementHelperLaunchFailed:
      return QStringLiteral("replacementHelperLaunchFailed");
    case C::replacementHelperProtocolFailure:
      return QStringLiteral("replacementHelperProtocolFailure");
    case C::replacementHelperLaunchTimedOut:
      return QStringLiteral("replacementHelperLaunchTimedOut");
    case C::authorizationDenied:
      return QStringLiteral("authorizationDenied");
    case C::authorizationCancelled:
      return QStringLiteral("authorizationCancelled");
    case C::missingArchiveURL:
      return QStringLiteral("missingArchiveURL");
    case C::downloadFailed:
      return QStringLiteral("downloadFailed");
    case C::writeFailed:
      return QStringLiteral("writeFailed");
    case C::unzipFailed:
      return QStringLiteral("unzipFailed");
    case C::launchFailed:
      return QStringLiteral("launchFailed");
    case C::invalidArchive:
      return QStringLiteral("invalidArchive");
    case C::noAppBundleFound:
      return QStringLiteral("noAppBundleFound");
    case C::multipleAppBundlesFound:
      return QStringLiteral("multipleAppBundlesFound");
    case C::bundleIdentifierMismatch:
      return QStringLiteral("bundleIdentifierMismatch");
    case C::teamIdentifierMismatch:
      return QStringLiteral("teamIdentifierMismatch");
    case C::nonNewerBundleVersion:
      return QStringLiteral("nonNewerBundleVersion");
    case C::minimumOSVersionUnsupported:
      return QStringLiteral("minimumOSVersionUnsupported");
    case C::missingExecutable:
      return QStringLiteral("missingExecutable");
    case C::signatureValidationFailed:
      return QStringLiteral("signatureValidationFailed");
    case C::replacementHelperUnavailable:
      return QStringLiteral("replacementHelperUnavailable");
    case C::replacementLaunchFailed:
      return QStringLiteral("replacementLaunchFailed");
    case C::destinationNotWritable:
      return QStringLiteral("destinationNotWritable");
    case C::replacementFailed:
      return QStringLiteral("replacementFailed");
    case C::relaunchFailed:
      return QStringLiteral("relaunchFailed");
  }
  return QString();
}

const char* VantoUpdateInstallerException::what() const noexcept {
  if (what_.isEmpty()) what_ = error_.caseName().toUtf8();
  return what_.constData();
}

} // namespace zentact
