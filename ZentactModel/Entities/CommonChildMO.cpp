#include "CommonChildMO.h"

#include "BookMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "basis/text/Collator.h"

#include <QLocale>

#include <algorithm>

namespace zentact {

bool CommonChildMO::localMarkedHidden() const {
  return boolValueForKey(*this, CommonDataAttribute::localHidden());
}

void CommonChildMO::setLocalMarkedHidden(bool hidden) {
  setBoolValue(*this, hidden, CommonDataAttribute::localHidden());
}

std::shared_ptr<BookMO> CommonChildMO::parentContainerDirect() const {
  return as<BookMO>(object(CommonChildAttribute::parentContainerDirect()));
}

void CommonChildMO::setParentContainerDirect(const std::shared_ptr<BookMO>& book) {
  setObject(CommonChildAttribute::parentContainerDirect(), book);
}

std::optional<QStringList> CommonChildMO::tagListValueForKey(const QString& key) {
  if (const auto* hit = customCached<QStringList>(key)) return *hit;
  const auto tags = archivedStringList(*this, key);
  if (tags) setCustomCachedValue(*tags, key);
  return tags;
}

void CommonChildMO::setTagListValue(const std::optional<QStringList>& tags, const QString& key) {
  if (!tags) {
    setArchivedValue(*this, basis::Value(), key);
    setCustomCachedValue({}, key);
    return;
  }
  setCustomCachedValue(storeTagList(*this, *tags, key), key);
}

std::shared_ptr<SyncableContactMO> CommonChildMO::realSyncableInfo() const {
  return as<SyncableContactMO>(objectInfo());
}

void CommonChildMO::setRealSyncableInfo(const std::shared_ptr<SyncableContactMO>& mirror) {
  setObjectInfo(mirror);
}

std::shared_ptr<BookMO> CommonChildMO::realParentContainer() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->parentContainer() : nullptr;
}

QString CommonChildMO::containerPathToServiceUID() const {
  const auto book = parentContainerDirect();
  return book ? book->containerPathToServiceUID() : QStringLiteral("/");
}

QString CommonChildMO::childPathToServiceUID() const {
  const auto mirror = realSyncableInfo();
  const auto book = parentContainerDirect();
  if (!mirror || !book) return QStringLiteral("//");
  return mirror->uid() + QLatin1Char('/') + book->containerPathToServiceUID();
}

std::shared_ptr<RemoteServiceMO> CommonChildMO::getRemoteService() const {
  const auto book = realParentContainer();
  return book ? book->getRemoteService() : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonChildMO::getRemoteServiceIfExchange() const {
  const auto book = realParentContainer();
  return book ? book->getRemoteServiceIfExchange() : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonChildMO::getRemoteServiceIfCardDAV() const {
  const auto book = realParentContainer();
  return book ? book->getRemoteServiceIfCardDAV() : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonChildMO::getRemoteServiceIfMSGraphWithPersonalOnly(
    bool personalOnly) const {
  const auto book = realParentContainer();
  return book ? book->getRemoteServiceIfMSGraphWithPersonalOnly(personalOnly) : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonChildMO::getRemoteServiceIfExchangeOrGraph() const {
  const auto book = realParentContainer();
  return book ? book->getRemoteServiceIfExchangeOrMSGraph() : nullptr;
}

std::shared_ptr<RemoteObjectMO> CommonChildMO::getRemoteObject() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->remoteObject() : nullptr;
}

basis::KeyValue CommonChildMO::valueForKey(const QString& key) const {
  if (key == CommonChildAttribute::childPathToServiceUID())
    return basis::Value(childPathToServiceUID());
  if (key == CommonChildAttribute::containerPathToServiceUID())
    return basis::Value(containerPathToServiceUID());
  return CommonDataMO::valueForKey(key);
}

} // namespace zentact
