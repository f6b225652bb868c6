// Reading and writing a 10,000-card vCard 3.0 text (every 20th card with an inline
// photo of about 8 KB), reported in MB/s of vCard text.
//
// ZENTACT_BENCH_VCF_OUT=<path> also writes the corpus there as UTF-8, so that another
// parser (scripts/bench-vcard-compare runs KContacts) can read the very same file.
#include "VCardBenchCorpus.h"
#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardUtils.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdlib>

using namespace zentact::vcard;

namespace {

const QString& corpus() {
  static const QString text = [] {
    QString out = vCardBenchCorpus(true, false);
    if (const char* path = std::getenv("ZENTACT_BENCH_VCF_OUT")) {
      QFile file(QString::fromLocal8Bit(path));
      if (file.open(QIODevice::WriteOnly)) file.write(out.toUtf8());
    }
    return out;
  }();
  return text;
}

// Freeing the cards is left out of the timing, as the KContacts program leaves out
// freeing its list: both measure reading.
void BM_ReadCards(benchmark::State& state) {
  const QString& text = corpus();
  const qint64 bytes = text.toUtf8().size();
  for (auto _ : state) {
    auto cards = VCard::vCardsFromString(text);
    benchmark::DoNotOptimize(cards);
    state.PauseTiming();
    cards.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["cards"] = 10000;
}
BENCHMARK(BM_ReadCards)->Unit(benchmark::kMillisecond);

// From the bytes of a file: charset guessing and decoding included, as a baseline
// parser that takes bytes does it. Wall-clock time, as the KContacts program measures.
void BM_ReadFileBytes(benchmark::State& state) {
  const QByteArray bytes = corpus().toUtf8();
  for (auto _ : state) {
    auto cards = VCard::vCardsFromString(VCardUtils::stringFromData(bytes, QString()));
    benchmark::DoNotOptimize(cards);
    state.PauseTiming();
    cards.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two shapes of damaged input that once took quadratic time: one long folded line
// without a colon, and a long quoted-printable note broken by soft breaks. Linear
// reading shows as the same MB/s at every size.
QString longFoldedLineWithoutColon(qsizetype bytes) {
  QString out = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE");
  for (qsizetype n = 0; n < bytes; n += 74) out += QString(74, u'x') + QStringLiteral("\r\n ");
  return out + QStringLiteral("x\r\nEND:VCARD\r\n");
}

QString longQuotedPrintableNote(qsizetype bytes) {
  QString out = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:");
  for (qsizetype n = 0; n < bytes; n += 40)
    out += QStringLiteral("Caf=C3=A9 au lait, two sugars =\r\n");
  return out + QStringLiteral("end\r\nEND:VCARD\r\n");
}

void readDamaged(benchmark::State& state, QString (*make)(qsizetype)) {
  const QString text = make(state.range(0));
  for (auto _ : state) {
    auto cards = VCard::vCardsFromString(text);
    benchmark::DoNotOptimize(cards);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ReadLongFoldedLineWithoutColon(benchmark::State& state) {
  readDamaged(state, longFoldedLineWithoutColon);
}
BENCHMARK(BM_ReadLongFoldedLineWithoutColon)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ReadLongQuotedPrintableNote(benchmark::State& state) {
  readDamaged(state, longQuotedPrintableNote);
}
BENCHMARK(BM_ReadLongQuotedPrintableNote)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_WriteCards(benchmark::State& state) {
  const auto cards = *VCard::vCardsFromString(corpus());
  VCardDateFormatter formatter;
  qint64 bytes = 0;
  for (auto _ : state) {
    QString out;
    for (const auto& card : cards) card->generate(out, 3, formatter);
    bytes = out.toUtf8().size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteCards)->Unit(benchmark::kMillisecond);

} // namespace
