// Grapheme counting and folded comparison over a few megabytes of mixed text, the two
// operations that run over every name when contacts are listed, searched and sorted.
// Baseline: QString::size() and QString::compare(Qt::CaseInsensitive), which neither
// count user-perceived characters nor fold diacritics, for scale.

#include "basis/text/CaseMapping.h"
#include "basis/text/Collator.h"
#include "basis/text/Graphemes.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

// About 2 MB of UTF-16: Latin with accents, decomposed marks, CJK and emoji sequences.
const QString& corpus() {
  static const QString text = [] {
    const QString piece = QStringLiteral(
        u"Zoë Ångström e\u0301lan 李小龍 👨‍👩‍👧 🇩🇪 👍🏽 Straße "
        u"ｶﾞ ");
    QString out;
    while (out.size() < 1'000'000) out += piece;
    return out;
  }();
  return text;
}

QStringList names() {
  QStringList out;
  const QStringList stems{u"Élodie"_qs, u"elodie"_qs,     u"Øyvind"_qs,
                          u"JOSÉ"_qs,   u"jose\u0301"_qs, u"Ｍａｒｙ"_qs};
  for (int i = 0; out.size() < 20'000; ++i)
    out.append(stems[i % stems.size()] + QString::number(i));
  return out;
}

void GraphemeCount(benchmark::State& state) {
  const QString& text = corpus();
  for (auto _ : state) benchmark::DoNotOptimize(basis::graphemeCount(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(GraphemeCount)->Unit(benchmark::kMillisecond);

void Utf16SizeBaseline(benchmark::State& state) {
  const QString& text = corpus();
  for (auto _ : state) benchmark::DoNotOptimize(text.size());
}
BENCHMARK(Utf16SizeBaseline);

void FoldedCompare(benchmark::State& state) {
  const QStringList list = names();
  const basis::FoldOptions options = basis::FoldCase | basis::FoldDiacritics | basis::FoldWidth;
  for (auto _ : state) {
    int equal = 0;
    for (qsizetype i = 1; i < list.size(); ++i)
      equal += basis::equalFolded(list[i - 1], list[i], options);
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * (list.size() - 1));
}
BENCHMARK(FoldedCompare)->Unit(benchmark::kMillisecond);

void CollatorCompare(benchmark::State& state) {
  const QStringList list = names();
  const auto collator = basis::Collator::caseAndDiacriticInsensitive(u"en");
  for (auto _ : state) {
    int equal = 0;
    for (qsizetype i = 1; i < list.size(); ++i) equal += collator.equal(list[i - 1], list[i]);
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * (list.size() - 1));
}
BENCHMARK(CollatorCompare)->Unit(benchmark::kMillisecond);

void CaseInsensitiveCompareBaseline(benchmark::State& state) {
  const QStringList list = names();
  for (auto _ : state) {
    int equal = 0;
    for (qsizetype i = 1; i < list.size(); ++i)
      equal += list[i - 1].compare(list[i], Qt::CaseInsensitive) == 0;
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * (list.size() - 1));
}
BENCHMARK(CaseInsensitiveCompareBaseline)->Unit(benchmark::kMillisecond);

} // namespace
