#include "ZentactModel/Sync/DirectoryService/DirectoryController.h"

#include "ZentactModel/Entities/CommonDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/dispatch/DispatchQueue.h"
#include "store/ManagedObjectContext.h"

namespace zentact {

std::shared_ptr<DirectoryController> DirectoryController::sharedController() {
  static const auto controller = std::make_shared<DirectoryController>();
  return controller;
}

bool DirectoryController::startContactLookupForContainer(
    const std::shared_ptr<CommonDataMO>& container, const QString& substring, bool anyLengthMatch,
    DirectoryLookup::CompletionHandler completion) {
  return startContactLookupForContainer(container, substring, anyLengthMatch, container,
                                        std::move(completion));
}

bool DirectoryController::startContactLookupForContainer(
    const std::shared_ptr<CommonDataMO>& container, const QString& substring, bool anyLengthMatch,
    std::shared_ptr<const void> context, DirectoryLookup::CompletionHandler completion) {
  logDetailed(
      [&] { return QStringLiteral("Directory Lookup: Start search for: %1").arg(substring); });
  if (!container || substring.size() < (anyLengthMatch ? 1 : 3)) return false;
  auto* objectContext = container->managedObjectContext();
  if (!objectContext) return false;

  std::shared_ptr<DirectoryLookup> lookup;
  bool started = false;
  objectContext->performAndWait([&] {
    auto mirror = std::dynamic_pointer_cast<SyncableContainerMO>(container->objectInfo());
    auto service = mirror ? mirror->ownedBy() : nullptr;
    if (!service || service->isDeleted()) return;
    const auto kind = service->serviceName().value_or(QString());
    std::weak_ptr<DirectoryLookupDelegate> self = weak_from_this();
    if (kind == kCardDAVServiceName)
      lookup = std::make_shared<CardDAVDirectoryLookup>(self, completion);
    else if (kind == kExchangeServiceName)
      lookup = std::make_shared<ExchangeDirectoryLookup>(self, completion);
    else if (kind == kMSGraphServiceName)
      lookup = std::make_shared<MSGraphDirectoryLookup>(self, completion);
    else
      return;
    lookup->setContext(context);
    started = lookup->startContactLookupForService(*service, substring.toLower());
  });
  if (!started) return false;
  addLookup(lookup);
  return true;
}

bool DirectoryController::startPublicFolderLookupForService(
    const std::shared_ptr<RemoteServiceMO>& service, const QString& publicFolderID,
    DirectoryLookup::CompletionHandler completion) {
  return startPublicFolderLookupForService(service, publicFolderID, service, std::move(completion));
}

bool DirectoryController::startPublicFolderLookupForService(
    const std::shared_ptr<RemoteServiceMO>& service, const QString& publicFolderID,
    std::shared_ptr<const void> context, DirectoryLookup::CompletionHandler completion) {
  if (!service) return false;
  const auto kind = service->serviceName().value_or(QString());
  std::weak_ptr<DirectoryLookupDelegate> self = weak_from_this();
  std::shared_ptr<PublicFolderDirectoryLookup> lookup;
  if (kind == kExchangeServiceName)
    lookup = std::make_shared<ExchangeDirectoryLookup>(self, std::move(completion));
  else if (kind == kMSGraphServiceName)
    lookup = std::make_shared<MSGraphDirectoryLookup>(self, std::move(completion));
  else
    return false;
  lookup->setContext(std::move(context));
  if (!lookup->startPublicFolderLookupForService(*service, publicFolderID)) return false;
  addLookup(lookup);
  return true;
}

bool DirectoryController::cancelLookupsWithContext(const void* context) {
  QList<std::shared_ptr<DirectoryLookup>> copy;
  std::shared_ptr<DirectoryLookup> processing;
  {
    std::lock_guard lock(mutex_);
    copy = lookups_;
    processing = processingLookup_.lock();
  }
  bool cancelled = false;
  for (const auto& lookup : copy) {
    if (lookup->context().get() != context || lookup == processing) continue;
    lookup->cancelLookup();
    deleteLookup(lookup);
    cancelled = true;
  }
  return cancelled;
}

void DirectoryController::directoryLookupDidFinishWithResults(
    const std::shared_ptr<DirectoryLookup>& lookup, const std::optional<basis::Value>&) {
  {
    std::lock_guard lock(mutex_);
    processingLookup_ = lookup;
  }
  // The lookup leaves the list one turn later, after its task has let go of it.
  std::weak_ptr<DirectoryController> weak = weak_from_this();
  basis::DispatchQueue::main().async([weak, lookup] {
    if (auto controller = weak.lock()) controller->deleteLookup(lookup);
  });
  std::lock_guard lock(mutex_);
  processingLookup_.reset();
}

void DirectoryController::addLookup(const std::shared_ptr<DirectoryLookup>& lookup) {
  std::lock_guard lock(mutex_);
  lookups_.append(lookup);
}

void DirectoryController::deleteLookup(const std::shared_ptr<DirectoryLookup>& lookup) {
  std::lock_guard lock(mutex_);
  lookups_.removeAll(lookup);
}

QList<std::shared_ptr<DirectoryLookup>> DirectoryController::directoryLookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

} // namespace zentact
