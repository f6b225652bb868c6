#include "CommonDataMO.h"
#include "ExtraDataMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Store/ContextExtras.h"

namespace zentact::googleextended {

namespace {

std::shared_ptr<CommonDataMO> owner(const store::ManagedObject& record) {
  return as<CommonDataMO>(record.object(GoogleExtendedDataAttribute::parentObject()));
}

} // namespace

long long colorIdInt(const store::ManagedObject& record) {
  return record.value(GoogleExtendedDataAttribute::colorId()).toInt64().value_or(0);
}

void setColorIdInt(store::ManagedObject& record, long long value) {
  const basis::Value stored = record.value(GoogleExtendedDataAttribute::colorId());
  if (!stored.isNull() && stored.toInt64() == value) return;
  record.setValue(GoogleExtendedDataAttribute::colorId(), value);
}

std::optional<QString> workspaceId(const store::ManagedObject& record) {
  const auto data = owner(record);
  const auto mirror = data ? data->objectInfo() : nullptr;
  const auto info = mirror ? mirror->object(QStringLiteral("googleExtendedInfo")) : nullptr;
  if (!info) return std::nullopt;
  return stringValue(*info, QStringLiteral("workspaceId"));
}

bool isModifiedSinceLastSynced(const store::ManagedObject& record) {
  const auto modified = dateValue(record, GoogleExtendedDataAttribute::localLastModTime());
  if (!modified) return false;
  const auto data = owner(record);
  if (!data || retainedObjectHasBeenDeleted(*data)) return false;
  const auto synced = dateValue(record, GoogleExtendedDataAttribute::localLastSyncedTime());
  if (!synced) return true;
  return modified->secondsSinceReferenceDate() != synced->secondsSinceReferenceDate();
}

void markSynced(store::ManagedObject& record) {
  const auto data = owner(record);
  const auto mirror = data ? data->objectInfo() : nullptr;
  if (!mirror) return;
  const auto time = mirror->syncedDateTime();
  const basis::Value mark = time ? basis::Value(*time) : basis::Value();
  record.setValue(GoogleExtendedDataAttribute::localLastModTime(), mark);
  record.setValue(GoogleExtendedDataAttribute::localLastSyncedTime(), mark);
}

} // namespace zentact::googleextended
