#pragma once
// Puts a staged application bundle in place of the installed one inside the installer:
// checks, backup beside the installed bundle, move into place, relaunch, clean-up, and
// the way back when a step fails. Synchronous on the caller's thread; the executor and
// its collaborators keep nothing between calls.

#include "updater/installer/Requests.h"

#include <functional>
#include <memory>

namespace zentact {

class VantoAppBundleReplacementRelaunching {
public:
  virtual ~VantoAppBundleReplacementRelaunching() = default;
  virtual bool relaunchApplication(const QString& appBundlePath) = 0;
};

class VantoAppBundleReplacementPermissionChecking {
public:
  virtual ~VantoAppBundleReplacementPermissionChecking() = default;
  virtual bool destinationParentIsWritable(const QString& destination) = 0;
};

class VantoAppBundleReplacementPrivilegeChecking {
public:
  virtual ~VantoAppBundleReplacementPrivilegeChecking() = default;
  virtual bool processCanReplaceNonWritableDestination() = 0;
};

class VantoAppBundleReplacementOwnershipMatching {
public:
  virtual ~VantoAppBundleReplacementOwnershipMatching() = default;
  virtual bool processCanMatchInstalledOwnership(const QString& installedApplication) = 0;
  // Gives the tree at root the owner and group of the item at toMatch; throws
  // VantoUpdateInstallerException (replacementFailed) on failure.
  virtual void matchOwnerAndGroupOfItem(const QString& root, const QString& toMatch) = 0;
};

// Starts the bundle's executable (Contents/MacOS/<CFBundleExecutable>) as a detached process.
class VantoAppBundleWorkspaceRelauncher final : public VantoAppBundleReplacementRelaunching {
public:
  bool relaunchApplication(const QString& appBundlePath) override;
};

// Writes and removes an empty probe file beside the destination.
class VantoAppBundleReplacementWriteProbe final
    : public VantoAppBundleReplacementPermissionChecking {
public:
  bool destinationParentIsWritable(const QString& destination) override;
};

// True exactly when the effective user is root.
class VantoAppBundleReplacementProcessPrivilegeChecker final
    : public VantoAppBundleReplacementPrivilegeChecking {
public:
  bool processCanReplaceNonWritableDestination() override;
};

// Owner and group through descriptors opened with O_PATH|O_NOFOLLOW: a link is changed
// itself, never its target.
class VantoAppBundleReplacementOwnershipMatcher final
    : public VantoAppBundleReplacementOwnershipMatching {
public:
  bool processCanMatchInstalledOwnership(const QString& installedApplication) override;
  void matchOwnerAndGroupOfItem(const QString& root, const QString& toMatch) override;
};

struct VantoAppBundleReplacementResult {
  QString installedApplicationURL;
  QString backupApplicationURL;
  bool operator==(const VantoAppBundleReplacementResult&) const = default;
};

class VantoAppBundleReplacementExecutor {
public:
  using DiagnosticLog = std::function<void(const QString&)>;
  // Absent permission checker, ownership matcher or validator: the defaults above and a
  // code-signature validator with the build's trusted keys; absent log: the system log.
  VantoAppBundleReplacementExecutor(
      std::shared_ptr<VantoAppBundleReplacementRelaunching> relauncher,
      std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker,
      std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker,
      std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher,
      DiagnosticLog diagnosticLog,
      std::shared_ptr<const VantoAppBundleUpdateValidating> validator = nullptr);

  // Throws VantoUpdateInstallerException; on failure relaunches whatever application then
  // stands at the installed path.
  VantoAppBundleReplacementResult executeReplacement(
      const VantoAppBundleReplacementRequest& request);

  // The UUID-named folder directly inside a "SeamlessInstaller" folder that holds `folder`
  // (itself or one of its seven nearest ancestors); none otherwise.
  static std::optional<QString> seamlessInstallerAttemptRoot(const QString& folder);
  // Moves within a file system by rename, across file systems by copy then remove.
  static bool moveItem(const QString& from, const QString& to);

private:
  VantoAppBundleReplacementResult performReplacement(
      const VantoAppBundleReplacementRequest& request);
  void releaseStagedAppFromQuarantineIfPossible(const QString& staged);
  void cleanupAfterSuccessfulReplacement(const QString& backup, const QString& staged);

  std::shared_ptr<VantoAppBundleReplacementRelaunching> relauncher_;
  std::shared_ptr<VantoAppBundleReplacementPermissionChecking> permissionChecker_;
  std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker_;
  std::shared_ptr<VantoAppBundleReplacementOwnershipMatching> ownershipMatcher_;
  DiagnosticLog diagnosticLog_;
  std::shared_ptr<const VantoAppBundleUpdateValidating> validator_;
};

// The bundle's executable (Contents/MacOS/<CFBundleExecutable>); none when the
// information property list does not name a plain file name.
std::optional<QString> bundleExecutablePath(const QString& appBundlePath);

// The extended attributes that mark a downloaded file's origin, standing for quarantine.
inline constexpr const char* kOriginAttributes[] = {"user.xdg.origin.url", "user.xdg.referrer.url"};

} // namespace zentact
