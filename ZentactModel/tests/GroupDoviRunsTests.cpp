#include "ZentactModel/GroupDovi/GroupDoviStore.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"
#include "ZentactModel/Store/Migration.h"

#include "GroupDoviStoreTestSupport.h"

#include "basis/testing/TestSupport.h"
#include "store/PersistentStore.h"

#include <gtest/gtest.h>

using namespace zentact;
using Kind = GroupDoviStoreError::Kind;
using dovitest::refusal;
using Status = GroupDoviRecipientStatus;
using Method = GroupDoviHandoffMethod;
using Disposition = GroupDoviExternalHandoffDisposition;
using Reason = GroupDoviRecipientExclusionReason;

namespace {

const basis::Date kNow = basis::Date::fromUnix(1'700'000'000);

GroupDoviContactSnapshot contact(const QString& id, std::optional<QString> email) {
  GroupDoviContactSnapshot c;
  c.contactID = id;
  c.displayName = QStringLiteral("Name ") + id;
  if (email) {
    c.values[GroupDoviContactField::email] = *email;
  }
  return c;
}

GroupDoviRecipientDisposition excludedFor(Reason::Kind kind) {
  return GroupDoviRecipientDisposition::excluded(Reason::of(kind));
}

GroupDoviRenderedMessage message(
    GroupDoviContactSnapshot recipient,
    GroupDoviRecipientDisposition disposition = GroupDoviRecipientDisposition::included()) {
  return {std::move(recipient),
          QStringLiteral("Subject"),
          QStringLiteral("Body"),
          {},
          std::move(disposition)};
}

GroupDoviCompositionSnapshot composition() {
  GroupDoviCompositionSnapshot c;
  c.templateTitle = QStringLiteral("Launch");
  c.source = {1, QStringLiteral("Hi"), QStringLiteral("Body")};
  return c;
}

GroupDoviRenderedBatch personalBatch(QList<GroupDoviRenderedMessage> messages) {
  return {composition().source, {}, std::move(messages)};
}

class GroupDoviRunsTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = basis::testing::makeTempDir() + QStringLiteral("/runs.vsql");
    persistent_ = store::PersistentStore::open(path_, managedObjectModel(kLatestDBVersion));
    store_ = makeStore(basis::Uuid::random());
  }
  std::unique_ptr<GroupDoviStore> makeStore(const basis::Uuid& session) {
    return std::make_unique<GroupDoviStore>(
        store::ManagedObjectContext::make(store::ManagedObjectContext::ConcurrencyType::MainQueue,
                                          persistent_),
        session);
  }
  std::shared_ptr<GroupDoviSendRunMO> start(
      const GroupDoviReviewedDelivery& delivery,
      GroupDoviDispatchMode mode = GroupDoviDispatchMode::openDrafts) {
    return store_->prepareAndBeginImmediateRun(composition(), delivery, mode, basis::Uuid::random(),
                                               false, kNow);
  }
  QList<std::shared_ptr<GroupDoviRecipientMessageMO>> rows(const GroupDoviSendRunMO& run) {
    return dovitest::sortedChildren<GroupDoviRecipientMessageMO>(run, QStringLiteral("messages"));
  }
  // Hands the message over as the mail application would report it.
  void handOff(const std::shared_ptr<GroupDoviRecipientMessageMO>& m, Status status) {
    const basis::Uuid attempt = store_->beginHandoff(m, QStringLiteral("com.mail"), {}, kNow);
    if (status == Status::failed) {
      store_->completeHandoff(m, attempt, status, Method::none, {}, {}, QStringLiteral("failed"),
                              QStringLiteral("No"), Disposition::notAttempted, false, kNow);
    } else {
      store_->completeHandoff(m, attempt, status, Method::appleScript, {}, {}, QStringLiteral("ok"),
                              {}, Disposition::accepted, true, kNow);
    }
  }

  QString path_;
  store::PersistentStorePtr persistent_;
  std::unique_ptr<GroupDoviStore> store_;
};

} // namespace

TEST_F(GroupDoviRunsTest, APersonalRunFromStartToFinish) {
  GroupDoviTemplateDraft draft;
  draft.title = QStringLiteral("Launch");
  const auto origin = store_->createTemplate(draft, kNow);
  GroupDoviCompositionSnapshot c = composition();
  c.originTemplateUUID = basis::Uuid::fromString(*origin->value(QStringLiteral("uuid")).toString());
  const auto batch =
      personalBatch({message(contact(QStringLiteral("a"), QStringLiteral("a@x.org"))),
                     message(contact(QStringLiteral("b"), std::nullopt),
                             excludedFor(Reason::Kind::missingRecipientEmail)),
                     message(contact(QStringLiteral("c"), QStringLiteral(" No-Reply@x.org")),
                             excludedFor(Reason::Kind::unsupportedRecipientEmail))});
  const basis::Uuid runID = basis::Uuid::random();
  const basis::Date later = basis::Date::fromUnix(1'700'000'050);
  const auto run = store_->prepareAndBeginImmediateRun(c, batch, GroupDoviDispatchMode::openDrafts,
                                                       runID, true, later);
  EXPECT_EQ(run->runStatus(), GroupDoviRunStatus::dispatching);
  EXPECT_EQ(run->value(QStringLiteral("uuid")), basis::Value(runID.toString()));
  EXPECT_EQ(run->value(QStringLiteral("dispatchSessionUUID")),
            basis::Value(store_->dispatchSessionID().toString()));
  EXPECT_EQ(origin->value(QStringLiteral("lastUsedAt")), basis::Value(later));
  const auto messages = rows(*run);
  ASSERT_EQ(messages.size(), 3);
  EXPECT_EQ(messages[0]->recipientStatus(), Status::ready);
  EXPECT_EQ(messages[0]->value(QStringLiteral("recipientName")),
            basis::Value(QStringLiteral("Name a")));
  EXPECT_EQ(messages[1]->recipientStatus(), Status::excluded);
  EXPECT_EQ(messages[1]->value(QStringLiteral("handoffResultCode")),
            basis::Value(QStringLiteral("excluded.missingRecipientEmail")));
  EXPECT_EQ(messages[2]->value(QStringLiteral("recipientEmail")),
            basis::Value(QStringLiteral(" No-Reply@x.org")));
  EXPECT_EQ(messages[0]->recordedExternalDisposition(), Disposition::notAttempted);
  EXPECT_EQ(messages[0]->recordedDidExecuteScript(), false);

  // A row is handed over once: begin, then complete with the matching attempt.
  EXPECT_EQ(refusal([&] { store_->finishDispatch(run, kNow); }), std::nullopt)
      << "not refused: a ready row only makes the run interrupted";
  EXPECT_EQ(run->runStatus(), GroupDoviRunStatus::interrupted);
}

TEST_F(GroupDoviRunsTest, HandoffOutcomesAreChecked) {
  const auto run = start(personalBatch({message(contact("a", QStringLiteral("a@x.org"))),
                                        message(contact("b", QStringLiteral("b@x.org")))}));
  const auto m = rows(*run)[0];
  const basis::Uuid attempt = store_->beginHandoff(m, QStringLiteral("com.mail"), {}, kNow);
  EXPECT_EQ(m->recipientStatus(), Status::attempting);
  EXPECT_EQ(m->recordedExternalDisposition(), std::nullopt);
  EXPECT_EQ(refusal([&] { store_->beginHandoff(m, {}, {}, kNow); }),
            GroupDoviStoreError(Kind::invalidRecipientTransition,
                                std::pair(Status::attempting, Status::attempting)));
  auto complete = [&](const basis::Uuid& id, Status status, Method method, Disposition d,
                      bool script, std::optional<QString> failure = {}) {
    store_->completeHandoff(m, id, status, method, {}, {}, QStringLiteral("code"), failure, d,
                            script, kNow);
  };
  EXPECT_EQ(refusal([&] {
              complete(basis::Uuid::random(), Status::draftOpened, Method::appleScript,
                       Disposition::accepted, true);
            }),
            GroupDoviStoreError(Kind::handoffAttemptDoesNotMatch));
  EXPECT_EQ(refusal([&] {
              complete(attempt, Status::sendHandedToMailer, Method::appleScript,
                       Disposition::accepted, true);
            }),
            GroupDoviStoreError(Kind::handoffStatusDoesNotMatchDispatchMode));
  EXPECT_EQ(refusal([&] {
              complete(attempt, Status::failed, Method::appleScript, Disposition::accepted, true);
            }),
            GroupDoviStoreError(Kind::invalidStructuredHandoffOutcome));
  EXPECT_EQ(refusal([&] {
              complete(attempt, Status::draftOpened, Method::appleScript, Disposition::accepted,
                       true, QStringLiteral("oops"));
            }),
            GroupDoviStoreError(Kind::successfulHandoffHasFailureDescription));
  EXPECT_EQ(refusal([&] {
              complete(attempt, Status::ready, Method::none, Disposition::notAttempted, false);
            }),
            GroupDoviStoreError(Kind::invalidRecipientTransition,
                                std::pair(Status::attempting, Status::ready)));
  EXPECT_EQ(refusal([&] { store_->finishDispatch(run, kNow); }),
            GroupDoviStoreError(Kind::handoffAttemptInProgress));
  complete(attempt, Status::draftOpened, Method::doviTo, Disposition::accepted, false);
  EXPECT_EQ(m->recipientStatus(), Status::draftOpened);
  EXPECT_EQ(m->value(QStringLiteral("attemptedAt")), basis::Value(kNow));
  handOff(rows(*run)[1], Status::draftOpened);
  store_->finishDispatch(run, kNow);
  EXPECT_EQ(run->runStatus(), GroupDoviRunStatus::completed);
  EXPECT_TRUE(run->value(QStringLiteral("dispatchSessionUUID")).isNull());
  EXPECT_EQ(
      refusal([&] { store_->finishDispatch(run, kNow); }),
      GroupDoviStoreError(Kind::invalidRunTransition,
                          std::pair(GroupDoviRunStatus::completed, GroupDoviRunStatus::completed)));

  // The mail application's own link only opens drafts.
  const auto sending = start(personalBatch({message(contact("c", QStringLiteral("c@x.org")))}),
                             GroupDoviDispatchMode::sendNow);
  const auto n = rows(*sending)[0];
  const basis::Uuid id = store_->beginHandoff(n, {}, {}, kNow);
  EXPECT_EQ(refusal([&] {
              store_->completeHandoff(n, id, Status::failed, Method::doviTo, {}, {},
                                      QStringLiteral("x"), {}, Disposition::notAttempted, false,
                                      kNow);
            }),
            GroupDoviStoreError(Kind::invalidStructuredHandoffOutcome));
  store_->completeHandoff(n, id, Status::failed, Method::none, {}, {}, QStringLiteral("x"), {},
                          Disposition::notAttempted, false, kNow);
  store_->finishDispatch(sending, kNow);
  EXPECT_EQ(sending->runStatus(), GroupDoviRunStatus::failed);
}

TEST_F(GroupDoviRunsTest, DeliveriesThatCannotBeRecorded) {
  const auto usable = contact("a", QStringLiteral("a@x.org"));
  GroupDoviCompositionSnapshot changed = composition();
  changed.source.body += QLatin1Char('!');
  struct Case {
    const char* name;
    GroupDoviRenderedBatch batch;
    GroupDoviCompositionSnapshot composition;
    Kind expected;
  };
  const Case cases[] = {
      {"empty", personalBatch({}), composition(), Kind::emptyRenderedBatch},
      {"all excluded", personalBatch({message(usable, excludedFor(Reason::Kind::user))}),
       composition(), Kind::renderedBatchCannotDispatch},
      {"no-reply included",
       personalBatch({message(contact("n", QStringLiteral(" No-Reply@x.org")))}), composition(),
       Kind::renderedBatchCannotDispatch},
      {"missing email that exists",
       personalBatch({message(usable), message(contact("b", QStringLiteral("b@x.org")),
                                               excludedFor(Reason::Kind::missingRecipientEmail))}),
       composition(), Kind::renderedBatchCannotDispatch},
      {"changed body", personalBatch({message(usable)}), changed,
       Kind::reviewedBatchDoesNotMatchComposition},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] {
                store_->prepareAndBeginImmediateRun(c.composition, c.batch,
                                                    GroupDoviDispatchMode::openDrafts,
                                                    basis::Uuid::random(), false, kNow);
              }),
              GroupDoviStoreError(c.expected))
        << c.name;
  }
  EXPECT_EQ(store_->context()->count(GroupDoviSendRunMO::fetchRequest()), 0);
}

TEST_F(GroupDoviRunsTest, SharedDeliveriesRecordOneRowPerEmailThenTheExcluded) {
  auto recipient = [](const char* email) {
    return GroupDoviSharedRecipient{std::nullopt, QString::fromLatin1(email), std::nullopt};
  };
  GroupDoviSharedRenderedBatch batch;
  batch.source = composition().source;
  batch.subject = QStringLiteral("All");
  batch.body = QStringLiteral("Body");
  const char* included[] = {"a@x.org", "b@x.org", "c@x.org"};
  for (const char* email : included) {
    batch.recipients.append({contact(QString::fromLatin1(email), QString::fromLatin1(email)),
                             GroupDoviRecipientDisposition::included()});
    batch.emails.append({QStringLiteral("All"), QStringLiteral("Body"), {recipient(email)}});
  }
  batch.recipients.append(
      {contact("d", std::nullopt), excludedFor(Reason::Kind::missingRecipientEmail)});
  batch.recipients.append(
      {contact("e", QStringLiteral("e@x.org")), excludedFor(Reason::Kind::user)});
  ASSERT_TRUE(batch.canDispatch());
  const auto run = start(GroupDoviSharedReview{batch, mail::DoridUdodeRecipientPlacement::cc});
  EXPECT_EQ(run->recordedDeliveryShape(), GroupDoviDeliveryShape::sharedCc);
  const auto messages = rows(*run);
  ASSERT_EQ(messages.size(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(messages[i]->recipientStatus(), Status::ready);
    EXPECT_TRUE(messages[i]->value(QStringLiteral("recipientEmail")).isNull());
  }
  EXPECT_EQ(messages[0]->value(QStringLiteral("sharedRecipientsData")),
            basis::Value(QByteArray(R"([{"email":"a@x.org"}])")));
  EXPECT_EQ(messages[3]->recipientStatus(), Status::excluded);
  EXPECT_EQ(messages[4]->value(QStringLiteral("sortOrder")), basis::Value(4));

  // The same address twice, in another letter case.
  batch.recipients[1].contact = contact("b", QStringLiteral("A@X.org"));
  batch.emails[1].recipients = {recipient("A@X.org")};
  EXPECT_EQ(refusal([&] {
              start(GroupDoviSharedReview{batch, mail::DoridUdodeRecipientPlacement::to});
            }),
            GroupDoviStoreError(Kind::renderedBatchCannotDispatch));
}

TEST_F(GroupDoviRunsTest, CancelledRunsAreContinued) {
  const auto run = start(personalBatch({message(contact("a", QStringLiteral("a@x.org"))),
                                        message(contact("b", QStringLiteral("b@x.org"))),
                                        message(contact("c", QStringLiteral("c@x.org"))),
                                        message(contact("d", QStringLiteral("d@x.org")))}));
  run->setValue(QStringLiteral("attachmentRelativePath"), QStringLiteral("r/a.pdf"));
  run->setValue(QStringLiteral("attachmentDisplayName"), QStringLiteral("a.pdf"));
  run->setValue(QStringLiteral("attachmentByteCount"), 3);
  run->setValue(QStringLiteral("attachmentSHA256"), QStringLiteral("abc"));
  ASSERT_TRUE(store_->context()->save());
  const auto source = rows(*run);
  handOff(source[0], Status::draftOpened);
  handOff(source[1], Status::failed);
  EXPECT_FALSE(store_->canPrepareContinuation(run)) << "still dispatching";
  store_->cancelRun(run, kNow);
  EXPECT_EQ(run->runStatus(), GroupDoviRunStatus::cancelled);
  EXPECT_TRUE(store_->canPrepareContinuation(run));

  const basis::Uuid succeeded =
      *basis::Uuid::fromString(*source[0]->value(QStringLiteral("uuid")).toString());
  auto idOf = [](const auto& m) {
    return *basis::Uuid::fromString(*m->value(QStringLiteral("uuid")).toString());
  };
  EXPECT_EQ(refusal([&] { store_->prepareAndBeginContinuation(run, {}, {succeeded}, kNow); }),
            GroupDoviStoreError(Kind::invalidContinuationExclusion, succeeded));
  EXPECT_EQ(refusal([&] {
              store_->prepareAndBeginContinuation(
                  run, {}, {idOf(source[1]), idOf(source[2]), idOf(source[3])}, kNow);
            }),
            GroupDoviStoreError(Kind::continuationExcludesEveryMessage));
  EXPECT_EQ(refusal([&] { store_->prepareAndBeginContinuation(run, {}, {}, kNow); }),
            GroupDoviStoreError(Kind::continuationAttachmentCopyRequired));
  const auto continuation = store_->prepareAndBeginContinuation(
      run, GroupDoviDispatchMode::sendNow, {idOf(source[2])}, kNow,
      [](const GroupDoviAttachmentIdentity& identity, const basis::Uuid& runID) {
        GroupDoviAttachmentIdentity copy = identity;
        copy.relativePath = runID.toString() + QStringLiteral("/a.pdf");
        return copy;
      });
  EXPECT_EQ(continuation->value(QStringLiteral("continuedFromRunUUID")),
            run->value(QStringLiteral("uuid")));
  EXPECT_EQ(run->value(QStringLiteral("continuedByRunUUID")),
            continuation->value(QStringLiteral("uuid")));
  EXPECT_EQ(continuation->requestedDispatchMode(), GroupDoviDispatchMode::sendNow);
  EXPECT_EQ(storedAttachmentIdentity(*continuation)->relativePath,
            *continuation->value(QStringLiteral("uuid")).toString() + QStringLiteral("/a.pdf"));
  const auto carried = rows(*continuation);
  ASSERT_EQ(carried.size(), 3);
  EXPECT_EQ(carried[0]->value(QStringLiteral("sourceMessageUUID")),
            source[1]->value(QStringLiteral("uuid")));
  EXPECT_EQ(carried[0]->value(QStringLiteral("sortOrder")), basis::Value(0));
  EXPECT_EQ(carried[1]->recipientStatus(), Status::excluded);
  EXPECT_EQ(carried[1]->value(QStringLiteral("handoffResultCode")),
            basis::Value(QStringLiteral("excluded.user")));
  EXPECT_EQ(carried[2]->recipientStatus(), Status::ready);
  EXPECT_EQ(refusal([&] { store_->prepareAndBeginContinuation(run, {}, {}, kNow); }),
            GroupDoviStoreError(Kind::runAlreadyContinued));
  EXPECT_EQ(
      refusal([&] { store_->prepareAndBeginContinuation(continuation, {}, {}, kNow); }),
      GroupDoviStoreError(Kind::invalidRunTransition, std::pair(GroupDoviRunStatus::dispatching,
                                                                GroupDoviRunStatus::dispatching)));
}

TEST_F(GroupDoviRunsTest, RecoverySettlesRunsOfOtherSessions) {
  EXPECT_EQ(store_->recoverAbandonedDispatches(kNow), 0);
  // Another session (another process) starts a run and stops during a hand-off.
  auto other = makeStore(basis::Uuid::random());
  const auto abandoned = other->prepareAndBeginImmediateRun(
      composition(),
      personalBatch({message(contact("a", QStringLiteral("a@x.org"))),
                     message(contact("b", QStringLiteral("b@x.org")))}),
      GroupDoviDispatchMode::openDrafts, basis::Uuid::random(), false, kNow);
  const auto firstRow = rows(*abandoned)[0];
  other->beginHandoff(firstRow, {}, {}, kNow);
  const auto own = start(personalBatch({message(contact("c", QStringLiteral("c@x.org")))}));
  EXPECT_EQ(refusal([&] { other->finishDispatch(own, kNow); }),
            GroupDoviStoreError(Kind::objectBelongsToDifferentContext));

  EXPECT_EQ(store_->recoverAbandonedDispatches(kNow), 1);
  EXPECT_EQ(own->runStatus(), GroupDoviRunStatus::dispatching);
  const auto settled = std::static_pointer_cast<GroupDoviSendRunMO>(
      store_->context()->existingObject(abandoned->objectID()));
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->runStatus(), GroupDoviRunStatus::interrupted);
  EXPECT_TRUE(settled->value(QStringLiteral("dispatchSessionUUID")).isNull());
  const auto row = rows(*settled)[0];
  EXPECT_EQ(row->recipientStatus(), Status::outcomeUnknown);
  EXPECT_EQ(row->value(QStringLiteral("handoffResultCode")),
            basis::Value(QStringLiteral("outcomeUnknown.processInterrupted")));
  EXPECT_EQ(row->recordedExternalDisposition(), Disposition::outcomeUnknown);
  EXPECT_FALSE(GroupDoviStore::isContinuable(*row));
  EXPECT_TRUE(GroupDoviStore::isContinuable(*rows(*settled)[1]));
  EXPECT_EQ(store_->recoverAbandonedDispatches(kNow), 0);

  // Interrupting a run of this session settles its attempt the same way.
  const auto m = rows(*own)[0];
  store_->beginHandoff(m, {}, {}, kNow);
  store_->interruptDispatchAfterFailure(own, QStringLiteral("failed.script"),
                                        QStringLiteral("The script failed."), kNow);
  EXPECT_EQ(own->runStatus(), GroupDoviRunStatus::interrupted);
  EXPECT_EQ(m->value(QStringLiteral("failureDescription")),
            basis::Value(QStringLiteral("The script failed.")));
  EXPECT_EQ(
      refusal([&] { store_->interruptDispatchAfterFailure(own, QString(), QString(), kNow); }),
      GroupDoviStoreError(Kind::invalidRunTransition, std::pair(GroupDoviRunStatus::interrupted,
                                                                GroupDoviRunStatus::interrupted)));
}
