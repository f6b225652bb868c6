#pragma once
// Directory lookups: one search of an account's people directory (the server's
// principals for CardDAV, the global address list for Exchange, the organisation's
// people for Microsoft Graph), or one listing of an Exchange or Graph public folder.
// The account's sync task does the network work and finishes the lookup with its
// results; the results pass through untouched (their form is the engine's: CardDAV
// gives a dictionary of matches keyed by the formatted address).
//
// Threads: started on the main thread; tasks finish lookups on their own threads, and
// the completion handler runs on the thread that finishes. A finished or cancelled
// lookup has no delegate, no completion handler and no task left, so late results go
// nowhere.

#include "basis/values/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

class DirectoryLookup;
class RemoteServiceMO;
class WebDAVRequestClient;

class DirectoryLookupDelegate {
public:
  virtual ~DirectoryLookupDelegate() = default;
  virtual void directoryLookupDidFinishWithResults(const std::shared_ptr<DirectoryLookup>& lookup,
                                                   const std::optional<basis::Value>& results) = 0;
};

// What an account's sync task offers to lookups. Every task is one; the defaults start
// nothing, and the engines of account kinds with a directory override them.
class DirectoryLookupPerformer {
public:
  virtual ~DirectoryLookupPerformer() = default;
  // True when the search started; the task later calls lookupFinished.
  virtual bool performDirectoryLookup(const std::shared_ptr<DirectoryLookup>&) { return false; }
  // Stops the lookup's request client.
  virtual void cancelDirectoryLookup(const std::shared_ptr<DirectoryLookup>&) {}
  virtual bool performPublicFolderLookup(const std::shared_ptr<DirectoryLookup>&) { return false; }
};

// The key of one match of a people search: "Name <address>", or "address (Name)" with
// `reverse` (the address matched, not the name); none when neither forms one.
std::optional<QString> directoryMatchKey(const QString& name, const QString& address, bool reverse);

class DirectoryLookup : public std::enable_shared_from_this<DirectoryLookup> {
public:
  using CompletionHandler = std::function<void(const std::optional<basis::Value>& results)>;
  // The running task of an account that can search; none when there is none.
  using TaskFinder =
      std::function<std::shared_ptr<DirectoryLookupPerformer>(const RemoteServiceMO& service)>;
  // By default the task manager's task for the account.
  static void setTaskFinder(TaskFinder finder);

  DirectoryLookup(std::weak_ptr<DirectoryLookupDelegate> delegate, CompletionHandler completion);
  virtual ~DirectoryLookup() = default;

  // The base stores the search text and starts nothing.
  virtual bool startContactLookupForService(const RemoteServiceMO& service,
                                            const QString& substring);
  virtual void cancelLookup();
  virtual void lookupFinished(const std::optional<basis::Value>& results);

  bool isCancelled() const;
  QString searchString() const;
  // Any object the starter names to cancel the lookup later (compared by identity).
  std::shared_ptr<const void> context() const;
  void setContext(std::shared_ptr<const void> context);

protected:
  static std::shared_ptr<DirectoryLookupPerformer> findTask(const RemoteServiceMO& service);
  mutable std::mutex mutex_;

private:
  std::weak_ptr<DirectoryLookupDelegate> delegate_;
  CompletionHandler completion_;
  bool cancelled_ = false;
  QString searchString_;
  std::shared_ptr<const void> context_;
};

// The lookups that go through the account's task, which they hold while they run.
class AccountDirectoryLookup : public DirectoryLookup {
public:
  using DirectoryLookup::DirectoryLookup;
  bool startContactLookupForService(const RemoteServiceMO& service,
                                    const QString& substring) override;
  void cancelLookup() override;
  void lookupFinished(const std::optional<basis::Value>& results) override;

protected:
  std::shared_ptr<DirectoryLookupPerformer> remoteServiceTask();
  void setRemoteServiceTask(std::shared_ptr<DirectoryLookupPerformer> task);

private:
  std::shared_ptr<DirectoryLookupPerformer> remoteServiceTask_;
};

class CardDAVDirectoryLookup : public AccountDirectoryLookup {
public:
  using AccountDirectoryLookup::AccountDirectoryLookup;
  // The request client the task creates for this search.
  std::shared_ptr<WebDAVRequestClient> lookupWebdav;
};

// Exchange and Graph lookups can also list a public folder.
class PublicFolderDirectoryLookup : public AccountDirectoryLookup {
public:
  using AccountDirectoryLookup::AccountDirectoryLookup;
  // Does not store a search text.
  bool startPublicFolderLookupForService(const RemoteServiceMO& service,
                                         const QString& publicFolderID);
  std::optional<QString> publicFolderID;
};

class ExchangeDirectoryLookup : public PublicFolderDirectoryLookup {
public:
  using PublicFolderDirectoryLookup::PublicFolderDirectoryLookup;
  std::shared_ptr<WebDAVRequestClient> lookupWebdav;
  // The request client of a public-folder listing.
  std::shared_ptr<WebDAVRequestClient> publicFolderEXWS;
};

class MSGraphDirectoryLookup : public PublicFolderDirectoryLookup {
public:
  using PublicFolderDirectoryLookup::PublicFolderDirectoryLookup;
  std::shared_ptr<WebDAVRequestClient> contactLookupClient;
};

} // namespace zentact
