#pragma once
// The launcher service program's body: it serves one application over the socket it was
// started with (descriptor 3), after checking that the peer is the application that
// embeds the service, run by the service's own user.

#include "updater/installer/Requests.h"

#include <functional>

namespace zentact {

inline constexpr int kLauncherServiceSocket = 3;
inline constexpr const char* kLauncherServiceExecutableName =
    "VantoLicensingUpdateInstallerLauncherService";

// launchUserContextProvider: the user the installer runs and relaunches for; this
// process's own unless given (test programs give one with a home of their own).
int launcherServiceProgramMain(int argc, char** argv,
                               std::function<VantoAppBundleLaunchdUserContext()> launchUserContextProvider = {});

} // namespace zentact
