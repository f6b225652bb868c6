// The launcher service as the end-to-end tests run it: the user it launches for has the
// home folder $ZENTACT_TEST_USER_HOME, so the failure report's place lies in the test's
// own folders rather than the real user's.
#include "updater/installer/LauncherServiceMain.h"

#include <QString>

#include <cstdlib>

int main(int argc, char** argv) {
  return zentact::launcherServiceProgramMain(argc, argv, [] {
    auto user = zentact::VantoAppBundleLaunchdUserContext::currentProcess();
    if (const char* home = std::getenv("ZENTACT_TEST_USER_HOME")) user.homeDirectory = QString::fromLocal8Bit(home);
    return user;
  });
}
