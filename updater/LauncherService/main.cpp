// The launcher service, started by the application from its bundle over a socket pair.
#include "updater/installer/LauncherServiceMain.h"

int main(int argc, char** argv) {
  return zentact::launcherServiceProgramMain(argc, argv);
}
