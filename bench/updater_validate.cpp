// Validating a downloaded bundle's seal (every file hashed and compared with the signed
// manifest) beside sha256sum over the same files. The bundle: 5,000 files, 300 MB in all
// (UPDATER_BENCH_MB changes the size), in a temporary folder removed at the end.
// Aim: within 1.2 times sha256sum.

#include "updater/installer/BundleSeal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

constexpr int kFiles = 5000;

struct SealedBundle {
  QTemporaryDir dir;
  QString bundle;
  QByteArray seed = QByteArray(32, 3);

  SealedBundle() {
    const char* mb = std::getenv("UPDATER_BENCH_MB");
    const qint64 total = qint64(mb ? std::atoi(mb) : 300) * 1024 * 1024;
    bundle = dir.path() + QStringLiteral("/Zentact.app");
    std::mt19937 random(7);
    QByteArray block(static_cast<qsizetype>(total / kFiles), '\0');
    for (int i = 0; i < kFiles; ++i) {
      const QString folder = bundle + QStringLiteral("/Contents/Resources/%1").arg(i / 100);
      QDir().mkpath(folder);
      for (auto& byte : block) byte = static_cast<char>(random());
      QFile file(folder + QStringLiteral("/f%1.bin").arg(i));
      file.open(QIODevice::WriteOnly);
      file.write(block);
    }
    zentact::signBundle(bundle, seed, QStringLiteral("TEAM123456"));
  }
};

SealedBundle& fixture() {
  static SealedBundle bundle;
  return bundle;
}

void BM_VerifyBundleSeal(benchmark::State& state) {
  auto& f = fixture();
  const std::vector<QByteArray> keys{zentact::bundleSealPublicKey(f.seed)};
  for (auto _ : state) zentact::verifyBundleSeal(f.bundle, keys);
}
BENCHMARK(BM_VerifyBundleSeal)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: sha256sum over the same files (one process, the file list on its command line
// through xargs, as a person would check a folder).
void BM_Sha256sum(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("find \"$0\" -type f -print0 | xargs -0 sha256sum"), f.bundle});
    process.waitForFinished(-1);
  }
}
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
