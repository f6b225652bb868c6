#include "RemoteObjectMO.h"

#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

namespace zentact {

namespace {

const QString kEWSFullSyncMarker = QStringLiteral("EWSFullSyncMarker");

QMap<QString, QString> dictionaryOrEmpty(const store::ManagedObject& object, const QString& key) {
  return dictionaryValueForKey(object, key).value_or(QMap<QString, QString>());
}

} // namespace

bool RemoteObjectMO::hasMeaningfulEventKitTimestamp(const std::optional<basis::Date>& date) {
  return date && date->unixTime() > kMeaningfulEventKitTimestampFloor;
}

std::shared_ptr<SyncableObjectMO> RemoteObjectMO::localObjectDirect() const {
  return as<SyncableObjectMO>(object(RemoteObjectAttribute::localObjectDirect()));
}

void RemoteObjectMO::setLocalObjectDirect(const std::shared_ptr<SyncableObjectMO>& mirror) {
  setObject(RemoteObjectAttribute::localObjectDirect(), mirror);
}

void RemoteObjectMO::setEditURL(const std::optional<QString>& v) {
  setValue(QStringLiteral("editURL"), v ? basis::Value(*v) : basis::Value());
}

void RemoteObjectMO::setSelfURL(const std::optional<QString>& v) {
  setValue(QStringLiteral("selfURL"), v ? basis::Value(*v) : basis::Value());
}

QMap<QString, QString> RemoteObjectMO::dynSyncDataDict() const {
  return dictionaryOrEmpty(*this, QStringLiteral("selfURL"));
}

void RemoteObjectMO::setDynSyncDataDict(const QMap<QString, QString>& dict) {
  setDictionaryValue(*this, dict, QStringLiteral("selfURL"));
}

QMap<QString, QString> RemoteObjectMO::dynAnyChecksumDict() const {
  return dictionaryOrEmpty(*this, QStringLiteral("alternateURL"));
}

void RemoteObjectMO::setDynAnyChecksumDict(const QMap<QString, QString>& dict) {
  setDictionaryValue(*this, dict, QStringLiteral("alternateURL"));
}

bool RemoteObjectMO::transIgnoreConflictBool() const {
  return boolValueForKey(*this, QStringLiteral("transIgnoreConflict"));
}

void RemoteObjectMO::setTransIgnoreConflictBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("transIgnoreConflict"));
}

bool RemoteObjectMO::createdLocallyBool() const {
  return boolValueForKey(*this, QStringLiteral("createdLocally"));
}

void RemoteObjectMO::setCreatedLocallyBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("createdLocally"));
}

void RemoteObjectMO::setRemoteAccessInt(std::uint64_t access) {
  if (value(QStringLiteral("remoteAccess")).isNull() || remoteAccessInt() != access)
    setValue(QStringLiteral("remoteAccess"), static_cast<long long>(access));
}

basis::Value::Dictionary RemoteObjectMO::xPropsDict() const {
  const basis::Value v = unarchivedValueForKey(*this, RemoteObjectAttribute::xProps());
  const auto* dict = v.dictionaryIf();
  return dict ? *dict : basis::Value::Dictionary();
}

void RemoteObjectMO::setXPropsDict(const basis::Value::Dictionary& props) {
  setArchivedValue(*this, props.isEmpty() ? basis::Value() : basis::Value(props),
                   RemoteObjectAttribute::xProps());
}

bool RemoteObjectMO::googleLegacyGroupCard() const {
  return xPropsDict().value(QStringLiteral("googleLegacyGroupCard")).toBool().value_or(false);
}

void RemoteObjectMO::setGoogleLegacyGroupCard(bool legacy) {
  if (googleLegacyGroupCard() == legacy) return;
  setXPropsKey(QStringLiteral("googleLegacyGroupCard"),
               legacy ? basis::Value(true) : basis::Value());
}

void RemoteObjectMO::setXPropsKey(const QString& key, const basis::Value& value) {
  auto props = xPropsDict();
  if (value.isNull())
    props.remove(key);
  else
    props.insert(key, value);
  setXPropsDict(props);
}

std::optional<QString> RemoteObjectMO::dynEWSFullSyncMarker() const {
  return xPropsDict().value(kEWSFullSyncMarker).toString();
}

void RemoteObjectMO::setDynEWSFullSyncMarker(const std::optional<QString>& marker) {
  setXPropsKey(kEWSFullSyncMarker, marker ? basis::Value(*marker) : basis::Value());
}

bool RemoteObjectMO::dynEventKitRemoteLastModTimeIsTrusted() const {
  const auto props = xPropsDict();
  if (props.contains(eventKitRemoteLastModTimeTrustedKey())) {
    const basis::Value v = props.value(eventKitRemoteLastModTimeTrustedKey());
    return v.isBool() && *v.toBool();
  }
  const auto modified = dateValue(*this, RemoteObjectAttribute::remoteLastModTime());
  if (!hasMeaningfulEventKitTimestamp(modified)) return false;
  const auto updated = dateValue(*this, QStringLiteral("remoteLastUpdateTime"));
  return !updated || *updated != *modified;
}

void RemoteObjectMO::setDynEventKitRemoteLastModTimeIsTrusted(bool trusted) {
  setXPropsKey(eventKitRemoteLastModTimeTrustedKey(), trusted);
}

std::optional<basis::Date> RemoteObjectMO::dynTrustedEventKitRemoteLastModTime() const {
  const auto modified = dateValue(*this, RemoteObjectAttribute::remoteLastModTime());
  if (!dynEventKitRemoteLastModTimeIsTrusted() || !hasMeaningfulEventKitTimestamp(modified))
    return std::nullopt;
  return modified;
}

std::optional<basis::Date> RemoteObjectMO::dynEventKitLastPushSuccessDate() const {
  return xPropsDict().value(eventKitLastPushSuccessDateKey()).toDate();
}

void RemoteObjectMO::setDynEventKitLastPushSuccessDate(const std::optional<basis::Date>& date) {
  setXPropsKey(eventKitLastPushSuccessDateKey(), date ? basis::Value(*date) : basis::Value());
}

void RemoteObjectMO::updateTrackedEventKitRemoteLastModTimeUsing(
    const std::optional<basis::Date>& reported, const std::optional<basis::Date>& fallback) {
  const bool meaningful = hasMeaningfulEventKitTimestamp(reported);
  const auto time = meaningful ? reported : fallback;
  setValue(RemoteObjectAttribute::remoteLastModTime(), time ? basis::Value(*time) : basis::Value());
  setDynEventKitRemoteLastModTimeIsTrusted(meaningful);
}

} // namespace zentact
