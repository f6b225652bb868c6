#pragma once
// What History shows of a send run, and the JSON in which a run keeps the field policies
// and custom values it was composed with. The codec checks everything on the way in and
// out and refuses what does not fit, never repairs it. Plain values, any thread.

#include "ZentactModel/GroupDovi/GroupDoviDrafts.h"

#include "basis/time/Date.h"

#include <QByteArray>

namespace zentact {

// Message rows of one run by status.
struct GroupDoviRunOutcomeCounts {
  qsizetype handedOff = 0; // draftOpened or sendHandedToMailer
  qsizetype failed = 0;    // failed, or a status no case holds
  qsizetype outcomeUnknown = 0;
  qsizetype attempting = 0;
  qsizetype notAttempted = 0; // ready
  qsizetype excluded = 0;

  void count(GroupDoviRecipientStatus status);
  bool operator==(const GroupDoviRunOutcomeCounts&) const = default;
};

struct GroupDoviRunSummary {
  basis::Uuid runUUID;
  basis::Date createdAt;
  std::optional<basis::Date> finishedAt;
  QString title;
  QString subjectSource;
  std::optional<basis::Uuid> originTemplateUUID;
  GroupDoviRunStatus status = GroupDoviRunStatus::failed;
  GroupDoviDispatchMode dispatchMode = GroupDoviDispatchMode::openDrafts;
  GroupDoviDeliveryShape deliveryShape = GroupDoviDeliveryShape::personal;
  bool isTest = false;
  // The first row's (in row order) mail application that names one: actual, else requested.
  std::optional<QString> doviClientBundleIdentifier;
  std::optional<QString> audienceName;
  GroupDoviRunOutcomeCounts outcomeCounts;
  // Not continued, not dispatching, and a row a continuation could still send.
  bool hasRemainingMessages = false;
  bool operator==(const GroupDoviRunSummary&) const = default;
};

struct GroupDoviRunMessageRecord {
  basis::Uuid uuid;
  std::optional<QString> recipientName;
  std::optional<QString> recipientEmail;
  std::optional<QString> contactIdentity;
  QList<GroupDoviSharedRecipient> sharedRecipients;
  QString subject;
  QString body;
  GroupDoviRecipientStatus status = GroupDoviRecipientStatus::failed;
  GroupDoviHandoffMethod handoffMethod = GroupDoviHandoffMethod::none;
  std::optional<QString> requestedMailerBundleIdentifier;
  std::optional<QString> actualMailerBundleIdentifier;
  std::optional<QString> resultCode;
  std::optional<QString> failureDescription;
  std::optional<basis::Date> attemptedAt;
  bool operator==(const GroupDoviRunMessageRecord&) const = default;
};

struct GroupDoviRunDetail {
  GroupDoviRunSummary summary;
  QString bodySource;
  std::int16_t syntaxVersion = 1;
  QList<GroupDoviFieldPolicyDraft> fieldPolicies;
  QMap<QString, GroupDoviValue> customValues;
  std::optional<GroupDoviAttachmentIdentity> attachment;
  std::optional<basis::Uuid> continuedFromRunUUID;
  std::optional<basis::Uuid> continuedByRunUUID;
  // In row order.
  QList<GroupDoviRunMessageRecord> messages;
  bool operator==(const GroupDoviRunDetail&) const = default;
};

// A run's fieldPoliciesData and customValuesData: compact JSON arrays with sorted keys.
// Empty lists are kept as no data. Failures throw GroupDoviStoreError:
// invalidPlaceholderKey for a token whose key does not resolve back to it,
// invalidHistoryRecord for everything else.
namespace GroupDoviHistoryCodec {
std::optional<QByteArray> encodeFieldPolicies(const QList<GroupDoviFieldPolicyDraft>& policies);
QList<GroupDoviFieldPolicyDraft> decodeFieldPolicies(const std::optional<QByteArray>& data);
std::optional<QByteArray> encodeCustomValues(const QMap<QString, GroupDoviValue>& values);
QMap<QString, GroupDoviValue> decodeCustomValues(const std::optional<QByteArray>& data);
} // namespace GroupDoviHistoryCodec

// Compact JSON of the value with sorted keys and the solidus escaped, as the stored
// records of the send history are written.
QByteArray groupDoviStoredJson(const basis::Value& value);

} // namespace zentact
