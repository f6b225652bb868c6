#include "GroupDoviRecords.h"

#include "GroupDoviNameFields.h"
#include "GroupDoviStoreError.h"
#include "GroupDoviTemplateCompiler.h"

namespace zentact {

namespace {

// A stored integer, or -1 (no case of any enumeration) when the attribute holds none.
qint64 rawOf(const store::ManagedObject& object, const QString& key) {
  return object.value(key).toInt64().value_or(-1);
}

template <typename E>
void setRaw(store::ManagedObject& object, const QString& key, E value) {
  object.setValue(key, basis::Value(static_cast<int>(rawValue(value))));
}

const QString kValueType = QStringLiteral("valueType");
const QString kStatus = QStringLiteral("status");
const QString kDispatchMode = QStringLiteral("dispatchMode");
const QString kDeliveryShape = QStringLiteral("deliveryShape");
const QString kHandoffMethod = QStringLiteral("handoffMethod");
const QString kExternalDisposition = QStringLiteral("externalHandoffDisposition");
const QString kDidExecuteScript = QStringLiteral("didExecuteScript");

std::optional<QByteArray> dataOf(const store::ManagedObject& object, const QString& key) {
  return object.value(key).toData();
}

} // namespace

std::optional<GroupDoviTemplateReuse> GroupDoviTemplateMO::reuse() const {
  return GroupDoviTemplateReuse::fromStoredData(dataOf(*this, QStringLiteral("reuseData")));
}

GroupDoviPlaceholderValueType GroupDoviPlaceholderMO::placeholderValueType() const {
  return readPlaceholderValueType(rawOf(*this, kValueType));
}

void GroupDoviPlaceholderMO::setPlaceholderValueType(GroupDoviPlaceholderValueType type) {
  setRaw(*this, kValueType, type);
}

QList<GroupDoviNameField> GroupDoviPlaceholderMO::alternateNameFields() const {
  const QString key = value(QStringLiteral("tokenKey")).toString().value_or(QString());
  const std::optional<GroupDoviTokenID> token = GroupDoviTemplateCompiler::tokenID(key.trimmed());
  if (!token) {
    throw GroupDoviStoreError(GroupDoviStoreError::Kind::invalidPlaceholderKey, key);
  }
  return GroupDoviNameFields::fields(dataOf(*this, QStringLiteral("alternateNameFieldsData")),
                                     *token);
}

GroupDoviRunStatus GroupDoviSendRunMO::runStatus() const {
  return readRunStatus(rawOf(*this, kStatus));
}

void GroupDoviSendRunMO::setRunStatus(GroupDoviRunStatus status) {
  setRaw(*this, kStatus, status);
}

GroupDoviDispatchMode GroupDoviSendRunMO::requestedDispatchMode() const {
  return readDispatchMode(rawOf(*this, kDispatchMode));
}

void GroupDoviSendRunMO::setRequestedDispatchMode(GroupDoviDispatchMode mode) {
  setRaw(*this, kDispatchMode, mode);
}

GroupDoviDeliveryShape GroupDoviSendRunMO::recordedDeliveryShape() const {
  return readDeliveryShape(rawOf(*this, kDeliveryShape));
}

void GroupDoviSendRunMO::setRecordedDeliveryShape(GroupDoviDeliveryShape shape) {
  setRaw(*this, kDeliveryShape, shape);
}

GroupDoviRecipientStatus GroupDoviRecipientMessageMO::recipientStatus() const {
  return readRecipientStatus(rawOf(*this, kStatus));
}

void GroupDoviRecipientMessageMO::setRecipientStatus(GroupDoviRecipientStatus status) {
  setRaw(*this, kStatus, status);
}

GroupDoviHandoffMethod GroupDoviRecipientMessageMO::recordedHandoffMethod() const {
  return readHandoffMethod(rawOf(*this, kHandoffMethod));
}

void GroupDoviRecipientMessageMO::setRecordedHandoffMethod(GroupDoviHandoffMethod method) {
  setRaw(*this, kHandoffMethod, method);
}

std::optional<GroupDoviExternalHandoffDisposition>
GroupDoviRecipientMessageMO::recordedExternalDisposition() const {
  const basis::Value stored = value(kExternalDisposition);
  return readExternalDisposition(stored.isNull() ? std::nullopt : stored.toInt64());
}

void GroupDoviRecipientMessageMO::setRecordedExternalDisposition(
    std::optional<GroupDoviExternalHandoffDisposition> disposition) {
  if (disposition) {
    setRaw(*this, kExternalDisposition, *disposition);
  } else {
    setValue(kExternalDisposition, basis::Value());
  }
}

std::optional<bool> GroupDoviRecipientMessageMO::recordedDidExecuteScript() const {
  return value(kDidExecuteScript).toBool();
}

void GroupDoviRecipientMessageMO::setRecordedDidExecuteScript(std::optional<bool> executed) {
  setValue(kDidExecuteScript, executed ? basis::Value(*executed) : basis::Value());
}

} // namespace zentact
