#pragma once
// DirectoryController: the one place that starts, keeps and cancels directory lookups.
// It picks the lookup class for the account behind an address book, keeps the running
// lookups, and forgets a lookup one main-loop turn after it finished.
//
// Threads: lookups are started on the main thread; the container's context is asked
// synchronously, so a start returns its answer directly. Tasks finish lookups on their
// own threads. The lookup list has its own lock; cancelling works on a copy, so lookups
// may finish meanwhile, and skips the lookup whose finish is being handled.

#include "ZentactModel/Sync/DirectoryService/DirectoryLookup.h"

#include <QList>

namespace zentact {

class CommonDataMO;

class DirectoryController : public DirectoryLookupDelegate,
                            public std::enable_shared_from_this<DirectoryController> {
public:
  static std::shared_ptr<DirectoryController> sharedController();

  // The search text needs 3 UTF-16 units, or 1 with anyLengthMatch; it reaches the
  // task in lower case. True when a lookup was started.
  bool startContactLookupForContainer(const std::shared_ptr<CommonDataMO>& container,
                                      const QString& substring, bool anyLengthMatch,
                                      std::shared_ptr<const void> context,
                                      DirectoryLookup::CompletionHandler completion);
  // The container itself is the context.
  bool startContactLookupForContainer(const std::shared_ptr<CommonDataMO>& container,
                                      const QString& substring, bool anyLengthMatch,
                                      DirectoryLookup::CompletionHandler completion);
  // Exchange and Graph accounts only; runs on the caller's thread.
  bool startPublicFolderLookupForService(const std::shared_ptr<RemoteServiceMO>& service,
                                         const QString& publicFolderID,
                                         std::shared_ptr<const void> context,
                                         DirectoryLookup::CompletionHandler completion);
  bool startPublicFolderLookupForService(const std::shared_ptr<RemoteServiceMO>& service,
                                         const QString& publicFolderID,
                                         DirectoryLookup::CompletionHandler completion);
  // Cancels the lookups started with this very context; true when there was one.
  bool cancelLookupsWithContext(const void* context);

  void directoryLookupDidFinishWithResults(const std::shared_ptr<DirectoryLookup>& lookup,
                                           const std::optional<basis::Value>& results) override;
  void addLookup(const std::shared_ptr<DirectoryLookup>& lookup);
  void deleteLookup(const std::shared_ptr<DirectoryLookup>& lookup);
  QList<std::shared_ptr<DirectoryLookup>> directoryLookups() const;

private:
  mutable std::mutex mutex_;
  QList<std::shared_ptr<DirectoryLookup>> lookups_;
  std::weak_ptr<DirectoryLookup> processingLookup_;
};

} // namespace zentact
