#include "ZentactModel/GroupDovi/GroupDoviIssues.h"
#include "ZentactModel/GroupDovi/GroupDoviTokens.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace zentact;
using CF = GroupDoviContactField;
using Token = GroupDoviTokenID;

TEST(GroupDoviTokens, FieldNamesAreCaseSensitiveRawValues) {
  EXPECT_EQ(groupDoviContactField(QStringLiteral("prefix")), CF::namePrefix);
  for (const char* wrong : {"namePrefix", "Prefix", "firstname", ""})
    EXPECT_FALSE(groupDoviContactField(QLatin1String(wrong))) << wrong;
  for (CF field : allGroupDoviContactFields())
    EXPECT_EQ(groupDoviContactField(rawValue(field)), field);
  for (GroupDoviCurrentField field : allGroupDoviCurrentFields())
    EXPECT_EQ(groupDoviCurrentField(rawValue(field)), field);
  EXPECT_EQ(valueType(GroupDoviCurrentField::weekday), GroupDoviPlaceholderValueType::text);
  EXPECT_EQ(valueType(GroupDoviCurrentField::saturday), GroupDoviPlaceholderValueType::date);
  EXPECT_EQ(valueType(GroupDoviCurrentField::dateTime), GroupDoviPlaceholderValueType::dateTime);
  // Only the six names map both ways; the affixes are no name fields.
  int names = 0;
  for (CF field : allGroupDoviContactFields()) {
    if (const auto name = nameField(field)) {
      ++names;
      EXPECT_EQ(contactField(*name), field);
      EXPECT_EQ(rawValue(*name), rawValue(field));
    }
  }
  EXPECT_EQ(names, 6);
  EXPECT_FALSE(nameField(CF::namePrefix));
  EXPECT_FALSE(groupDoviNameField(QStringLiteral("FirstName")));
}

TEST(GroupDoviTokens, SourceTokensAndIdentity) {
  EXPECT_EQ(Token::recipient(CF::namePrefix).sourceToken(), QStringLiteral("%{recipient.prefix}%"));
  EXPECT_EQ(Token::sender(CF::nameSuffix).sourceToken(), QStringLiteral("%{sender.suffix}%"));
  EXPECT_EQ(Token::current(GroupDoviCurrentField::dateTime).sourceToken(),
            QStringLiteral("%{current.dateTime}%"));
  EXPECT_EQ(Token::custom(QStringLiteral("project_2")).sourceToken(),
            QStringLiteral("%{custom.project_2}%"));

  EXPECT_NE(Token::custom(QStringLiteral("A")), Token::custom(QStringLiteral("a")));
  EXPECT_NE(Token::recipient(CF::email), Token::sender(CF::email));
  std::unordered_set<Token> set{Token::custom(QStringLiteral("A")),
                                Token::custom(QStringLiteral("a")), Token::recipient(CF::email),
                                Token::sender(CF::email), Token::recipient(CF::email)};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_NE(Token::custom(QStringLiteral("A")).hash(), Token::custom(QStringLiteral("a")).hash());
}

TEST(GroupDoviTokens, ContactDatesAndSnapshots) {
  const auto leapDay = GroupDoviContactDate::make(std::nullopt, 2, 29);
  ASSERT_TRUE(leapDay);
  EXPECT_EQ(leapDay->year(), std::nullopt);
  EXPECT_FALSE(GroupDoviContactDate::make(2023, 2, 29));
  EXPECT_FALSE(GroupDoviContactDate::make(std::nullopt, 0, 1));
  EXPECT_FALSE(GroupDoviContactDate::make(std::nullopt, 13, 1));
  EXPECT_FALSE(GroupDoviContactDate::make(std::nullopt, 1, 0));
  EXPECT_NE(*GroupDoviContactDate::make(2000, 2, 29), *leapDay);

  GroupDoviContactSnapshot snapshot{QStringLiteral("id-1"),
                                    QStringLiteral("Ada"),
                                    {{CF::birthday, *leapDay},
                                     {CF::email, QStringLiteral(" ada@example.com ")},
                                     {CF::firstName, QStringLiteral("Ada")}}};
  EXPECT_EQ(snapshot.text(CF::birthday), std::nullopt);
  EXPECT_EQ(snapshot[CF::birthday], GroupDoviContactValue(*leapDay));
  EXPECT_EQ(snapshot.email(), QStringLiteral(" ada@example.com "));
  EXPECT_EQ(snapshot[CF::city], std::nullopt);

  const auto withoutEmail = snapshot.replacingValue(std::nullopt, CF::email);
  EXPECT_EQ(withoutEmail.email(), std::nullopt);
  EXPECT_EQ(withoutEmail.values.size(), 2u);
  EXPECT_EQ(withoutEmail.contactID, snapshot.contactID);
  EXPECT_EQ(withoutEmail.displayName, snapshot.displayName);
  EXPECT_EQ(withoutEmail.replacingValue(QStringLiteral(" ada@example.com "), CF::email), snapshot);
}

TEST(GroupDoviIssues, BlockingKinds) {
  using K = GroupDoviRenderIssueKind;
  const std::pair<K, bool> cases[] = {{K::unsupportedSyntaxVersion, true},
                                      {K::malformedToken, true},
                                      {K::unknownToken, true},
                                      {K::undefinedCustomToken, true},
                                      {K::missingRequiredValue, true},
                                      {K::missingOptionalValue, false},
                                      {K::valueTypeMismatch, true},
                                      {K::missingRecipientEmail, false},
                                      {K::unsupportedRecipientEmail, false},
                                      {K::recipientFieldInSharedEmail, false}};
  for (const auto& [kind, blocking] : cases) {
    EXPECT_EQ(
        (GroupDoviRenderIssue{kind, GroupDoviSourcePart::subject, {0, 3}, QStringLiteral("%{x")}
             .isBlocking()),
        blocking)
        << int(kind);
    EXPECT_FALSE(localizedDescription(kind).isEmpty());
  }
}

TEST(GroupDoviIssues, DispositionCodesAndTexts) {
  using D = GroupDoviRecipientDisposition;
  using R = GroupDoviRecipientExclusionReason;
  const auto missing = [](Token token) { return D::excluded(R::missingValue(std::move(token))); };
  EXPECT_EQ(missing(Token::custom(QStringLiteral("project_2"))).resultCode(),
            QStringLiteral("excluded.missingValue.custom.project_2"));
  EXPECT_EQ(missing(Token::sender(CF::namePrefix)).resultCode(),
            QStringLiteral("excluded.missingValue.sender.prefix"));
  EXPECT_EQ(D::excluded(R::of(R::Kind::user)).resultCode(), QStringLiteral("excluded.user"));
  EXPECT_EQ(D::excluded(R::of(R::Kind::duplicateAddress)).exclusionDescription(),
            QStringLiteral("This email address is already included for another contact."));
  EXPECT_EQ(D::excluded(R::of(R::Kind::missingRecipientEmail)).exclusionDescription(),
            localizedDescription(GroupDoviRenderIssueKind::missingRecipientEmail));
  EXPECT_EQ(D::included().resultCode(), std::nullopt);
  EXPECT_EQ(D::included().exclusionDescription(), std::nullopt);
  EXPECT_EQ(D::includedDuplicateAddress().resultCode(),
            QStringLiteral("included.duplicateAddress"));
  EXPECT_EQ(D::includedDuplicateAddress().exclusionDescription(), std::nullopt);
  EXPECT_TRUE(D::includedDuplicateAddress().isIncluded());
  EXPECT_FALSE(missing(Token::recipient(CF::email)).isIncluded());
  EXPECT_NE(missing(Token::recipient(CF::email)), missing(Token::sender(CF::email)));
  EXPECT_NE(D::included(), D::includedDuplicateAddress());
}
