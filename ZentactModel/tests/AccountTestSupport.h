#pragma once
// Fakes of the services the account records and the credential store call: the sync
// tasks (passwords, accounts being deleted), the CardDAV engine's readings and the
// query of accounts by service name (plain fetches in fetch order).

#include "RecordTestSupport.h"

#include "ZentactModel/Accounts/AccountServices.h"

#include <QSet>

namespace accounttest {

using namespace zentact;

struct FakeAccountTasks : AccountTasks {
  QStringList calls;
  QSet<QString> deleting;
  std::optional<QString> password = QStringLiteral("from tasks");
  bool isServiceDeleting(const RemoteServiceMO& s) override { return deleting.contains(s.uid()); }
  std::optional<QString> passwordForService(RemoteServiceMO&, const std::optional<QUrl>& url,
                                            bool ignoringEncrypted) override {
    calls.append(QStringLiteral("get ") + (url ? url->toString() : QStringLiteral("-")) +
                 QStringLiteral(" ") + QString::number(ignoringEncrypted));
    return password;
  }
  void setPassword(const std::optional<QString>& pw, RemoteServiceMO&,
                   const std::optional<QUrl>& url) override {
    calls.append(QStringLiteral("set ") + pw.value_or(QStringLiteral("-")) + QStringLiteral(" ") +
                 (url ? url->toString() : QStringLiteral("-")));
  }
};

// Principal paths by account uid.
struct FakeCardDAVInfo : AccountCardDAVInfo {
  QHash<QString, QString> principals;
  std::optional<QString> principalPath(const RemoteServiceMO& s, bool) override {
    if (!principals.contains(s.uid())) return std::nullopt;
    return principals.value(s.uid());
  }
};

// CardDAV server types by account uid.
struct FakeAccountInfo : RecordAccountInfo {
  QHash<QString, QString> serverTypes;
  std::optional<QString> cardDAVServerType(const RemoteServiceMO& s) override {
    if (!serverTypes.contains(s.uid())) return std::nullopt;
    return serverTypes.value(s.uid());
  }
  std::optional<QString> exchangeServerType(const RemoteServiceMO&) override {
    return std::nullopt;
  }
  std::optional<basis::Date> lastSuccessfulSyncStartTime(const RemoteServiceMO&) override {
    return std::nullopt;
  }
  bool googleContactLabelsEnabled(const RemoteServiceMO&) override { return false; }
  QString urlWithoutPort(const QString& address) override { return address; }
};

struct FakeAccountQueries : AccountQueries {
  QList<std::shared_ptr<RemoteServiceMO>> remoteServicesForName(
      const QString& name, const store::ManagedObjectContextPtr& c) override {
    auto all = recordtest::FakeQueries::all<RemoteServiceMO>(c, QStringLiteral("RemoteService"));
    all.removeIf([&](const auto& s) { return s->serviceName() != name; });
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a->uid() < b->uid(); });
    return all;
  }
  QList<std::shared_ptr<ContactAttachmentExtraMO>> allFileAttachments(
      const store::ManagedObjectContextPtr& c) override {
    return recordtest::FakeQueries::all<ContactAttachmentExtraMO>(
        c, QStringLiteral("ContactAttachmentExtra"));
  }
};

// A record fixture with the account fakes installed.
class AccountFixture : public recordtest::RecordFixture {
public:
  AccountFixture() {
    installRecordServices({taskManager, peers, recordtest::RecordFixture::queries, accountInfo});
    installAccountServices({tasks, cardDAV, queries});
  }
  ~AccountFixture() { installAccountServices({}); }
  std::shared_ptr<RemoteServiceMO> login(const QString& kind, const QString& uid,
                                         const std::optional<QString>& name) {
    auto a = account(kind, uid);
    a->setMaskedLogin(name);
    return a;
  }

  std::shared_ptr<FakeAccountTasks> tasks = std::make_shared<FakeAccountTasks>();
  std::shared_ptr<FakeCardDAVInfo> cardDAV = std::make_shared<FakeCardDAVInfo>();
  std::shared_ptr<FakeAccountInfo> accountInfo = std::make_shared<FakeAccountInfo>();
  std::shared_ptr<FakeAccountQueries> queries = std::make_shared<FakeAccountQueries>();
};

} // namespace accounttest
