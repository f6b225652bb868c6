#include "GroupDoviIssues.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

namespace {

const QString kDoridUdodeTable = QStringLiteral("DoridUdode");

QString localized(const QString& key, const QString& table = {}) {
  return basis::Bundle::main().localizedString(key, QString(), table);
}

QString missingEmailText() {
  return localized(QStringLiteral("This contact has no email address and will be excluded."));
}

QString noReplyText() {
  return localized(
      QStringLiteral("This no-reply address cannot receive Group Dovi and will be excluded."));
}

} // namespace

QString localizedDescription(GroupDoviRenderIssueKind kind) {
  switch (kind) {
    case GroupDoviRenderIssueKind::unsupportedSyntaxVersion:
      return localized(
          QStringLiteral("The message uses a format that this version of Zentact can’t read."),
          kDoridUdodeTable);
    case GroupDoviRenderIssueKind::malformedToken:
      return localized(QStringLiteral("Part of the text looks like a broken field."),
                       kDoridUdodeTable);
    case GroupDoviRenderIssueKind::unknownToken:
      return localized(QStringLiteral("The text has a field that Zentact doesn’t recognize."),
                       kDoridUdodeTable);
    case GroupDoviRenderIssueKind::undefinedCustomToken:
      return localized(
          QStringLiteral("The message refers to a fill-in field that isn’t available."),
          kDoridUdodeTable);
    case GroupDoviRenderIssueKind::missingRequiredValue:
      return localized(QStringLiteral("A field that must have a value is empty."),
                       kDoridUdodeTable);
    case GroupDoviRenderIssueKind::missingOptionalValue:
      return localized(QStringLiteral("An optional field is empty and will be omitted."));
    case GroupDoviRenderIssueKind::valueTypeMismatch:
      return localized(QStringLiteral("A fill-in field contains the wrong type of value."),
                       kDoridUdodeTable);
    case GroupDoviRenderIssueKind::missingRecipientEmail:
      return missingEmailText();
    case GroupDoviRenderIssueKind::unsupportedRecipientEmail:
      return noReplyText();
    case GroupDoviRenderIssueKind::recipientFieldInSharedEmail:
      return localized(
          QStringLiteral("One email to everyone can’t include each person’s details, so this field "
                         "uses its fallback text or stays blank."));
  }
  return {};
}

bool GroupDoviRenderIssue::isBlocking() const {
  switch (kind) {
    case GroupDoviRenderIssueKind::missingOptionalValue:
    case GroupDoviRenderIssueKind::missingRecipientEmail:
    case GroupDoviRenderIssueKind::unsupportedRecipientEmail:
    case GroupDoviRenderIssueKind::recipientFieldInSharedEmail:
      return false;
    default:
      return true;
  }
}

std::optional<QString> GroupDoviRecipientDisposition::resultCode() const {
  using R = GroupDoviRecipientExclusionReason::Kind;
  switch (kind_) {
    case Kind::included:
      return std::nullopt;
    case Kind::includedDuplicateAddress:
      return QStringLiteral("included.duplicateAddress");
    case Kind::excluded:
      break;
  }
  switch (reason_->kind()) {
    case R::missingValue:
      return QStringLiteral("excluded.missingValue.") + reason_->token()->sourceKey();
    case R::missingRecipientEmail:
      return QStringLiteral("excluded.missingRecipientEmail");
    case R::unsupportedRecipientEmail:
      return QStringLiteral("excluded.unsupportedRecipientEmail");
    case R::user:
      return QStringLiteral("excluded.user");
    case R::duplicateAddress:
      return QStringLiteral("excluded.duplicateAddress");
  }
  return std::nullopt;
}

std::optional<QString> GroupDoviRecipientDisposition::exclusionDescription() const {
  using R = GroupDoviRecipientExclusionReason::Kind;
  if (kind_ != Kind::excluded) return std::nullopt;
  switch (reason_->kind()) {
    case R::missingValue:
      return localized(QStringLiteral("A field configured to skip incomplete contacts is empty."));
    case R::missingRecipientEmail:
      return missingEmailText();
    case R::unsupportedRecipientEmail:
      return noReplyText();
    case R::user:
      return localized(QStringLiteral("This contact was excluded from the batch."));
    case R::duplicateAddress:
      return localized(
          QStringLiteral("This email address is already included for another contact."));
  }
  return std::nullopt;
}

} // namespace zentact
