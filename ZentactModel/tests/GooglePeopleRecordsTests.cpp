#include "ZentactModel/GoogleLabels/GooglePeopleRecords.h"

#include <gtest/gtest.h>

using namespace zentact;
using Err = GoogleContactLabelsAPIError;

namespace {

template <class T>
T decode(const char* json) {
  return basis::decodeJsonBytes<T>(QByteArray(json));
}

// The description of the error the decoding throws, or "" when it decodes.
template <class T>
std::string failure(const char* json) {
  try {
    decode<T>(json);
    return {};
  } catch (const basis::Exception& e) {
    return e.message().toStdString();
  }
}

const char* const kConflict =
    "Google Contacts couldn\u2019t sync all your labels. Zentact will try again automatically.";

} // namespace

TEST(GooglePeopleRecords, Groups) {
  const auto system = decode<GoogleContactLabelGroup>(
      R"({"resourceName":"contactGroups/starred","groupType":"SYSTEM_CONTACT_GROUP","formattedName":"x"})");
  EXPECT_FALSE(system.name);
  EXPECT_FALSE(system.isUserGroup);

  const std::string incomplete = "Google returned an incomplete contact group contactGroups/g1.";
  EXPECT_EQ(failure<GoogleContactLabelGroup>(
                R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP"})"),
            incomplete);
  EXPECT_EQ(
      failure<GoogleContactLabelGroup>(
          R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","name":""})"),
      incomplete);
  EXPECT_EQ(failure<GoogleContactLabelGroup>(R"({"resourceName":"contactGroups/g1","name":"N"})"),
            incomplete);
  EXPECT_EQ(
      failure<GoogleContactLabelGroup>(
          R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","metadata":{"deleted":true}})"),
      "");
  EXPECT_NE(failure<GoogleContactLabelGroup>(R"({"groupType":"USER_CONTACT_GROUP","name":"N"})"),
            "");
  EXPECT_NE(failure<GoogleContactLabelGroup>(
                R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","name":5})"),
            "");

  const auto restoration = [](const char* entries) {
    const QByteArray json =
        R"({"resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","name":"N","etag":"e","clientData":[)" +
        QByteArray(entries) + "]}";
    return basis::decodeJsonBytes<GoogleContactLabelGroup>(json).restorationID;
  };
  EXPECT_EQ(
      restoration(
          R"({"key":"com.ostrel.zentact.labelRestoration","value":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"},{"key":"other"})"),
      QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
  EXPECT_FALSE(restoration(
      R"({"key":"com.ostrel.zentact.labelRestoration","value":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},)"
      R"({"key":"com.ostrel.zentact.labelRestoration","value":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"));
  EXPECT_FALSE(restoration(R"({"key":"com.ostrel.zentact.labelRestoration","value":"nope"})"));
  EXPECT_FALSE(restoration(R"({"key":"com.ostrel.zentact.labelRestoration"})"));
}

TEST(GooglePeopleRecords, Persons) {
  const auto person = decode<GoogleContactLabelPerson>(R"({
    "resourceName":"people/c1",
    "metadata":{"sources":[{"type":"CONTACT","id":"a"},{"type":"PROFILE","id":"b"},{"type":"CONTACT"}],
                "previousResourceNames":["people/c0"],"deleted":false},
    "memberships":[{"contactGroupMembership":{"contactGroupResourceName":"contactGroups/g1"}},
                   {"domainMembership":{"inViewerDomain":true}},
                   {"contactGroupMembership":{"contactGroupResourceName":"contactGroups/g1"}}]})");
  EXPECT_EQ(person.contactSourceIDs, QSet<QString>{QStringLiteral("a")});
  EXPECT_EQ(person.groupResourceNames, QSet<QString>{QStringLiteral("contactGroups/g1")});
  EXPECT_EQ(person.previousResourceNames, QSet<QString>{QStringLiteral("people/c0")});
  EXPECT_FALSE(person.isDeleted);
  EXPECT_TRUE(decode<GoogleContactLabelPerson>(R"({"resourceName":"people/c1","metadata":{}})")
                  .contactSourceIDs.isEmpty());
  EXPECT_NE(failure<GoogleContactLabelPerson>(R"({"resourceName":"people/c1"})"), "");
}

TEST(GooglePeopleRecords, PagesRostersAndWrites) {
  const auto empty = decode<GroupPage>("{}");
  EXPECT_TRUE(empty.items.isEmpty());
  EXPECT_FALSE(empty.nextPageToken || empty.nextSyncToken);
  EXPECT_TRUE(decode<PersonPage>(R"({"connections":null})").items.isEmpty());

  const char* group =
      R"("resourceName":"contactGroups/g1","groupType":"USER_CONTACT_GROUP","name":"N")";
  const auto roster = [&](const char* extra) {
    return basis::decodeJsonBytes<GooglePeopleGroupRoster>("{" + QByteArray(group) + extra + "}");
  };
  EXPECT_EQ(roster("").memberCount, 0);
  EXPECT_FALSE(roster("").memberResourceNames);
  EXPECT_FALSE(roster(R"(,"memberResourceNames":[])").memberCount);
  EXPECT_EQ(roster(R"(,"memberResourceNames":["people/c1"],"memberCount":1)").memberCount, 1);
  EXPECT_THROW(roster(R"(,"memberCount":null)"), basis::CodingException);

  EXPECT_EQ(basis::encodeJsonBytes(MemberWrite{{QStringLiteral("people/c1")}, {}}),
            R"({"resourceNamesToAdd":["people/c1"],"resourceNamesToRemove":[]})");
  GroupWrite create{{QStringLiteral("L"), std::nullopt, std::nullopt, std::nullopt},
                    QStringLiteral("name"),
                    std::nullopt};
  EXPECT_EQ(basis::encodeJsonBytes(create),
            R"({"contactGroup":{"name":"L"},"readGroupFields":"name"})");
}

TEST(GooglePeopleRecords, BatchEntries) {
  struct Case {
    const char* entry;
    const char* outcome; // "person", "missing", or the error description
  };
  const Case cases[] = {
      {R"({"requestedResourceName":"people/c1","status":{"code":5}})", "missing"},
      {R"({"status":{"code":0},"httpStatusCode":200,"person":{"resourceName":"people/c1","metadata":{}}})",
       "person"},
      {R"({"person":{"resourceName":"people/c1","metadata":{}}})", "person"},
      {R"({"httpStatusCode":404})", "missing"},
      {R"({"httpStatusCode":500})", "Google Contacts returned HTTP 500. "},
      {R"({"requestedResourceName":"people/c1","httpStatusCode":200,"status":{"code":7,"message":"M","details":[{"reason":"r"}]}})",
       "Google could not verify people/c1. code=7 message=M"},
      {R"({"requestedResourceName":"people/c1","status":{"code":10}})", kConflict},
  };
  for (const Case& c : cases) {
    const QByteArray json = R"({"responses":[)" + QByteArray(c.entry) + "]}";
    std::string outcome;
    try {
      const auto batch = basis::decodeJsonBytes<GooglePeopleBatch>(json);
      outcome = batch.responses.first().person ? "person" : "missing";
    } catch (const basis::Exception& e) {
      outcome = e.message().toStdString();
    }
    EXPECT_EQ(outcome, c.outcome) << c.entry;
  }
  EXPECT_THROW(
      decode<GooglePeopleBatch>(R"({"responses":[{"status":{"code":0},"httpStatusCode":200}]})"),
      basis::CodingException);
  try {
    decode<GooglePeopleBatch>(
        R"({"responses":[{"status":{"code":7,"details":[{"reason":"insufficientPermissions"},{}]}}]})");
    ADD_FAILURE();
  } catch (const Err& e) {
    EXPECT_TRUE(e.isGooglePermissionError());
  }
}

TEST(GooglePeopleRecords, ErrorsAndReasons) {
  EXPECT_EQ(Err(Err::Http{409, {}, QStringLiteral("b")}).message(), QString::fromUtf8(kConflict));
  EXPECT_EQ(Err(Err::Http{500, {}, QStringLiteral("oops")}).message(),
            "Google Contacts returned HTTP 500. oops");
  EXPECT_EQ(
      Err(Err::PartialMembership{{}, {QStringLiteral("people/b"), QStringLiteral("people/a")}})
          .message(),
      R"(Google rejected contact group memberships. notFound=[] cannotRemoveLastGroup=["people/a", "people/b"])");
  EXPECT_EQ(Err(Err::MissingAuthorization{}).message(),
            "Google Contacts labels require an authorized account.");
  EXPECT_FALSE(Err(Err::Http{401, {QStringLiteral("insufficientPermissions")}, {}})
                   .isGooglePermissionError());
  EXPECT_FALSE(
      Err(Err::Http{403, {QStringLiteral("admin_policy_enforced")}, {}}).isGooglePermissionError());
  EXPECT_TRUE(Err(Err::Http{403, {QStringLiteral("ACCESS_TOKEN_SCOPE_INSUFFICIENT")}, {}})
                  .isGooglePermissionError());

  EXPECT_EQ(
      googlePeopleErrorReasons(
          R"({"error":{"code":403,"message":"m","errors":[{"reason":"insufficientPermissions","domain":"global"}]}})"),
      QSet<QString>{QStringLiteral("insufficientPermissions")});
  EXPECT_EQ(
      googlePeopleErrorReasons(
          R"({"error":{"details":[{"reason":"A"},{"@type":"x"}],"errors":[{"reason":"A"},{"reason":"B"}]}})"),
      (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
  for (const char* none : {R"({"error":{}})", "{}", "not json", R"({"error":{"details":"x"}})"}) {
    EXPECT_TRUE(googlePeopleErrorReasons(QByteArray(none)).isEmpty()) << none;
  }
}

TEST(GooglePeopleRecords, ResourceNameCheck) {
  EXPECT_EQ(validatedResourceName(QStringLiteral("contactGroups/abc123"),
                                  QStringLiteral("contactGroups")),
            QStringLiteral("contactGroups/abc123"));
  for (const char* bad :
       {"contactGroups/", "contactGroups/a/b", "contactGroups/..", "contactGroups/a:b",
        "contactGroups/a%41", "contactGroups/a b", "contactGroups/\xc3\xa9", "people/c1"}) {
    try {
      validatedResourceName(QString::fromUtf8(bad), QStringLiteral("contactGroups"));
      ADD_FAILURE() << bad;
    } catch (const Err& e) {
      ASSERT_TRUE(e.as<Err::InvalidRequest>());
      EXPECT_EQ(e.message(),
                "Invalid Google contactGroups resource name " + QString::fromUtf8(bad) + ".");
    }
  }
  EXPECT_TRUE(validatedPersonResourceNames({}).isEmpty());
  EXPECT_THROW(
      validatedPersonResourceNames({QStringLiteral("people/a"), QStringLiteral("people/?")}), Err);
}
