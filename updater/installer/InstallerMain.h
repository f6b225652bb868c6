#pragma once
// The installer program's body: read the options, wait until the application that asked
// for the update has quit, replace it, relaunch it, and on failure leave a failure report
// for the launch user. Runs on the main thread only.

#include "updater/installer/InstallerArguments.h"
#include "updater/installer/ReplacementExecutor.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace zentact {

inline constexpr const char* kRuntimeCheckLine = "VantoLicensing updater runtime check passed";

// Relaunches as the launch user when running as root (setgid, setuid, exec in a detached
// process), else like the workspace relauncher.
class VantoAppBundleLaunchdRelauncher final : public VantoAppBundleReplacementRelaunching {
public:
  VantoAppBundleLaunchdRelauncher(
      std::shared_ptr<VantoAppBundleReplacementRelaunching> workspaceRelauncher,
      std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker,
      std::optional<VantoAppBundleLaunchdUserContext> launchUserContext);
  bool relaunchApplication(const QString& appBundlePath) override;

private:
  std::shared_ptr<VantoAppBundleReplacementRelaunching> workspaceRelauncher_;
  std::shared_ptr<VantoAppBundleReplacementPrivilegeChecking> privilegeChecker_;
  std::optional<VantoAppBundleLaunchdUserContext> launchUserContext_;
};

struct VantoLicensingUpdateInstallerMain {
  // The whole program for an argument vector without the program path; returns the exit
  // status (0 or 1). Bundles are checked against the given keys.
  static int run(const QStringList& arguments, const std::vector<QByteArray>& trustedKeys,
                 std::FILE* out = stdout, std::FILE* err = stderr);
  static void recordFailureReportIfPossible(const QString& errorText,
                                            const VantoLicensingUpdateInstallerArguments& arguments,
                                            std::FILE* err);
  // Hands a report written with root rights to the launch user through a descriptor that
  // refuses to follow a link, once it is known to be the regular file just written.
  static void setFailureReportOwnerIfPossible(const QString& reportURL,
                                              const QByteArray& writtenBytes,
                                              const VantoAppBundleLaunchdUserContext& user);
};

// main() of both installer programs.
int installerProgramMain(int argc, char** argv, const std::vector<QByteArray>& trustedKeys);

} // namespace zentact
