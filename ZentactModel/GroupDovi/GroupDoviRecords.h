#pragma once
// The four Group Dovi records of the object store: templates with their fill-in fields,
// send runs and their message rows. Every attribute is read and written through the
// object (attribute names as in the model descriptor); the typed accessors below read
// the stored 16-bit raw values leniently (an unrecognised status reads as failed) and
// write the raw value. Used only on the queue of the store's context.

#include "ZentactModel/GroupDovi/GroupDoviEnums.h"
#include "ZentactModel/GroupDovi/GroupDoviTemplateReuse.h"
#include "ZentactModel/GroupDovi/GroupDoviTokens.h"

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"

#include <QList>

#include <optional>

namespace zentact {

class GroupDoviTemplateMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GroupDoviTemplate"));
  }
  // The reuse record kept in reuseData, validated; nothing when none is kept. Throws
  // GroupDoviTemplateReuseError for data that does not read as a valid record.
  std::optional<GroupDoviTemplateReuse> reuse() const;
};

class GroupDoviPlaceholderMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GroupDoviPlaceholder"));
  }
  // Any value outside the enumeration reads as text.
  GroupDoviPlaceholderValueType placeholderValueType() const;
  void setPlaceholderValueType(GroupDoviPlaceholderValueType type);
  // The alternates of the placeholder's own token. Throws GroupDoviStoreError:
  // invalidPlaceholderKey (with the key as stored) when the trimmed tokenKey names no
  // token, even without alternates; invalidAlternateNameFields for an unreadable list or
  // one that is not valid for the token.
  QList<GroupDoviNameField> alternateNameFields() const;
};

class GroupDoviSendRunMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GroupDoviSendRun"));
  }
  // Any value outside 2…7 (0 and 1 included) reads as failed.
  GroupDoviRunStatus runStatus() const;
  void setRunStatus(GroupDoviRunStatus status);
  // Only 1 reads as sendNow.
  GroupDoviDispatchMode requestedDispatchMode() const;
  void setRequestedDispatchMode(GroupDoviDispatchMode mode);
  // Any value outside the enumeration reads as personal.
  GroupDoviDeliveryShape recordedDeliveryShape() const;
  void setRecordedDeliveryShape(GroupDoviDeliveryShape shape);
};

class GroupDoviRecipientMessageMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("GroupDoviRecipientMessage"));
  }
  // Any value outside the enumeration reads as failed.
  GroupDoviRecipientStatus recipientStatus() const;
  void setRecipientStatus(GroupDoviRecipientStatus status);
  // 1 and 2 read as their cases; anything else as none.
  GroupDoviHandoffMethod recordedHandoffMethod() const;
  void setRecordedHandoffMethod(GroupDoviHandoffMethod method);
  // Absent stays absent, and so does a number outside the enumeration; nothing removes
  // the number.
  std::optional<GroupDoviExternalHandoffDisposition> recordedExternalDisposition() const;
  void setRecordedExternalDisposition(std::optional<GroupDoviExternalHandoffDisposition> value);
  // Absent reads as nothing, not false.
  std::optional<bool> recordedDidExecuteScript() const;
  void setRecordedDidExecuteScript(std::optional<bool> value);
};

} // namespace zentact
