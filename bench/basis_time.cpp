// Date text and calendar arithmetic on the paths that sync clients hit for every value.
// Baseline: a formatter made per call, the cost that shared formatters avoid.

#include "basis/time/Calendar.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/ISO8601DateFormatter.h"

#include <benchmark/benchmark.h>

namespace {

const basis::Date kDate(731340429.123); // 2024-03-05T14:07:09.123Z

void BM_IsoFormatShared(benchmark::State& state) {
  const basis::ISO8601DateFormatter formatter(0xF73);
  for (auto _ : state) benchmark::DoNotOptimize(formatter.string(kDate));
}
BENCHMARK(BM_IsoFormatShared);

void BM_IsoParseShared(benchmark::State& state) {
  const basis::ISO8601DateFormatter formatter(0xF73);
  const QString text = QStringLiteral("2024-03-05T14:07:09.123+01:00");
  for (auto _ : state) benchmark::DoNotOptimize(formatter.date(text));
}
BENCHMARK(BM_IsoParseShared);

void BM_IsoParseFormatterPerCall(benchmark::State& state) {
  const QString text = QStringLiteral("2024-03-05T14:07:09.123+01:00");
  for (auto _ : state) benchmark::DoNotOptimize(basis::ISO8601DateFormatter(0xF73).date(text));
}
BENCHMARK(BM_IsoParseFormatterPerCall);

void BM_CalendarComponents(benchmark::State& state) {
  basis::Calendar calendar;
  calendar.setTimeZone(*basis::TimeZone::withIdentifier(QStringLiteral("America/New_York")));
  const basis::CalendarUnits units = {basis::CalendarUnit::year,   basis::CalendarUnit::month,
                                      basis::CalendarUnit::day,    basis::CalendarUnit::hour,
                                      basis::CalendarUnit::minute, basis::CalendarUnit::second};
  for (auto _ : state) benchmark::DoNotOptimize(calendar.components(units, kDate));
}
BENCHMARK(BM_CalendarComponents);

void BM_CalendarAddMonth(benchmark::State& state) {
  basis::Calendar calendar;
  for (auto _ : state)
    benchmark::DoNotOptimize(calendar.dateByAdding(basis::CalendarUnit::month, 1, kDate));
}
BENCHMARK(BM_CalendarAddMonth);

} // namespace
