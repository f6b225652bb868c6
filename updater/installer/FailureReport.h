#pragma once
// The report the installer leaves when a replacement fails, read by the application at
// its next start. A binary property list {errorDescription, failedAt, attemptIdentifier?}
// in "<Application Support>/<bundle identifier>/SeamlessInstaller/", as the base report
// "VantoLicensingUpdateInstallerFailure.plist" and, for an attempt with an identifier, a
// copy named "VantoLicensingUpdateInstallerFailure-<percent-encoded id>.plist".
//
// Plain synchronous file operations, no locks: writer and reader are different
// processes, and atomic writes keep a reader from seeing half a file.

#include "basis/time/Date.h"

#include <QString>

#include <optional>

namespace zentact {

struct VantoAppBundleUpdateFailureReport {
  QString errorDescription;
  basis::Date failedAt;
  std::optional<QString> attemptIdentifier;
  bool operator==(const VantoAppBundleUpdateFailureReport&) const = default;
};

class VantoAppBundleUpdateFailureReportStore {
public:
  static inline const QString reportFileName =
      QStringLiteral("VantoLicensingUpdateInstallerFailure.plist");

  // "<applicationSupport>/<bundleIdentifier>/SeamlessInstaller/<reportFileName>"; none for
  // an empty identifier (or one that is no plain file name).
  static std::optional<QString> reportURL(const QString& bundleIdentifier,
                                          const QString& applicationSupport);
  // The user's Application Support folder under a home folder: the XDG data folder's.
  static std::optional<QString> userApplicationSupportReportURL(const QString& bundleIdentifier,
                                                                const QString& homeDirectory);
  // The same inside the per-application data folder of a sandboxed (Flatpak) run.
  static std::optional<QString> sandboxContainerReportURL(const QString& bundleIdentifier,
                                                          const QString& homeDirectory);
  // The attempt report beside a base report; none for an absent, empty or overlong
  // (over 128 UTF-8 bytes) identifier.
  static std::optional<QString> attemptReportURL(const QString& baseReportURL,
                                                 const std::optional<QString>& attemptIdentifier);

  // Under this process's own Application Support folder (basis's data root).
  std::optional<QString> reportURL(const QString& bundleIdentifier) const;

  // Throws basis::Exception on a file-system failure. The attempt copy is written first.
  void writeFailureReport(const QString& errorDescription, const QString& reportURL,
                          basis::Date failedAt,
                          const std::optional<QString>& attemptIdentifier) const;
  // Writes nothing when there is no default report URL for the identifier.
  void writeFailureReportForBundle(const QString& errorDescription, const QString& bundleIdentifier,
                                   basis::Date failedAt,
                                   const std::optional<QString>& attemptIdentifier) const;

  // The preferred attempt's report when it exists (removing it, the base report and every
  // other attempt report), else the base report (removing it and the attempt report it
  // names). An unreadable report reads as "Unknown helper failure". Never throws.
  std::optional<VantoAppBundleUpdateFailureReport> consumeFailureReport(
      const QString& bundleIdentifier, const std::optional<QString>& preferredAttemptIdentifier,
      basis::Date now) const;

  static QByteArray encode(const VantoAppBundleUpdateFailureReport& report);
  static std::optional<VantoAppBundleUpdateFailureReport> decode(const QByteArray& bytes);
};

} // namespace zentact
