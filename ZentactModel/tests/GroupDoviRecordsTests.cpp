#include "ZentactModel/GroupDovi/GroupDoviDrafts.h"
#include "ZentactModel/GroupDovi/GroupDoviRecords.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"
#include "ZentactModel/Store/Migration.h"

#include "basis/data/Uuid.h"
#include "basis/testing/TestSupport.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStore.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class GroupDoviRecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    store_ = store::PersistentStore::open(basis::testing::makeTempDir() + QStringLiteral("/d.vsql"),
                                          managedObjectModel(kLatestDBVersion));
    context_ = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store_);
  }

  template <class T>
  std::shared_ptr<T> insert(const char* entity) {
    return std::dynamic_pointer_cast<T>(context_->insertNewObject(QString::fromLatin1(entity)));
  }
  std::shared_ptr<GroupDoviTemplateMO> newTemplate() {
    auto t = insert<GroupDoviTemplateMO>("GroupDoviTemplate");
    t->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    t->setValue(QStringLiteral("createdAt"), basis::Date::now());
    t->setValue(QStringLiteral("modifiedAt"), basis::Date::now());
    return t;
  }
  std::shared_ptr<GroupDoviPlaceholderMO> newPlaceholder(const QString& key) {
    auto p = insert<GroupDoviPlaceholderMO>("GroupDoviPlaceholder");
    p->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    p->setValue(QStringLiteral("tokenKey"), key);
    p->setObject(QStringLiteral("template"), newTemplate());
    return p;
  }
  std::shared_ptr<GroupDoviSendRunMO> newRun() {
    auto r = insert<GroupDoviSendRunMO>("GroupDoviSendRun");
    r->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    r->setValue(QStringLiteral("createdAt"), basis::Date::now());
    return r;
  }
  std::shared_ptr<GroupDoviRecipientMessageMO> newMessage(
      const std::shared_ptr<GroupDoviSendRunMO>& run) {
    auto m = insert<GroupDoviRecipientMessageMO>("GroupDoviRecipientMessage");
    m->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    m->setObject(QStringLiteral("run"), run);
    return m;
  }
  void save() {
    basis::Error error;
    ASSERT_TRUE(context_->save(&error)) << error.localizedDescription().toStdString();
  }
  qsizetype count(const char* entity) {
    return context_->fetch(store::FetchRequest(QString::fromLatin1(entity))).size();
  }

  store::PersistentStorePtr store_;
  store::ManagedObjectContextPtr context_;
};

} // namespace

TEST_F(GroupDoviRecordsTest, RecordsSaveAndTheirChildrenGoWithThem) {
  context_->performAndWait([&] {
    auto placeholder = newPlaceholder(QStringLiteral("recipient.firstName"));
    auto run = newRun();
    newMessage(run);
    newMessage(run);
    save();
    context_->reset();
    const auto runs = context_->fetch(GroupDoviSendRunMO::fetchRequest());
    ASSERT_EQ(runs.size(), 1);
    auto fetched = std::dynamic_pointer_cast<GroupDoviSendRunMO>(runs[0]);
    ASSERT_TRUE(fetched);
    // New rows start dispatching, personal, drafts.
    EXPECT_EQ(fetched->runStatus(), GroupDoviRunStatus::dispatching);
    EXPECT_EQ(fetched->objects(QStringLiteral("messages")).size(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<GroupDoviRecipientMessageMO>(
        fetched->objects(QStringLiteral("messages"))[0]));
    context_->deleteObject(fetched);
    for (const auto& t : context_->fetch(GroupDoviTemplateMO::fetchRequest()))
      context_->deleteObject(t);
    save();
    EXPECT_EQ(count("GroupDoviRecipientMessage"), 0);
    EXPECT_EQ(count("GroupDoviPlaceholder"), 0);
    // A message without its run is refused.
    auto orphan = insert<GroupDoviRecipientMessageMO>("GroupDoviRecipientMessage");
    orphan->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
    basis::Error error;
    EXPECT_FALSE(context_->save(&error));
  });
}

TEST_F(GroupDoviRecordsTest, StoredRawValuesReadLeniently) {
  context_->performAndWait([&] {
    auto run = newRun();
    for (int raw : {0, 1, 8, -1}) {
      run->setValue(QStringLiteral("status"), raw);
      EXPECT_EQ(run->runStatus(), GroupDoviRunStatus::failed) << raw;
    }
    run->setRunStatus(GroupDoviRunStatus::dispatching);
    EXPECT_EQ(run->value(QStringLiteral("status")), basis::Value(2));
    run->setRunStatus(GroupDoviRunStatus::cancelled);
    EXPECT_EQ(run->value(QStringLiteral("status")), basis::Value(7));
    run->setValue(QStringLiteral("dispatchMode"), 2);
    EXPECT_EQ(run->requestedDispatchMode(), GroupDoviDispatchMode::openDrafts);
    run->setRequestedDispatchMode(GroupDoviDispatchMode::sendNow);
    EXPECT_EQ(run->requestedDispatchMode(), GroupDoviDispatchMode::sendNow);
    run->setValue(QStringLiteral("deliveryShape"), 4);
    EXPECT_EQ(run->recordedDeliveryShape(), GroupDoviDeliveryShape::personal);
    run->setRecordedDeliveryShape(GroupDoviDeliveryShape::sharedCc);
    EXPECT_EQ(run->value(QStringLiteral("deliveryShape")), basis::Value(3));

    auto message = newMessage(run);
    message->setValue(QStringLiteral("status"), 7);
    EXPECT_EQ(message->recipientStatus(), GroupDoviRecipientStatus::failed);
    message->setRecipientStatus(GroupDoviRecipientStatus::outcomeUnknown);
    EXPECT_EQ(message->recipientStatus(), GroupDoviRecipientStatus::outcomeUnknown);
    message->setValue(QStringLiteral("handoffMethod"), 3);
    EXPECT_EQ(message->recordedHandoffMethod(), GroupDoviHandoffMethod::none);
    message->setRecordedHandoffMethod(GroupDoviHandoffMethod::doviTo);
    EXPECT_EQ(message->recordedHandoffMethod(), GroupDoviHandoffMethod::doviTo);
    EXPECT_EQ(message->recordedExternalDisposition(), std::nullopt);
    message->setValue(QStringLiteral("externalHandoffDisposition"), 3);
    EXPECT_EQ(message->recordedExternalDisposition(), std::nullopt);
    message->setRecordedExternalDisposition(GroupDoviExternalHandoffDisposition::notAttempted);
    EXPECT_EQ(message->value(QStringLiteral("externalHandoffDisposition")), basis::Value(1));
    message->setRecordedExternalDisposition(std::nullopt);
    EXPECT_TRUE(message->value(QStringLiteral("externalHandoffDisposition")).isNull());
    EXPECT_EQ(message->recordedDidExecuteScript(), std::nullopt);
    message->setRecordedDidExecuteScript(false);
    EXPECT_EQ(message->recordedDidExecuteScript(), false);
    message->setRecordedDidExecuteScript(std::nullopt);
    EXPECT_EQ(message->recordedDidExecuteScript(), std::nullopt);

    auto placeholder = newPlaceholder(QStringLiteral("custom.topic"));
    placeholder->setValue(QStringLiteral("valueType"), 9);
    EXPECT_EQ(placeholder->placeholderValueType(), GroupDoviPlaceholderValueType::text);
    EXPECT_EQ(groupDoviFromRaw<GroupDoviPlaceholderValueType>(9), std::nullopt);
    placeholder->setPlaceholderValueType(GroupDoviPlaceholderValueType::dateRange);
    EXPECT_EQ(placeholder->value(QStringLiteral("valueType")), basis::Value(4));
  });
}

TEST_F(GroupDoviRecordsTest, AlternateNameFieldsOfThePlaceholdersOwnToken) {
  context_->performAndWait([&] {
    const QString alternates = QStringLiteral("alternateNameFieldsData");
    auto placeholder = newPlaceholder(QStringLiteral("  recipient.firstName\n"));
    EXPECT_TRUE(placeholder->alternateNameFields().isEmpty());
    placeholder->setValue(alternates, QByteArray(R"(["nickname","fullName"])"));
    EXPECT_EQ(
        placeholder->alternateNameFields(),
        (QList<GroupDoviNameField>{GroupDoviNameField::nickname, GroupDoviNameField::fullName}));
    auto refusedWith = [&](GroupDoviStoreError::Kind kind) {
      try {
        placeholder->alternateNameFields();
      } catch (const GroupDoviStoreError& e) {
        return e.kind() == kind;
      }
      return false;
    };
    // Stored lists are refused, never repaired.
    for (const char* data : {R"(["firstName"])", R"(["nickname","nickname"])", R"(["FirstName"])",
                             R"({"a":1})", "not json"}) {
      placeholder->setValue(alternates, QByteArray(data));
      EXPECT_TRUE(refusedWith(GroupDoviStoreError::Kind::invalidAlternateNameFields)) << data;
    }
    placeholder->setValue(alternates, QByteArray("[]"));
    EXPECT_TRUE(placeholder->alternateNameFields().isEmpty());
    // A key that names no token fails even without alternates, with the key as stored.
    placeholder->setValue(alternates, basis::Value());
    placeholder->setValue(QStringLiteral("tokenKey"), QStringLiteral(" recipient.shoeSize"));
    try {
      placeholder->alternateNameFields();
      ADD_FAILURE();
    } catch (const GroupDoviStoreError& e) {
      EXPECT_EQ(e, GroupDoviStoreError(GroupDoviStoreError::Kind::invalidPlaceholderKey,
                                       QStringLiteral(" recipient.shoeSize")));
    }
  });
}

TEST_F(GroupDoviRecordsTest, ReuseRecordOfATemplate) {
  context_->performAndWait([&] {
    auto t = newTemplate();
    EXPECT_EQ(t->reuse(), std::nullopt);
    const GroupDoviTemplateReuse reuse(std::nullopt, std::nullopt, QStringLiteral("🎉"));
    t->setValue(QStringLiteral("reuseData"), *GroupDoviTemplateReuse::storedData(reuse));
    EXPECT_EQ(t->reuse(), reuse);
    t->setValue(QStringLiteral("reuseData"), QByteArray(R"({"version":1,"iconEmoji":"ab"})"));
    EXPECT_THROW(t->reuse(), GroupDoviTemplateReuseError);
  });
}

TEST_F(GroupDoviRecordsTest, AttachmentIdentityOfARun) {
  context_->performAndWait([&] {
    auto run = newRun();
    EXPECT_EQ(storedAttachmentIdentity(*run), std::nullopt);
    // A content type alone is no attachment.
    run->setValue(QStringLiteral("attachmentContentType"), QStringLiteral("public.pdf"));
    EXPECT_EQ(storedAttachmentIdentity(*run), std::nullopt);
    run->setValue(QStringLiteral("attachmentRelativePath"), QStringLiteral("r/a.pdf"));
    run->setValue(QStringLiteral("attachmentDisplayName"), QStringLiteral("a.pdf"));
    run->setValue(QStringLiteral("attachmentByteCount"), 0);
    run->setValue(QStringLiteral("attachmentSHA256"), QStringLiteral("00ff"));
    EXPECT_EQ(storedAttachmentIdentity(*run),
              (GroupDoviAttachmentIdentity{QStringLiteral("r/a.pdf"), QStringLiteral("a.pdf"), 0,
                                           QStringLiteral("00ff"), QStringLiteral("public.pdf")}));
    auto refused = [&] {
      try {
        storedAttachmentIdentity(*run);
      } catch (const GroupDoviStoreError& e) {
        return e.kind() == GroupDoviStoreError::Kind::invalidAttachmentIdentity;
      }
      return false;
    };
    run->setValue(QStringLiteral("attachmentByteCount"), -1);
    EXPECT_TRUE(refused());
    run->setValue(QStringLiteral("attachmentByteCount"), 10);
    run->setValue(QStringLiteral("attachmentSHA256"), QString());
    EXPECT_TRUE(refused());
    run->setValue(QStringLiteral("attachmentSHA256"), basis::Value());
    EXPECT_TRUE(refused());
  });
}
