#include "ZentactModel/GroupDovi/GroupDoviNameFields.h"
#include "ZentactModel/GroupDovi/GroupDoviRenderer.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"
#include "basis/values/JsonCoding.h"

#include <gtest/gtest.h>

using namespace zentact;
using CF = GroupDoviContactField;
using K = GroupDoviRenderIssueKind;
using Behavior = GroupDoviMissingValueBehavior;
using VT = GroupDoviPlaceholderValueType;
using Token = GroupDoviTokenID;
using Reason = GroupDoviRecipientExclusionReason;
using Disposition = GroupDoviRecipientDisposition;

namespace {

const GroupDoviRenderEnvironment kEnvironment{
    basis::Date::fromUnix(1709726400), // Wed 2024-03-06 12:00Z
    basis::Calendar(basis::Calendar::Identifier::gregorian), basis::Locale(QStringLiteral("en_US")),
    basis::TimeZone::utc()};

GroupDoviContactSnapshot person(std::map<CF, GroupDoviContactValue> values,
                                std::optional<QString> displayName = {},
                                std::optional<QString> email = QStringLiteral("ann@example.com")) {
  if (email) values.insert_or_assign(CF::email, *email);
  return {QStringLiteral("id"), std::move(displayName), std::move(values)};
}

GroupDoviTokenPolicy policy(Token token, VT type, Behavior behavior,
                            std::optional<GroupDoviValue> fallback = {},
                            QList<GroupDoviNameField> alternates = {}) {
  return {std::move(token), type, behavior, std::move(fallback), std::move(alternates)};
}

GroupDoviRenderedMessage renderBody(const QString& body, const GroupDoviContactSnapshot& recipient,
                                    const QList<GroupDoviTokenPolicy>& policies = {},
                                    GroupDoviCustomValues custom = {}) {
  return GroupDoviRenderer().render({1, QString(), body}, policies,
                                    {recipient, std::nullopt, std::move(custom), kEnvironment});
}

QList<K> kinds(const QList<GroupDoviRenderIssue>& issues) {
  QList<K> result;
  for (const auto& issue : issues) result << issue.kind;
  return result;
}

const QString kFirstName = QStringLiteral("%{recipient.firstName}%");
const Token kFirst = Token::recipient(CF::firstName);

} // namespace

TEST(GroupDoviRenderer, FillsTokensAndReportsMissingValues) {
  const auto ann = person({{CF::firstName, QStringLiteral("Ann")}});
  auto message = GroupDoviRenderer().render({1, QStringLiteral("Hi ") + kFirstName, QString()}, {},
                                            {ann, std::nullopt, {}, kEnvironment});
  EXPECT_EQ(message.subject, QStringLiteral("Hi Ann"));
  EXPECT_TRUE(message.issues.isEmpty());
  EXPECT_TRUE(message.canSend());

  message = GroupDoviRenderer().render({1, QStringLiteral("Hi ") + kFirstName, QString()}, {},
                                       {person({}), std::nullopt, {}, kEnvironment});
  EXPECT_EQ(message.subject, QStringLiteral("Hi "));
  EXPECT_EQ(message.issues,
            (QList<GroupDoviRenderIssue>{
                {K::missingOptionalValue, GroupDoviSourcePart::subject, {3, 23}, kFirstName}}));
  EXPECT_EQ(message.disposition, Disposition::included());
  EXPECT_TRUE(message.canSend());

  struct Case {
    const char* name;
    GroupDoviContactSnapshot recipient;
    QString body;
    QList<GroupDoviTokenPolicy> policies;
    QString expected;
    QList<K> issues;
  };
  const Case cases[] = {
      {"untrimmed",
       person({{CF::firstName, QStringLiteral("  Ann ")}}),
       kFirstName,
       {},
       QStringLiteral("  Ann "),
       {}},
      {"blank is missing",
       person({{CF::firstName, QStringLiteral("   ")}}),
       kFirstName,
       {},
       QString(),
       {K::missingOptionalValue}},
      {"display name",
       person({}, QStringLiteral("Ann Lee")),
       QStringLiteral("%{recipient.fullName}%"),
       {},
       QStringLiteral("Ann Lee"),
       {}},
      {"empty full name",
       person({{CF::fullName, QString()}}, QStringLiteral("Ann Lee")),
       QStringLiteral("%{recipient.fullName}%"),
       {},
       QString(),
       {K::missingOptionalValue}},
      {"fallback",
       person({}),
       kFirstName,
       {policy(kFirst, VT::text, Behavior::useFallback, GroupDoviValue(QStringLiteral("friend")))},
       QStringLiteral("friend"),
       {}},
      {"fallback of another kind",
       person({}),
       kFirstName,
       {policy(kFirst, VT::text, Behavior::useFallback,
               GroupDoviValue(*GroupDoviFloatingDate::make(2024, 1, 1)))},
       kFirstName,
       {K::valueTypeMismatch}},
      {"alternates",
       person({{CF::nickname, QStringLiteral(" ")}, {CF::firstName, QStringLiteral("Ann")}}),
       QStringLiteral("%{recipient.greetingName}%"),
       {policy(Token::recipient(CF::greetingName), VT::text, Behavior::leaveBlank, {},
               {GroupDoviNameField::nickname, GroupDoviNameField::firstName})},
       QStringLiteral("Ann"),
       {}},
      {"invalid alternates are ignored",
       person({{CF::nickname, QStringLiteral("Nick")}}),
       kFirstName,
       {policy(kFirst, VT::text, Behavior::leaveBlank, {},
               {GroupDoviNameField::nickname, GroupDoviNameField::nickname})},
       QString(),
       {K::missingOptionalValue}},
      {"undefined custom",
       person({}),
       QStringLiteral("%{custom.project}%"),
       {},
       QStringLiteral("%{custom.project}%"),
       {K::undefinedCustomToken}},
      {"birthday is text",
       person({{CF::birthday, *GroupDoviContactDate::make(std::nullopt, 2, 29)}}),
       QStringLiteral("%{recipient.birthday}%"),
       {policy(Token::recipient(CF::birthday), VT::date, Behavior::leaveBlank)},
       QStringLiteral("%{recipient.birthday}%"),
       {K::valueTypeMismatch}},
      {"birthday formatted",
       person({{CF::birthday, *GroupDoviContactDate::make(std::nullopt, 2, 29)}}),
       QStringLiteral("%{recipient.birthday}%"),
       {},
       QStringLiteral("Feb 29"),
       {}},
      {"current date",
       person({}),
       QStringLiteral("%{current.date}%"),
       {},
       QStringLiteral("Mar 6, 2024"),
       {}},
      {"later policy wins",
       person({}),
       kFirstName,
       {policy(kFirst, VT::text, Behavior::skipContact),
        policy(kFirst, VT::text, Behavior::useFallback, GroupDoviValue(QStringLiteral("you")))},
       QStringLiteral("you"),
       {}},
      {"custom value",
       person({}),
       QStringLiteral("%{custom.due}%"),
       {policy(Token::custom(QStringLiteral("due")), VT::date, Behavior::leaveBlank)},
       QStringLiteral("Mar 5, 2024"),
       {}},
      {"broken text stays",
       person({}),
       QStringLiteral("a }% b"),
       {},
       QStringLiteral("a }% b"),
       {K::malformedToken}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rendered = renderBody(
        c.body, c.recipient, c.policies,
        {{QStringLiteral("project"), GroupDoviValue(QStringLiteral("x"))},
         {QStringLiteral("due"), GroupDoviValue(*GroupDoviFloatingDate::make(2024, 3, 5))}});
    EXPECT_EQ(rendered.body, c.expected);
    EXPECT_EQ(kinds(rendered.issues), c.issues);
  }
}

TEST(GroupDoviRenderer, DispositionsOfPersonalMessages) {
  const QList<GroupDoviTokenPolicy> skip{policy(kFirst, VT::text, Behavior::skipContact)};
  auto message = renderBody(kFirstName, person({}), skip);
  EXPECT_EQ(kinds(message.issues), QList<K>{K::missingRequiredValue});
  EXPECT_EQ(message.disposition, Disposition::excluded(Reason::missingValue(kFirst)));
  EXPECT_FALSE(message.canSend());

  message = renderBody(kFirstName, person({}, {}, std::nullopt), skip);
  EXPECT_EQ(kinds(message.issues), (QList<K>{K::missingRequiredValue, K::missingRecipientEmail}));
  EXPECT_EQ(
      message.issues.last(),
      (GroupDoviRenderIssue{
          K::missingRecipientEmail, GroupDoviSourcePart::wholeTemplate, {0, 0}, std::nullopt}));
  EXPECT_EQ(message.disposition,
            Disposition::excluded(Reason::of(Reason::Kind::missingRecipientEmail)));

  message = renderBody(QString(), person({}, {}, QStringLiteral("  No-Reply@example.com")));
  EXPECT_EQ(kinds(message.issues), QList<K>{K::unsupportedRecipientEmail});
  EXPECT_EQ(message.disposition,
            Disposition::excluded(Reason::of(Reason::Kind::unsupportedRecipientEmail)));
  EXPECT_EQ(
      renderBody(QString(), person({}, {}, QStringLiteral("noreply@example.com"))).disposition,
      Disposition::included());
  EXPECT_EQ(renderBody(QString(), person({{CF::email, *GroupDoviContactDate::make(2000, 1, 1)}}, {},
                                         std::nullopt))
                .disposition,
            Disposition::excluded(Reason::of(Reason::Kind::missingRecipientEmail)));
}

TEST(GroupDoviRenderer, BatchesDispatchOnlyWhatIsIncludedAndClean) {
  const GroupDoviRenderer renderer;
  const GroupDoviTemplateSource source{1, QStringLiteral("Hi"), kFirstName};
  const QList<GroupDoviTokenPolicy> skip{policy(kFirst, VT::text, Behavior::skipContact)};
  auto batch = renderer.renderBatch(source, skip, {{}, std::nullopt, {}, kEnvironment});
  EXPECT_TRUE(batch.messages.isEmpty());
  EXPECT_EQ(batch.source, source);
  EXPECT_EQ(batch.policies.size(), 1);
  EXPECT_FALSE(batch.canDispatch());

  // The only blocking issue belongs to an excluded message.
  batch = renderer.renderBatch(source, skip,
                               {{person({{CF::firstName, QStringLiteral("Ann")}}), person({})},
                                std::nullopt,
                                {},
                                kEnvironment});
  ASSERT_EQ(batch.messages.size(), 2);
  EXPECT_EQ(batch.includedMessages().size(), 1);
  EXPECT_TRUE(batch.canDispatch());

  batch = renderer.renderBatch({1, QStringLiteral("%{recipient.nope}%"), QString()}, {},
                               {{person({})}, std::nullopt, {}, kEnvironment});
  EXPECT_FALSE(batch.canDispatch());
  EXPECT_FALSE(GroupDoviRenderedBatch::empty().canDispatch());
  EXPECT_EQ(GroupDoviRenderedBatch::empty().source.syntaxVersion, 1);
}

TEST(GroupDoviRenderer, SharedTextFillsRecipientTokensOnlyFromFallbacks) {
  const auto request = *GroupDoviSharedRenderRequest::make({{person({}), false}}, std::nullopt, {},
                                                           kEnvironment, 10);
  const GroupDoviTemplateSource source{1, QString(), QStringLiteral("Dear %1,").arg(kFirstName)};
  auto batch = GroupDoviRenderer().renderShared(source, {}, request);
  EXPECT_EQ(batch.body, QStringLiteral("Dear ,"));
  EXPECT_EQ(kinds(batch.issues), QList<K>{K::recipientFieldInSharedEmail});
  EXPECT_TRUE(batch.canDispatch());

  batch = GroupDoviRenderer().renderShared(
      source,
      {policy(kFirst, VT::text, Behavior::useFallback, GroupDoviValue(QStringLiteral("friends")))},
      request);
  EXPECT_EQ(batch.body, QStringLiteral("Dear friends,"));
  EXPECT_EQ(kinds(batch.issues), QList<K>{K::recipientFieldInSharedEmail});

  batch = GroupDoviRenderer().renderShared(
      source,
      {policy(kFirst, VT::text, Behavior::useFallback,
              GroupDoviValue(*GroupDoviFloatingDate::make(2024, 1, 1)))},
      request);
  EXPECT_EQ(kinds(batch.issues), (QList<K>{K::recipientFieldInSharedEmail, K::valueTypeMismatch}));
  EXPECT_FALSE(batch.canDispatch());

  // A missing required sender value blocks but excludes nobody.
  batch = GroupDoviRenderer().renderShared(
      {1, QStringLiteral("%{sender.firstName}%"), QString()},
      {policy(Token::sender(CF::firstName), VT::text, Behavior::skipContact)}, request);
  EXPECT_EQ(kinds(batch.issues), QList<K>{K::missingRequiredValue});
  EXPECT_EQ(batch.recipients[0].disposition, Disposition::included());
  EXPECT_FALSE(batch.canDispatch());
}

TEST(GroupDoviRenderer, SharedRecipientsAreDecidedAndSplit) {
  const auto candidate = [](const char* email, bool excluded,
                            std::optional<QString> displayName = {}) {
    return GroupDoviSharedRenderRecipient{person({}, std::move(displayName), QLatin1String(email)),
                                          excluded};
  };
  const auto render = [](QList<GroupDoviSharedRenderRecipient> recipients, int maximum) {
    return GroupDoviRenderer().renderShared(
        {1, QStringLiteral("S"), QStringLiteral("B")}, {},
        *GroupDoviSharedRenderRequest::make(std::move(recipients), std::nullopt, {}, kEnvironment,
                                            maximum));
  };
  auto batch = render({candidate("Ann@Example.com", false, QStringLiteral("Ann")),
                       candidate("  ann@example.com ", false), candidate("bob@example.com", false),
                       candidate("no-reply@example.com", true), candidate(" ", true),
                       candidate("cy@example.com", true), candidate("cy@example.com", false)},
                      10);
  const QList<Disposition> expected{
      Disposition::included(),
      Disposition::excluded(Reason::of(Reason::Kind::duplicateAddress)),
      Disposition::included(),
      Disposition::excluded(Reason::of(Reason::Kind::unsupportedRecipientEmail)),
      Disposition::excluded(Reason::of(Reason::Kind::missingRecipientEmail)),
      Disposition::excluded(Reason::of(Reason::Kind::user)),
      Disposition::included()};
  ASSERT_EQ(batch.recipients.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i)
    EXPECT_EQ(batch.recipients[i].disposition, expected[i]) << i;
  ASSERT_EQ(batch.emails.size(), 1);
  EXPECT_EQ(batch.emails[0].subject, QStringLiteral("S"));
  EXPECT_EQ(batch.emails[0].recipients,
            (QList<GroupDoviSharedRecipient>{
                {QStringLiteral("Ann"), QStringLiteral("Ann@Example.com"), QStringLiteral("id")},
                {std::nullopt, QStringLiteral("bob@example.com"), QStringLiteral("id")},
                {std::nullopt, QStringLiteral("cy@example.com"), QStringLiteral("id")}}));

  QList<GroupDoviSharedRenderRecipient> five;
  for (const char* email : {"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"})
    five << candidate(email, false);
  const std::pair<int, QList<qsizetype>> splits[] = {
      {2, {2, 2, 1}}, {5, {5}}, {9, {5}}, {1, {1, 1, 1, 1, 1}}};
  for (const auto& [maximum, sizes] : splits) {
    QList<qsizetype> got;
    for (const auto& email : render(five, maximum).emails) got << email.recipients.size();
    EXPECT_EQ(got, sizes) << maximum;
  }
  batch = render({candidate("", false)}, 3);
  EXPECT_TRUE(batch.emails.isEmpty());
  EXPECT_FALSE(batch.canDispatch());
  EXPECT_FALSE(GroupDoviSharedRenderRequest::make({}, std::nullopt, {}, kEnvironment, 0));
  EXPECT_FALSE(GroupDoviSharedRenderRequest::make({}, std::nullopt, {}, kEnvironment, -3));
}

TEST(GroupDoviRenderer, SharedRecipientNamesAndJson) {
  const auto named = [](GroupDoviContactSnapshot contact) {
    return GroupDoviRenderer()
        .renderShared({1, QString(), QString()}, {},
                      *GroupDoviSharedRenderRequest::make({{std::move(contact), false}},
                                                          std::nullopt, {}, kEnvironment, 1))
        .emails[0]
        .recipients[0]
        .name;
  };
  EXPECT_EQ(named(person({{CF::fullName, QStringLiteral("Ann Lee")}}, QString())), QString());
  EXPECT_EQ(named(person({{CF::fullName, QStringLiteral("Ann Lee")}})), QStringLiteral("Ann Lee"));
  EXPECT_EQ(named(person({{CF::fullName, *GroupDoviContactDate::make(2000, 1, 1)}})), std::nullopt);

  const GroupDoviSharedRecipient bare{std::nullopt, QStringLiteral("a@x.org"), std::nullopt};
  EXPECT_EQ(basis::serializeJson(basis::encodeJson(bare)), QByteArray(R"({"email":"a@x.org"})"));
  const GroupDoviSharedRecipient full{QStringLiteral("Ann"), QStringLiteral("a@x.org"),
                                      QStringLiteral("c1")};
  EXPECT_EQ(basis::serializeJson(basis::encodeJson(full)),
            QByteArray(R"({"contactIdentity":"c1","email":"a@x.org","name":"Ann"})"));
  EXPECT_EQ(basis::decodeJson<GroupDoviSharedRecipient>(
                basis::parseJson(R"({"name":null,"email":"a@x.org","other":1})")),
            bare);
  EXPECT_THROW(basis::decodeJson<GroupDoviSharedRecipient>(basis::parseJson(R"({"name":"Ann"})")),
               basis::CodingException);
}

TEST(GroupDoviNameFields, NormalFormAndValidity) {
  using N = GroupDoviNameField;
  EXPECT_EQ(GroupDoviNameFields::normalized({N::nickname, N::firstName, N::nickname}, kFirst),
            QList<N>{N::nickname});
  EXPECT_TRUE(GroupDoviNameFields::isValid({}, Token::custom(QStringLiteral("x"))));
  EXPECT_FALSE(GroupDoviNameFields::isValid({N::nickname}, Token::recipient(CF::namePrefix)));
  EXPECT_FALSE(GroupDoviNameFields::isValid({N::nickname, N::nickname}, kFirst));
  EXPECT_TRUE(
      GroupDoviNameFields::isValid({N::nickname, N::fullName}, Token::sender(CF::firstName)));
  EXPECT_EQ(GroupDoviNameFields::primaryField(Token::sender(CF::nickname)), N::nickname);
  EXPECT_EQ(GroupDoviNameFields::primaryField(Token::current(GroupDoviCurrentField::date)),
            std::nullopt);
}

TEST(GroupDoviNameFields, StoredFormIsRefusedNotRepaired) {
  using N = GroupDoviNameField;
  const auto refused = [](auto&& call) {
    try {
      call();
      return false;
    } catch (const GroupDoviStoreError& error) {
      return error == GroupDoviStoreError(GroupDoviStoreError::Kind::invalidAlternateNameFields,
                                          QStringLiteral("recipient.firstName"));
    }
  };
  EXPECT_EQ(GroupDoviNameFields::storedData({}, kFirst), std::nullopt);
  EXPECT_EQ(GroupDoviNameFields::storedData({N::nickname, N::fullName}, kFirst),
            QByteArray(R"(["nickname","fullName"])"));
  EXPECT_TRUE(refused([] { GroupDoviNameFields::storedData({N::nickname, N::nickname}, kFirst); }));
  EXPECT_EQ(GroupDoviNameFields::fields(QByteArray(R"(["nickname","fullName"])"), kFirst),
            (QList<N>{N::nickname, N::fullName}));
  EXPECT_EQ(GroupDoviNameFields::fields(std::nullopt, kFirst), QList<N>{});
  EXPECT_EQ(GroupDoviNameFields::fields(QByteArray("[]"), Token::custom(QStringLiteral("x"))),
            QList<N>{});
  for (const char* bad : {R"(["firstName"])", R"(["Nickname"])", R"("nickname")", "[1]", "[",
                          R"(["nickname","nickname"])"})
    EXPECT_TRUE(refused([&] { GroupDoviNameFields::fields(QByteArray(bad), kFirst); })) << bad;
}
