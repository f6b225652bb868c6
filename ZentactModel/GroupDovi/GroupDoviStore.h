#pragma once
// The Group Dovi model's one gateway to the object store: the user's templates with
// their fill-in fields. It works on a main-queue context attached to the store itself
// (not a child) and runs every operation synchronously on the main thread.
//
// Every writing operation refuses a context with unsaved changes (so a roll-back never
// discards someone else's work), checks that its objects belong to its context and are
// not deleted, validates before the first write, saves only when there are changes, and
// rolls the context back before it throws a failure that comes after a write. Failures
// are GroupDoviStoreError, the errors of the name-field and reuse-record coding, or
// basis::ErrorException carrying the store's error of a failed fetch or save.

#include "ZentactModel/GroupDovi/GroupDoviDrafts.h"
#include "ZentactModel/GroupDovi/GroupDoviHistory.h"
#include "ZentactModel/GroupDovi/GroupDoviRecords.h"

#include "basis/data/Uuid.h"
#include "basis/time/Date.h"
#include "store/ManagedObjectContext.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class GroupDoviStore {
public:
  // A store on a new main-queue context of the shared database, with the controller's
  // history author, merging changes saved elsewhere and failing a save that conflicts
  // with them. Throws basis::Exception while the database is not open.
  static std::unique_ptr<GroupDoviStore> makeProductionStore();
  // The context must have main-queue concurrency (else contextRequiresMainQueue); its
  // merge policy becomes the error policy. Without a session, the process's own.
  explicit GroupDoviStore(store::ManagedObjectContextPtr context,
                          std::optional<basis::Uuid> dispatchSessionID = std::nullopt);

  // One random identity per process, made on first use.
  static const basis::Uuid& processSessionID();

  const store::ManagedObjectContextPtr& context() const { return context_; }
  const basis::Uuid& dispatchSessionID() const { return dispatchSessionID_; }

  // By sort order, then title (file-browser order), then identity.
  QList<std::shared_ptr<GroupDoviTemplateMO>> fetchTemplates();
  std::shared_ptr<GroupDoviTemplateMO> createTemplate(const GroupDoviTemplateDraft& draft,
                                                      basis::Date now);
  // With expectedModifiedAt, a template saved since then (any difference) is refused
  // with templateModifiedSinceComposition. Fields keep their rows by identity.
  void updateTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject,
                      const GroupDoviTemplateDraft& draft,
                      std::optional<basis::Date> expectedModifiedAt, basis::Date now);
  // Without a title, "%@ (Copy)" of the template's; sorted right after it.
  std::shared_ptr<GroupDoviTemplateMO> duplicateTemplate(
      const std::shared_ptr<GroupDoviTemplateMO>& templateObject,
      const std::optional<QString>& title, basis::Date now);
  void deleteTemplate(const std::shared_ptr<GroupDoviTemplateMO>& templateObject);
  // The policies of the template's stored fields, in field order.
  QList<GroupDoviTokenPolicy> tokenPolicies(
      const std::shared_ptr<GroupDoviTemplateMO>& templateObject);

  // Send runs. A run is recorded before anything reaches the mail application, starts
  // dispatching under this store's session with one ready or excluded row per planned
  // message, and every hand-off is reported before and after the mail application is
  // asked, so a row that was once attempting is never attempted again.

  // The delivery must be the reviewed rendering of the composition (else
  // reviewedBatchDoesNotMatchComposition) and dispatchable; marks the origin template used.
  std::shared_ptr<GroupDoviSendRunMO> prepareAndBeginImmediateRun(
      const GroupDoviCompositionSnapshot& composition, const GroupDoviReviewedDelivery& delivery,
      GroupDoviDispatchMode dispatchMode, const basis::Uuid& runUUID, bool isTest, basis::Date now);
  // Copies the attachment of the source for the new run, given the identity and the new
  // run's identity.
  using AttachmentCopy = std::function<GroupDoviAttachmentIdentity(
      const GroupDoviAttachmentIdentity&, const basis::Uuid&)>;
  // A new run of the source's messages that never reached the mail application, in their
  // order; the excluded ones are recorded as excluded by the user.
  std::shared_ptr<GroupDoviSendRunMO> prepareAndBeginContinuation(
      const std::shared_ptr<GroupDoviSendRunMO>& source,
      std::optional<GroupDoviDispatchMode> dispatchMode,
      const QSet<basis::Uuid>& excludedMessageUUIDs, basis::Date now,
      const AttachmentCopy& attachmentCopy = {});
  bool canPrepareContinuation(const std::shared_ptr<GroupDoviSendRunMO>& run);
  // The attempt's identity, for completeHandoff.
  basis::Uuid beginHandoff(const std::shared_ptr<GroupDoviRecipientMessageMO>& message,
                           const std::optional<QString>& requestedMailerBundleIdentifier,
                           const std::optional<QString>& actualMailerBundleIdentifier,
                           basis::Date at);
  void completeHandoff(const std::shared_ptr<GroupDoviRecipientMessageMO>& message,
                       const basis::Uuid& attemptUUID, GroupDoviRecipientStatus status,
                       GroupDoviHandoffMethod method,
                       const std::optional<QString>& requestedMailerBundleIdentifier,
                       const std::optional<QString>& actualMailerBundleIdentifier,
                       const QString& resultCode, const std::optional<QString>& failureDescription,
                       GroupDoviExternalHandoffDisposition externalDisposition,
                       bool didExecuteScript, basis::Date at);
  void finishDispatch(const std::shared_ptr<GroupDoviSendRunMO>& run, basis::Date at);
  // Rows still ready stay ready, so a cancelled run can be continued.
  void cancelRun(const std::shared_ptr<GroupDoviSendRunMO>& run, basis::Date at);
  // Messages being attempted become outcomeUnknown with the code and text given.
  void interruptDispatchAfterFailure(const std::shared_ptr<GroupDoviSendRunMO>& run,
                                     const QString& resultCode, const QString& failureDescription,
                                     basis::Date at);
  // Settles every dispatching run of another (or no) session; the number settled.
  int recoverAbandonedDispatches(basis::Date at);

  // History. Stored values no case holds read leniently and never fail a query.

  // Newest first; equal times in descending identity order.
  QList<std::shared_ptr<GroupDoviSendRunMO>> fetchRuns();
  std::shared_ptr<GroupDoviSendRunMO> fetchRun(const basis::Uuid& uuid);
  // One dictionary fetch over every message row; no run's rows are faulted.
  QList<GroupDoviRunSummary> fetchRunSummaries();
  // None when no run has the identity; invalidHistoryRecord for unreadable stored JSON,
  // invalidAttachmentIdentity for an inconsistent attachment record.
  std::optional<GroupDoviRunDetail> fetchRunDetail(const basis::Uuid& uuid);
  // A run still dispatching, or with a row being attempted, is refused
  // (cannotDeleteActiveRun). The attachment file the caller must remove, if any.
  std::optional<GroupDoviHistoryAttachmentCleanup> deleteHistoryRun(
      const std::shared_ptr<GroupDoviSendRunMO>& run);
  // Deletes every run that may be deleted, leaving the active ones.
  QList<GroupDoviHistoryAttachmentCleanup> clearHistory();
  // Keeps at most maximumRuns finished runs, none older than maximumAge seconds before
  // now (by finish time, else creation time); the number deleted. Attachment files of
  // pruned runs are left to the caller's own clean-up.
  int pruneCompletedHistory(basis::Date now, qsizetype maximumRuns, double maximumAge);

  // Whether a row could still be sent by a continuation: ready, or failed without any
  // contact with the mail application.
  static bool isContinuable(const GroupDoviRecipientMessageMO& message);

private:
  struct PlannedMessage;
  struct RowFacts;
  static GroupDoviRunSummary summary(const GroupDoviSendRunMO& run, QList<RowFacts> facts);
  bool isDeletable(const GroupDoviSendRunMO& run) const;
  struct ValidatedPlaceholder;
  struct ValidatedTemplate;

  void requireNoUnsavedChanges() const;
  void checkObject(const store::ManagedObject& object) const;
  // Saves when there are changes; a failed save rolls back and throws its error.
  void saveIfChanged();
  store::ManagedObjectPtr insert(const QString& entityName);
  ValidatedTemplate validated(const GroupDoviTemplateDraft& draft) const;
  void writeTemplate(GroupDoviTemplateMO& object, const ValidatedTemplate& draft);
  void writePlaceholder(GroupDoviPlaceholderMO& object, const ValidatedPlaceholder& placeholder,
                        const basis::Uuid& uuid, const std::shared_ptr<GroupDoviTemplateMO>& owner);
  QList<std::shared_ptr<GroupDoviPlaceholderMO>> placeholders(
      const GroupDoviTemplateMO& templateObject) const;
  QList<std::shared_ptr<GroupDoviRecipientMessageMO>> messages(const GroupDoviSendRunMO& run) const;
  // Checks the message and its run, and that this store dispatches the run.
  std::shared_ptr<GroupDoviSendRunMO> ownedRunOf(const GroupDoviRecipientMessageMO& message) const;
  bool owns(const GroupDoviSendRunMO& run) const;
  // Completed, partiallyCompleted, failed or interrupted, from the sendable rows.
  GroupDoviRunStatus finalStatus(const GroupDoviSendRunMO& run) const;
  void settleAttempts(const GroupDoviSendRunMO& run, const QString& resultCode,
                      const QString& failureDescription);
  void endDispatch(GroupDoviSendRunMO& run, GroupDoviRunStatus status, basis::Date at);
  void writeAttachment(GroupDoviSendRunMO& run, const GroupDoviAttachmentIdentity& attachment);
  // A new row's hand-off fields (none attempted) and its run.
  void startRow(GroupDoviRecipientMessageMO& row, const std::shared_ptr<GroupDoviSendRunMO>& run);

  store::ManagedObjectContextPtr context_;
  basis::Uuid dispatchSessionID_;
};

} // namespace zentact
