// The installer program as the tests run it: it trusts the test fixtures' key instead of
// the build's release keys.
#include "updater/installer/BundleSeal.h"
#include "updater/installer/InstallerMain.h"

int main(int argc, char** argv) {
  return zentact::installerProgramMain(argc, argv,
                                       {zentact::bundleSealPublicKey(QByteArray(32, 7))});
}
