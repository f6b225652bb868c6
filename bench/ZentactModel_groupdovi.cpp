// Mail-merge rendering: one template with 12 tokens compiled, 10,000 personal messages of
// a 2 KB body, and one shared batch of 10,000 recipients. Baseline: the same
// substitutions made by a plain QString::replace loop per recipient.

#include "ZentactModel/GroupDovi/GroupDoviRenderer.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

using namespace zentact;

namespace {

constexpr int kRecipients = 10000;
using CF = GroupDoviContactField;

const QList<CF> kFields = {CF::firstName, CF::lastName, CF::fullName,   CF::company,
                           CF::jobTitle,  CF::city,     CF::country,    CF::phone,
                           CF::street,    CF::state,    CF::department, CF::website};

// A body of about 2 KB: the 12 tokens, one per sentence, then plain text.
QString body() {
  QString text;
  for (CF field : kFields)
    text += QStringLiteral("Lorem ipsum dolor sit amet, consectetur elit ") +
            GroupDoviTokenID::recipient(field).sourceToken() + QStringLiteral(". ");
  while (text.size() < 2048)
    text += QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
  return text;
}

GroupDoviContactSnapshot recipient(int index) {
  GroupDoviContactSnapshot snapshot{
      QString::number(index), QStringLiteral("Person %1").arg(index), {}};
  for (CF field : kFields) snapshot.values.emplace(field, QStringLiteral("value-%1").arg(index));
  snapshot.values.emplace(CF::email, QStringLiteral("person%1@example.com").arg(index));
  return snapshot;
}

const QList<GroupDoviContactSnapshot>& recipients() {
  static const QList<GroupDoviContactSnapshot> all = [] {
    QList<GroupDoviContactSnapshot> list;
    for (int i = 0; i < kRecipients; ++i) list << recipient(i);
    return list;
  }();
  return all;
}

GroupDoviRenderEnvironment environment() {
  return {basis::Date::fromUnix(1709726400),
          basis::Calendar(basis::Calendar::Identifier::gregorian),
          basis::Locale(QStringLiteral("en_US")), basis::TimeZone::utc()};
}

void compileTemplate(benchmark::State& state) {
  const GroupDoviTemplateSource source{1, QStringLiteral("Hello %{recipient.firstName}%"), body()};
  for (auto _ : state) benchmark::DoNotOptimize(GroupDoviTemplateCompiler::compile(source));
}
BENCHMARK(compileTemplate);

void renderPersonalBatch(benchmark::State& state) {
  const GroupDoviTemplateSource source{1, QStringLiteral("Hello %{recipient.firstName}%"), body()};
  const GroupDoviBatchRenderRequest request{recipients(), std::nullopt, {}, environment()};
  for (auto _ : state)
    benchmark::DoNotOptimize(GroupDoviRenderer().renderBatch(source, {}, request));
  state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(renderPersonalBatch)->Unit(benchmark::kMillisecond);

void renderSharedBatch(benchmark::State& state) {
  const GroupDoviTemplateSource source{1, QStringLiteral("Hello %{sender.firstName}%"), body()};
  QList<GroupDoviSharedRenderRecipient> candidates;
  for (const auto& contact : recipients()) candidates.append({contact, false});
  const auto request =
      *GroupDoviSharedRenderRequest::make(candidates, recipient(0), {}, environment(), 50);
  for (auto _ : state)
    benchmark::DoNotOptimize(GroupDoviRenderer().renderShared(source, {}, request));
  state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(renderSharedBatch)->Unit(benchmark::kMillisecond);

void baselineReplaceLoop(benchmark::State& state) {
  const QString text = body();
  for (auto _ : state) {
    for (const auto& contact : recipients()) {
      QString filled = text;
      for (CF field : kFields)
        filled.replace(GroupDoviTokenID::recipient(field).sourceToken(), *contact.text(field));
      benchmark::DoNotOptimize(filled);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(baselineReplaceLoop)->Unit(benchmark::kMillisecond);

} // namespace
