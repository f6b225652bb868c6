#include "GroupDoviStoreError.h"

#include "basis/bundle/Bundle.h"

namespace zentact {

namespace {

using Kind = GroupDoviStoreError::Kind;

QString key(Kind kind) {
  switch (kind) {
    case Kind::invalidPlaceholderKey:
      return QStringLiteral("The fill-in field “%@” is not valid.");
    case Kind::duplicatePlaceholderKey:
      return QStringLiteral("The fill-in field “%@” is defined more than once.");
    case Kind::duplicatePlaceholderIdentifier:
      return QStringLiteral("This template has the same fill-in field more than once.");
    case Kind::emptyPlaceholderDisplayName:
      return QStringLiteral("Enter a name for the fill-in field “%@”.");
    case Kind::invalidPlaceholderDefaultValue:
      return QStringLiteral("The replacement value for “%@” is not valid.");
    case Kind::invalidAlternateNameFields:
      return QStringLiteral("The alternate names for “%@” are not valid.");
    case Kind::emptyTemplateTitle:
      return QStringLiteral("Enter a name for this template.");
    case Kind::emptyRenderedBatch:
      return QStringLiteral("Add at least one recipient before you create the emails.");
    case Kind::renderedBatchCannotDispatch:
      return QStringLiteral(
          "No recipient has a complete email, so there is nothing to give to the mail app.");
    case Kind::renderedBatchDoesNotMatchTemplate:
      return QStringLiteral(
          "The template changed after the preview was created. Review the messages again before "
          "continuing.");
    case Kind::reviewedBatchDoesNotMatchComposition:
      return QStringLiteral("The email changed after you checked it. Check it again, then send.");
    case Kind::tooManyRecipients:
      return QStringLiteral(
          "There are too many recipients for one send. Remove some, and send to them separately.");
    case Kind::unsupportedSyntaxVersion:
      return QStringLiteral(
          "This template was made with a newer version of Zentact and can’t be changed in this "
          "one.");
    case Kind::templateModifiedSinceComposition:
      return QStringLiteral(
          "This template was changed somewhere else. Open it again, or save this email as a new "
          "template.");
    case Kind::invalidRunTransition:
      return QStringLiteral(
          "Zentact couldn’t continue this email. Check History before trying again.");
    case Kind::invalidRecipientTransition:
      return QStringLiteral(
          "Zentact couldn’t continue this email. Check History before trying again.");
    case Kind::recipientDoesNotBelongToDispatchingRun:
      return QStringLiteral(
          "Zentact couldn’t continue this email. Check History before trying again.");
    case Kind::handoffAttemptDoesNotMatch:
      return QStringLiteral(
          "Zentact couldn’t continue this email. Check History before trying again.");
    case Kind::dispatchOwnedByDifferentSession:
      return QStringLiteral("Another copy of Zentact is already working on this send.");
    case Kind::handoffAttemptInProgress:
      return QStringLiteral(
          "Zentact is still processing this email. Wait for it to finish, then try again.");
    case Kind::successfulHandoffMissingMethod:
      return QStringLiteral(
          "Zentact couldn’t save a clear result for this email. Check History before you try "
          "again.");
    case Kind::successfulHandoffHasFailureDescription:
      return QStringLiteral(
          "Zentact couldn’t save a clear result for this email. Check History before you try "
          "again.");
    case Kind::handoffStatusDoesNotMatchDispatchMode:
      return QStringLiteral(
          "Zentact couldn’t save a clear result for this email. Check History before you try "
          "again.");
    case Kind::invalidStructuredHandoffOutcome:
      return QStringLiteral(
          "Zentact couldn’t save a clear result for this email. Check History before you try "
          "again.");
    case Kind::runHasNoSendableMessages:
      return QStringLiteral("This send has no emails ready for the mail app.");
    case Kind::invalidContinuationExclusion:
      return QStringLiteral(
          "A recipient you chose to exclude is not in the remaining recipient list.");
    case Kind::runAlreadyContinued:
      return QStringLiteral("This send was already continued.");
    case Kind::noContinuableMessages:
      return QStringLiteral("This send has no emails left that can be sent safely.");
    case Kind::continuationAttachmentCopyRequired:
      return QStringLiteral("The attachment couldn’t be copied for the remaining emails.");
    case Kind::invalidAttachmentIdentity:
      return QStringLiteral("The attachment couldn’t be copied for the remaining emails.");
    case Kind::continuationExcludesEveryMessage:
      return QStringLiteral(
          "Everyone remaining has been left out, so there is nothing left to send.");
    case Kind::missingEntity:
      return QStringLiteral(
          "Dorid Udode’s saved data couldn’t be opened. Quit Zentact and open it again.");
    case Kind::contextRequiresMainQueue:
      return QStringLiteral(
          "Dorid Udode’s saved data couldn’t be opened. Quit Zentact and open it again.");
    case Kind::objectBelongsToDifferentContext:
      return QStringLiteral(
          "Dorid Udode’s saved data was changed somewhere else. Close this window and try again.");
    case Kind::managedObjectWasDeleted:
      return QStringLiteral(
          "Dorid Udode’s saved data was changed somewhere else. Close this window and try again.");
    case Kind::contextHasUncommittedChanges:
      return QStringLiteral(
          "Dorid Udode’s saved data was changed somewhere else. Close this window and try again.");
    case Kind::invalidHistoryRetentionPolicy:
      return QStringLiteral("The History settings are not valid.");
    case Kind::cannotDeleteActiveRun:
      return QStringLiteral("This send is still running. Stop it before you delete it.");
    case Kind::invalidHistoryRecord:
      return QStringLiteral("This History item couldn’t be read.");
  }
  return {};
}

} // namespace

GroupDoviStoreError::GroupDoviStoreError(Kind kind, Payload payload)
    : basis::Exception(key(kind)), kind_(kind), payload_(std::move(payload)) {}

QString GroupDoviStoreError::errorDescription() const {
  // One text lives in the default table, where the batch review looks up its own texts.
  const QString table =
      kind_ == Kind::renderedBatchDoesNotMatchTemplate ? QString() : QStringLiteral("DoridUdode");
  QString text = basis::Bundle::main().localizedString(key(kind_), QString(), table);
  if (const auto* name = std::get_if<QString>(&payload_)) text.replace(QStringLiteral("%@"), *name);
  return text;
}

} // namespace zentact
