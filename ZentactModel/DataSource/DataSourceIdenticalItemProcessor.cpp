#include "DataSourceIdenticalItemProcessor.h"

#include "ZentactModel/Processing/IdenticalItemProcessor.h"

#include <algorithm>

namespace zentact {

DataSourceIdenticalItemProcessor::DataSourceIdenticalItemProcessor(
    QString name, Processor::SelectionHandler itemSelectionHandler)
    : processor_(std::move(name), std::move(itemSelectionHandler)) {
  // Copies of one card in one book fold like copies in different books.
  processor_.setAllowSameContainerIdenticals(true);
}

DataSourceObjectPtr DataSourceIdenticalItemProcessor::selectItemToKeep(
    const DataSourceObjects& rows, const VisibleContainers& visible) {
  if (rows.isEmpty()) return nullptr;
  if (rows.size() == 1) return rows.first();
  const bool visibleCounts = visible && visible->size() >= 2;
  auto byPath = [](const DataSourceObjects& input) {
    DataSourceObjects sorted = input;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return identical_detail::composed(a->pathUID()) < identical_detail::composed(b->pathUID());
    });
    return sorted;
  };
  DataSourceObjects candidates;
  if (visibleCounts) {
    QSet<QString> books;
    for (const auto& row : rows)
      if (visible->contains(row->containerPathUID())) books.insert(row->containerPathUID());
    candidates = books.size() == 1 ? byPath(rows) : rows;
  } else {
    candidates = byPath(rows);
  }
  DataSourceObjectPtr choice = candidates.first();
  for (qsizetype i = 1; i < candidates.size(); ++i) {
    const auto& candidate = candidates[i];
    if (visibleCounts) {
      const bool choiceVisible = visible->contains(choice->containerPathUID());
      const bool candidateVisible = visible->contains(candidate->containerPathUID());
      if (choiceVisible != candidateVisible) {
        if (candidateVisible) choice = candidate;
        continue;
      }
    }
    const bool choiceWritable = choice->access() >= 3;
    const bool candidateWritable = candidate->access() >= 3;
    if (choiceWritable != candidateWritable) {
      if (candidateWritable) choice = candidate;
      continue;
    }
    if (candidate->containerSort().value_or(0) < choice->containerSort().value_or(0))
      choice = candidate;
  }
  return choice;
}

} // namespace zentact
