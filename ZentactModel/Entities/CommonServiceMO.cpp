#include "CommonServiceMO.h"

#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

namespace zentact {

bool CommonServiceMO::useSSLBool() const {
  return boolValueForKey(*this, QStringLiteral("useSSL"));
}

void CommonServiceMO::setUseSSLBool(bool on) {
  setBoolValue(*this, on, QStringLiteral("useSSL"));
}

void CommonServiceMO::didChangeValueForKey(const QString& key) {
  ManagedObject::didChangeValueForKey(key);
  keyChanged(key);
}

void CommonServiceMO::didTurnIntoFault() {
  ManagedObject::didTurnIntoFault();
  clearCache();
}

long long BonjourPublisherMO::portInt() const {
  return integerValueForKey(*this, QStringLiteral("port"));
}

void BonjourPublisherMO::setPortInt(long long port) {
  setValueIfChanged(*this, QStringLiteral("port"), port);
}

QList<std::shared_ptr<SyncableBookMO>> BonjourPublisherMO::publicContainersReceivedSince(
    const std::optional<basis::Date>& since, const store::ManagedObjectContextPtr& context) {
  QList<std::shared_ptr<SyncableBookMO>> result;
  for (const auto& o : objects(QStringLiteral("bonjourPublishedContainers"))) {
    const auto mirror = as<SyncableBookMO>(o);
    if (!mirror) continue;
    if (!since) {
      if (mirror->objectData()) result.append(mirror);
    } else if (const auto changed = mirror->dateTimeAnyInternalModification();
               changed && *changed > *since) {
      result.append(mirror);
    }
  }
  if (!since || !context) return result;
  for (const auto& tombstone : objects(QStringLiteral("unpublishedContainers"))) {
    const auto withdrawn = dateValue(*tombstone, QStringLiteral("lastModTime"));
    if (!withdrawn || !(*withdrawn > *since)) continue;
    const auto* entity = context->model()->entity(
        stringValueOrEmpty(*tombstone, QStringLiteral("containerEntityName")));
    if (!entity) continue;
    // An unsaved stand-in in no context: only its uid and time travel to the peer.
    auto standIn = as<SyncableBookMO>(store::ManagedObject::create(entity));
    if (!standIn) continue;
    standIn->setUid(stringValue(*tombstone, QStringLiteral("uid")));
    standIn->setDateTimeUserModification(withdrawn);
    result.append(standIn);
  }
  return result;
}

std::shared_ptr<SyncableBookMO> BonjourPublisherMO::publicContainerWithUID(
    const std::optional<QString>& uid) const {
  for (const auto& o : objects(QStringLiteral("bonjourPublishedContainers"))) {
    const auto mirror = as<SyncableBookMO>(o);
    if (mirror && stringValue(*mirror, QStringLiteral("uid")) == uid) return mirror;
  }
  return nullptr;
}

long long CommonGroupMO::sortOrderInt() const {
  return integerValueForKey(*this, QStringLiteral("sortOrder"));
}

void CommonGroupMO::setSortOrderInt(long long order) {
  setIntegerValue(*this, order, QStringLiteral("sortOrder"));
}

} // namespace zentact
