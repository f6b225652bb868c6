// The installer program, started by the launcher service as a detached job.
#include "updater/installer/BundleSeal.h"
#include "updater/installer/InstallerMain.h"

int main(int argc, char** argv) {
  return zentact::installerProgramMain(argc, argv, zentact::builtInTrustedUpdateKeys());
}
