#pragma once
// What kind of process loaded the model (the application, an extension, a service, a
// helper, a watch app), and the author name its saves carry in the store's persistent
// history. Also the shapes of the records that carry changes between processes.
//
// Threads: pure functions and plain values; any thread.

#include "basis/values/Value.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zentact::automation {

enum class AutomationProcessRole {
  containingApp = 0,
  appExtension = 1,
  xpcService = 2,
  auxiliaryHelper = 3,
  watchApp = 4,
};

namespace ProcessRoles {

std::optional<AutomationProcessRole> fromRawValue(int rawValue);
AutomationProcessRole classify(const std::optional<QString>& bundleIdentifier,
                               const std::optional<QString>& bundlePathExtension,
                               const std::optional<basis::Value::Dictionary>& infoDictionary,
                               const QSet<QString>& auxiliaryHelperBundleIdentifiers);
// The same text the database controller gives its contexts as transaction author.
QString currentPersistentHistoryTransactionAuthor();

} // namespace ProcessRoles

struct AutomationCrossProcessChangeTransportSnapshot {
  AutomationCrossProcessChangeTransportSnapshot(qint64 conservativePingCount,
                                                QStringList pendingUIDs)
      : conservativePingCount(conservativePingCount), pendingUIDs(std::move(pendingUIDs)) {}
  const qint64 conservativePingCount;
  const QStringList pendingUIDs;
};

class AutomationBacklogMigration {
public:
  virtual ~AutomationBacklogMigration() = default;
};

struct AutomationCrossProcessChangeBacklog {
  struct Snapshot {
    QStringList changedUIDs;
    bool requiresConservativeRefresh = false;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  // May throw; the flag's meaning belongs to whoever drains the backlog.
  std::function<QUrl(bool)> fileURLProvider;
  std::shared_ptr<AutomationBacklogMigration> migration;
  std::function<void(const QString&)> log;
};

} // namespace zentact::automation
