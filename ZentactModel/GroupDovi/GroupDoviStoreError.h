#pragma once
// The one error of the Group Dovi store and the helpers around it: template validation,
// the run lifecycle, continuation, the history codec and history. Each case has the text
// the application shows unchanged; errors of the object store itself pass through as
// they are. Plain value, any thread.

#include "ZentactModel/GroupDovi/GroupDoviEnums.h"
#include "basis/core/Error.h"
#include "basis/data/Uuid.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <variant>

namespace zentact {

class GroupDoviStoreError : public basis::Exception {
public:
  enum class Kind {
    invalidPlaceholderKey,
    duplicatePlaceholderKey,
    duplicatePlaceholderIdentifier,
    emptyPlaceholderDisplayName,
    invalidPlaceholderDefaultValue,
    invalidAlternateNameFields,
    emptyTemplateTitle,
    emptyRenderedBatch,
    renderedBatchCannotDispatch,
    renderedBatchDoesNotMatchTemplate,
    reviewedBatchDoesNotMatchComposition,
    tooManyRecipients,
    unsupportedSyntaxVersion,
    templateModifiedSinceComposition,
    invalidRunTransition,
    invalidRecipientTransition,
    recipientDoesNotBelongToDispatchingRun,
    handoffAttemptDoesNotMatch,
    dispatchOwnedByDifferentSession,
    handoffAttemptInProgress,
    successfulHandoffMissingMethod,
    successfulHandoffHasFailureDescription,
    handoffStatusDoesNotMatchDispatchMode,
    invalidStructuredHandoffOutcome,
    runHasNoSendableMessages,
    invalidContinuationExclusion,
    runAlreadyContinued,
    noContinuableMessages,
    continuationAttachmentCopyRequired,
    invalidAttachmentIdentity,
    continuationExcludesEveryMessage,
    missingEntity,
    contextRequiresMainQueue,
    objectBelongsToDifferentContext,
    managedObjectWasDeleted,
    contextHasUncommittedChanges,
    invalidHistoryRetentionPolicy,
    cannotDeleteActiveRun,
    invalidHistoryRecord,
  };
  // A token key, an entity name; a field's identifier; a refused run or message change;
  // a stored syntax version; or nothing.
  using Payload =
      std::variant<std::monostate, QString, basis::Uuid,
                   std::pair<GroupDoviRunStatus, GroupDoviRunStatus>,
                   std::pair<GroupDoviRecipientStatus, GroupDoviRecipientStatus>, std::int16_t>;

  explicit GroupDoviStoreError(Kind kind, Payload payload = {});

  Kind kind() const { return kind_; }
  const Payload& payload() const { return payload_; }
  // The user text; the payload fills the texts that name a fill-in field.
  QString errorDescription() const;
  bool operator==(const GroupDoviStoreError& other) const {
    return kind_ == other.kind_ && payload_ == other.payload_;
  }

private:
  Kind kind_;
  Payload payload_;
};

} // namespace zentact
