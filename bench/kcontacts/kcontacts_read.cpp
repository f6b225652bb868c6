// Baseline of the vCard reading benchmark: KDE's KContacts parser (Qt 5) reading a
// vCard file. Built as its own program so Qt 5 never shares a process with Qt 6.
//
//   bench_kcontacts_read <file.vcf> [runs]
// prints the best of the runs: "kcontacts_read: <cards> cards, <ms> ms, <MB/s> MB/s".

#include <KContacts/VCardConverter>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file.vcf> [runs]\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QByteArray bytes = file.readAll();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  KContacts::VCardConverter converter;
  std::vector<double> times;
  int cards = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto list = converter.parseVCards(bytes);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    cards = list.size();
    times.push_back(took.count());
  }
  // The median, as the Vcardine benchmark reports it: on a shared machine the best run
  // of one program against the median of the other would favour the first.
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("kcontacts_read: %d cards, %.1f ms, %.1f MB/s (median of %d)\n", cards,
              median * 1000.0, bytes.size() / median / 1e6, runs);
  return 0;
}
