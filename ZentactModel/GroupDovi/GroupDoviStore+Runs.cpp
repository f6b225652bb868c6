// GroupDoviStore: send runs, from recording a reviewed delivery through every hand-off
// to the run's final status, continuation and recovery of abandoned runs.
#include "GroupDoviStore.h"

#include "GroupDoviHistory.h"
#include "GroupDoviStoreError.h"
#include "GroupDoviStoreSupport.h"

#include "basis/bundle/Bundle.h"

#include <algorithm>
#include <limits>

namespace zentact {

namespace {

using Kind = GroupDoviStoreError::Kind;
using namespace groupdovistore;
using RecipientStatus = GroupDoviRecipientStatus;
using ExclusionKind = GroupDoviRecipientExclusionReason::Kind;

const QString kRunEntity = QStringLiteral("GroupDoviSendRun");
const QString kMessageEntity = QStringLiteral("GroupDoviRecipientMessage");

enum class EmailState { none, noReply, usable };

std::optional<QString> emailText(const GroupDoviContactSnapshot& contact) {
  return contact.text(GroupDoviContactField::email);
}

EmailState emailState(const GroupDoviContactSnapshot& contact) {
  const QString text = emailText(contact).value_or(QString()).trimmed();
  if (text.isEmpty()) {
    return EmailState::none;
  }
  return text.toLower().startsWith(QStringLiteral("no-reply")) ? EmailState::noReply
                                                               : EmailState::usable;
}

// No address goes with a missing-email exclusion, a no-reply address with an
// unsupported-email exclusion, a usable one with anything else; both ways.
bool agrees(const GroupDoviRecipientDisposition& disposition, EmailState state) {
  const std::optional<ExclusionKind> reason =
      disposition.reason() ? std::optional(disposition.reason()->kind()) : std::nullopt;
  const bool missing = reason == ExclusionKind::missingRecipientEmail;
  const bool unsupported = reason == ExclusionKind::unsupportedRecipientEmail;
  switch (state) {
    case EmailState::none:
      return missing;
    case EmailState::noReply:
      return unsupported;
    case EmailState::usable:
      return !missing && !unsupported;
  }
  return false;
}

bool onlyHarmlessIssues(const QList<GroupDoviRenderIssue>& issues) {
  return std::all_of(issues.begin(), issues.end(), [](const GroupDoviRenderIssue& issue) {
    switch (issue.kind) {
      case GroupDoviRenderIssueKind::missingOptionalValue:
      case GroupDoviRenderIssueKind::missingRecipientEmail:
      case GroupDoviRenderIssueKind::unsupportedRecipientEmail:
      case GroupDoviRenderIssueKind::recipientFieldInSharedEmail:
        return true;
      default:
        return false;
    }
  });
}

// Trimmed and lower-cased as the POSIX locale does (ASCII letters only).
QString normalizedAddress(const QString& address) {
  QString result = address.trimmed();
  for (QChar& c : result) {
    if (c >= u'A' && c <= u'Z') {
      c = QChar(c.unicode() + 32);
    }
  }
  return result;
}

[[noreturn]] void cannotDispatch() {
  throw GroupDoviStoreError(Kind::renderedBatchCannotDispatch);
}

std::optional<QString> recipientName(const GroupDoviContactSnapshot& contact) {
  return contact.displayName ? contact.displayName : contact.text(GroupDoviContactField::fullName);
}

GroupDoviRecipientStatus successStatus(const GroupDoviSendRunMO& run) {
  return run.requestedDispatchMode() == GroupDoviDispatchMode::sendNow
             ? RecipientStatus::sendHandedToMailer
             : RecipientStatus::draftOpened;
}

bool storedStatusIs(const GroupDoviRecipientMessageMO& message, RecipientStatus status) {
  return message.value(QStringLiteral("status")).toInt64() == rawValue(status);
}

} // namespace

struct GroupDoviStore::PlannedMessage {
  std::optional<QString> recipientName;
  std::optional<QString> recipientEmail;
  std::optional<QString> contactIdentity;
  std::optional<QByteArray> sharedRecipientsData;
  QString subject;
  QString body;
  GroupDoviRecipientDisposition disposition;
};

bool GroupDoviStore::isContinuable(const GroupDoviRecipientMessageMO& message) {
  const RecipientStatus status = message.recipientStatus();
  return (status == RecipientStatus::ready || status == RecipientStatus::failed) &&
         message.recordedExternalDisposition() ==
             GroupDoviExternalHandoffDisposition::notAttempted &&
         message.recordedDidExecuteScript() == false;
}

QList<std::shared_ptr<GroupDoviRecipientMessageMO>> GroupDoviStore::messages(
    const GroupDoviSendRunMO& run) const {
  QList<std::shared_ptr<GroupDoviRecipientMessageMO>> rows;
  for (const store::ManagedObjectPtr& object : run.objects(QStringLiteral("messages"))) {
    rows.append(std::static_pointer_cast<GroupDoviRecipientMessageMO>(object));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return integerOf(*a, "sortOrder") < integerOf(*b, "sortOrder");
  });
  return rows;
}

bool GroupDoviStore::owns(const GroupDoviSendRunMO& run) const {
  return run.runStatus() == GroupDoviRunStatus::dispatching &&
         uuidOf(run, "dispatchSessionUUID") == dispatchSessionID_;
}

std::shared_ptr<GroupDoviSendRunMO> GroupDoviStore::ownedRunOf(
    const GroupDoviRecipientMessageMO& message) const {
  checkObject(message);
  auto run = std::static_pointer_cast<GroupDoviSendRunMO>(message.object(QStringLiteral("run")));
  if (!run) {
    throw GroupDoviStoreError(Kind::objectBelongsToDifferentContext);
  }
  checkObject(*run);
  if (!owns(*run)) {
    throw GroupDoviStoreError(Kind::recipientDoesNotBelongToDispatchingRun);
  }
  return run;
}

GroupDoviRunStatus GroupDoviStore::finalStatus(const GroupDoviSendRunMO& run) const {
  const RecipientStatus success = successStatus(run);
  qsizetype sendable = 0;
  qsizetype succeeded = 0;
  for (const auto& message : messages(run)) {
    if (storedStatusIs(*message, RecipientStatus::excluded)) {
      continue;
    }
    ++sendable;
    const RecipientStatus status = message->recipientStatus();
    if (status == RecipientStatus::ready || status == RecipientStatus::attempting ||
        status == RecipientStatus::outcomeUnknown) {
      return GroupDoviRunStatus::interrupted;
    }
    succeeded += status == success ? 1 : 0;
  }
  if (sendable == 0) {
    throw GroupDoviStoreError(Kind::runHasNoSendableMessages);
  }
  if (succeeded == sendable) {
    return GroupDoviRunStatus::completed;
  }
  return succeeded == 0 ? GroupDoviRunStatus::failed : GroupDoviRunStatus::partiallyCompleted;
}

void GroupDoviStore::settleAttempts(const GroupDoviSendRunMO& run, const QString& resultCode,
                                    const QString& failureDescription) {
  for (const auto& message : messages(run)) {
    if (!storedStatusIs(*message, RecipientStatus::attempting)) {
      continue;
    }
    message->setRecipientStatus(RecipientStatus::outcomeUnknown);
    message->setValue(QStringLiteral("handoffResultCode"), resultCode);
    message->setValue(QStringLiteral("failureDescription"), failureDescription);
    message->setRecordedExternalDisposition(GroupDoviExternalHandoffDisposition::outcomeUnknown);
    message->setRecordedDidExecuteScript(std::nullopt);
  }
}

void GroupDoviStore::endDispatch(GroupDoviSendRunMO& run, GroupDoviRunStatus status,
                                 basis::Date at) {
  run.setRunStatus(status);
  run.setValue(QStringLiteral("finishedAt"), at);
  run.setValue(QStringLiteral("dispatchSessionUUID"), basis::Value());
}

std::shared_ptr<GroupDoviSendRunMO> GroupDoviStore::prepareAndBeginImmediateRun(
    const GroupDoviCompositionSnapshot& composition, const GroupDoviReviewedDelivery& delivery,
    GroupDoviDispatchMode dispatchMode, const basis::Uuid& runUUID, bool isTest, basis::Date now) {
  requireNoUnsavedChanges();
  const auto* personal = std::get_if<GroupDoviRenderedBatch>(&delivery);
  const auto* shared = std::get_if<GroupDoviSharedReview>(&delivery);
  const GroupDoviTemplateSource& source = personal ? personal->source : shared->batch.source;
  const GroupDoviPolicyTable& policies = personal ? personal->policies : shared->batch.policies;
  if (source != composition.source || policies != composition.policies()) {
    throw GroupDoviStoreError(Kind::reviewedBatchDoesNotMatchComposition);
  }

  QList<PlannedMessage> planned;
  if (personal) {
    if (personal->messages.isEmpty()) {
      throw GroupDoviStoreError(Kind::emptyRenderedBatch);
    }
    bool anyIncluded = false;
    for (const GroupDoviRenderedMessage& message : personal->messages) {
      const EmailState state = emailState(message.recipient);
      if (!agrees(message.disposition, state)) {
        cannotDispatch();
      }
      if (message.disposition.isIncluded()) {
        anyIncluded = true;
        if (!onlyHarmlessIssues(message.issues) || state != EmailState::usable) {
          cannotDispatch();
        }
      }
      planned.append({recipientName(message.recipient), emailText(message.recipient),
                      message.recipient.contactID, std::nullopt, message.subject, message.body,
                      message.disposition});
    }
    if (!anyIncluded) {
      cannotDispatch();
    }
  } else {
    const GroupDoviSharedRenderedBatch& batch = shared->batch;
    if (batch.recipients.isEmpty()) {
      throw GroupDoviStoreError(Kind::emptyRenderedBatch);
    }
    if (!batch.canDispatch()) {
      cannotDispatch();
    }
    QStringList includedAddresses;
    for (const GroupDoviSharedRecipientResult& result : batch.recipients) {
      if (!agrees(result.disposition, emailState(result.contact))) {
        cannotDispatch();
      }
      if (result.disposition.isIncluded()) {
        if (const std::optional<QString> email = emailText(result.contact)) {
          includedAddresses.append(normalizedAddress(*email));
        }
      }
    }
    QStringList emailAddresses;
    for (const GroupDoviSharedEmail& email : batch.emails) {
      if (email.recipients.isEmpty()) {
        cannotDispatch();
      }
      for (const GroupDoviSharedRecipient& recipient : email.recipients) {
        emailAddresses.append(normalizedAddress(recipient.email));
      }
    }
    if (emailAddresses != includedAddresses) {
      cannotDispatch();
    }
    QSet<QString> seen;
    for (const QString& address : emailAddresses) {
      if (address.isEmpty() || address.startsWith(QStringLiteral("no-reply")) ||
          seen.contains(address)) {
        cannotDispatch();
      }
      seen.insert(address);
    }
    for (const GroupDoviSharedEmail& email : batch.emails) {
      basis::Value::Array recipients;
      for (const GroupDoviSharedRecipient& recipient : email.recipients) {
        basis::Value entry;
        entry.insert(QStringLiteral("email"), recipient.email);
        if (recipient.name) {
          entry.insert(QStringLiteral("name"), *recipient.name);
        }
        if (recipient.contactIdentity) {
          entry.insert(QStringLiteral("contactIdentity"), *recipient.contactIdentity);
        }
        recipients.append(entry);
      }
      QByteArray data;
      try {
        data = groupDoviStoredJson(basis::Value(recipients));
      } catch (const basis::Exception&) {
        throw GroupDoviStoreError(Kind::invalidHistoryRecord);
      }
      planned.append({std::nullopt, std::nullopt, std::nullopt, data, email.subject, email.body,
                      GroupDoviRecipientDisposition::included()});
    }
    for (const GroupDoviSharedRecipientResult& result : batch.recipients) {
      if (!result.disposition.isIncluded()) {
        planned.append({recipientName(result.contact), emailText(result.contact),
                        result.contact.contactID, std::nullopt, batch.subject, batch.body,
                        result.disposition});
      }
    }
  }
  if (planned.size() > std::numeric_limits<std::int32_t>::max()) {
    throw GroupDoviStoreError(Kind::tooManyRecipients);
  }
  const std::optional<QByteArray> customValues =
      GroupDoviHistoryCodec::encodeCustomValues(composition.customValues);
  const std::optional<QByteArray> fieldPolicies =
      GroupDoviHistoryCodec::encodeFieldPolicies(composition.fieldPolicies);
  std::shared_ptr<GroupDoviTemplateMO> origin;
  if (composition.originTemplateUUID) {
    store::FetchRequest request = GroupDoviTemplateMO::fetchRequest();
    request.predicate = predicate::Predicate::withFormat(
        QStringLiteral("uuid == %@"), {composition.originTemplateUUID->toString()});
    request.fetchLimit = 1;
    const QList<store::ManagedObjectPtr> found = context_->fetch(request);
    if (!found.isEmpty()) {
      origin = std::static_pointer_cast<GroupDoviTemplateMO>(found.front());
    }
  }

  return rollingBack(context_, [&] {
    auto run = std::static_pointer_cast<GroupDoviSendRunMO>(insert(kRunEntity));
    run->setValue(QStringLiteral("uuid"), runUUID.toString());
    run->setValue(QStringLiteral("templateUUID"), optionalUuid(composition.originTemplateUUID));
    run->setValue(QStringLiteral("templateTitle"), composition.templateTitle);
    run->setValue(QStringLiteral("subjectTemplate"), source.subject);
    run->setValue(QStringLiteral("bodyTemplate"), source.body);
    run->setValue(QStringLiteral("syntaxVersion"), int(source.syntaxVersion));
    run->setValue(QStringLiteral("createdAt"), now);
    run->setValue(QStringLiteral("startedAt"), now);
    run->setRunStatus(GroupDoviRunStatus::dispatching);
    run->setValue(QStringLiteral("dispatchSessionUUID"), dispatchSessionID_.toString());
    run->setRequestedDispatchMode(dispatchMode);
    run->setRecordedDeliveryShape(shared ? deliveryShapeSharedIn(shared->placement)
                                         : GroupDoviDeliveryShape::personal);
    run->setValue(QStringLiteral("isTest"), isTest);
    run->setValue(QStringLiteral("customValuesData"), optionalValue(customValues));
    run->setValue(QStringLiteral("fieldPoliciesData"), optionalValue(fieldPolicies));
    run->setValue(QStringLiteral("audienceName"), optionalValue(composition.audienceName));
    if (const auto& attachment = composition.attachment) {
      writeAttachment(*run, *attachment);
    }
    for (qsizetype position = 0; position < planned.size(); ++position) {
      const PlannedMessage& message = planned[position];
      auto row = std::static_pointer_cast<GroupDoviRecipientMessageMO>(insert(kMessageEntity));
      row->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
      row->setValue(QStringLiteral("sortOrder"), int(position));
      row->setValue(QStringLiteral("recipientName"), optionalValue(message.recipientName));
      row->setValue(QStringLiteral("recipientEmail"), optionalValue(message.recipientEmail));
      row->setValue(QStringLiteral("contactIdentity"), optionalValue(message.contactIdentity));
      row->setValue(QStringLiteral("sharedRecipientsData"),
                    optionalValue(message.sharedRecipientsData));
      row->setValue(QStringLiteral("renderedSubject"), message.subject);
      row->setValue(QStringLiteral("renderedBody"), message.body);
      row->setRecipientStatus(message.disposition.isIncluded() ? RecipientStatus::ready
                                                               : RecipientStatus::excluded);
      row->setValue(QStringLiteral("handoffResultCode"),
                    optionalValue(message.disposition.resultCode()));
      row->setValue(QStringLiteral("failureDescription"),
                    optionalValue(message.disposition.exclusionDescription()));
      startRow(*row, run);
    }
    if (origin) {
      origin->setValue(QStringLiteral("lastUsedAt"), now);
    }
    saveIfChanged();
    return run;
  });
}

void GroupDoviStore::writeAttachment(GroupDoviSendRunMO& run,
                                     const GroupDoviAttachmentIdentity& attachment) {
  run.setValue(QStringLiteral("attachmentRelativePath"), attachment.relativePath);
  run.setValue(QStringLiteral("attachmentDisplayName"), attachment.displayName);
  run.setValue(QStringLiteral("attachmentByteCount"), static_cast<long long>(attachment.byteCount));
  run.setValue(QStringLiteral("attachmentSHA256"), attachment.sha256);
  run.setValue(QStringLiteral("attachmentContentType"), optionalValue(attachment.contentType));
}

void GroupDoviStore::startRow(GroupDoviRecipientMessageMO& row,
                              const std::shared_ptr<GroupDoviSendRunMO>& run) {
  row.setRecordedHandoffMethod(GroupDoviHandoffMethod::none);
  row.setRecordedExternalDisposition(GroupDoviExternalHandoffDisposition::notAttempted);
  row.setRecordedDidExecuteScript(false);
  row.setObject(QStringLiteral("run"), run);
}

bool GroupDoviStore::canPrepareContinuation(const std::shared_ptr<GroupDoviSendRunMO>& run) {
  checkObject(*run);
  if (uuidOf(*run, "continuedByRunUUID") || run->runStatus() == GroupDoviRunStatus::dispatching) {
    return false;
  }
  const auto rows = messages(*run);
  return std::any_of(rows.begin(), rows.end(),
                     [](const auto& message) { return isContinuable(*message); });
}

std::shared_ptr<GroupDoviSendRunMO> GroupDoviStore::prepareAndBeginContinuation(
    const std::shared_ptr<GroupDoviSendRunMO>& source,
    std::optional<GroupDoviDispatchMode> dispatchMode,
    const QSet<basis::Uuid>& excludedMessageUUIDs, basis::Date now,
    const AttachmentCopy& attachmentCopy) {
  requireNoUnsavedChanges();
  checkObject(*source);
  if (uuidOf(*source, "continuedByRunUUID")) {
    throw GroupDoviStoreError(Kind::runAlreadyContinued);
  }
  if (source->runStatus() == GroupDoviRunStatus::dispatching) {
    throw GroupDoviStoreError(
        Kind::invalidRunTransition,
        std::pair(GroupDoviRunStatus::dispatching, GroupDoviRunStatus::dispatching));
  }
  QList<std::shared_ptr<GroupDoviRecipientMessageMO>> carried;
  QSet<basis::Uuid> carriedIDs;
  for (const auto& message : messages(*source)) {
    if (isContinuable(*message)) {
      carried.append(message);
      if (const auto uuid = uuidOf(*message, "uuid")) {
        carriedIDs.insert(*uuid);
      }
    }
  }
  if (carried.isEmpty()) {
    throw GroupDoviStoreError(Kind::noContinuableMessages);
  }
  std::optional<QString> strayExclusion;
  for (const basis::Uuid& excluded : excludedMessageUUIDs) {
    if (!carriedIDs.contains(excluded) &&
        (!strayExclusion || excluded.toString() < *strayExclusion)) {
      strayExclusion = excluded.toString();
    }
  }
  if (strayExclusion) {
    throw GroupDoviStoreError(Kind::invalidContinuationExclusion,
                              *basis::Uuid::fromString(*strayExclusion));
  }
  if (std::all_of(carriedIDs.begin(), carriedIDs.end(),
                  [&](const basis::Uuid& id) { return excludedMessageUUIDs.contains(id); }) &&
      carriedIDs.size() == carried.size()) {
    throw GroupDoviStoreError(Kind::continuationExcludesEveryMessage);
  }
  const basis::Uuid runUUID = basis::Uuid::random();
  std::optional<GroupDoviAttachmentIdentity> attachment = storedAttachmentIdentity(*source);
  if (attachment) {
    if (!attachmentCopy) {
      throw GroupDoviStoreError(Kind::continuationAttachmentCopyRequired);
    }
    attachment = attachmentCopy(*attachment, runUUID);
  }
  const GroupDoviRecipientDisposition userExclusion = GroupDoviRecipientDisposition::excluded(
      GroupDoviRecipientExclusionReason::of(ExclusionKind::user));

  return rollingBack(context_, [&] {
    auto run = std::static_pointer_cast<GroupDoviSendRunMO>(insert(kRunEntity));
    run->setValue(QStringLiteral("uuid"), runUUID.toString());
    for (const char* key :
         {"templateUUID", "templateTitle", "subjectTemplate", "bodyTemplate", "syntaxVersion",
          "isTest", "customValuesData", "fieldPoliciesData", "audienceName"}) {
      run->setValue(QString::fromLatin1(key), source->value(QString::fromLatin1(key)));
    }
    run->setValue(QStringLiteral("createdAt"), now);
    run->setValue(QStringLiteral("startedAt"), now);
    run->setRunStatus(GroupDoviRunStatus::dispatching);
    run->setValue(QStringLiteral("dispatchSessionUUID"), dispatchSessionID_.toString());
    run->setRequestedDispatchMode(dispatchMode.value_or(source->requestedDispatchMode()));
    run->setRecordedDeliveryShape(source->recordedDeliveryShape());
    if (attachment) {
      writeAttachment(*run, *attachment);
    }
    run->setValue(QStringLiteral("continuedFromRunUUID"), source->value(QStringLiteral("uuid")));
    for (qsizetype position = 0; position < carried.size(); ++position) {
      const GroupDoviRecipientMessageMO& from = *carried[position];
      auto row = std::static_pointer_cast<GroupDoviRecipientMessageMO>(insert(kMessageEntity));
      row->setValue(QStringLiteral("uuid"), basis::Uuid::random().toString());
      row->setValue(QStringLiteral("sortOrder"), int(position));
      for (const char* key : {"recipientName", "recipientEmail", "contactIdentity",
                              "sharedRecipientsData", "renderedSubject", "renderedBody"}) {
        row->setValue(QString::fromLatin1(key), from.value(QString::fromLatin1(key)));
      }
      const std::optional<basis::Uuid> fromID = uuidOf(from, "uuid");
      const bool excluded = fromID && excludedMessageUUIDs.contains(*fromID);
      row->setRecipientStatus(excluded ? RecipientStatus::excluded : RecipientStatus::ready);
      row->setValue(QStringLiteral("handoffResultCode"),
                    excluded ? optionalValue(userExclusion.resultCode()) : basis::Value());
      row->setValue(
          QStringLiteral("failureDescription"),
          excluded ? optionalValue(userExclusion.exclusionDescription()) : basis::Value());
      row->setValue(QStringLiteral("sourceMessageUUID"), from.value(QStringLiteral("uuid")));
      startRow(*row, run);
    }
    source->setValue(QStringLiteral("continuedByRunUUID"), runUUID.toString());
    saveIfChanged();
    return run;
  });
}

basis::Uuid GroupDoviStore::beginHandoff(
    const std::shared_ptr<GroupDoviRecipientMessageMO>& message,
    const std::optional<QString>& requestedMailerBundleIdentifier,
    const std::optional<QString>& actualMailerBundleIdentifier, basis::Date at) {
  requireNoUnsavedChanges();
  ownedRunOf(*message);
  const RecipientStatus status = message->recipientStatus();
  if (status != RecipientStatus::ready) {
    throw GroupDoviStoreError(Kind::invalidRecipientTransition,
                              std::pair(status, RecipientStatus::attempting));
  }
  const basis::Uuid attempt = basis::Uuid::random();
  rollingBack(context_, [&] {
    message->setRecipientStatus(RecipientStatus::attempting);
    message->setRecordedHandoffMethod(GroupDoviHandoffMethod::none);
    message->setValue(QStringLiteral("requestedMailerBundleIdentifier"),
                      optionalValue(requestedMailerBundleIdentifier));
    message->setValue(QStringLiteral("actualMailerBundleIdentifier"),
                      optionalValue(actualMailerBundleIdentifier));
    message->setValue(QStringLiteral("handoffAttemptUUID"), attempt.toString());
    message->setValue(QStringLiteral("handoffResultCode"), basis::Value());
    message->setValue(QStringLiteral("failureDescription"), basis::Value());
    message->setValue(QStringLiteral("attemptedAt"), at);
    message->setRecordedExternalDisposition(std::nullopt);
    message->setRecordedDidExecuteScript(std::nullopt);
    saveIfChanged();
  });
  return attempt;
}

void GroupDoviStore::completeHandoff(const std::shared_ptr<GroupDoviRecipientMessageMO>& message,
                                     const basis::Uuid& attemptUUID,
                                     GroupDoviRecipientStatus status, GroupDoviHandoffMethod method,
                                     const std::optional<QString>& requestedMailerBundleIdentifier,
                                     const std::optional<QString>& actualMailerBundleIdentifier,
                                     const QString& resultCode,
                                     const std::optional<QString>& failureDescription,
                                     GroupDoviExternalHandoffDisposition externalDisposition,
                                     bool didExecuteScript, basis::Date) {
  requireNoUnsavedChanges();
  const std::shared_ptr<GroupDoviSendRunMO> run = ownedRunOf(*message);
  const RecipientStatus current = message->recipientStatus();
  if (current != RecipientStatus::attempting) {
    throw GroupDoviStoreError(Kind::invalidRecipientTransition, std::pair(current, status));
  }
  if (uuidOf(*message, "handoffAttemptUUID") != attemptUUID) {
    throw GroupDoviStoreError(Kind::handoffAttemptDoesNotMatch);
  }
  const bool succeeded =
      status == RecipientStatus::draftOpened || status == RecipientStatus::sendHandedToMailer;
  if (!succeeded && status != RecipientStatus::failed &&
      status != RecipientStatus::outcomeUnknown) {
    throw GroupDoviStoreError(Kind::invalidRecipientTransition,
                              std::pair(RecipientStatus::attempting, status));
  }
  using Method = GroupDoviHandoffMethod;
  using Disposition = GroupDoviExternalHandoffDisposition;
  const bool sendsNow = run->value(QStringLiteral("dispatchMode")).toInt64() ==
                        rawValue(GroupDoviDispatchMode::sendNow);
  struct Outcome {
    bool matchesStatus;
    Method method;
    Disposition disposition;
    bool script;
    bool needsDrafts;
  };
  const Outcome outcomes[] = {
      {succeeded, Method::appleScript, Disposition::accepted, true, false},
      {status == RecipientStatus::failed, Method::none, Disposition::notAttempted, false, false},
      {status == RecipientStatus::outcomeUnknown, Method::appleScript, Disposition::outcomeUnknown,
       true, false},
      {status == RecipientStatus::outcomeUnknown, Method::none, Disposition::outcomeUnknown, false,
       false},
      {status == RecipientStatus::draftOpened, Method::doviTo, Disposition::accepted, false, true},
      {status == RecipientStatus::failed, Method::doviTo, Disposition::notAttempted, false, true},
      {status == RecipientStatus::outcomeUnknown, Method::doviTo, Disposition::outcomeUnknown,
       false, true},
  };
  const bool structured =
      std::any_of(std::begin(outcomes), std::end(outcomes), [&](const Outcome& o) {
        return o.matchesStatus && o.method == method && o.disposition == externalDisposition &&
               o.script == didExecuteScript && (!o.needsDrafts || !sendsNow);
      });
  if (!structured) {
    throw GroupDoviStoreError(Kind::invalidStructuredHandoffOutcome);
  }
  if (succeeded) {
    if (status != successStatus(*run)) {
      throw GroupDoviStoreError(Kind::handoffStatusDoesNotMatchDispatchMode);
    }
    if (failureDescription) {
      throw GroupDoviStoreError(Kind::successfulHandoffHasFailureDescription);
    }
  }
  rollingBack(context_, [&] {
    message->setRecipientStatus(status);
    message->setRecordedHandoffMethod(method);
    message->setValue(QStringLiteral("requestedMailerBundleIdentifier"),
                      optionalValue(requestedMailerBundleIdentifier));
    message->setValue(QStringLiteral("actualMailerBundleIdentifier"),
                      optionalValue(actualMailerBundleIdentifier));
    message->setValue(QStringLiteral("handoffResultCode"), resultCode);
    message->setValue(QStringLiteral("failureDescription"), optionalValue(failureDescription));
    message->setRecordedExternalDisposition(externalDisposition);
    message->setRecordedDidExecuteScript(didExecuteScript);
    saveIfChanged();
  });
}

void GroupDoviStore::finishDispatch(const std::shared_ptr<GroupDoviSendRunMO>& run,
                                    basis::Date at) {
  requireNoUnsavedChanges();
  checkObject(*run);
  const GroupDoviRunStatus status = run->runStatus();
  if (status != GroupDoviRunStatus::dispatching) {
    throw GroupDoviStoreError(Kind::invalidRunTransition,
                              std::pair(status, GroupDoviRunStatus::completed));
  }
  if (uuidOf(*run, "dispatchSessionUUID") != dispatchSessionID_) {
    throw GroupDoviStoreError(Kind::dispatchOwnedByDifferentSession);
  }
  for (const auto& message : messages(*run)) {
    if (storedStatusIs(*message, RecipientStatus::attempting)) {
      throw GroupDoviStoreError(Kind::handoffAttemptInProgress);
    }
  }
  const GroupDoviRunStatus final = finalStatus(*run);
  rollingBack(context_, [&] {
    endDispatch(*run, final, at);
    saveIfChanged();
  });
}

void GroupDoviStore::cancelRun(const std::shared_ptr<GroupDoviSendRunMO>& run, basis::Date at) {
  requireNoUnsavedChanges();
  checkObject(*run);
  const GroupDoviRunStatus status = run->runStatus();
  const auto refused = GroupDoviStoreError(Kind::invalidRunTransition,
                                           std::pair(status, GroupDoviRunStatus::cancelled));
  if (status != GroupDoviRunStatus::dispatching) {
    throw refused;
  }
  if (uuidOf(*run, "dispatchSessionUUID") != dispatchSessionID_) {
    throw GroupDoviStoreError(Kind::dispatchOwnedByDifferentSession);
  }
  for (const auto& message : messages(*run)) {
    if (storedStatusIs(*message, RecipientStatus::attempting)) {
      throw refused;
    }
  }
  rollingBack(context_, [&] {
    endDispatch(*run, GroupDoviRunStatus::cancelled, at);
    saveIfChanged();
  });
}

void GroupDoviStore::interruptDispatchAfterFailure(const std::shared_ptr<GroupDoviSendRunMO>& run,
                                                   const QString& resultCode,
                                                   const QString& failureDescription,
                                                   basis::Date at) {
  requireNoUnsavedChanges();
  checkObject(*run);
  if (!owns(*run)) {
    throw GroupDoviStoreError(Kind::invalidRunTransition,
                              std::pair(run->runStatus(), GroupDoviRunStatus::interrupted));
  }
  rollingBack(context_, [&] {
    settleAttempts(*run, resultCode, failureDescription);
    endDispatch(*run, finalStatus(*run), at);
    saveIfChanged();
  });
}

int GroupDoviStore::recoverAbandonedDispatches(basis::Date at) {
  requireNoUnsavedChanges();
  return rollingBack(context_, [&] {
    int settled = 0;
    const QString description = basis::Bundle::main().localizedString(
        QStringLiteral("Zentact stopped before the mail app reported a final handoff result."));
    for (const store::ManagedObjectPtr& object :
         context_->fetch(GroupDoviSendRunMO::fetchRequest())) {
      auto run = std::static_pointer_cast<GroupDoviSendRunMO>(object);
      const bool dispatching = run->value(QStringLiteral("status")).toInt64() ==
                               rawValue(GroupDoviRunStatus::dispatching);
      if (!dispatching || uuidOf(*run, "dispatchSessionUUID") == dispatchSessionID_) {
        continue;
      }
      settleAttempts(*run, QStringLiteral("outcomeUnknown.processInterrupted"), description);
      endDispatch(*run, finalStatus(*run), at);
      ++settled;
    }
    saveIfChanged();
    return settled;
  });
}

} // namespace zentact
