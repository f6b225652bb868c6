// Conference detection over 10,000 event descriptions, one in five holding a meeting
// link: cold (a fresh detector, every text examined) and cached (every text answered
// from the cache), beside one pass of basis's link detector over the same texts, the
// floor of any link-finding work.

#include "Confluxa/ConferenceDetector.h"
#include "basis/links/LinkDetector.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

QStringList descriptions() {
  static const QStringList texts = [] {
    const QStringList links = {
        QStringLiteral("https://us02web.zoom.us/j/8551234%1?pwd=abcDEF"),
        QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting_%1%40thread.v2/0"),
        QStringLiteral("https://meet.google.com/abc-defg-%1"),
        QStringLiteral("https://acme.webex.com/meet/room%1"),
        QStringLiteral("https://meet.jit.si/Standup%1"),
    };
    QStringList result;
    for (int i = 0; i < 10000; ++i) {
      QString text = QStringLiteral(
                         "Weekly planning %1\nAgenda: review the roadmap, budget for Q%2 and "
                         "hiring. Notes at https://wiki.example.com/page/%1 before the call.\n"
                         "Room 4.%2, second floor.")
                         .arg(i)
                         .arg(i % 4);
      if (i % 5 == 0)
        text += QStringLiteral("\nJoin: ") +
                links[(i / 5) % links.size()].arg(i % 1000, 3, 10, QLatin1Char('0'));
      result.append(text);
    }
    return result;
  }();
  return texts;
}

void BM_DetectCold(benchmark::State& state) {
  const QStringList texts = descriptions();
  for (auto _ : state) {
    zentact::ConferenceDetector detector;
    int found = 0;
    for (const QString& text : texts) found += detector.detectWithoutCache(text) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_DetectCold)->Unit(benchmark::kMillisecond);

void BM_DetectCached(benchmark::State& state) {
  const QStringList texts = descriptions();
  zentact::ConferenceDetector detector;
  for (const QString& text : texts) detector.detect(text);
  for (auto _ : state) {
    int found = 0;
    for (const QString& text : texts) found += detector.detect(text) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_DetectCached)->Unit(benchmark::kMillisecond);

void BM_LinkDetectorFloor(benchmark::State& state) {
  const QStringList texts = descriptions();
  for (auto _ : state) {
    size_t links = 0;
    for (const QString& text : texts) links += basis::detectLinks(text).size();
    benchmark::DoNotOptimize(links);
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_LinkDetectorFloor)->Unit(benchmark::kMillisecond);

} // namespace
