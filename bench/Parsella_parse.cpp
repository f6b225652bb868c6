// Parsing generated signatures (names, titles, companies, phones, e-mail addresses, US,
// UK and German addresses) on one thread and on 16, beside the floor of running the
// parser's 19 patterns once over each text with ICU directly. Counters: time per
// signature and the shared match cache's hit rate over the run.
#include "Parsella/Parser/Parsella.h"
#include "Parsella/Pipeline/RegexMatchCache.h"

#include <benchmark/benchmark.h>

#include <unicode/regex.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using zentact::Parsella;

constexpr int kSignatures = 10000;
constexpr int kThreads = 16;

const std::vector<QString>& signatures() {
  static const std::vector<QString> texts = [] {
    const QStringList first = {"Anna",   "John", "Maria", "Lukas",
                               "Sophie", "Jan",  "Emily", "Carlos"};
    const QStringList last = {"Berg",   "Smith",    "Lopez",  "Weber",
                              "Martin", "de Vries", "Carter", "Garcia"};
    const QStringList titles = {"Product Manager", "Senior Engineer",   "Head of Sales", "CEO",
                                "Account Manager", "Marketing Director"};
    const QStringList companies = {"Acme Corp",   "Globex Ltd",    "Datenwerk GmbH",
                                   "Initech Inc", "Umbrella Labs", "Nordlicht AG"};
    const QStringList addresses = {"1200 Market Street\nSan Francisco, CA 94103",
                                   "10 Downing Street\nLondon SW1A 2AA\nUnited Kingdom",
                                   "Hauptstraße 12\n10115 Berlin\nDeutschland"};
    const QStringList phones = {"+1 415 555 0134", "+44 20 7946 0958", "+49 30 1234567"};
    std::mt19937 random(7);
    auto pick = [&](const QStringList& list) { return list[random() % list.size()]; };
    std::vector<QString> out;
    out.reserve(kSignatures);
    for (int i = 0; i < kSignatures; ++i) {
      const QString given = pick(first);
      const QString family = pick(last);
      const QString company = pick(companies);
      const QString domain = company.section(u' ', 0, 0).toLower() + QStringLiteral(".com");
      QStringList lines = {
          given + u' ' + family,
          pick(titles),
          company,
          pick(addresses),
          QStringLiteral("Phone: ") + pick(phones),
          given.toLower() + u'.' + QString(family).remove(u' ').toLower() + u'@' + domain,
          QStringLiteral("www.") + domain};
      if (i % 3 == 0) lines.prepend(QStringLiteral("Best regards,"));
      out.push_back(lines.join(u'\n'));
    }
    return out;
  }();
  return texts;
}

void parseShare(benchmark::State& state) {
  const std::vector<QString>& texts = signatures();
  const int threads = state.threads();
  // Every run starts from an empty cache.
  if (state.thread_index() == 0) Parsella::flushCaches();
  const auto before = zentact::RegexMatchCache::shared().statistics();
  for (auto _ : state) {
    Parsella parser(zentact::NameOrder::firstLast, std::nullopt, false);
    for (size_t i = static_cast<size_t>(state.thread_index()); i < texts.size();
         i += static_cast<size_t>(threads))
      benchmark::DoNotOptimize(parser.parseNow(texts[i]));
  }
  state.SetItemsProcessed(state.iterations() * kSignatures / threads);
  if (state.thread_index() == 0) {
    const auto after = zentact::RegexMatchCache::shared().statistics();
    const double lookups = static_cast<double>(after.lookups - before.lookups);
    state.counters["cache_hit_rate"] =
        lookups > 0 ? static_cast<double>(after.hits - before.hits) / lookups : 0;
  }
}

void BM_ParseSignatures(benchmark::State& state) {
  parseShare(state);
}
BENCHMARK(BM_ParseSignatures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseSignatures)
    ->Iterations(1)
    ->Threads(kThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: each of the 19 patterns compiled once and run over every text.
void BM_PatternFloor(benchmark::State& state) {
  std::vector<std::unique_ptr<icu::RegexPattern>> patterns;
  for (size_t slot = 0; slot < Parsella::kExpressionCount; ++slot) {
    const QString pattern = Parsella::builtInPattern(static_cast<Parsella::ExpressionSlot>(slot));
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), pattern.size()), 0,
        error, status));
    if (U_SUCCESS(status)) patterns.push_back(std::move(compiled));
  }
  const std::vector<QString>& texts = signatures();
  for (auto _ : state) {
    for (const QString& text : texts) {
      const icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), text.size());
      for (const auto& pattern : patterns) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(u, status));
        while (U_SUCCESS(status) && matcher->find(status)) benchmark::ClobberMemory();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kSignatures);
}
BENCHMARK(BM_PatternFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
