#pragma once
// The data source's identical-item processor: an IdenticalItemProcessor over rows that
// lets copies of one book be identical too, and the rule that chooses the row to keep
// among identical rows.
//
// Threads: as the processor (one thread at a time with its rows); the rule is a pure
// function of the rows.

#include "DataSourceObject.h"

#include "ZentactModel/Processing/IdenticalItemProcessor.h"

#include <QSet>

namespace zentact {

struct DataSourceIdenticalItemDeltaResult {
  DataSourceObjects addedItems;
  DataSourceObjects removedItems;
};

class DataSourceIdenticalItemProcessor {
public:
  using Processor = IdenticalItemProcessor<DataSourceObject>;
  using VisibleContainers = Processor::VisibleContainers;

  DataSourceIdenticalItemProcessor(QString name, Processor::SelectionHandler itemSelectionHandler);

  QString name() const { return processor_.name(); }
  void setName(const QString& name) { processor_.setName(name); }

  // The rows the full pass excluded (the caller removes them from its rows).
  DataSourceObjects processIdenticalItems(const DataSourceObjects& rows,
                                          const VisibleContainers& visibleContainers) {
    return processor_.processIdenticalItems(rows, visibleContainers);
  }
  DataSourceIdenticalItemDeltaResult processDeltaChange(const DataSourceObjects& added,
                                                        const DataSourceObjects& removed,
                                                        const DataSourceObjects& current,
                                                        const VisibleContainers& visible) {
    auto result = processor_.processDeltaChange(added, removed, current, visible);
    return {result.added, result.removed};
  }
  void clearAllTracking() { processor_.clearAllTracking(); }
  void updateTracking(const DataSourceObjects& rows) { processor_.updateTracking(rows); }
  DataSourceObjects allExcludedItems() const { return processor_.allExcludedItems(); }
  void removeExcludedItemsInContainerPathUID(const QString& containerPath) {
    processor_.removeExcludedItemsInContainerPathUID(containerPath);
  }

  // The row to keep among identical rows; none for an empty list.
  static DataSourceObjectPtr selectItemToKeep(const DataSourceObjects& rows,
                                              const VisibleContainers& visibleContainerPathUIDs);

private:
  Processor processor_;
};

} // namespace zentact
