#include "ZentactModel/GroupDovi/GroupDoviStore.h"
#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"
#include "ZentactModel/Store/Migration.h"

#include "GroupDoviStoreTestSupport.h"

#include "basis/testing/TestSupport.h"
#include "store/PersistentStore.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST_F(GroupDoviRunsTest, HistorySummariesAndDetail) {
  GroupDoviCompositionSnapshot c = composition();
  c.customValues.insert(QStringLiteral("topic"), GroupDoviValue(QStringLiteral("news")));
  c.audienceName = QStringLiteral("Team");
  const auto batch = personalBatch(
      {message(contact("a", QStringLiteral("a@x.org"))),
       message(contact("b", QStringLiteral("b@x.org"))),
       message(contact("c", std::nullopt), excludedFor(Reason::Kind::missingRecipientEmail))});
  const auto run = store_->prepareAndBeginImmediateRun(c, batch, GroupDoviDispatchMode::openDrafts,
                                                       basis::Uuid::random(), false, kNow);
  const auto messages = rows(*run);
  const basis::Uuid attempt =
      store_->beginHandoff(messages[0], QStringLiteral("com.requested"), {}, kNow);
  store_->completeHandoff(messages[0], attempt, Status::draftOpened, Method::appleScript,
                          QStringLiteral("com.requested"), QStringLiteral("com.actual"),
                          QStringLiteral("ok"), {}, Disposition::accepted, true, kNow);
  store_->finishDispatch(run, kNow);
  // A second run at the same time, and one without rows.
  const auto empty = std::static_pointer_cast<GroupDoviSendRunMO>(
      store_->context()->insertNewObject(QStringLiteral("GroupDoviSendRun")));
  empty->setValue(QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000001"));
  empty->setValue(QStringLiteral("createdAt"), kNow);
  empty->setRunStatus(GroupDoviRunStatus::completed);
  messages[2]->setValue(QStringLiteral("status"), 9); // no case: counts as failed
  ASSERT_TRUE(store_->context()->save());

  const QList<GroupDoviRunSummary> summaries = store_->fetchRunSummaries();
  ASSERT_EQ(summaries.size(), 2);
  const bool runFirst = run->value(QStringLiteral("uuid")).toString() >
                        empty->value(QStringLiteral("uuid")).toString();
  const GroupDoviRunSummary& s = summaries[runFirst ? 0 : 1];
  const GroupDoviRunSummary& none = summaries[runFirst ? 1 : 0];
  EXPECT_EQ(s.status, GroupDoviRunStatus::interrupted);
  EXPECT_EQ(s.outcomeCounts, (GroupDoviRunOutcomeCounts{1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(s.doviClientBundleIdentifier, QStringLiteral("com.actual"));
  EXPECT_EQ(s.audienceName, QStringLiteral("Team"));
  EXPECT_TRUE(s.hasRemainingMessages);
  EXPECT_EQ(none.outcomeCounts, GroupDoviRunOutcomeCounts{});
  EXPECT_FALSE(none.hasRemainingMessages);
  EXPECT_EQ(none.doviClientBundleIdentifier, std::nullopt);

  const auto id = *basis::Uuid::fromString(*run->value(QStringLiteral("uuid")).toString());
  const std::optional<GroupDoviRunDetail> detail = store_->fetchRunDetail(id);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->summary, s) << "the detail's summary agrees with the list's";
  EXPECT_EQ(detail->customValues, c.customValues);
  ASSERT_EQ(detail->messages.size(), 3);
  EXPECT_EQ(detail->messages[0].actualMailerBundleIdentifier, QStringLiteral("com.actual"));
  EXPECT_EQ(detail->messages[0].attemptedAt, kNow);
  EXPECT_EQ(detail->messages[2].status, Status::failed);
  EXPECT_EQ(store_->fetchRunDetail(basis::Uuid::random()), std::nullopt);

  messages[1]->setValue(QStringLiteral("sharedRecipientsData"), QByteArray(R"([{"name":"x"}])"));
  ASSERT_TRUE(store_->context()->save());
  EXPECT_EQ(refusal([&] { store_->fetchRunDetail(id); }),
            GroupDoviStoreError(Kind::invalidHistoryRecord));

  // A continued run has nothing left to send.
  messages[1]->setValue(QStringLiteral("sharedRecipientsData"), basis::Value());
  ASSERT_TRUE(store_->context()->save());
  store_->prepareAndBeginContinuation(run, {}, {}, kNow);
  EXPECT_FALSE(store_->fetchRunDetail(id)->summary.hasRemainingMessages);
}

TEST_F(GroupDoviRunsTest, DeletingClearingAndPruningHistory) {
  auto finished = [&](double finishedAtUnix, bool withAttachment) {
    const auto run = start(personalBatch({message(contact("a", QStringLiteral("a@x.org")))}));
    if (withAttachment) {
      run->setValue(QStringLiteral("attachmentRelativePath"), QStringLiteral("r/a.pdf"));
      run->setValue(QStringLiteral("attachmentDisplayName"), QStringLiteral("a.pdf"));
      run->setValue(QStringLiteral("attachmentByteCount"), 3);
      run->setValue(QStringLiteral("attachmentSHA256"), QStringLiteral("abc"));
      EXPECT_TRUE(store_->context()->save());
    }
    store_->cancelRun(run, basis::Date::fromUnix(finishedAtUnix));
    return run;
  };
  const auto active = start(personalBatch({message(contact("d", QStringLiteral("d@x.org")))}));
  EXPECT_EQ(refusal([&] { store_->deleteHistoryRun(active); }),
            GroupDoviStoreError(Kind::cannotDeleteActiveRun));
  const auto plain = finished(1'000, false);
  EXPECT_EQ(store_->deleteHistoryRun(plain), std::nullopt);
  const auto attached = finished(1'000, true);
  const auto cleanups = store_->clearHistory();
  ASSERT_EQ(cleanups.size(), 1);
  EXPECT_EQ(cleanups[0].relativePath, QStringLiteral("r/a.pdf"));
  EXPECT_EQ(store_->fetchRuns(), QList<std::shared_ptr<GroupDoviSendRunMO>>{active});

  for (double age : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(refusal([&] { store_->pruneCompletedHistory(kNow, 5, age); }),
              GroupDoviStoreError(Kind::invalidHistoryRetentionPolicy));
  }
  EXPECT_EQ(refusal([&] { store_->pruneCompletedHistory(kNow, -1, 0); }),
            GroupDoviStoreError(Kind::invalidHistoryRetentionPolicy));
  const double now = 2'000;
  finished(now, false);     // at the cutoff of age 0: kept
  finished(now - 1, false); // before it
  finished(now - 100, false);
  EXPECT_EQ(store_->pruneCompletedHistory(basis::Date::fromUnix(now), 10, 50), 1);
  EXPECT_EQ(store_->pruneCompletedHistory(basis::Date::fromUnix(now), 10, -0.0), 1);
  EXPECT_EQ(store_->fetchRuns().size(), 2);
  EXPECT_EQ(store_->pruneCompletedHistory(basis::Date::fromUnix(now), 0, 1e9), 1);
  EXPECT_EQ(store_->fetchRuns(), QList<std::shared_ptr<GroupDoviSendRunMO>>{active})
      << "a dispatching run is never pruned";
}

TEST_F(GroupDoviRunsTest, RecoveryFinishesARunAnotherProcessLeftDispatching) {
  const auto own = start(personalBatch({message(contact("c", QStringLiteral("c@x.org")))}));
  QProcess peer;
  peer.start(QStringLiteral(ZENTACT_GROUP_DOVI_PEER), {path_});
  ASSERT_TRUE(peer.waitForFinished(30000)) << "cannot run " ZENTACT_GROUP_DOVI_PEER;
  ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  const auto peerRun =
      basis::Uuid::fromString(QString::fromUtf8(peer.readAllStandardOutput()).trimmed());
  ASSERT_TRUE(peerRun);

  EXPECT_EQ(store_->recoverAbandonedDispatches(kNow), 1);
  EXPECT_EQ(own->runStatus(), GroupDoviRunStatus::dispatching) << "this session's run stays";
  const auto settled = store_->fetchRun(*peerRun);
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->runStatus(), GroupDoviRunStatus::interrupted);
  EXPECT_EQ(settled->value(QStringLiteral("finishedAt")), basis::Value(kNow));
  const auto peerRows = rows(*settled);
  ASSERT_EQ(peerRows.size(), 2);
  EXPECT_EQ(peerRows[0]->recipientStatus(), Status::outcomeUnknown);
  EXPECT_EQ(peerRows[1]->recipientStatus(), Status::ready);
  EXPECT_TRUE(store_->canPrepareContinuation(settled));
}
