#pragma once
// What the Group Dovi compiler and renderers report instead of failing: issues with the
// place of the offending text, and whether each recipient is included or left out and why,
// with the result codes and texts the send history records. Plain values, any thread.

#include "ZentactModel/GroupDovi/GroupDoviTokens.h"

#include <QString>

#include <optional>
#include <variant>

namespace zentact {

enum class GroupDoviSourcePart { wholeTemplate, subject, body };

// UTF-16 units of the text of one part; 0/0 for issues about no place in the text.
struct GroupDoviSourceRange {
  qsizetype location = 0;
  qsizetype length = 0;
  bool operator==(const GroupDoviSourceRange&) const = default;
};

enum class GroupDoviRenderIssueKind {
  unsupportedSyntaxVersion,
  malformedToken,
  unknownToken,
  undefinedCustomToken,
  missingRequiredValue,
  missingOptionalValue,
  valueTypeMismatch,
  missingRecipientEmail,
  unsupportedRecipientEmail,
  recipientFieldInSharedEmail
};
QString localizedDescription(GroupDoviRenderIssueKind kind);

struct GroupDoviRenderIssue {
  GroupDoviRenderIssueKind kind;
  GroupDoviSourcePart part = GroupDoviSourcePart::wholeTemplate;
  GroupDoviSourceRange range;
  // The offending text as written; nothing for issues about the whole message.
  std::optional<QString> token;

  bool isBlocking() const;
  bool operator==(const GroupDoviRenderIssue&) const = default;
};

class GroupDoviRecipientExclusionReason {
public:
  enum class Kind {
    missingValue,
    missingRecipientEmail,
    unsupportedRecipientEmail,
    user,
    duplicateAddress
  };
  // The first skipContact token that had no value.
  static GroupDoviRecipientExclusionReason missingValue(GroupDoviTokenID token) {
    return GroupDoviRecipientExclusionReason(Kind::missingValue, std::move(token));
  }
  static GroupDoviRecipientExclusionReason of(Kind kind) {
    return GroupDoviRecipientExclusionReason(kind, {});
  }
  Kind kind() const { return kind_; }
  const std::optional<GroupDoviTokenID>& token() const { return token_; }
  bool operator==(const GroupDoviRecipientExclusionReason&) const = default;

private:
  GroupDoviRecipientExclusionReason(Kind kind, std::optional<GroupDoviTokenID> token)
      : kind_(kind), token_(std::move(token)) {}
  Kind kind_;
  std::optional<GroupDoviTokenID> token_;
};

class GroupDoviRecipientDisposition {
public:
  enum class Kind { excluded, included, includedDuplicateAddress };
  static GroupDoviRecipientDisposition excluded(GroupDoviRecipientExclusionReason reason) {
    return GroupDoviRecipientDisposition(Kind::excluded, std::move(reason));
  }
  static GroupDoviRecipientDisposition included() {
    return GroupDoviRecipientDisposition(Kind::included, {});
  }
  // Sent although another included recipient has the address; set by callers only.
  static GroupDoviRecipientDisposition includedDuplicateAddress() {
    return GroupDoviRecipientDisposition(Kind::includedDuplicateAddress, {});
  }
  Kind kind() const { return kind_; }
  const std::optional<GroupDoviRecipientExclusionReason>& reason() const { return reason_; }
  bool isIncluded() const { return kind_ != Kind::excluded; }
  // The fixed code recorded in the send history, never translated.
  std::optional<QString> resultCode() const;
  // The user text recorded with an exclusion, localized when asked for.
  std::optional<QString> exclusionDescription() const;
  bool operator==(const GroupDoviRecipientDisposition&) const = default;

private:
  GroupDoviRecipientDisposition(Kind kind, std::optional<GroupDoviRecipientExclusionReason> reason)
      : kind_(kind), reason_(std::move(reason)) {}
  Kind kind_;
  std::optional<GroupDoviRecipientExclusionReason> reason_;
};

} // namespace zentact
