#pragma once
// What the account records and the credential store ask of the sync subsystems built
// above them: the task manager (a running task and whether its account is being
// deleted, the password of an account), the CardDAV engine's principal path of an
// account and the model's queries (accounts by service name, every file attachment).
// The application installs the real ones at launch; tests install fakes. An account's
// hosted provider is the record services' RecordAccountInfo::cardDAVServerType, which
// the accounts read through requiredAccountInfo().
//
// Until one is installed, an operation that needs it throws AccountServiceMissing:
// answering "no password" or "no other account" would silently delete or duplicate
// credentials.
//
// Threads: install before the first account operation; calls arrive on the queue of
// the account's context.

#include "basis/core/Error.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace zentact {

class ContactAttachmentExtraMO;
class RecordAccountInfo;
class RemoteServiceMO;

class AccountServiceMissing : public basis::Exception {
public:
  explicit AccountServiceMissing(const QString& what)
      : basis::Exception(QStringLiteral("No account service installed for ") + what) {}
};

class AccountTasks {
public:
  virtual ~AccountTasks() = default;
  // Whether the account has a sync task that is deleting it.
  virtual bool isServiceDeleting(const RemoteServiceMO& service) = 0;
  // The account's password: transient, else (unless ignoringEncrypted) the stored one,
  // else its keychain items; none when none holds one.
  virtual std::optional<QString> passwordForService(RemoteServiceMO& service,
                                                    const std::optional<QUrl>& url,
                                                    bool ignoringEncrypted) = 0;
  // Stores the password (none or empty removes it) for the account and URL.
  virtual void setPassword(const std::optional<QString>& password, RemoteServiceMO& service,
                           const std::optional<QUrl>& url) = 0;
};

class AccountCardDAVInfo {
public:
  virtual ~AccountCardDAVInfo() = default;
  // The current-user principal of the account's sync data (the previous copy when
  // isSyncing is false is the engine's choice), when it is text.
  virtual std::optional<QString> principalPath(const RemoteServiceMO& service, bool isSyncing) = 0;
};

class AccountQueries {
public:
  virtual ~AccountQueries() = default;
  // The accounts of that service name, in the query's order.
  virtual QList<std::shared_ptr<RemoteServiceMO>> remoteServicesForName(
      const QString& serviceName, const store::ManagedObjectContextPtr& context) = 0;
  // Every contact file attachment of the store, fetched in the context.
  virtual QList<std::shared_ptr<ContactAttachmentExtraMO>> allFileAttachments(
      const store::ManagedObjectContextPtr& context) = 0;
};

struct AccountServices {
  std::shared_ptr<AccountTasks> tasks;
  std::shared_ptr<AccountCardDAVInfo> cardDAV;
  std::shared_ptr<AccountQueries> queries;
};

void installAccountServices(AccountServices services);
// Each throws AccountServiceMissing when its part is not installed.
AccountTasks& accountTasks();
AccountCardDAVInfo& accountCardDAVInfo();
AccountQueries& accountQueries();
// The record services' account information (RecordServices.h), required here.
RecordAccountInfo& requiredAccountInfo();

} // namespace zentact
