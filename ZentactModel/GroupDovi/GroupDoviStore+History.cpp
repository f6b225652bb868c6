// GroupDoviStore: the read and clean-up side of the send record — run lists, summaries
// for the History list, the detail of one run, deletion and pruning.
#include "GroupDoviStore.h"

#include "GroupDoviStoreError.h"
#include "GroupDoviStoreSupport.h"

#include "basis/values/Json.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {

using Kind = GroupDoviStoreError::Kind;
using namespace groupdovistore;

// Newest first; equal dates in descending identity order.
bool newerThan(basis::Date a, const QString& aID, basis::Date b, const QString& bID) {
  if (a != b) {
    return a > b;
  }
  return aID > bID;
}

QList<GroupDoviSharedRecipient> sharedRecipients(const std::optional<QByteArray>& data) {
  QList<GroupDoviSharedRecipient> recipients;
  if (!data) {
    return recipients;
  }
  try {
    const basis::Value parsed = basis::readJson(*data);
    if (!parsed.isArray()) {
      throw GroupDoviStoreError(Kind::invalidHistoryRecord);
    }
    for (const basis::Value& entry : *parsed.arrayIf()) {
      const basis::Value& email = entry["email"];
      const basis::Value& name = entry["name"];
      const basis::Value& identity = entry["contactIdentity"];
      if (!entry.isDictionary() || !email.isString() || !(name.isNull() || name.isString()) ||
          !(identity.isNull() || identity.isString())) {
        throw GroupDoviStoreError(Kind::invalidHistoryRecord);
      }
      recipients.append({name.toString(), *email.stringIf(), identity.toString()});
    }
  } catch (const GroupDoviStoreError&) {
    throw;
  } catch (const basis::Exception&) {
    throw GroupDoviStoreError(Kind::invalidHistoryRecord);
  }
  return recipients;
}

} // namespace

struct GroupDoviStore::RowFacts {
  std::int32_t sortOrder = 0;
  GroupDoviRecipientStatus status = GroupDoviRecipientStatus::failed;
  std::optional<GroupDoviExternalHandoffDisposition> disposition;
  std::optional<bool> didExecuteScript;
  std::optional<QString> doviClientBundleIdentifier;
};

GroupDoviRunSummary GroupDoviStore::summary(const GroupDoviSendRunMO& run, QList<RowFacts> facts) {
  GroupDoviRunSummary s;
  for (const RowFacts& row : facts) {
    s.outcomeCounts.count(row.status);
  }
  std::stable_sort(facts.begin(), facts.end(),
                   [](const RowFacts& a, const RowFacts& b) { return a.sortOrder < b.sortOrder; });
  for (const RowFacts& row : facts) {
    if (row.doviClientBundleIdentifier) {
      s.doviClientBundleIdentifier = row.doviClientBundleIdentifier;
      break;
    }
  }
  s.status = run.runStatus();
  s.hasRemainingMessages =
      !uuidOf(run, "continuedByRunUUID") && !facts.isEmpty() &&
      s.status != GroupDoviRunStatus::dispatching &&
      std::any_of(facts.begin(), facts.end(), [](const RowFacts& row) {
        return (row.status == GroupDoviRecipientStatus::ready ||
                row.status == GroupDoviRecipientStatus::failed) &&
               row.disposition == GroupDoviExternalHandoffDisposition::notAttempted &&
               row.didExecuteScript == false;
      });
  s.runUUID = uuidOf(run, "uuid").value_or(basis::Uuid());
  s.createdAt = dateOf(run, "createdAt").value_or(basis::Date());
  s.finishedAt = dateOf(run, "finishedAt");
  s.title = stringOf(run, "templateTitle");
  s.subjectSource = stringOf(run, "subjectTemplate");
  s.originTemplateUUID = uuidOf(run, "templateUUID");
  s.dispatchMode = run.requestedDispatchMode();
  s.deliveryShape = run.recordedDeliveryShape();
  s.isTest = run.value(QStringLiteral("isTest")).toBool().value_or(false);
  s.audienceName = optionalStringOf(run, "audienceName");
  return s;
}

QList<std::shared_ptr<GroupDoviSendRunMO>> GroupDoviStore::fetchRuns() {
  QList<std::shared_ptr<GroupDoviSendRunMO>> runs;
  for (const store::ManagedObjectPtr& object :
       context_->fetch(GroupDoviSendRunMO::fetchRequest())) {
    runs.append(std::static_pointer_cast<GroupDoviSendRunMO>(object));
  }
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
    return newerThan(dateOf(*a, "createdAt").value_or(basis::Date()), stringOf(*a, "uuid"),
                     dateOf(*b, "createdAt").value_or(basis::Date()), stringOf(*b, "uuid"));
  });
  return runs;
}

std::shared_ptr<GroupDoviSendRunMO> GroupDoviStore::fetchRun(const basis::Uuid& uuid) {
  store::FetchRequest request = GroupDoviSendRunMO::fetchRequest();
  request.predicate =
      predicate::Predicate::withFormat(QStringLiteral("uuid == %@"), {uuid.toString()});
  request.fetchLimit = 1;
  const QList<store::ManagedObjectPtr> found = context_->fetch(request);
  return found.isEmpty() ? nullptr : std::static_pointer_cast<GroupDoviSendRunMO>(found.front());
}

QList<GroupDoviRunSummary> GroupDoviStore::fetchRunSummaries() {
  const QList<std::shared_ptr<GroupDoviSendRunMO>> runs = fetchRuns();
  store::FetchRequest request = GroupDoviRecipientMessageMO::fetchRequest();
  request.propertiesToFetch = {QStringLiteral("run"),
                               QStringLiteral("sortOrder"),
                               QStringLiteral("status"),
                               QStringLiteral("externalHandoffDisposition"),
                               QStringLiteral("didExecuteScript"),
                               QStringLiteral("requestedMailerBundleIdentifier"),
                               QStringLiteral("actualMailerBundleIdentifier")};
  QHash<QString, QList<RowFacts>> factsByRun;
  for (const basis::Value& row : context_->fetchDictionaries(request)) {
    const basis::Value& run = row["run"];
    if (!run.isString()) {
      continue;
    }
    RowFacts facts;
    facts.status = readRecipientStatus(std::int16_t(row["status"].toInt64().value_or(0)));
    const basis::Value& disposition = row["externalHandoffDisposition"];
    facts.disposition =
        readExternalDisposition(disposition.isInteger() ? disposition.toInt64() : std::nullopt);
    facts.sortOrder = std::int32_t(row["sortOrder"].toInt64().value_or(0));
    facts.didExecuteScript = row["didExecuteScript"].toBool();
    facts.doviClientBundleIdentifier = row["actualMailerBundleIdentifier"].isString()
                                           ? row["actualMailerBundleIdentifier"].toString()
                                           : row["requestedMailerBundleIdentifier"].toString();
    factsByRun[*run.stringIf()].append(facts);
  }
  QList<GroupDoviRunSummary> summaries;
  for (const auto& run : runs) {
    summaries.append(summary(*run, factsByRun.value(run->objectID().uriRepresentation())));
  }
  return summaries;
}

std::optional<GroupDoviRunDetail> GroupDoviStore::fetchRunDetail(const basis::Uuid& uuid) {
  const std::shared_ptr<GroupDoviSendRunMO> run = fetchRun(uuid);
  if (!run) {
    return std::nullopt;
  }
  GroupDoviRunDetail detail;
  QList<RowFacts> facts;
  for (const auto& message : messages(*run)) {
    const std::optional<QString> actual =
        optionalStringOf(*message, "actualMailerBundleIdentifier");
    const std::optional<QString> requested =
        optionalStringOf(*message, "requestedMailerBundleIdentifier");
    facts.append({std::int32_t(integerOf(*message, "sortOrder")), message->recipientStatus(),
                  message->recordedExternalDisposition(), message->recordedDidExecuteScript(),
                  actual ? actual : requested});
    detail.messages.append(
        {uuidOf(*message, "uuid").value_or(basis::Uuid()),
         optionalStringOf(*message, "recipientName"), optionalStringOf(*message, "recipientEmail"),
         optionalStringOf(*message, "contactIdentity"),
         sharedRecipients(message->value(QStringLiteral("sharedRecipientsData")).toData()),
         stringOf(*message, "renderedSubject"), stringOf(*message, "renderedBody"),
         message->recipientStatus(), message->recordedHandoffMethod(), requested, actual,
         optionalStringOf(*message, "handoffResultCode"),
         optionalStringOf(*message, "failureDescription"), dateOf(*message, "attemptedAt")});
  }
  detail.fieldPolicies = GroupDoviHistoryCodec::decodeFieldPolicies(
      run->value(QStringLiteral("fieldPoliciesData")).toData());
  detail.customValues = GroupDoviHistoryCodec::decodeCustomValues(
      run->value(QStringLiteral("customValuesData")).toData());
  detail.attachment = storedAttachmentIdentity(*run);
  detail.summary = summary(*run, facts);
  detail.bodySource = stringOf(*run, "bodyTemplate");
  detail.syntaxVersion = std::int16_t(integerOf(*run, "syntaxVersion"));
  detail.continuedFromRunUUID = uuidOf(*run, "continuedFromRunUUID");
  detail.continuedByRunUUID = uuidOf(*run, "continuedByRunUUID");
  return detail;
}

bool GroupDoviStore::isDeletable(const GroupDoviSendRunMO& run) const {
  if (run.runStatus() == GroupDoviRunStatus::dispatching) {
    return false;
  }
  const auto rows = messages(run);
  return std::none_of(rows.begin(), rows.end(), [](const auto& message) {
    return message->recipientStatus() == GroupDoviRecipientStatus::attempting;
  });
}

std::optional<GroupDoviHistoryAttachmentCleanup> GroupDoviStore::deleteHistoryRun(
    const std::shared_ptr<GroupDoviSendRunMO>& run) {
  requireNoUnsavedChanges();
  checkObject(*run);
  if (!isDeletable(*run)) {
    throw GroupDoviStoreError(Kind::cannotDeleteActiveRun);
  }
  std::optional<GroupDoviHistoryAttachmentCleanup> cleanup;
  if (const std::optional<QString> path = optionalStringOf(*run, "attachmentRelativePath")) {
    cleanup =
        GroupDoviHistoryAttachmentCleanup{uuidOf(*run, "uuid").value_or(basis::Uuid()), *path};
  }
  rollingBack(context_, [&] {
    context_->deleteObject(run);
    saveIfChanged();
  });
  return cleanup;
}

QList<GroupDoviHistoryAttachmentCleanup> GroupDoviStore::clearHistory() {
  requireNoUnsavedChanges();
  QList<store::ManagedObjectPtr> deleted;
  QList<GroupDoviHistoryAttachmentCleanup> cleanups;
  for (const store::ManagedObjectPtr& object :
       context_->fetch(GroupDoviSendRunMO::fetchRequest())) {
    const auto& run = static_cast<const GroupDoviSendRunMO&>(*object);
    if (!isDeletable(run)) {
      continue;
    }
    deleted.append(object);
    if (const std::optional<QString> path = optionalStringOf(run, "attachmentRelativePath")) {
      cleanups.append({uuidOf(run, "uuid").value_or(basis::Uuid()), *path});
    }
  }
  rollingBack(context_, [&] {
    for (const store::ManagedObjectPtr& run : deleted) {
      context_->deleteObject(run);
    }
    saveIfChanged();
  });
  return cleanups;
}

int GroupDoviStore::pruneCompletedHistory(basis::Date now, qsizetype maximumRuns,
                                          double maximumAge) {
  if (maximumRuns < 0 || !std::isfinite(maximumAge) || maximumAge < 0) {
    throw GroupDoviStoreError(Kind::invalidHistoryRetentionPolicy);
  }
  requireNoUnsavedChanges();
  struct Finished {
    store::ManagedObjectPtr run;
    basis::Date reference;
    QString uuid;
  };
  QList<Finished> finished;
  for (const store::ManagedObjectPtr& object :
       context_->fetch(GroupDoviSendRunMO::fetchRequest())) {
    const std::optional<std::int64_t> raw = object->value(QStringLiteral("status")).toInt64();
    if (!raw || *raw < rawValue(GroupDoviRunStatus::completed) ||
        *raw > rawValue(GroupDoviRunStatus::cancelled)) {
      continue;
    }
    const basis::Date reference =
        dateOf(*object, "finishedAt")
            .value_or(dateOf(*object, "createdAt").value_or(basis::Date()));
    finished.append({object, reference, stringOf(*object, "uuid")});
  }
  std::stable_sort(finished.begin(), finished.end(), [](const Finished& a, const Finished& b) {
    return newerThan(a.reference, a.uuid, b.reference, b.uuid);
  });
  const basis::Date cutoff = now.addingTimeInterval(-maximumAge);
  QList<store::ManagedObjectPtr> pruned;
  for (qsizetype index = 0; index < finished.size(); ++index) {
    if (index >= maximumRuns || finished[index].reference < cutoff) {
      pruned.append(finished[index].run);
    }
  }
  rollingBack(context_, [&] {
    for (const store::ManagedObjectPtr& run : pruned) {
      context_->deleteObject(run);
    }
    saveIfChanged();
  });
  return int(pruned.size());
}

} // namespace zentact
