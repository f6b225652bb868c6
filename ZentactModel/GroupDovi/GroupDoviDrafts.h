#pragma once
// The values that carry a user's Group Dovi work into the store and back out: the
// editable form of a fill-in field, a template as the editor hands it over, what was
// composed and reviewed at the moment of sending, and the one attached file of a send.
// Immutable plain values, any thread.

#include "ZentactModel/GroupDovi/GroupDoviRenderer.h"
#include "ZentactModel/GroupDovi/GroupDoviTemplateCompiler.h"
#include "ZentactModel/GroupDovi/GroupDoviTemplateReuse.h"
#include "ZentactModel/GroupDovi/GroupDoviTokens.h"
#include "ZentactModel/GroupDovi/GroupDoviValue.h"

#include "basis/data/Uuid.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace zentact {

class GroupDoviSendRunMO;

struct GroupDoviFieldPolicyDraft {
  // The placeholder it was made from; none for a new field.
  std::optional<basis::Uuid> uuid;
  GroupDoviTokenID token;
  std::optional<QString> displayName;
  GroupDoviPlaceholderValueType valueType = GroupDoviPlaceholderValueType::text;
  GroupDoviMissingValueBehavior behavior = GroupDoviMissingValueBehavior::leaveBlank;
  // Takes effect only under useFallback.
  std::optional<GroupDoviValue> fallback;
  std::int32_t sortOrder = 0;
  QList<GroupDoviNameField> alternateNameFields;

  // The policy rendering uses; a fallback kept under another behaviour is dropped.
  GroupDoviTokenPolicy tokenPolicy() const;
  bool operator==(const GroupDoviFieldPolicyDraft&) const = default;
};

// Checked by the store when it is written, not here.
struct GroupDoviTemplateDraft {
  QString title;
  QString subjectTemplate;
  QString bodyTemplate;
  GroupDoviSyntaxVersion syntaxVersion = GroupDoviSyntaxVersion::v1;
  QList<GroupDoviFieldPolicyDraft> fieldPolicies;
  std::int32_t sortOrder = 0;
  std::optional<GroupDoviTemplateReuse> reuse;
};

struct GroupDoviAttachmentIdentity {
  // Relative to the application's Group Dovi attachment folder.
  QString relativePath;
  QString displayName;
  std::int64_t byteCount = 0;
  QString sha256;
  std::optional<QString> contentType;
  bool operator==(const GroupDoviAttachmentIdentity&) const = default;
};

// An attachment file that no run refers to any more, for the caller to remove.
struct GroupDoviHistoryAttachmentCleanup {
  basis::Uuid runUUID;
  QString relativePath;
  bool operator==(const GroupDoviHistoryAttachmentCleanup&) const = default;
};

struct GroupDoviCompositionSnapshot {
  std::optional<basis::Uuid> originTemplateUUID;
  QString templateTitle;
  GroupDoviTemplateSource source;
  QList<GroupDoviFieldPolicyDraft> fieldPolicies;
  // Keyed by the custom token's key.
  QMap<QString, GroupDoviValue> customValues;
  std::optional<QString> audienceName;
  std::optional<GroupDoviAttachmentIdentity> attachment;

  // The token policies by token; a later field of the same token replaces an earlier one.
  GroupDoviPolicyTable policies() const;
  bool operator==(const GroupDoviCompositionSnapshot&) const = default;
};

// The rendered messages the user reviewed: one per recipient, or shared emails with the
// line that carries the addresses.
struct GroupDoviSharedReview {
  GroupDoviSharedRenderedBatch batch;
  mail::DoridUdodeRecipientPlacement placement = mail::DoridUdodeRecipientPlacement::bcc;
  bool operator==(const GroupDoviSharedReview&) const = default;
};
using GroupDoviReviewedDelivery = std::variant<GroupDoviRenderedBatch, GroupDoviSharedReview>;

// The attachment recorded on a run: none when none of path, name, size and digest is
// stored (a content type alone does not count); throws GroupDoviStoreError
// invalidAttachmentIdentity unless all four are there, the texts non-empty and the size
// not negative.
std::optional<GroupDoviAttachmentIdentity> storedAttachmentIdentity(const GroupDoviSendRunMO& run);

} // namespace zentact
