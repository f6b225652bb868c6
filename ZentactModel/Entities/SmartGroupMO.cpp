#include "SmartGroupMO.h"

#include "BookMO.h"
#include "RecordServices.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/text/Collator.h"
#include "basis/time/Locale.h"

#include <limits>

namespace zentact {

namespace {

using A = SmartGroupAttribute;

std::optional<QStringList> stringsOf(const basis::Value& value) {
  const auto* array = value.arrayIf();
  if (!array) return std::nullopt;
  QStringList out;
  for (const auto& element : *array) {
    const QString* text = element.stringIf();
    if (!text) return std::nullopt;
    out.append(*text);
  }
  return out;
}

basis::Value valueOf(const QStringList& strings) {
  basis::Value::Array array;
  for (const auto& s : strings) array.append(s);
  return basis::Value(array);
}

bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

const QStringList& SmartGroupAttribute::nonCopyableAttributes() {
  static const QStringList kNames = {
      uid(),         lastModifiedDate(), lastSyncDate(), lastActivationDate(), isMarkedDeleted(),
      cloudKitData()};
  return kNames;
}

QString smartGroupSavedPreferenceKeyText(SmartGroupSavedPreferenceKey key) {
  using K = SmartGroupSavedPreferenceKey;
  using S = SmartGroupSavedPreferenceKeyString;
  switch (key) {
    case K::openNodes:
      return S::openNodes();
    case K::selectedNode:
      return S::selectedNode();
    case K::viewPreferences:
      return S::viewPreferences();
    case K::viewIndex:
      return S::viewIndex();
  }
  return S::viewPreferences();
}

SmartGroupSavedPreferenceKey smartGroupSavedPreferenceKeyFromText(const QString& text) {
  using K = SmartGroupSavedPreferenceKey;
  for (const K key : {K::openNodes, K::selectedNode, K::viewPreferences, K::viewIndex})
    if (smartGroupSavedPreferenceKeyText(key) == text) return key;
  return K::viewPreferences;
}

long long SmartGroupMO::sortOrderInt() const {
  return integerValueForKey(*this, A::sortOrder());
}

void SmartGroupMO::setSortOrderInt(long long order) {
  setIntegerValue(*this, order, A::sortOrder());
}

bool SmartGroupMO::rememberContainerSets() const {
  return boolValueForKey(*this, A::rememberContainerSets());
}

void SmartGroupMO::setRememberContainerSets(bool on) {
  setBoolValue(*this, on, A::rememberContainerSets());
}

bool SmartGroupMO::isMarkedDeleted() const {
  return boolValueForKey(*this, A::isMarkedDeleted());
}

void SmartGroupMO::setIsMarkedDeleted(bool on) {
  setBoolValue(*this, on, A::isMarkedDeleted());
}

std::optional<QByteArray> SmartGroupMO::unsafeInternalPredicate() const {
  return detail::storedData(*this, A::predicate());
}

void SmartGroupMO::setUnsafeInternalPredicate(const std::optional<QByteArray>& data) {
  detail::storeData(*this, data, A::predicate());
}

std::optional<QByteArray> SmartGroupMO::unsafeInternalPreferences() const {
  return detail::storedData(*this, A::preferences());
}

void SmartGroupMO::setUnsafeInternalPreferences(const std::optional<QByteArray>& data) {
  detail::storeData(*this, data, A::preferences());
}

bool SmartGroupMO::hasContainerUIDs() const {
  const auto data = detail::storedData(*this, A::containerUIDs());
  return data && !data->isEmpty();
}

std::shared_ptr<predicate::Predicate> SmartGroupMO::predicateUnarchived() const {
  return unarchivedObjectForKey<predicate::Predicate>(*this, A::predicate());
}

void SmartGroupMO::setPredicateUnarchived(
    const std::shared_ptr<const predicate::Predicate>& predicate) {
  setArchivedObject(*this, predicate, A::predicate());
}

std::optional<basis::Value::Dictionary> SmartGroupMO::preferencesUnarchived() const {
  return unarchivedValueForKey(*this, A::preferences()).toDictionary();
}

void SmartGroupMO::setPreferencesUnarchived(
    const std::optional<basis::Value::Dictionary>& preferences) {
  setArchivedValue(*this, preferences ? basis::Value(*preferences) : basis::Value(),
                   A::preferences());
}

std::optional<QList<ContainerIdentityInfo>> SmartGroupMO::containerSetInfoUnarchived() const {
  const auto data = detail::storedData(*this, A::containerSetInfo());
  if (!data || data->isEmpty()) return std::nullopt;
  registerModelArchiveClasses();
  ContainerIdentityInfo::registerArchiveClass();
  try {
    basis::KeyedUnarchiver unarchiver(*data, modelArchiveAllowedClasses());
    QList<ContainerIdentityInfo> out;
    for (const auto& identity :
         unarchiver.decodeObjects<ContainerIdentityInfo>(QStringLiteral("root")))
      out.append(*identity);
    return out;
  } catch (const basis::ArchiveException&) {
    return std::nullopt;
  }
}

void SmartGroupMO::setContainerSetInfoUnarchived(
    const std::optional<QList<ContainerIdentityInfo>>& set) {
  std::optional<QByteArray> data;
  if (set && !set->isEmpty()) {
    ContainerIdentityInfo::registerArchiveClass();
    QList<std::shared_ptr<ContainerIdentityInfo>> objects;
    for (const auto& identity : *set)
      objects.append(std::make_shared<ContainerIdentityInfo>(identity));
    basis::KeyedArchiver archiver;
    archiver.encodeObjects(QStringLiteral("root"), objects);
    data = archiver.encodedData();
  }
  detail::storeData(*this, data, A::containerSetInfo());
}

std::optional<QStringList> SmartGroupMO::excludedCollectionUIDsUnarchived() const {
  return stringsOf(unarchivedValueForKey(*this, A::excludedCollectionUIDs()));
}

void SmartGroupMO::setExcludedCollectionUIDsUnarchived(const std::optional<QStringList>& uids) {
  setArchivedValue(*this, uids ? valueOf(*uids) : basis::Value(), A::excludedCollectionUIDs());
}

std::optional<QStringList> SmartGroupMO::containerLegacyUIDsUnarchived() const {
  return stringsOf(unarchivedValueForKey(*this, A::containerUIDs()));
}

void SmartGroupMO::setContainerLegacyUIDsUnarchived(const std::optional<QStringList>& uids) {
  setArchivedValue(*this, uids ? valueOf(*uids) : basis::Value(), A::containerUIDs());
}

QMap<QString, QStringList> SmartGroupMO::containersLegacyiOSSetMap() const {
  const auto dictionary = unarchivedValueForKey(*this, A::containerUIDs()).toDictionary();
  if (!dictionary) return {};
  QMap<QString, QStringList> out;
  for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
    const auto uids = stringsOf(it.value());
    if (!uids) return {};
    out.insert(it.key(), *uids);
  }
  return out;
}

void SmartGroupMO::setContainersLegacyiOSSetMap(const QMap<QString, QStringList>& map) {
  basis::Value::Dictionary dictionary;
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    dictionary.insert(it.key(), valueOf(it.value()));
  setArchivedValue(*this, basis::Value(dictionary), A::containerUIDs());
}

void SmartGroupMO::setLastSyncDate(const std::optional<basis::Date>& date) {
  setValue(A::lastSyncDate(), date ? basis::Value(*date) : basis::Value());
}

std::optional<QByteArray> SmartGroupMO::cloudKitData() const {
  return detail::storedData(*this, A::cloudKitData());
}

void SmartGroupMO::setCloudKitData(const std::optional<QByteArray>& data) {
  detail::storeData(*this, data, A::cloudKitData());
}

void SmartGroupMO::didModifyLocally() {
  setValue(A::lastModifiedDate(), basis::Date::now());
}

std::optional<ContainerIdentityInfo> SmartGroupMO::findBestMatchWithIdentity(
    const ContainerIdentityInfo& identity) const {
  return identity.findBestMatchInRememberedIdentities(containerSetInfoUnarchived());
}

bool SmartGroupMO::doesContainerSetContainWithIdentity(
    const ContainerIdentityInfo& identity) const {
  return findBestMatchWithIdentity(identity).has_value();
}

bool SmartGroupMO::doesContainerSetContain(BookMO& book) const {
  return doesContainerSetContainWithIdentity(ContainerIdentityInfo::fromContainer(book));
}

QList<std::shared_ptr<BookMO>> SmartGroupMO::filterCalendarsContainedInSet(
    const QList<std::shared_ptr<BookMO>>& books) const {
  return ContainerIdentityInfo::filterCalendars(
      containerSetInfoUnarchived().value_or(QList<ContainerIdentityInfo>()), books);
}

std::optional<ContainerIdentityInfo> SmartGroupMO::removeContainerIdentityFromSet(
    const std::optional<ContainerIdentityInfo>& identity) {
  if (!identity) return std::nullopt;
  auto set = containerSetInfoUnarchived().value_or(QList<ContainerIdentityInfo>());
  const auto match = identity->findBestMatchInRememberedIdentities(set);
  if (!match) return std::nullopt;
  set.removeIf([&](const ContainerIdentityInfo& entry) { return entry.isEqualToIdentity(*match); });
  setContainerSetInfoUnarchived(set);
  return match;
}

QList<ContainerIdentityInfo> SmartGroupMO::getContainedInfosFromContainerUIDs(
    const QStringList& uids, const store::ManagedObjectContextPtr& context) {
  QList<ContainerIdentityInfo> out;
  for (const QString& uid : uids) {
    const auto mirrors = recordQueries().syncableContainersForUID(uid, context);
    if (mirrors.isEmpty()) continue;
    if (const auto book = mirrors.first()->realObjectData())
      out.append(ContainerIdentityInfo::fromContainer(*book));
  }
  return out;
}

bool SmartGroupMO::isEqualToMO(const SmartGroupMO& other) const {
  if (uniqueId() != other.uniqueId()) return false;
  if (!sameOptionalText(title(), other.title())) return false;
  if (excludedCollectionUIDsUnarchived() != other.excludedCollectionUIDsUnarchived()) return false;
  if (sortOrderInt() != other.sortOrderInt()) return false;
  const auto mine = predicateUnarchived();
  const auto theirs = other.predicateUnarchived();
  if (bool(mine) != bool(theirs) || (mine && !mine->isEqual(*theirs))) return false;
  if (lastActivationDate() != other.lastActivationDate()) return false;
  if (isMarkedDeleted() != other.isMarkedDeleted()) return false;
  return ContainerIdentityInfo::haveMatchingContainers(
      containerSetInfoUnarchived().value_or(QList<ContainerIdentityInfo>()),
      other.containerSetInfoUnarchived().value_or(QList<ContainerIdentityInfo>()));
}

bool SmartGroupMO::displaySort(const SmartGroupMO& a, const SmartGroupMO& b) {
  constexpr long long kLast = std::numeric_limits<long long>::max();
  const long long orderA = a.sortOrderInt();
  const long long orderB = b.sortOrderInt();
  if (orderA != kLast && orderB != kLast && orderA != orderB) return orderA < orderB;
  const basis::Collator collator(basis::Locale::current().identifier(), {});
  const int titles = collator.compare(a.title().value_or(QString()), b.title().value_or(QString()));
  if (titles != 0) return titles < 0;
  const auto count = [](const auto& list) { return list ? list->size() : 0; };
  const auto setA = count(a.containerSetInfoUnarchived());
  const auto setB = count(b.containerSetInfoUnarchived());
  if (setA != setB) return setA > setB;
  return count(a.excludedCollectionUIDsUnarchived()) > count(b.excludedCollectionUIDsUnarchived());
}

} // namespace zentact
