// A smart group's filter run over the contact list in memory: an OR of five
// CONTAINS[cd] over text keys of 100,000 rows read through key-value access.
// Floor: a hand-written loop over the same rows doing the same folding compares (each
// row's texts folded for case and diacritics, the needles folded once), without the
// predicate's tree walk and key-value lookups.

#include "predicate/Predicate.h"

#include "basis/text/CaseMapping.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// A list row: five texts answered by key, as the data source's rows answer.
class Row : public basis::KeyValueCoding {
public:
  explicit Row(std::array<QString, 5> texts) : texts_(std::move(texts)) {}
  basis::KeyValue valueForKey(const QString& key) const override {
    for (size_t i = 0; i < kKeys.size(); ++i)
      if (key == QLatin1String(kKeys[i])) return basis::KeyValue(basis::Value(texts_[i]));
    undefinedKey(key);
  }
  const QString& text(size_t i) const { return texts_[i]; }
  static constexpr std::array<const char*, 5> kKeys{"firstName", "lastName", "organization", "note",
                                                    "email"};

private:
  std::array<QString, 5> texts_;
};

const QList<basis::KeyValue>& rows() {
  static const QList<basis::KeyValue> list = [] {
    const QStringList first{u"Zoë"_qs, u"Élodie"_qs, u"Jürgen"_qs,
                            u"Ann"_qs, u"Søren"_qs,  u"José"_qs};
    const QStringList last{u"Ångström"_qs, u"Müller"_qs, u"O'Brien"_qs, u"Nguyễn"_qs, u"Smith"_qs};
    const QStringList org{u"ACME Corp"_qs, u"Société Générale"_qs, u"Umbrella"_qs, u""_qs};
    QList<basis::KeyValue> out;
    for (int i = 0; i < 100'000; ++i) {
      const QString n = QString::number(i);
      out.append(basis::KeyValue(basis::KeyValueObject(std::make_shared<Row>(std::array<QString, 5>{
          first[i % first.size()] + n, last[i % last.size()], org[i % org.size()],
          QStringLiteral("met at the conference, follow up ") + n,
          first[i % first.size()].toLower() + QLatin1Char('.') + n +
              QStringLiteral("@example.com")}))));
    }
    return out;
  }();
  return list;
}

// Matches about one row in six: the needle "angstrom" hits every fifth last name.
const QString kNeedles[5] = {u"ZZTOP"_qs, u"ANGSTRÖM"_qs, u"générale x"_qs, u"quarterly"_qs,
                             u"@nowhere"_qs};

void PredicateOrOfFiveContains(benchmark::State& state) {
  const auto predicate = predicate::Predicate::withFormat(
      "%K CONTAINS[cd] %@ OR %K CONTAINS[cd] %@ OR %K CONTAINS[cd] %@ OR %K CONTAINS[cd] %@ OR %K "
      "CONTAINS[cd] %@",
      {"firstName", kNeedles[0], "lastName", kNeedles[1], "organization", kNeedles[2], "note",
       kNeedles[3], "email", kNeedles[4]});
  const QList<basis::KeyValue>& list = rows();
  for (auto _ : state) {
    qsizetype matches = 0;
    for (const basis::KeyValue& row : list) matches += predicate->evaluate(row);
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(PredicateOrOfFiveContains)->Unit(benchmark::kMillisecond);

void HandWrittenFoldingLoop(benchmark::State& state) {
  const basis::FoldOptions fold = basis::FoldCase | basis::FoldDiacritics;
  QString needles[5];
  for (int i = 0; i < 5; ++i) needles[i] = basis::folded(kNeedles[i], fold);
  const QList<basis::KeyValue>& list = rows();
  for (auto _ : state) {
    qsizetype matches = 0;
    for (const basis::KeyValue& value : list) {
      const auto& row = static_cast<const Row&>(*value.objectIf());
      for (size_t i = 0; i < 5; ++i)
        if (basis::folded(row.text(i), fold).contains(needles[i])) {
          ++matches;
          break;
        }
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(HandWrittenFoldingLoop)->Unit(benchmark::kMillisecond);

} // namespace
