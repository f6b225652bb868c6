// Reading and writing a 10,000-card vCard 3.0 text (every 20th card with an inline
// photo of about 8 KB), reported in MB/s of vCard text.
//
// ZENTACT_BENCH_VCF_OUT=<path> also writes the corpus there as UTF-8, so that another
// parser (scripts/bench-vcard-compare runs KContacts) can read the very same file.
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
    QByteArray photo;
    for (int i = 0; i < 6000; ++i) photo += char((i * 131) & 0xff);
    const QString photo64 = QString::fromLatin1(photo.toBase64());
    QString out;
    out.reserve(12 * 1024 * 1024);
    for (int i = 0; i < 10000; ++i) {
      const QString n = QString::number(i);
      out += u"BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Zentact//Bench//EN\r\n"_qs;
      out += u"N:Müller-"_qs + n + u";Jürgen;Maria;Dr.;\r\nFN:Dr. Jürgen Maria Müller-"_qs + n +
             u"\r\n"_qs;
      out += u"ORG:Acme\\, Inc.;Research & Development\r\nTITLE:Senior Engineer\r\n"_qs;
      out += u"item1.EMAIL;type=INTERNET;type=pref:juergen"_qs + n +
             u"@example.com\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"_qs;
      out += u"EMAIL;type=INTERNET;type=HOME:j"_qs + n + u"@example.org\r\n"_qs;
      out += u"TEL;type=CELL;type=VOICE;type=pref:+49 170 555"_qs + n +
             u"\r\nTEL;type=WORK:+49 30 1234 "_qs + n + u"\r\n"_qs;
      out += u"item2.ADR;type=HOME;type=pref:;;Hauptstraße "_qs + n +
             u";Berlin;;10115;Germany\r\nitem2.X-ABADR:de\r\n"_qs;
      out +=
          u"NOTE:Met at the conference\\, 2019.\\nLikes coffee\\; black. Prefers e-mail over phone "
          u"calls and lo\r\n"
          " ng meetings\\, speaks German\\, English and a bit of French.\r\n"_qs;
      out +=
          u"CATEGORIES:Work,Berlin,VIP\r\nBDAY;value=date:1980-06-01\r\nREV:2023-10-01T12:00:00Z\r\n"_qs;
      out += u"UID:5AD380FD-B2DE-4261-BA99-"_qs + n.rightJustified(12, u'0') + u"\r\n"_qs;
      if (i % 20 == 0) {
        out += u"PHOTO;ENCODING=b;TYPE=JPEG:"_qs;
        for (qsizetype p = 0; p < photo64.size(); p += 74)
          out += (p ? u" "_qs : QString()) + photo64.mid(p, 74) + u"\r\n"_qs;
      }
      out += u"END:VCARD\r\n"_qs;
    }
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
