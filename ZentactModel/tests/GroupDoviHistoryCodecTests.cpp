#include "ZentactModel/GroupDovi/GroupDoviHistory.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"

#include <gtest/gtest.h>

using namespace zentact;
namespace Codec = GroupDoviHistoryCodec;
using Kind = GroupDoviStoreError::Kind;

namespace {

const GroupDoviTokenID kFirstName = GroupDoviTokenID::recipient(GroupDoviContactField::firstName);

GroupDoviFieldPolicyDraft policy(GroupDoviTokenID token) {
  return {std::nullopt,
          std::move(token),
          std::nullopt,
          GroupDoviPlaceholderValueType::text,
          GroupDoviMissingValueBehavior::leaveBlank,
          std::nullopt,
          0,
          {}};
}

GroupDoviValue date(int y, int m, int d) {
  return GroupDoviValue(*GroupDoviFloatingDate::make(y, m, d));
}

template <typename F>
std::optional<Kind> refusal(F&& f) {
  try {
    f();
  } catch (const GroupDoviStoreError& e) {
    return e.kind();
  }
  return std::nullopt;
}

} // namespace

TEST(GroupDoviHistoryCodec, FieldPoliciesWriteSortedMembersAndReadBack) {
  EXPECT_EQ(Codec::encodeFieldPolicies({}), std::nullopt);
  EXPECT_TRUE(Codec::decodeFieldPolicies(std::nullopt).isEmpty());
  EXPECT_TRUE(Codec::decodeFieldPolicies(QByteArray("[]")).isEmpty());
  // Only the members a bare policy has.
  EXPECT_EQ(
      Codec::encodeFieldPolicies({policy(kFirstName)}),
      QByteArray(R"([{"behavior":0,"key":"recipient.firstName","sortOrder":0,"valueType":0}])"));

  GroupDoviFieldPolicyDraft full = policy(kFirstName);
  full.uuid = basis::Uuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
  full.displayName = QStringLiteral("a/b");
  full.behavior = GroupDoviMissingValueBehavior::useFallback;
  full.fallback = date(2024, 2, 29); // a date fallback on a text field is kept as it is
  full.sortOrder = -7;
  full.alternateNameFields = {GroupDoviNameField::nickname, GroupDoviNameField::fullName};
  const std::optional<QByteArray> data = Codec::encodeFieldPolicies({full});
  EXPECT_EQ(data, QByteArray(R"([{"alternateNameFields":["nickname","fullName"],"behavior":1,)"
                             R"("displayName":"a\/b","fallback":"2024-02-29","fallbackType":1,)"
                             R"("key":"recipient.firstName","sortOrder":-7,)"
                             R"("uuid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","valueType":0}])"));
  EXPECT_EQ(Codec::decodeFieldPolicies(data), QList<GroupDoviFieldPolicyDraft>{full});

  // Writing refuses a custom name that is no key, and alternates that do not suit.
  EXPECT_EQ(
      refusal([] { Codec::encodeFieldPolicies({policy(GroupDoviTokenID::custom("Topic"))}); }),
      Kind::invalidPlaceholderKey);
  GroupDoviFieldPolicyDraft custom = policy(GroupDoviTokenID::custom(QStringLiteral("topic")));
  custom.alternateNameFields = {GroupDoviNameField::nickname};
  EXPECT_EQ(refusal([&] { Codec::encodeFieldPolicies({custom}); }), Kind::invalidHistoryRecord);
}

TEST(GroupDoviHistoryCodec, UnreadableFieldPoliciesAreRefused) {
  const char* const refused[] = {
      R"({"key":"recipient.firstName"})",
      R"([{"behavior":0,"key":"recipient.nope","sortOrder":0,"valueType":0}])",
      R"([{"behavior":3,"key":"recipient.firstName","sortOrder":0,"valueType":0}])",
      R"([{"behavior":0,"key":"recipient.firstName","sortOrder":0,"valueType":5}])",
      R"([{"behavior":0,"key":"recipient.firstName","sortOrder":0}])",
      R"([{"behavior":0,"key":"recipient.firstName","sortOrder":4294967296,"valueType":0}])",
      R"([{"behavior":0,"key":"recipient.firstName","sortOrder":"0","valueType":0}])",
      R"([{"behavior":0,"key":"recipient.firstName","sortOrder":0,"valueType":0,"uuid":"x"}])",
      R"([{"behavior":1,"fallbackType":0,"key":"custom.a","sortOrder":0,"valueType":0}])",
      R"([{"behavior":1,"fallback":"x","key":"custom.a","sortOrder":0,"valueType":0}])",
      R"([{"behavior":1,"fallback":"x","fallbackType":1,"key":"custom.a","sortOrder":0,"valueType":0}])",
      R"([{"alternateNameFields":["nickname"],"behavior":0,"key":"custom.a","sortOrder":0,"valueType":0}])",
      R"([{"alternateNameFields":["firstName"],"behavior":0,"key":"recipient.firstName","sortOrder":0,"valueType":0}])",
      R"([{"alternateNameFields":["fullName","fullName"],"behavior":0,"key":"recipient.firstName","sortOrder":0,"valueType":0}])",
      "not json",
  };
  for (const char* data : refused) {
    EXPECT_EQ(refusal([&] { Codec::decodeFieldPolicies(QByteArray(data)); }),
              Kind::invalidHistoryRecord)
        << data;
  }
  // Unknown members are ignored and null reads as absent.
  const auto read = Codec::decodeFieldPolicies(QByteArray(
      R"([{"behavior":0,"displayName":null,"extra":1,"key":"recipient.firstName","sortOrder":2,"valueType":0}])"));
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0].displayName, std::nullopt);
  EXPECT_EQ(read[0].sortOrder, 2);
}

TEST(GroupDoviHistoryCodec, CustomValues) {
  EXPECT_EQ(Codec::encodeCustomValues({}), std::nullopt);
  EXPECT_TRUE(Codec::decodeCustomValues(std::nullopt).isEmpty());
  QMap<QString, GroupDoviValue> values;
  values.insert(QStringLiteral("b"), GroupDoviValue(QStringLiteral("x")));
  values.insert(QStringLiteral("a"), date(2001, 1, 2));
  const auto data = Codec::encodeCustomValues(values);
  EXPECT_EQ(data, QByteArray(R"([{"key":"a","type":1,"value":"2001-01-02"},)"
                             R"({"key":"b","type":0,"value":"x"}])"));
  EXPECT_EQ(Codec::decodeCustomValues(data), values);
  // The later of two entries for one key wins.
  EXPECT_EQ(
      Codec::decodeCustomValues(
          QByteArray(R"([{"key":"a","type":0,"value":"1"},{"key":"a","type":0,"value":"2"}])"))
          .value(QStringLiteral("a"), GroupDoviValue(QString())),
      GroupDoviValue(QStringLiteral("2")));
  for (const char* data :
       {R"([{"key":"a","type":5,"value":"x"}])", R"([{"key":"a","type":-1,"value":"x"}])",
        R"([{"key":"a","type":1,"value":"tomorrow"}])", R"([{"key":"a"}])"}) {
    EXPECT_EQ(refusal([&] { Codec::decodeCustomValues(QByteArray(data)); }),
              Kind::invalidHistoryRecord)
        << data;
  }
}

TEST(GroupDoviDrafts, PoliciesAndFallbacks) {
  GroupDoviFieldPolicyDraft kept = policy(kFirstName);
  kept.fallback = GroupDoviValue(QStringLiteral("friend"));
  for (auto behavior :
       {GroupDoviMissingValueBehavior::leaveBlank, GroupDoviMissingValueBehavior::skipContact}) {
    kept.behavior = behavior;
    EXPECT_EQ(kept.tokenPolicy().fallback, std::nullopt);
  }
  kept.behavior = GroupDoviMissingValueBehavior::useFallback;
  EXPECT_EQ(kept.tokenPolicy().fallback, kept.fallback);

  GroupDoviCompositionSnapshot snapshot;
  GroupDoviFieldPolicyDraft later = policy(kFirstName);
  later.valueType = GroupDoviPlaceholderValueType::date;
  snapshot.fieldPolicies = {kept, later};
  ASSERT_EQ(snapshot.policies().size(), 1);
  EXPECT_EQ(snapshot.policies().find(kFirstName)->valueType, GroupDoviPlaceholderValueType::date);
  GroupDoviCompositionSnapshot other = snapshot;
  other.audienceName = QStringLiteral("Team");
  EXPECT_NE(other, snapshot);
}
