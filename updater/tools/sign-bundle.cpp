// Seals a release bundle (and nested bundles) with an Ed25519 key.
//   sign-bundle --key SEED_FILE [--team TEAM] BUNDLE   seal the bundle
//   sign-bundle --key SEED_FILE --public-key           print the public key (hex), the
//                                                      value for ZENTACT_UPDATE_TRUSTED_KEYS
// SEED_FILE holds the 32-byte seed as 64 hex digits. Exit status 0 on success, 1 on an
// argument error, 2 when sealing fails.

#include "updater/installer/BundleSeal.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QString keyPath, team, bundle;
  bool printPublicKey = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--key") && i + 1 < argc)
      keyPath = QString::fromLocal8Bit(argv[++i]);
    else if (!std::strcmp(arg, "--team") && i + 1 < argc)
      team = QString::fromLocal8Bit(argv[++i]);
    else if (!std::strcmp(arg, "--public-key"))
      printPublicKey = true;
    else if (arg[0] != '-' && bundle.isEmpty())
      bundle = QString::fromLocal8Bit(arg);
    else {
      std::fprintf(stderr, "sign-bundle: unexpected argument %s\n", arg);
      return 1;
    }
  }
  if (keyPath.isEmpty() || (bundle.isEmpty() && !printPublicKey)) {
    std::fprintf(stderr,
                 "usage: sign-bundle --key SEED_FILE [--team TEAM] BUNDLE | --public-key\n");
    return 1;
  }
  QFile keyFile(keyPath);
  if (!keyFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "sign-bundle: cannot read the key file\n");
    return 1;
  }
  const QByteArray seed = QByteArray::fromHex(keyFile.readAll().trimmed());
  try {
    if (printPublicKey) {
      std::printf("%s\n", zentact::bundleSealPublicKey(seed).toHex().constData());
      return 0;
    }
    zentact::signBundle(bundle, seed, team.isEmpty() ? std::nullopt : std::optional<QString>(team));
  } catch (const zentact::BundleSealError& error) {
    std::fprintf(stderr, "sign-bundle: %s\n", error.what());
    return 2;
  }
  return 0;
}
