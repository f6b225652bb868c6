#include "ZentactModel/live-sync-guard/GoogleContactLabelsMutationAuthority.h"
#include "ZentactModel/live-sync-guard/GoogleLabelRequestClassification.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

#include <QSet>

#include <future>
#include <thread>

using zentact::GoogleContactLabelsMutationAuthority;
namespace gl = zentact::googlelabels;

namespace {

const basis::Url kPeopleBase =
    *basis::Url::fromString(QStringLiteral("https://people.googleapis.com"));
const QString kUuid = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

net::URLRequest request(const QString& method, const QString& url,
                        std::optional<QByteArray> body = std::nullopt) {
  auto parsed = basis::Url::fromString(url);
  EXPECT_TRUE(parsed) << url.toStdString();
  net::URLRequest r(*parsed);
  r.setHttpMethod(method);
  if (body) r.setHttpBody(*body);
  return r;
}

net::URLRequest request(const char* method, const char* url, const char* body = nullptr) {
  return request(QString::fromUtf8(method), QString::fromUtf8(url),
                 body ? std::optional<QByteArray>(QByteArray(body)) : std::nullopt);
}

QByteArray membersBody(int count, const char* key = "resourceNamesToAdd") {
  QByteArray names;
  for (int i = 0; i < count; ++i)
    names += (i ? ",\"people/c" : "\"people/c") + QByteArray::number(i) + '"';
  return "{\"" + QByteArray(key) + "\":[" + names + "]}";
}

QByteArray createBody(const QString& name, const std::optional<QString>& restoration = {}) {
  QByteArray group = "{\"name\":\"" + name.toUtf8() + '"';
  if (restoration) {
    group += ",\"clientData\":[{\"key\":\"com.ostrel.zentact.labelRestoration\",\"value\":\"" +
             restoration->toUtf8() + "\"}]";
  }
  return "{\"contactGroup\":" + group + "}}";
}

// Runs the authorisation off the main thread; the refusal, or none.
std::optional<basis::Error> authorize(GoogleContactLabelsMutationAuthority& gate,
                                      const net::URLRequest& r) {
  return std::async(std::launch::async,
                    [&]() -> std::optional<basis::Error> {
                      try {
                        basis::blockOn(gate.testOnlyAuthorizeRequest(r));
                        return std::nullopt;
                      } catch (const basis::ErrorException& e) {
                        return e.error();
                      }
                    })
      .get();
}

net::HTTPURLResponse response(const net::URLRequest& r, int status) {
  return net::HTTPURLResponse(r.url(), status, {});
}

} // namespace

TEST(GoogleLabelClassification, RecognisesOnlyExactShapes) {
  struct Case {
    const char* method;
    const char* url;
    const char* body;
    const char* kind; // read, create, rename, delete, membership, or nullptr
  };
  const Case cases[] = {
      {"GET", "https://people.googleapis.com:443/v1/contactGroups", nullptr, "read"},
      {"GET", "https://PEOPLE.googleapis.com/v1/contactGroups", nullptr, "read"},
      {"GET", "https://people.googleapis.com:8443/v1/contactGroups", nullptr, nullptr},
      {"GET", "https://me@people.googleapis.com/v1/contactGroups", nullptr, nullptr},
      {"GET", "https://people.googleapis.com/v1/contactGroups#", nullptr, nullptr},
      {"GET", "HTTPS://people.googleapis.com/v1/contactGroups", nullptr, nullptr},
      {"GET", "https://other.googleapis.com/v1/contactGroups", nullptr, nullptr},
      {"GET", "https://people.googleapis.com/v2/contactGroups", nullptr, nullptr},
      {"GET",
       "https://people.googleapis.com/v1/people/me/"
       "connections?personFields=names&pageSize=10&syncToken=a%2Bb",
       nullptr, "read"},
      {"GET", "https://people.googleapis.com/v1/people/me/connections?personFields=names&x=1",
       nullptr, nullptr},
      {"GET", "https://people.googleapis.com/v1/contactGroups", "", nullptr},
      {"GET", "https://people.googleapis.com/v1/people/me", nullptr, "read"},
      {"GET", "https://people.googleapis.com/v1/people/c1/extra", nullptr, nullptr},
      {"GET", "https://people.googleapis.com/v1/people:batchGet?resourceNames=people/c1", nullptr,
       "read"},
      {"GET", "https://people.googleapis.com/v1/contactGroups/abc?maxMembers=10", nullptr, "read"},
      {"get", "https://people.googleapis.com/v1/contactGroups", nullptr, nullptr},
      {"PATCH", "https://people.googleapis.com/v1/contactGroups/abc", "{}", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups", R"({"contactGroup":{"name":"L"}})",
       "create"},
      {"POST", "https://people.googleapis.com/v1/contactGroups?fields=name",
       R"({"contactGroup":{"name":"L"},"readGroupFields":"name,groupType"})", "create"},
      {"POST", "https://people.googleapis.com/v1/contactGroups?pageSize=1",
       R"({"contactGroup":{"name":"L"}})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups",
       R"({"contactGroup":{"name":"L","groupType":"USER_CONTACT_GROUP"}})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups", R"({"contactGroup":{"name":7}})",
       nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups", "not json", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups",
       R"({"contactGroup":{"name":"L","clientData":[{"key":"com.ostrel.zentact.labelRestoration","value":"x"}]}})",
       nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups",
       R"({"contactGroup":{"name":"L","clientData":[{"key":"other","value":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}]}})",
       nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g1/members:modify",
       R"({"resourceNamesToAdd":["people/c1"],"resourceNamesToRemove":["people/c2"]})",
       "membership"},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g1/members:modify",
       R"({"resourceNamesToAdd":[]})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g1/members:modify",
       R"({"resourceNamesToAdd":["people/c.1"]})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g1/members:modify",
       R"({"resourceNamesToAdd":[1]})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g1/members:modify",
       R"({"other":["people/c1"]})", nullptr},
      {"POST", "https://people.googleapis.com/v1/contactGroups/g%31/members:modify",
       R"({"resourceNamesToAdd":["people/c1"]})", nullptr},
      {"PUT", "https://people.googleapis.com/v1/contactGroups/g1",
       R"({"contactGroup":{"resourceName":"contactGroups/g1","name":"N","etag":"e"},"updateGroupFields":"name"})",
       "rename"},
      {"PUT", "https://people.googleapis.com/v1/contactGroups/g1",
       R"({"contactGroup":{"resourceName":"contactGroups/g1","name":"N"},"updateGroupFields":"name,clientData"})",
       nullptr},
      {"PUT", "https://people.googleapis.com/v1/contactGroups/g1",
       R"({"contactGroup":{"resourceName":"contactGroups/g2","name":"N"}})", nullptr},
      {"DELETE", "https://people.googleapis.com/v1/contactGroups/g1?deleteContacts=false", nullptr,
       "delete"},
      {"DELETE", "https://people.googleapis.com/v1/contactGroups/g1", nullptr, nullptr},
      {"DELETE", "https://people.googleapis.com/v1/contactGroups/g1?deleteContacts=true", nullptr,
       nullptr},
      {"DELETE", "https://people.googleapis.com/v1/contactGroups/g1?deleteContacts=False", nullptr,
       nullptr},
      {"DELETE",
       "https://people.googleapis.com/v1/contactGroups/"
       "g1?deleteContacts=false&deleteContacts=false",
       nullptr, nullptr},
      {"DELETE",
       "https://people.googleapis.com/v1/contactGroups/g1?deleteContacts=false&pageSize=1", nullptr,
       nullptr},
  };
  for (const Case& c : cases) {
    const auto op = gl::operation(request(c.method, c.url, c.body), kPeopleBase);
    const char* kind = !op ? nullptr
                           : std::visit(
                                 [](const auto& o) -> const char* {
                                   using T = std::decay_t<decltype(o)>;
                                   if constexpr (std::is_same_v<T, gl::ReadOperation>)
                                     return "read";
                                   if constexpr (std::is_same_v<T, gl::CreateOperation>)
                                     return "create";
                                   if constexpr (std::is_same_v<T, gl::RenameOperation>)
                                     return "rename";
                                   if constexpr (std::is_same_v<T, gl::DeleteOperation>)
                                     return "delete";
                                   return "membership";
                                 },
                                 *op);
    EXPECT_STREQ(kind, c.kind) << c.method << " " << c.url << " " << (c.body ? c.body : "");
  }

  net::URLRequest overridden = request("GET", "https://people.googleapis.com/v1/contactGroups");
  overridden.setValue(QStringLiteral("DELETE"), QStringLiteral("X-HTTP-Method-Override"));
  EXPECT_FALSE(gl::operation(overridden, kPeopleBase));
}

TEST(GoogleLabelClassification, PayloadsOfOperations) {
  const auto lower = QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  const auto create =
      gl::operation(request(QStringLiteral("POST"),
                            QStringLiteral("https://people.googleapis.com/v1/contactGroups"),
                            createBody(QStringLiteral("L"), lower)),
                    kPeopleBase);
  ASSERT_TRUE(create);
  EXPECT_EQ(std::get<gl::CreateOperation>(*create),
            (gl::CreateOperation{QStringLiteral("L"), lower}));

  const QString modify =
      QStringLiteral("https://people.googleapis.com/v1/contactGroups/g1/members:modify");
  EXPECT_TRUE(
      gl::operation(request(QStringLiteral("POST"), modify, membersBody(1000)), kPeopleBase));
  QByteArray repeated = "{\"resourceNamesToAdd\":[";
  for (int i = 0; i < 1001; ++i) repeated += i ? ",\"people/c1\"" : "\"people/c1\"";
  EXPECT_FALSE(
      gl::operation(request(QStringLiteral("POST"), modify, repeated + "]}"), kPeopleBase));
  const auto both = gl::operation(
      request(QStringLiteral("POST"), modify,
              R"({"resourceNamesToAdd":["people/c1"],"resourceNamesToRemove":["people/c1"]})"),
      kPeopleBase);
  ASSERT_TRUE(both);
  EXPECT_EQ(
      std::get<gl::MembershipOperation>(*both),
      (gl::MembershipOperation{QStringLiteral("contactGroups/g1"), {QStringLiteral("people/c1")}}));

  const auto local = *basis::Url::fromString(QStringLiteral("https://127.0.0.1:8443"));
  EXPECT_TRUE(gl::operation(request("GET", "https://127.0.0.1:8443/v1/contactGroups"), local));
  EXPECT_FALSE(gl::operation(request("GET", "https://127.0.0.1/v1/contactGroups"), local));

  for (const char* bad : {"people/", "people/a.b", "people/a%20", "contactGroups/x", "people/é"}) {
    EXPECT_FALSE(gl::isResourceName(QString::fromUtf8(bad), QStringLiteral("people"))) << bad;
  }
  EXPECT_TRUE(gl::isResourceName(QStringLiteral("people/c_1-A"), QStringLiteral("people")));
}

TEST(GoogleLabelsAuthority, CreateRenameDeleteFollowTheRunsOwnGroups) {
  GoogleContactLabelsMutationAuthority gate;
  GoogleContactLabelsMutationAuthority other;
  const QString name = gate.reserveName(QStringLiteral("Friends"));
  EXPECT_EQ(name, "Zentact Live Label " + gate.runID() + " Friends");
  EXPECT_EQ(gate.reserveName(QStringLiteral("Friends")), name);
  EXPECT_NE(other.reserveName(QStringLiteral("Friends")), name);
  EXPECT_EQ(gate.runID(), gate.runID().toUpper());

  const QString groups = QStringLiteral("https://people.googleapis.com/v1/contactGroups");
  const auto unreserved =
      authorize(gate, request(QStringLiteral("POST"), groups, createBody(QStringLiteral("Mine"))));
  ASSERT_TRUE(unreserved);
  EXPECT_EQ(unreserved->domain(), GoogleContactLabelsMutationAuthority::kErrorDomain);
  EXPECT_EQ(unreserved->code(), 1);
  EXPECT_TRUE(unreserved->localizedDescription().startsWith("Creating a Google label requires"));
  gate.reserveName(QStringLiteral("Mine"));
  const auto create = request(QStringLiteral("POST"), groups, createBody(name));
  EXPECT_FALSE(authorize(gate, create));
  EXPECT_FALSE(authorize(gate, request("GET", "https://people.googleapis.com/v1/contactGroups")));

  // A mismatching successful body records a line; a failed status records nothing.
  gate.testOnlyObserveResponse(
      create, response(create, 201),
      R"({"resourceName":"contactGroups/g1","groupType":"SYSTEM_CONTACT_GROUP","name":")" +
          name.toUtf8() + "\"}");
  gate.testOnlyObserveResponse(create, response(create, 409), "{}");
  EXPECT_TRUE(gate.testOnlyCreatedGroupIDs().isEmpty());
  ASSERT_EQ(gate.testOnlyScopeViolations().size(), 2);
  EXPECT_TRUE(gate.testOnlyScopeViolations().last().startsWith("Google did not bind"));

  const auto renameTo = [&](const QString& newName) {
    return request(QStringLiteral("PUT"), groups + "/g1",
                   R"({"contactGroup":{"resourceName":"contactGroups/g1","name":")" +
                       newName.toUtf8() + "\"},\"updateGroupFields\":\"name\"}");
  };
  const auto remove =
      request("DELETE", "https://people.googleapis.com/v1/contactGroups/g1?deleteContacts=false");
  EXPECT_TRUE(authorize(gate, remove));
  EXPECT_TRUE(authorize(gate, renameTo(name)));

  gate.testOnlyObserveResponse(
      create, response(create, 200),
      R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","name":")" +
          name.toUtf8() + "\"}");
  EXPECT_EQ(gate.testOnlyCreatedGroupIDs(), QSet<QString>{QStringLiteral("contactGroups/g1")});
  EXPECT_FALSE(authorize(gate, renameTo(gate.reserveName(QStringLiteral("Renamed")))));
  const auto unreservedRename = authorize(gate, renameTo(QStringLiteral("Elsewhere")));
  ASSERT_TRUE(unreservedRename);
  EXPECT_TRUE(unreservedRename->localizedDescription().startsWith("Renaming a Google label"));
  EXPECT_FALSE(authorize(gate, remove));
  EXPECT_FALSE(authorize(gate, remove));

  // Without a proof, membership of a created group stays closed.
  const auto modify =
      request(QStringLiteral("POST"),
              QStringLiteral("https://people.googleapis.com/v1/contactGroups/g1/members:modify"),
              membersBody(1));
  const auto unproven = authorize(gate, modify);
  ASSERT_TRUE(unproven);
  EXPECT_TRUE(unproven->localizedDescription().contains("independently verified"));

  const int before = gate.testOnlyScopeViolations().size();
  const auto unknown =
      authorize(gate, request("PATCH", "https://people.googleapis.com/v1/contactGroups/g1", "{}"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(
      unknown->localizedDescription(),
      QStringLiteral("Unrecognized Google People live-test destination, method, query, or body."));
  EXPECT_EQ(gate.testOnlyScopeViolations().size(), before + 1);
}

TEST(GoogleLabelsAuthority, RestorationsAndObservedCreations) {
  GoogleContactLabelsMutationAuthority gate;
  const QString name = gate.reserveName(QStringLiteral("Restored"));
  const QString other = gate.reserveName(QStringLiteral("Other"));
  const QString lower = kUuid.toLower();
  for (const auto& [id, label] : {std::pair{QStringLiteral("not-a-uuid"), name},
                                  std::pair{kUuid, QStringLiteral("unreserved")}}) {
    try {
      gate.permitRestoration(id, label);
      ADD_FAILURE() << id.toStdString();
    } catch (const basis::ErrorException& e) {
      EXPECT_EQ(
          e.error().localizedDescription(),
          QStringLiteral(
              "A Google label restoration requires its own UUID and a reserved fixture name."));
    }
  }
  gate.permitRestoration(lower, name);
  gate.permitRestoration(lower, name);
  EXPECT_THROW(gate.permitRestoration(lower, other), basis::ErrorException);

  const QString groups = QStringLiteral("https://people.googleapis.com/v1/contactGroups");
  EXPECT_TRUE(authorize(gate, request(QStringLiteral("POST"), groups, createBody(name, kUuid))));
  const auto create = request(QStringLiteral("POST"), groups, createBody(name, lower));
  EXPECT_FALSE(authorize(gate, create));

  const QByteArray created =
      R"({"resourceName":"contactGroups/r1","groupType":"USER_CONTACT_GROUP","name":")" +
      name.toUtf8() + R"(","clientData":[{"key":"com.ostrel.zentact.labelRestoration","value":")" +
      lower.toUtf8() + "\"}]}";
  net::HTTPURLResponse elsewhere(*basis::Url::fromString(groups + "/other"), 200, {});
  gate.testOnlyObserveResponse(create, elsewhere, created);
  EXPECT_TRUE(gate.testOnlyCreatedGroupIDs().isEmpty());
  gate.testOnlyObserveResponse(create, response(create, 200), created);
  EXPECT_EQ(gate.testOnlyCreatedGroupIDs(), QSet<QString>{QStringLiteral("contactGroups/r1")});

  // A matching creation of a name the run never reserved teaches nothing and records nothing.
  GoogleContactLabelsMutationAuthority fresh;
  const auto foreign =
      request(QStringLiteral("POST"), groups, createBody(QStringLiteral("Foreign")));
  fresh.testOnlyObserveResponse(
      foreign, response(foreign, 200),
      R"({"resourceName":"contactGroups/f","groupType":"USER_CONTACT_GROUP","name":"Foreign"})");
  EXPECT_TRUE(fresh.testOnlyCreatedGroupIDs().isEmpty());
  EXPECT_TRUE(fresh.testOnlyScopeViolations().isEmpty());
}

TEST(GoogleLabelsAuthority, MembershipNeedsProvenPeople) {
  struct Proofs {
    std::mutex mutex;
    QStringList asked;
    QSet<QString> fixtures;
    QString failing;
  };
  auto proofs = std::make_shared<Proofs>();
  proofs->fixtures = {QStringLiteral("people/c0"), QStringLiteral("people/c1")};
  proofs->failing = QStringLiteral("people/c9");
  GoogleContactLabelsMutationAuthority gate([proofs](QString person) -> basis::Task<bool> {
    std::lock_guard lock(proofs->mutex);
    proofs->asked.append(person);
    if (person == proofs->failing) {
      throw basis::ErrorException(
          basis::Error::withDescription(QStringLiteral("probe"), 7, QStringLiteral("down")));
    }
    co_return proofs->fixtures.contains(person);
  });
  const QString name = gate.reserveName(QStringLiteral("Members"));
  const auto create =
      request(QStringLiteral("POST"),
              QStringLiteral("https://people.googleapis.com/v1/contactGroups"), createBody(name));
  gate.testOnlyObserveResponse(
      create, response(create, 200),
      R"({"resourceName":"contactGroups/m1","groupType":"USER_CONTACT_GROUP","name":")" +
          name.toUtf8() + "\"}");
  const auto modify = [](const QString& group, const QByteArray& body) {
    return request(QStringLiteral("POST"),
                   "https://people.googleapis.com/v1/" + group + "/members:modify", body);
  };

  const auto foreignGroup =
      authorize(gate, modify(QStringLiteral("contactGroups/zz"), membersBody(1)));
  ASSERT_TRUE(foreignGroup);
  EXPECT_TRUE(foreignGroup->localizedDescription().startsWith(
      "Changing label membership requires a group"));
  EXPECT_TRUE(proofs->asked.isEmpty());

  const auto threeNames =
      authorize(gate, modify(QStringLiteral("contactGroups/m1"), membersBody(3)));
  ASSERT_TRUE(threeNames);
  EXPECT_FALSE(gate.testOnlyProvenPeople().contains(QStringLiteral("people/c2")));

  proofs->asked.clear();
  EXPECT_FALSE(authorize(
      gate, modify(QStringLiteral("contactGroups/m1"), membersBody(2, "resourceNamesToRemove"))));
  const QSet<QString> asked(proofs->asked.begin(), proofs->asked.end());
  EXPECT_TRUE(
      (asked - QSet<QString>{QStringLiteral("people/c0"), QStringLiteral("people/c1")}).isEmpty());
  proofs->asked.clear();
  EXPECT_FALSE(authorize(gate, modify(QStringLiteral("contactGroups/m1"), membersBody(2))));
  EXPECT_TRUE(proofs->asked.isEmpty());

  const auto failed = authorize(
      gate, modify(QStringLiteral("contactGroups/m1"), R"({"resourceNamesToAdd":["people/c9"]})"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->localizedDescription(),
            QStringLiteral("Independent readback for a Google fixture person failed."));
  EXPECT_EQ(failed->userInfo()[basis::kUnderlyingErrorKey]["domain"], basis::Value("probe"));
}
