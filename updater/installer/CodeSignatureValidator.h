#pragma once
// Decides whether a downloaded, unpacked application bundle may replace the running one:
// same product, genuinely newer, able to run here, complete, sealed by a trusted key and,
// when asked, by the expected team. Used by the application before the hand-off and by the
// installer right before the replacement. Holds nothing mutable; any thread (the log
// callback must be callable from any thread).

#include "updater/installer/InstallerError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentact {

struct VantoAppBundleUpdateHostIdentity {
  QString bundleIdentifier;
  QString applicationVersion;
  std::int64_t applicationBuild = 0;
  std::optional<QString> expectedTeamIdentifier;
  bool allowsSameBuildReplacement = false;
  bool operator==(const VantoAppBundleUpdateHostIdentity&) const = default;
};

struct SystemVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  // VERSION_ID of the os-release file ("12", "24.04"); zeros when it cannot be read.
  static SystemVersion fromOsRelease(const QString& path = QStringLiteral("/etc/os-release"));
};

class VantoAppBundleUpdateValidating {
public:
  virtual ~VantoAppBundleUpdateValidating() = default;
  // Throws VantoUpdateInstallerException on rejection.
  virtual void validateAppBundle(const QString& appBundlePath,
                                 const VantoAppBundleUpdateHostIdentity& hostIdentity) const = 0;
};

// The seal's wrapper: validate() and teamIdentifier() throw BundleSealError.
struct AppBundleCodeSignature {
  QString bundlePath;
  std::vector<QByteArray> trustedKeys;
  void validate() const;
  std::optional<QString> teamIdentifier() const;
};

class VantoAppBundleCodeSignatureValidator final : public VantoAppBundleUpdateValidating {
public:
  using DiagnosticLog = std::function<void(const QString&)>;
  // Without a log the lines go to the leveled log; without keys the build's trusted keys
  // apply; without a system version the os-release file's.
  explicit VantoAppBundleCodeSignatureValidator(
      DiagnosticLog diagnosticLog = {}, std::optional<std::vector<QByteArray>> trustedKeys = {},
      std::optional<SystemVersion> systemVersion = {});

  void validateAppBundle(const QString& appBundlePath,
                         const VantoAppBundleUpdateHostIdentity& hostIdentity) const override;

  // -1, 0, +1: the required version against the running system's.
  static int compareSystemVersion(const QString& required, const SystemVersion& running);

private:
  [[noreturn]] void reject(const QString& line, VantoUpdateInstallerError::Case errorCase) const;

  DiagnosticLog diagnosticLog_;
  std::vector<QByteArray> trustedKeys_;
  SystemVersion systemVersion_;
};

// "<empty>" for an empty value, line breaks written as \r and \n.
QString cleanedDiagnosticValue(const QString& value);

// Candidate bundles picked out of unpacked archives.
namespace VantoAppBundleFileSafety {
// The path itself when it is a real ".app" folder (inside the container when one is
// given); none when it is no application bundle; throws invalidArchive when it is one but
// unsafe (a link, outside the container, unreadable).
std::optional<QString> realDirectoryAppBundle(const QString& path,
                                              const std::optional<QString>& container);
bool isRealDirectoryAppBundle(const QString& path);
} // namespace VantoAppBundleFileSafety

} // namespace zentact
