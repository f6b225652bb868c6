#pragma once
// GoogleContactLabelsClient: reads and writes a Google account's contact groups (labels)
// and their memberships through the People API. Every operation either returns data
// the client has checked for completeness (a whole roster, every requested person
// accounted for, a confirmed restoration ID, a final sync token) or throws a
// GoogleContactLabelsAPIError; transport errors and cancellation pass through. Nothing
// is retried: the caller decides what to repeat at a later sync.
//
// The access token goes only into the Authorization header of the request as sent: the
// live-run gates and the trace see the request without it, and it is never logged.
//
// Thread-safety: no mutable state; operations may run from any task. The requests of
// one operation are sent one after another. Destroying the client cancels its requests.

#include "ZentactModel/GoogleLabels/GooglePeopleRecords.h"
#include "ZentactModel/GoogleLabels/GooglePeopleSettings.h"
#include "basis/tasks/Task.h"
#include "basis/url/UrlComponents.h"
#include "net/session/URLSession.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace zentact {

class DAVLiveSyncNetworkBoundary;
class DAVLiveSyncRequestTrace;
class GoogleContactLabelsMutationAuthority;

template <class Item>
struct GooglePeopleList {
  QList<Item> items;
  QString syncToken;
};

// What the label reconciliation uses of the client.
class GoogleContactLabelsAPI {
public:
  virtual ~GoogleContactLabelsAPI() = default;
  virtual basis::Task<GooglePeopleList<GoogleContactLabelGroup>> listGroups(
      std::optional<QString> syncToken) = 0;
  virtual basis::Task<QList<GoogleContactLabelGroup>> listGroupsWithRestorationIDs() = 0;
  virtual basis::Task<GooglePeopleList<GoogleContactLabelPerson>> listPeople(
      std::optional<QString> syncToken) = 0;
  virtual basis::Task<GoogleContactLabelGroup> fetchGroup(QString resourceName) = 0;
  virtual basis::Task<QSet<QString>> fetchGroupMembers(QString resourceName) = 0;
  virtual basis::Task<QMap<QString, GoogleContactLabelPerson>> verifyPeople(
      QSet<QString> resourceNames) = 0;
  virtual basis::Task<GoogleContactLabelGroup> createGroup(
      QString name, std::optional<QString> restorationID) = 0;
  virtual basis::Task<GoogleContactLabelGroup> renameGroup(QString resourceName, QString name,
                                                           std::optional<QString> etag) = 0;
  virtual basis::Task<void> deleteGroup(QString resourceName) = 0;
  virtual basis::Task<void> modifyMembers(QString groupResourceName, QSet<QString> add,
                                          QSet<QString> remove) = 0;
};

class GoogleContactLabelsClient : public GoogleContactLabelsAPI {
public:
  // The gates of a live test run; all absent in ordinary use.
  struct LiveTestGates {
    std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary;
    std::shared_ptr<GoogleContactLabelsMutationAuthority> mutationAuthority;
    std::shared_ptr<DAVLiveSyncRequestTrace> trace;
  };

  static constexpr int kPageSize = 1000;
  static constexpr int kFirstRosterMembers = 1000;
  static constexpr int kPeoplePerBatchGet = 200;
  static constexpr int kNamesPerMemberWrite = 1000;

  // The transport replaces the network (live tests route requests through their own).
  GoogleContactLabelsClient(QString accessToken, GooglePeopleSettings settings = {},
                            LiveTestGates gates = {},
                            std::shared_ptr<net::Transport> transport = nullptr);
  ~GoogleContactLabelsClient() override;

  basis::Task<GooglePeopleList<GoogleContactLabelGroup>> listGroups(
      std::optional<QString> syncToken) override;
  basis::Task<QList<GoogleContactLabelGroup>> listGroupsWithRestorationIDs() override;
  basis::Task<GooglePeopleList<GoogleContactLabelPerson>> listPeople(
      std::optional<QString> syncToken) override;
  basis::Task<GoogleContactLabelGroup> fetchGroup(QString resourceName) override;
  basis::Task<QSet<QString>> fetchGroupMembers(QString resourceName) override;
  basis::Task<QMap<QString, GoogleContactLabelPerson>> verifyPeople(
      QSet<QString> resourceNames) override;
  basis::Task<GoogleContactLabelGroup> createGroup(QString name,
                                                   std::optional<QString> restorationID) override;
  basis::Task<GoogleContactLabelGroup> renameGroup(QString resourceName, QString name,
                                                   std::optional<QString> etag) override;
  basis::Task<void> deleteGroup(QString resourceName) override;
  basis::Task<void> modifyMembers(QString groupResourceName, QSet<QString> add,
                                  QSet<QString> remove) override;

  // Every page of a list read to its end, with the final sync token. A page token seen
  // twice, a missing final sync token and an expired sync token fail.
  template <class Page>
  basis::Task<GooglePeopleList<typename decltype(Page::items)::value_type>> fetchAllPages(
      QString path, QList<basis::UrlQueryItem> queryItems, std::optional<QString> syncToken);

  // One request below "/v1/"; the body of a 2xx answer, or a thrown error. None for
  // the query leaves the URL without one.
  basis::Task<QByteArray> sendRequest(QString method, QString path,
                                      std::optional<QList<basis::UrlQueryItem>> queryItems,
                                      std::optional<QByteArray> body);

private:
  basis::Task<GooglePeopleGroupRoster> readRoster(QString resourceName, int maxMembers);

  const QString accessToken_;
  const GooglePeopleSettings settings_;
  const LiveTestGates gates_;
  std::unique_ptr<net::URLSession> session_;
};

} // namespace zentact
