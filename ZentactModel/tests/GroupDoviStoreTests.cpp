#include "ZentactModel/GroupDovi/GroupDoviStore.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"
#include "ZentactModel/Store/Migration.h"

#include "GroupDoviStoreTestSupport.h"

#include "basis/testing/TestSupport.h"
#include "store/PersistentStore.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace zentact;
using Kind = GroupDoviStoreError::Kind;
using dovitest::refusal;

namespace {

const GroupDoviTokenID kFirstName = GroupDoviTokenID::recipient(GroupDoviContactField::firstName);
const GroupDoviTokenID kEmail = GroupDoviTokenID::recipient(GroupDoviContactField::email);
const GroupDoviTokenID kTopic = GroupDoviTokenID::custom(QStringLiteral("topic"));

GroupDoviFieldPolicyDraft field(
    GroupDoviTokenID token,
    GroupDoviMissingValueBehavior behavior = GroupDoviMissingValueBehavior::leaveBlank) {
  return {std::nullopt,
          std::move(token),
          std::nullopt,
          GroupDoviPlaceholderValueType::text,
          behavior,
          std::nullopt,
          0,
          {}};
}

GroupDoviTemplateDraft draft(QString title, QList<GroupDoviFieldPolicyDraft> fields = {}) {
  GroupDoviTemplateDraft d;
  d.title = std::move(title);
  d.subjectTemplate = QStringLiteral("Hi %{recipient.firstName}%");
  d.bodyTemplate = QStringLiteral("About %{custom.topic}%");
  d.fieldPolicies = std::move(fields);
  return d;
}

const basis::Date kNow = basis::Date::fromUnix(1'700'000'000);

class GroupDoviStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = basis::testing::makeTempDir() + QStringLiteral("/dovi.vsql");
    persistent_ = store::PersistentStore::open(path_, managedObjectModel(kLatestDBVersion));
    context_ = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, persistent_);
    store_ = std::make_unique<GroupDoviStore>(context_, basis::Uuid::random());
  }
  qsizetype count(const QString& entity) { return context_->count(store::FetchRequest(entity)); }
  QList<std::shared_ptr<GroupDoviPlaceholderMO>> rows(const GroupDoviTemplateMO& t) {
    return dovitest::sortedChildren<GroupDoviPlaceholderMO>(t, QStringLiteral("placeholders"));
  }

  QString path_;
  store::PersistentStorePtr persistent_;
  store::ManagedObjectContextPtr context_;
  std::unique_ptr<GroupDoviStore> store_;
};

} // namespace

TEST_F(GroupDoviStoreTest, CreateStoresOnlyTheFieldsThatNeedARow) {
  GroupDoviFieldPolicyDraft plain = field(kEmail);
  GroupDoviFieldPolicyDraft alternates = field(kFirstName);
  alternates.alternateNameFields = {GroupDoviNameField::nickname};
  alternates.sortOrder = 1;
  GroupDoviFieldPolicyDraft custom = field(kTopic, GroupDoviMissingValueBehavior::useFallback);
  custom.displayName = QStringLiteral("  Topic ");
  custom.fallback = GroupDoviValue(QStringLiteral("news"));
  custom.sortOrder = 2;
  GroupDoviFieldPolicyDraft required = field(GroupDoviTokenID::sender(GroupDoviContactField::email),
                                             GroupDoviMissingValueBehavior::skipContact);
  required.fallback = GroupDoviValue(QStringLiteral("dropped"));
  required.sortOrder = 3;
  const auto created = store_->createTemplate(
      draft(QStringLiteral("  Launch\n"), {plain, alternates, custom, required}), kNow);
  EXPECT_FALSE(context_->hasChanges());
  EXPECT_EQ(created->value(QStringLiteral("title")), basis::Value(QStringLiteral("Launch")));
  EXPECT_EQ(created->value(QStringLiteral("createdAt")), basis::Value(kNow));
  EXPECT_EQ(created->value(QStringLiteral("modifiedAt")), basis::Value(kNow));
  EXPECT_TRUE(created->value(QStringLiteral("lastUsedAt")).isNull());
  const auto stored = rows(*created);
  ASSERT_EQ(stored.size(), 3);
  EXPECT_EQ(stored[0]->value(QStringLiteral("isRequired")), basis::Value(false));
  EXPECT_TRUE(stored[0]->value(QStringLiteral("defaultValue")).isNull());
  EXPECT_EQ(stored[1]->value(QStringLiteral("displayName")), basis::Value(QStringLiteral("Topic")));
  EXPECT_EQ(stored[1]->value(QStringLiteral("defaultValue")), basis::Value(QStringLiteral("news")));
  EXPECT_EQ(stored[2]->value(QStringLiteral("isRequired")), basis::Value(true));
  EXPECT_TRUE(stored[2]->value(QStringLiteral("defaultValue")).isNull());

  const QList<GroupDoviTokenPolicy> policies = store_->tokenPolicies(created);
  ASSERT_EQ(policies.size(), 3);
  EXPECT_EQ(policies[0], alternates.tokenPolicy());
  EXPECT_EQ(policies[1], custom.tokenPolicy());
  EXPECT_EQ(policies[2], required.tokenPolicy());
  // A custom field left blank still needs its row for its name.
  GroupDoviFieldPolicyDraft blankCustom = field(kTopic);
  blankCustom.displayName = QStringLiteral("Topic");
  EXPECT_EQ(rows(*store_->createTemplate(draft(QStringLiteral("B"), {blankCustom}), kNow)).size(),
            1);
}

TEST_F(GroupDoviStoreTest, InvalidDraftsChangeNothing) {
  GroupDoviFieldPolicyDraft withId = field(kFirstName, GroupDoviMissingValueBehavior::skipContact);
  withId.uuid = basis::Uuid::random();
  GroupDoviFieldPolicyDraft sameId = field(kEmail, GroupDoviMissingValueBehavior::skipContact);
  sameId.uuid = withId.uuid;
  GroupDoviFieldPolicyDraft noFallback =
      field(kFirstName, GroupDoviMissingValueBehavior::useFallback);
  GroupDoviFieldPolicyDraft wrongKind = noFallback;
  wrongKind.fallback = GroupDoviValue(*GroupDoviFloatingDate::make(2024, 1, 1));
  GroupDoviFieldPolicyDraft namedNothing = field(kTopic);
  namedNothing.displayName = QStringLiteral(" \n");
  GroupDoviFieldPolicyDraft badAlternates = field(kEmail);
  badAlternates.alternateNameFields = {GroupDoviNameField::nickname};
  struct Case {
    GroupDoviTemplateDraft draft;
    GroupDoviStoreError expected;
  };
  const Case cases[] = {
      {draft(QStringLiteral(" \n ")), GroupDoviStoreError(Kind::emptyTemplateTitle)},
      {draft(QStringLiteral("T"), {field(kFirstName), field(kFirstName)}),
       GroupDoviStoreError(Kind::duplicatePlaceholderKey, QStringLiteral("recipient.firstName"))},
      {draft(QStringLiteral("T"), {withId, sameId}),
       GroupDoviStoreError(Kind::duplicatePlaceholderIdentifier, *withId.uuid)},
      {draft(QStringLiteral("T"), {namedNothing}),
       GroupDoviStoreError(Kind::emptyPlaceholderDisplayName, QStringLiteral("custom.topic"))},
      {draft(QStringLiteral("T"), {noFallback}),
       GroupDoviStoreError(Kind::invalidPlaceholderDefaultValue,
                           QStringLiteral("recipient.firstName"))},
      {draft(QStringLiteral("T"), {wrongKind}),
       GroupDoviStoreError(Kind::invalidPlaceholderDefaultValue,
                           QStringLiteral("recipient.firstName"))},
      {draft(QStringLiteral("T"), {badAlternates}),
       GroupDoviStoreError(Kind::invalidAlternateNameFields, QStringLiteral("recipient.email"))},
      {draft(QStringLiteral("T"), {field(GroupDoviTokenID::custom(QStringLiteral("Bad Key")))}),
       GroupDoviStoreError(Kind::invalidPlaceholderKey, QStringLiteral("custom.Bad Key"))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] { store_->createTemplate(c.draft, kNow); }), c.expected)
        << c.expected.errorDescription().toStdString();
  }
  EXPECT_EQ(count(QStringLiteral("GroupDoviTemplate")), 0);
  EXPECT_FALSE(context_->hasChanges());

  // Unsaved changes elsewhere in the context: writing is refused, validation comes first.
  context_->insertNewObject(QStringLiteral("GroupDoviTemplate"));
  EXPECT_EQ(refusal([&] { store_->createTemplate(cases[0].draft, kNow); }), cases[0].expected);
  EXPECT_EQ(refusal([&] { store_->createTemplate(draft(QStringLiteral("T")), kNow); }),
            GroupDoviStoreError(Kind::contextHasUncommittedChanges));
  context_->rollback();

  auto priv = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, persistent_);
  EXPECT_EQ(refusal([&] { GroupDoviStore other(priv); }),
            GroupDoviStoreError(Kind::contextRequiresMainQueue));
}

TEST_F(GroupDoviStoreTest, UpdateKeepsRowsByIdentityAndChecksTheVersion) {
  GroupDoviFieldPolicyDraft kept = field(kFirstName, GroupDoviMissingValueBehavior::skipContact);
  GroupDoviFieldPolicyDraft dropped = field(kEmail, GroupDoviMissingValueBehavior::skipContact);
  dropped.sortOrder = 1;
  const auto t = store_->createTemplate(draft(QStringLiteral("T"), {kept, dropped}), kNow);
  const auto before = rows(*t);
  kept.uuid = basis::Uuid::fromString(*before[0]->value(QStringLiteral("uuid")).toString());
  const basis::Uuid droppedId =
      *basis::Uuid::fromString(*before[1]->value(QStringLiteral("uuid")).toString());
  GroupDoviFieldPolicyDraft added = field(GroupDoviTokenID::sender(GroupDoviContactField::email),
                                          GroupDoviMissingValueBehavior::skipContact);
  added.sortOrder = 2;
  kept.behavior = GroupDoviMissingValueBehavior::useFallback;
  kept.fallback = GroupDoviValue(QStringLiteral("friend"));

  const basis::Date later = basis::Date::fromUnix(1'700'000'100);
  EXPECT_EQ(refusal([&] {
              store_->updateTemplate(t, draft(QStringLiteral("U"), {kept, added}),
                                     basis::Date::fromUnix(1'700'000'000.001), later);
            }),
            GroupDoviStoreError(Kind::templateModifiedSinceComposition));
  EXPECT_EQ(t->value(QStringLiteral("title")), basis::Value(QStringLiteral("T")));

  store_->updateTemplate(t, draft(QStringLiteral("U"), {kept, added}), kNow, later);
  EXPECT_EQ(t->value(QStringLiteral("modifiedAt")), basis::Value(later));
  EXPECT_EQ(t->value(QStringLiteral("createdAt")), basis::Value(kNow));
  const auto after = rows(*t);
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0], before[0]) << "the same row, updated in place";
  EXPECT_EQ(after[0]->value(QStringLiteral("defaultValue")),
            basis::Value(QStringLiteral("friend")));
  EXPECT_NE(after[1]->value(QStringLiteral("uuid")), basis::Value(droppedId.toString()));
  EXPECT_EQ(count(QStringLiteral("GroupDoviPlaceholder")), 2);
}

TEST_F(GroupDoviStoreTest, DuplicateDeleteAndOrder) {
  GroupDoviFieldPolicyDraft custom = field(kTopic, GroupDoviMissingValueBehavior::useFallback);
  custom.displayName = QStringLiteral("Topic");
  custom.fallback = GroupDoviValue(QStringLiteral("news"));
  GroupDoviTemplateDraft d = draft(QStringLiteral("Launch"), {custom});
  d.sortOrder = 4;
  d.reuse = GroupDoviTemplateReuse(std::nullopt, std::nullopt, QStringLiteral("🚀"));
  const auto original = store_->createTemplate(d, kNow);
  const auto copy = store_->duplicateTemplate(original, std::nullopt, kNow);
  EXPECT_EQ(copy->value(QStringLiteral("title")), basis::Value(QStringLiteral("Launch (Copy)")));
  EXPECT_EQ(copy->value(QStringLiteral("sortOrder")), basis::Value(5));
  EXPECT_NE(copy->value(QStringLiteral("uuid")), original->value(QStringLiteral("uuid")));
  EXPECT_EQ(store_->tokenPolicies(copy), store_->tokenPolicies(original));
  EXPECT_NE(rows(*copy)[0]->value(QStringLiteral("uuid")),
            rows(*original)[0]->value(QStringLiteral("uuid")));
  EXPECT_EQ(copy->reuse(), d.reuse);

  d.title = QStringLiteral("Item 10");
  const auto ten = store_->createTemplate(d, kNow);
  d.title = QStringLiteral("Item 9");
  const auto nine = store_->createTemplate(d, kNow);
  EXPECT_EQ(store_->fetchTemplates(),
            (QList<std::shared_ptr<GroupDoviTemplateMO>>{nine, ten, original, copy}));

  original->setValue(QStringLiteral("syntaxVersion"), 2);
  ASSERT_TRUE(context_->save());
  EXPECT_EQ(refusal([&] { store_->duplicateTemplate(original, QStringLiteral("X"), kNow); }),
            GroupDoviStoreError(Kind::unsupportedSyntaxVersion, std::int16_t(2)));

  // Stored keys with blanks still resolve; a blank default is no fallback.
  rows(*ten)[0]->setValue(QStringLiteral("tokenKey"), QStringLiteral(" custom.topic "));
  rows(*ten)[0]->setValue(QStringLiteral("defaultValue"), QStringLiteral("  "));
  ASSERT_TRUE(context_->save());
  const auto policies = store_->tokenPolicies(ten);
  EXPECT_EQ(policies[0].token, kTopic);
  EXPECT_EQ(policies[0].behavior, GroupDoviMissingValueBehavior::leaveBlank);

  store_->deleteTemplate(ten);
  EXPECT_EQ(count(QStringLiteral("GroupDoviTemplate")), 3);
  EXPECT_EQ(count(QStringLiteral("GroupDoviPlaceholder")), 3);
  auto elsewhere = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, persistent_);
  const auto foreign = std::static_pointer_cast<GroupDoviTemplateMO>(
      elsewhere->fetch(GroupDoviTemplateMO::fetchRequest()).front());
  EXPECT_EQ(refusal([&] { store_->deleteTemplate(foreign); }),
            GroupDoviStoreError(Kind::objectBelongsToDifferentContext));
  context_->deleteObject(nine);
  EXPECT_EQ(refusal([&] { store_->tokenPolicies(nine); }),
            GroupDoviStoreError(Kind::managedObjectWasDeleted));
  context_->rollback();
}

TEST_F(GroupDoviStoreTest, AFailedSaveRollsBack) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path_).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_THROW(store_->createTemplate(draft(QStringLiteral("T")), kNow), basis::ErrorException);
  EXPECT_FALSE(context_->hasChanges());
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store_->createTemplate(draft(QStringLiteral("T")), kNow);
  EXPECT_EQ(count(QStringLiteral("GroupDoviTemplate")), 1);
}
