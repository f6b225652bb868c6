// The labels client against a scripted People API on a loopback TLS server. The answers
// follow the People API documentation; every request is checked as the server saw it.
#include "ZentactModel/GoogleLabels/GoogleContactLabelsClient.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"
#include "ZentactModel/live-sync-guard/GoogleContactLabelsMutationAuthority.h"
#include "ZentactModel/tests/ModelTestSupport.h"
#include "basis/data/Digest.h"
#include "basis/tasks/TaskHandle.h"
#include "net/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>

using namespace zentact;
using Err = GoogleContactLabelsAPIError;

namespace {

class FakePeopleAPI {
public:
  FakePeopleAPI()
      : server_(
            [this](const net::LoopbackRequest&) {
              std::lock_guard lock(mutex_);
              if (answers_.empty()) return net::LoopbackResponse::text(599, "unscripted");
              net::LoopbackResponse next = answers_.front();
              answers_.pop_front();
              return next;
            },
            net::LoopbackTLS{true}) {}

  void answer(int status, const QByteArray& json) {
    net::LoopbackResponse r = net::LoopbackResponse::text(status, json);
    r.headers.clear();
    r.addHeader("Content-Type", "application/json; charset=UTF-8");
    std::lock_guard lock(mutex_);
    answers_.push_back(r);
  }
  void answer(const net::LoopbackResponse& response) {
    std::lock_guard lock(mutex_);
    answers_.push_back(response);
  }

  GooglePeopleSettings settings() const {
    GooglePeopleSettings s;
    s.peopleAPIBaseURL = *basis::Url::fromString(server_.url(QString()));
    s.trustedServerCertificates = {basis::sha256(server_.certificateDer())};
    return s;
  }
  QString origin() const { return server_.url(QString()); }
  QList<net::LoopbackRequest> requests() const { return server_.requests(); }
  QStringList targets() const {
    QStringList list;
    for (const auto& r : requests()) list.append(QString::fromUtf8(r.method + ' ' + r.target));
    return list;
  }

private:
  std::mutex mutex_;
  std::deque<net::LoopbackResponse> answers_;
  net::LoopbackServer server_;
};

// Runs the task off the main thread and gives its result (or rethrows).
template <class T>
T run(basis::Task<T> task) {
  return std::async(std::launch::async, [&] { return basis::blockOn(std::move(task)); }).get();
}

template <class T>
Err runFailing(basis::Task<T> task) {
  try {
    run(std::move(task));
  } catch (const Err& e) {
    return e;
  }
  ADD_FAILURE() << "no GoogleContactLabelsAPIError";
  return Err::invalidRequest({});
}

QByteArray userGroup(const char* id, const char* name, const char* extra = "") {
  return QByteArray(R"({"resourceName":"contactGroups/)") + id +
         R"(","groupType":"USER_CONTACT_GROUP","name":")" + name + '"' + extra + '}';
}

QByteArray roster(int count, int from, int listed) {
  QByteArray names;
  for (int i = 0; i < listed; ++i)
    names += (i ? ",\"people/p" : "\"people/p") + QByteArray::number(from + i) + '"';
  return userGroup(
      "g1", "Team",
      (",\"memberCount\":" + QByteArray::number(count) + ",\"memberResourceNames\":[" + names + "]")
          .constData());
}

const QByteArray kGroupsQuery = "groupFields=metadata,groupType,name&pageSize=1000";

} // namespace

TEST(GoogleLabelsClient, PagedReadsFollowTokensAndInsistOnTheFinalSyncToken) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok-1"), api.settings());
  api.answer(200, "{\"contactGroups\":[" + userGroup("a", "A") +
                      "],\"nextPageToken\":\"p1\",\"nextSyncToken\":\"early\"}");
  api.answer(200, "{\"nextPageToken\":\"p2\"}");
  api.answer(200, "{\"contactGroups\":[" + userGroup("b", "B") +
                      "],\"nextPageToken\":\"\",\"nextSyncToken\":\"s2\"}");
  const auto list = run(client.listGroups(QStringLiteral("s+1")));
  ASSERT_EQ(list.items.size(), 2);
  EXPECT_EQ(list.items[1].resourceName, QStringLiteral("contactGroups/b"));
  EXPECT_EQ(list.syncToken, QStringLiteral("s2"));
  EXPECT_EQ(api.targets(),
            (QStringList{
                "GET /v1/contactGroups?" + kGroupsQuery + "&syncToken=s%2B1",
                "GET /v1/contactGroups?" + kGroupsQuery + "&syncToken=s%2B1&pageToken=p1",
                "GET /v1/contactGroups?" + kGroupsQuery + "&syncToken=s%2B1&pageToken=p2",
            }));
  for (const auto& r : api.requests()) {
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    EXPECT_TRUE(r.body.isEmpty());
  }

  api.answer(200, R"({"nextPageToken":"x"})");
  api.answer(200, R"({"nextPageToken":"x"})");
  EXPECT_EQ(runFailing(client.listGroups(std::nullopt)).message(),
            QStringLiteral("Google repeated a page token for contactGroups."));
  api.answer(200,
             R"({"connections":[{"resourceName":"people/c1","metadata":{}}],"nextSyncToken":""})");
  EXPECT_EQ(runFailing(client.listPeople(std::nullopt)).message(),
            QStringLiteral("Google omitted the final sync token for people/me/connections."));
  EXPECT_EQ(
      api.targets().last(),
      "GET "
      "/v1/people/me/connections?personFields=metadata,memberships&sources=READ_SOURCE_TYPE_CONTACT"
      "&requestSyncToken=true&pageSize=1000");
}

TEST(GoogleLabelsClient, ExpiredSyncTokens) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok"), api.settings());
  const QByteArray expiredBody =
      R"({"error":{"code":400,"message":"Sync token is expired.","status":"FAILED_PRECONDITION","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"EXPIRED_SYNC_TOKEN"}]}})";
  api.answer(400, expiredBody);
  Err expired = runFailing(client.listPeople(QStringLiteral("old")));
  ASSERT_TRUE(expired.as<Err::ExpiredSyncToken>());
  EXPECT_EQ(expired.message(),
            "Google Contacts sync cursor expired. " + QString::fromUtf8(expiredBody));

  api.answer(200, R"({"nextPageToken":"n"})");
  api.answer(410, R"({"error":{"code":410,"message":"gone"}})");
  EXPECT_TRUE(runFailing(client.listGroups(QStringLiteral("old"))).as<Err::ExpiredSyncToken>());

  api.answer(410, R"({"error":{"code":410,"message":"gone"}})");
  const Err plain = runFailing(client.listGroups(std::nullopt));
  ASSERT_TRUE(plain.as<Err::Http>());
  EXPECT_EQ(plain.as<Err::Http>()->status, 410);
}

TEST(GoogleLabelsClient, RostersAreReadWholeOrRefused) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok"), api.settings());
  api.answer(200, roster(1500, 0, 1000));
  api.answer(200, roster(1500, 0, 1500));
  EXPECT_EQ(run(client.fetchGroupMembers(QStringLiteral("contactGroups/g1"))).size(), 1500);
  EXPECT_EQ(
      api.targets(),
      (QStringList{
          "GET "
          "/v1/contactGroups/g1?groupFields=metadata,groupType,name,memberCount&maxMembers=1000",
          "GET "
          "/v1/contactGroups/g1?groupFields=metadata,groupType,name,memberCount&maxMembers=1500",
      }));

  api.answer(200, roster(1500, 0, 1000));
  api.answer(200, roster(1500, 0, 1499));
  EXPECT_EQ(runFailing(client.fetchGroupMembers(QStringLiteral("contactGroups/g1"))).message(),
            QStringLiteral("Google returned an incomplete membership roster for contactGroups/g1. "
                           "total=1500 received=1499"));

  api.answer(
      200,
      R"({"resourceName":"contactGroups/g1","groupType":"SYSTEM_CONTACT_GROUP","memberCount":1,"memberResourceNames":["people/a"]})");
  EXPECT_EQ(
      runFailing(client.fetchGroupMembers(QStringLiteral("contactGroups/g1"))).message(),
      QStringLiteral(
          "Google did not identify a live user group's membership count for contactGroups/g1."));
  api.answer(200, userGroup("g1", "Team",
                            R"(,"memberCount":2,"memberResourceNames":["people/a","people/a"])"));
  EXPECT_EQ(runFailing(client.fetchGroupMembers(QStringLiteral("contactGroups/g1"))).message(),
            QStringLiteral("Google repeated a member in its roster for contactGroups/g1."));
}

TEST(GoogleLabelsClient, DirectPersonReadsAccountForEveryName) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok"), api.settings());
  QSet<QString> names;
  for (int i = 0; i < 201; ++i)
    names.insert(QStringLiteral("people/c%1").arg(i, 3, 10, QLatin1Char('0')));
  QByteArray first = R"({"responses":[)";
  for (int i = 0; i < 200; ++i) {
    const QByteArray name = "people/c" + QByteArray::number(i).rightJustified(3, '0');
    if (i) first += ',';
    first += i == 5 ? R"({"requestedResourceName":")" + name +
                          R"(","status":{"code":5,"message":"not found"},"httpStatusCode":404})"
                    : R"({"httpStatusCode":200,"person":{"resourceName":")" + name +
                          R"(","metadata":{}}})";
  }
  api.answer(200, first + "]}");
  api.answer(
      200,
      R"({"responses":[{"requestedResourceName":"people/c200","person":{"resourceName":"people/c200","metadata":{}}}]})");
  const auto people = run(client.verifyPeople(names));
  EXPECT_EQ(people.size(), 200);
  EXPECT_FALSE(people.contains(QStringLiteral("people/c005")));
  ASSERT_EQ(api.requests().size(), 2);
  EXPECT_TRUE(api.requests()[0].target.startsWith(
      "/v1/"
      "people:batchGet?personFields=metadata,memberships&sources=READ_SOURCE_TYPE_CONTACT&"
      "resourceNames=people/c000&resourceNames=people/c001&"));
  EXPECT_EQ(api.requests()[1].target,
            "/v1/"
            "people:batchGet?personFields=metadata,memberships&sources=READ_SOURCE_TYPE_CONTACT&"
            "resourceNames=people/c200");

  api.answer(200, R"({"responses":[{"person":{"resourceName":"people/x","metadata":{}}}]})");
  EXPECT_EQ(runFailing(client.verifyPeople({QStringLiteral("people/a")})).message(),
            QStringLiteral(
                "Google returned an unexpected or repeated person during direct verification."));
  api.answer(200, R"({"responses":[]})");
  EXPECT_EQ(
      runFailing(client.verifyPeople({QStringLiteral("people/b"), QStringLiteral("people/a")}))
          .message(),
      QStringLiteral(
          R"(Google omitted contacts during direct verification. people=["people/a", "people/b"])"));
  EXPECT_TRUE(run(client.verifyPeople({})).isEmpty());
}

TEST(GoogleLabelsClient, WritesSendExactBodies) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok"), api.settings());
  const QString uuid = QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const QByteArray restored =
      R"(,"clientData":[{"key":"com.ostrel.zentact.labelRestoration","value":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}])";
  api.answer(200, userGroup("n1", "New", restored.constData()));
  EXPECT_EQ(run(client.createGroup(QStringLiteral("New"), uuid)).restorationID, uuid);
  api.answer(200, userGroup("n2", "New"));
  EXPECT_EQ(
      runFailing(client.createGroup(QStringLiteral("New"), uuid)).message(),
      QStringLiteral("Google did not confirm the restoration ID for label contactGroups/n2."));
  api.answer(200, userGroup("n1", "Renamed"));
  EXPECT_EQ(run(client.renameGroup(QStringLiteral("contactGroups/n1"), QStringLiteral("Renamed"),
                                   QStringLiteral("e1")))
                .name,
            QStringLiteral("Renamed"));
  api.answer(200, "{}");
  run(client.deleteGroup(QStringLiteral("contactGroups/n1")));

  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[0].method + ' ' + requests[0].target, "POST /v1/contactGroups?");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(
      requests[0].body,
      R"({"contactGroup":{"name":"New","clientData":[{"key":"com.ostrel.zentact.labelRestoration","value":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}]},"readGroupFields":"metadata,groupType,name,clientData"})");
  EXPECT_EQ(requests[2].method + ' ' + requests[2].target, "PUT /v1/contactGroups/n1?");
  EXPECT_EQ(
      requests[2].body,
      R"({"contactGroup":{"name":"Renamed","resourceName":"contactGroups/n1","etag":"e1"},"readGroupFields":"metadata,groupType,name","updateGroupFields":"name"})");
  EXPECT_EQ(requests[3].method + ' ' + requests[3].target,
            "DELETE /v1/contactGroups/n1?deleteContacts=false");

  // Refused input never reaches the server.
  EXPECT_EQ(runFailing(client.createGroup(QStringLiteral("New"), QStringLiteral("nope"))).message(),
            QStringLiteral("Invalid Google label restoration ID."));
  EXPECT_EQ(runFailing(client.deleteGroup(QStringLiteral("contactGroups/a:b"))).message(),
            QStringLiteral("Invalid Google contactGroups resource name contactGroups/a:b."));
  EXPECT_EQ(
      runFailing(client.modifyMembers(QStringLiteral("contactGroups/g"),
                                      {QStringLiteral("people/a")}, {QStringLiteral("people/a")}))
          .message(),
      QStringLiteral("Conflicting memberships for Google contact group contactGroups/g."));
  EXPECT_TRUE(runFailing(client.modifyMembers(QStringLiteral("contactGroups/g"),
                                              {QStringLiteral("people/a b")}, {}))
                  .as<Err::InvalidRequest>());
  run(client.modifyMembers(QStringLiteral("contactGroups/g"), {}, {}));
  EXPECT_EQ(api.requests().size(), 4);
}

TEST(GoogleLabelsClient, MemberWritesGoInBatchesAndStopAtRejectedNames) {
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("tok"), api.settings());
  QSet<QString> add, remove;
  for (int i = 0; i < 1500; ++i)
    add.insert(QStringLiteral("people/a%1").arg(i, 4, 10, QLatin1Char('0')));
  for (int i = 0; i < 700; ++i)
    remove.insert(QStringLiteral("people/r%1").arg(i, 4, 10, QLatin1Char('0')));
  for (int i = 0; i < 3; ++i) api.answer(200, "{}");
  run(client.modifyMembers(QStringLiteral("contactGroups/g1"), add, remove));
  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 3);
  const int sizes[3][2] = {{1000, 0}, {500, 500}, {0, 200}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].method + ' ' + requests[i].target,
              "POST /v1/contactGroups/g1/members:modify?");
    const basis::Json body = basis::parseJson(requests[i].body);
    EXPECT_EQ(body["resourceNamesToAdd"].size(), sizes[i][0]);
    EXPECT_EQ(body["resourceNamesToRemove"].size(), sizes[i][1]);
  }
  EXPECT_EQ(basis::parseJson(requests[1].body)["resourceNamesToRemove"][0], "people/r0000");

  api.answer(200, R"({"notFoundResourceNames":["people/a0001"]})");
  const Err partial = runFailing(client.modifyMembers(QStringLiteral("contactGroups/g1"), add, {}));
  ASSERT_TRUE(partial.as<Err::PartialMembership>());
  EXPECT_EQ(partial.as<Err::PartialMembership>()->notFound,
            QSet<QString>{QStringLiteral("people/a0001")});
  EXPECT_EQ(api.requests().size(), 4);
}

TEST(GoogleLabelsClient, FailedAnswersCarryStatusReasonsAndBody) {
  modeltest::LogRecorder log;
  FakePeopleAPI api;
  GoogleContactLabelsClient client(QStringLiteral("secret-token"), api.settings());
  api.answer(409, R"({"error":{"code":409,"message":"conflict","status":"ABORTED"}})");
  const Err conflict = runFailing(client.fetchGroup(QStringLiteral("contactGroups/g1")));
  ASSERT_TRUE(conflict.as<Err::Http>());
  EXPECT_EQ(conflict.message(), googleLabelsConflictText());
  EXPECT_EQ(log.lines(),
            QStringList{QStringLiteral("Google Contacts reported a label conflict method=GET "
                                       "path=/v1/contactGroups/g1 status=409")});

  api.answer(
      403,
      R"({"error":{"code":403,"message":"denied","errors":[{"message":"m","domain":"global","reason":"insufficientPermissions"}],"status":"PERMISSION_DENIED"}})");
  const Err denied = runFailing(client.fetchGroup(QStringLiteral("contactGroups/g1")));
  EXPECT_TRUE(denied.isGooglePermissionError());
  EXPECT_TRUE(denied.message().startsWith("Google Contacts returned HTTP 403. {\"error\""));

  api.answer(net::LoopbackResponse::redirect(302, api.origin().toUtf8() + "/elsewhere"));
  const Err redirect = runFailing(client.fetchGroup(QStringLiteral("contactGroups/g1")));
  ASSERT_TRUE(redirect.as<Err::Http>());
  EXPECT_EQ(redirect.as<Err::Http>()->status, 302);
  EXPECT_EQ(api.requests().size(), 3);

  GoogleContactLabelsClient unauthorized(QString(), api.settings());
  EXPECT_TRUE(runFailing(unauthorized.fetchGroup(QStringLiteral("contactGroups/g1")))
                  .as<Err::MissingAuthorization>());
  EXPECT_EQ(api.requests().size(), 3);
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("secret-token"));
}

TEST(GoogleLabelsClient, LiveRunGatesJudgeEveryRequestWithoutItsToken) {
  FakePeopleAPI api;
  const auto settings = api.settings();
  basis::Error error;
  const auto boundary = DAVLiveSyncNetworkBoundary::makeLocal(settings.peopleAPIBaseURL, &error);
  ASSERT_TRUE(boundary);

  // A boundary without a labels authority lets only reads through, before the token counts.
  GoogleContactLabelsClient readOnly(QString(), settings, {boundary, nullptr, nullptr});
  EXPECT_TRUE(runFailing(readOnly.deleteGroup(QStringLiteral("contactGroups/g1")))
                  .as<Err::MissingLiveMutationAuthority>());
  EXPECT_TRUE(api.requests().isEmpty());

  auto proven = std::make_shared<std::atomic<bool>>(false);
  const auto authority = std::make_shared<GoogleContactLabelsMutationAuthority>(
      [proven](QString) -> basis::Task<bool> { co_return proven->load(); },
      settings.peopleAPIBaseURL);
  const auto trace = std::make_shared<DAVLiveSyncRequestTrace>();
  GoogleContactLabelsClient client(QStringLiteral("live-token"), settings,
                                   {boundary, authority, trace});

  const QString name = authority->reserveName(QStringLiteral("Fixture"));
  api.answer(200, userGroup("live1", name.toUtf8().constData()));
  const auto created = run(client.createGroup(name, std::nullopt));
  EXPECT_EQ(authority->testOnlyCreatedGroupIDs(), QSet<QString>{created.resourceName});

  const QString renamed = authority->reserveName(QStringLiteral("Fixture renamed"));
  api.answer(200, userGroup("live1", renamed.toUtf8().constData()));
  run(client.renameGroup(created.resourceName, renamed, std::nullopt));

  const auto refused = [&] {
    try {
      run(client.modifyMembers(created.resourceName, {QStringLiteral("people/f1")}, {}));
    } catch (const basis::ErrorException& e) {
      return e.error();
    }
    return basis::Error();
  }();
  EXPECT_EQ(refused.domain(), GoogleContactLabelsMutationAuthority::kErrorDomain);
  EXPECT_EQ(api.requests().size(), 2);
  proven->store(true);
  api.answer(200, "{}");
  run(client.modifyMembers(created.resourceName, {QStringLiteral("people/f1")}, {}));

  EXPECT_THROW(run(client.createGroup(QStringLiteral("Not reserved"), std::nullopt)),
               basis::ErrorException);
  EXPECT_EQ(api.requests().size(), 3);
  for (const auto& r : api.requests()) EXPECT_EQ(r.header("Authorization"), "Bearer live-token");

  const auto records = trace->records();
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[0].method, QStringLiteral("POST"));
  EXPECT_EQ(records[2].canonicalURL,
            api.origin() + "/v1/" + created.resourceName + "/members:modify?");
  for (const auto& record : records) EXPECT_FALSE(record.requestBody->contains("live-token"));
  EXPECT_EQ(trace->responses().size(), 3);
  EXPECT_TRUE(boundary->testOnlyScopeViolations().isEmpty());
}
