// Property-list and JSON round trips of an address-book-sized Value (2,000 contacts),
// the shapes preferences, sync state and archives are stored in.
// Baseline for JSON: QJsonDocument over the same text, for scale.

#include "basis/values/Json.h"
#include "basis/values/PropertyList.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

namespace {

const basis::Value& book() {
  static const basis::Value value = [] {
    basis::Value contacts;
    for (int i = 0; i < 2000; ++i) {
      basis::Value c;
      c.insert(QStringLiteral("name"), QStringLiteral("Zoë Ångström %1").arg(i));
      c.insert(QStringLiteral("id"), i);
      c.insert(QStringLiteral("score"), i * 0.25);
      c.insert(QStringLiteral("vip"), i % 7 == 0);
      c.insert(QStringLiteral("emails"),
               basis::Value::Array{QStringLiteral("z%1@example.com").arg(i), "office@example.com"});
      contacts.append(c);
    }
    basis::Value top;
    top.insert(QStringLiteral("contacts"), contacts);
    return top;
  }();
  return value;
}

void BM_BinaryPlistWrite(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(basis::writePropertyList(book(), basis::PropertyListFormat::Binary));
}
BENCHMARK(BM_BinaryPlistWrite);

void BM_BinaryPlistRead(benchmark::State& state) {
  const QByteArray bytes = basis::writePropertyList(book(), basis::PropertyListFormat::Binary);
  for (auto _ : state) benchmark::DoNotOptimize(basis::readPropertyList(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BinaryPlistRead);

void BM_XmlPlistWrite(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(basis::writePropertyList(book(), basis::PropertyListFormat::Xml));
}
BENCHMARK(BM_XmlPlistWrite);

void BM_XmlPlistRead(benchmark::State& state) {
  const QByteArray bytes = basis::writePropertyList(book(), basis::PropertyListFormat::Xml);
  for (auto _ : state) benchmark::DoNotOptimize(basis::readPropertyList(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_XmlPlistRead);

void BM_JsonRead(benchmark::State& state) {
  const QByteArray bytes = basis::writeJson(book());
  for (auto _ : state) benchmark::DoNotOptimize(basis::readJson(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_JsonRead);

void BM_JsonReadBaselineQJsonDocument(benchmark::State& state) {
  const QByteArray bytes = basis::writeJson(book());
  for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).toVariant());
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_JsonReadBaselineQJsonDocument);

void BM_JsonWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(basis::writeJson(book()));
}
BENCHMARK(BM_JsonWrite);

} // namespace
