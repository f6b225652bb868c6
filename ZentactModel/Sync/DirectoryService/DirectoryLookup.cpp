#include "ZentactModel/Sync/DirectoryService/DirectoryLookup.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

std::mutex gFinderMutex;
DirectoryLookup::TaskFinder gFinder;

} // namespace

void DirectoryLookup::setTaskFinder(TaskFinder finder) {
  std::lock_guard lock(gFinderMutex);
  gFinder = std::move(finder);
}

std::shared_ptr<DirectoryLookupPerformer> DirectoryLookup::findTask(
    const RemoteServiceMO& service) {
  TaskFinder finder;
  {
    std::lock_guard lock(gFinderMutex);
    finder = gFinder;
  }
  if (finder) return finder(service);
  return std::dynamic_pointer_cast<DirectoryLookupPerformer>(
      TaskManager::taskForRemoteService(&service));
}

DirectoryLookup::DirectoryLookup(std::weak_ptr<DirectoryLookupDelegate> delegate,
                                 CompletionHandler completion)
    : delegate_(std::move(delegate)), completion_(std::move(completion)) {
  logDetailed("DirectoryLookup: initialize");
}

bool DirectoryLookup::startContactLookupForService(const RemoteServiceMO&,
                                                   const QString& substring) {
  std::lock_guard lock(mutex_);
  searchString_ = substring;
  return false;
}

void DirectoryLookup::cancelLookup() {
  logDetailed("DirectoryLookup: cancelLookup");
  std::lock_guard lock(mutex_);
  delegate_.reset();
  completion_ = nullptr;
  cancelled_ = true;
}

void DirectoryLookup::lookupFinished(const std::optional<basis::Value>& results) {
  CompletionHandler completion;
  std::shared_ptr<DirectoryLookupDelegate> delegate;
  bool cancelled = false;
  {
    std::lock_guard lock(mutex_);
    completion = std::move(completion_);
    completion_ = nullptr;
    delegate = delegate_.lock();
    delegate_.reset();
    cancelled = cancelled_;
  }
  logDetailed([&] {
    return QStringLiteral("DirectoryLookup: %1lookupFinished (matches? %2, delegate? %3)")
        .arg(cancelled ? QStringLiteral("cancelled ") : QString())
        .arg(results ? 1 : 0)
        .arg(delegate ? 1 : 0);
  });
  if (completion) completion(results);
  if (delegate) delegate->directoryLookupDidFinishWithResults(shared_from_this(), results);
}

bool DirectoryLookup::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

QString DirectoryLookup::searchString() const {
  std::lock_guard lock(mutex_);
  return searchString_;
}

std::shared_ptr<const void> DirectoryLookup::context() const {
  std::lock_guard lock(mutex_);
  return context_;
}

void DirectoryLookup::setContext(std::shared_ptr<const void> context) {
  std::lock_guard lock(mutex_);
  context_ = std::move(context);
}

std::shared_ptr<DirectoryLookupPerformer> AccountDirectoryLookup::remoteServiceTask() {
  std::lock_guard lock(mutex_);
  return remoteServiceTask_;
}

void AccountDirectoryLookup::setRemoteServiceTask(std::shared_ptr<DirectoryLookupPerformer> task) {
  std::lock_guard lock(mutex_);
  remoteServiceTask_ = std::move(task);
}

bool AccountDirectoryLookup::startContactLookupForService(const RemoteServiceMO& service,
                                                          const QString& substring) {
  DirectoryLookup::startContactLookupForService(service, substring);
  auto task = findTask(service);
  setRemoteServiceTask(task);
  if (!task) return false;
  return task->performDirectoryLookup(shared_from_this());
}

void AccountDirectoryLookup::cancelLookup() {
  DirectoryLookup::cancelLookup();
  if (auto task = remoteServiceTask()) task->cancelDirectoryLookup(shared_from_this());
  setRemoteServiceTask(nullptr);
}

void AccountDirectoryLookup::lookupFinished(const std::optional<basis::Value>& results) {
  DirectoryLookup::lookupFinished(results);
  setRemoteServiceTask(nullptr);
}

bool PublicFolderDirectoryLookup::startPublicFolderLookupForService(const RemoteServiceMO& service,
                                                                    const QString& folderID) {
  auto task = findTask(service);
  setRemoteServiceTask(task);
  if (!task) return false;
  publicFolderID = folderID;
  return task->performPublicFolderLookup(shared_from_this());
}

} // namespace zentact
