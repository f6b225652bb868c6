#pragma once
// What crosses the socket between the application and the launcher service: the
// replacement message, the one reply (a launch result) and the progress events, each a
// property-list dictionary of strings, booleans and integers. Values from the other side
// are read leniently by type, never trusted. Plain values; any thread.

#include "updater/installer/LaunchRefusal.h"
#include "updater/installer/Requests.h"

#include "basis/values/Value.h"

namespace zentact {

namespace VantoAppBundleInstallerLauncherServiceInfo {
inline const QString serviceNameSuffix =
    QStringLiteral(".VantoLicensing.UpdateInstallerLauncherService");
inline const QString fallbackServiceName =
    QStringLiteral("com.ostrel.VantoLicensing.UpdateInstallerLauncherService");
QString serviceName(const std::optional<QString>& hostBundleIdentifier);
} // namespace VantoAppBundleInstallerLauncherServiceInfo

struct VantoAppBundleXPCReplacementMessage {
  VantoAppBundleReplacementRequest request;
  basis::Value propertyList() const;
  // Throws VantoAppBundleInstallerLaunchRefusal (malformedMessage, invalidLaunchUserContext).
  static VantoAppBundleReplacementRequest parse(const basis::Value& message);
};

struct VantoAppBundleXPCReplacementLaunch {
  VantoAppBundleReplacementRequest request;
  std::int32_t hostProcessIdentifier = 0;
  bool operator==(const VantoAppBundleXPCReplacementLaunch&) const = default;
};

basis::Value xpcDictionary(const VantoAppBundleReplacementLaunchResult& result);
// Always a result: anything unreadable is the fixed protocol failure of phase xpcReply.
VantoAppBundleReplacementLaunchResult launchResultFromXpcDictionary(const basis::Value& dictionary);

basis::Value xpcDictionary(const VantoAppBundleInstallerLaunchProgress& progress);
std::optional<VantoAppBundleInstallerLaunchProgress> launchProgressFromXpcDictionary(
    const basis::Value& dictionary);

} // namespace zentact
