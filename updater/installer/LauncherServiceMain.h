#pragma once
// The launcher service program's body: it serves one application over the socket it was
// started with (descriptor 3), after checking that the peer is the application that
// embeds the service, run by the service's own user.

namespace zentact {

inline constexpr int kLauncherServiceSocket = 3;
inline constexpr const char* kLauncherServiceExecutableName =
    "VantoLicensingUpdateInstallerLauncherService";

int launcherServiceProgramMain(int argc, char** argv);

} // namespace zentact
