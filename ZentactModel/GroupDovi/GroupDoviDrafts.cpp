#include "GroupDoviDrafts.h"

#include "GroupDoviRecords.h"
#include "GroupDoviStoreError.h"

namespace zentact {

GroupDoviTokenPolicy GroupDoviFieldPolicyDraft::tokenPolicy() const {
  return {token, valueType, behavior,
          behavior == GroupDoviMissingValueBehavior::useFallback ? fallback : std::nullopt,
          alternateNameFields};
}

GroupDoviPolicyTable GroupDoviCompositionSnapshot::policies() const {
  GroupDoviPolicyTable table;
  for (const GroupDoviFieldPolicyDraft& draft : fieldPolicies) {
    table.insert(draft.token, draft.tokenPolicy());
  }
  return table;
}

std::optional<GroupDoviAttachmentIdentity> storedAttachmentIdentity(const GroupDoviSendRunMO& run) {
  const basis::Value path = run.value(QStringLiteral("attachmentRelativePath"));
  const basis::Value name = run.value(QStringLiteral("attachmentDisplayName"));
  const basis::Value size = run.value(QStringLiteral("attachmentByteCount"));
  const basis::Value digest = run.value(QStringLiteral("attachmentSHA256"));
  if (path.isNull() && name.isNull() && size.isNull() && digest.isNull()) {
    return std::nullopt;
  }
  const std::optional<QString> relativePath = path.toString();
  const std::optional<QString> displayName = name.toString();
  const std::optional<std::int64_t> byteCount = size.toInt64();
  const std::optional<QString> sha256 = digest.toString();
  if (!relativePath || relativePath->isEmpty() || !displayName || displayName->isEmpty() ||
      !byteCount || *byteCount < 0 || !sha256 || sha256->isEmpty()) {
    throw GroupDoviStoreError(GroupDoviStoreError::Kind::invalidAttachmentIdentity);
  }
  return GroupDoviAttachmentIdentity{*relativePath, *displayName, *byteCount, *sha256,
                                     run.value(QStringLiteral("attachmentContentType")).toString()};
}

} // namespace zentact
