#include "CommonContainerMO.h"

#include "CommonServiceMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "secrets/Keychain.h"

namespace zentact {

namespace {

const QString kLocalSubscription = QStringLiteral("localSubscription");
const QString kLocalFetchAttachments = QStringLiteral("localFetchAttachments");
const QString kLocalShowNotifications = QStringLiteral("localShowNotifications");
const QString kLocalShowGraphicPreviews = QStringLiteral("localShowGraphicPreviews");

// A password attribute holds this prefix and the keychain account of the item; anything
// else in it is the masked password of a record written before the keychain was used.
const QByteArray kKeychainReferencePrefix = QByteArrayLiteral("keychain:");

std::shared_ptr<secrets::Keychain> passwordKeychain() {
  return secrets::installedKeychains().application;
}

} // namespace

bool CommonContainerMO::localIsUncheckedBool() const {
  return boolValueForKey(*this, CommonDataAttribute::localHidden());
}
void CommonContainerMO::setLocalIsUncheckedBool(bool unchecked) {
  setBoolValue(*this, unchecked, CommonDataAttribute::localHidden());
}
AccessType CommonContainerMO::localSubscribeAccessTypeInt() const {
  return unsignedValue(*this, CommonContainerAttribute::localSubscribeAccess());
}
void CommonContainerMO::setLocalSubscribeAccessTypeInt(AccessType access) {
  setValue(CommonContainerAttribute::localSubscribeAccess(), static_cast<long long>(access));
}
SubscriptionSyncStatus CommonContainerMO::subscriptionSyncStatusInt() const {
  return static_cast<SubscriptionSyncStatus>(integerValueForKey(*this, kLocalSubscription));
}
void CommonContainerMO::setSubscriptionSyncStatusInt(SubscriptionSyncStatus status) {
  setIntegerValue(*this, static_cast<long long>(status), kLocalSubscription);
}
bool CommonContainerMO::localFetchAttachmentsBool() const {
  return boolValueForKey(*this, kLocalFetchAttachments);
}
void CommonContainerMO::setLocalFetchAttachmentsBool(bool on) {
  setBoolValue(*this, on, kLocalFetchAttachments);
}
void CommonContainerMO::setFetchAttachments(bool on) {
  if (localFetchAttachmentsBool() != on) setLocalFetchAttachmentsBool(on);
}
bool CommonContainerMO::localShowNotificationsBool() const {
  return boolValueForKey(*this, kLocalShowNotifications);
}
void CommonContainerMO::setLocalShowNotificationsBool(bool on) {
  setBoolValue(*this, on, kLocalShowNotifications);
}
bool CommonContainerMO::localShowGraphicPreviewsBool() const {
  return value(kLocalShowGraphicPreviews).toBool().value_or(true);
}
void CommonContainerMO::setLocalShowGraphicPreviewsBool(bool on) {
  setBoolValue(*this, on, kLocalShowGraphicPreviews);
}

std::optional<QString> CommonContainerMO::localOrRemoteTitle() {
  const auto local = localTitleStr();
  if (local && !local->isEmpty()) return local;
  return titleStr();
}

QString CommonContainerMO::localColorAsString() const {
  return QString::number(unsignedValue(*this, CommonContainerAttribute::localColor()));
}

std::optional<long long> CommonContainerMO::unsafeInternalLocalColor() const {
  const auto v = value(CommonContainerAttribute::localColor()).toInt64();
  return v ? std::optional<long long>(*v) : std::nullopt;
}

void CommonContainerMO::setUnsafeInternalLocalColor(const std::optional<long long>& color) {
  setValue(CommonContainerAttribute::localColor(), color ? basis::Value(*color) : basis::Value());
}

std::shared_ptr<SyncableBookMO> CommonContainerMO::realSyncableInfo() const {
  return as<SyncableBookMO>(objectInfo());
}

void CommonContainerMO::setRealSyncableInfo(const std::shared_ptr<SyncableBookMO>& mirror) {
  setObjectInfo(mirror);
}

QString CommonContainerMO::containerPathToServiceUID() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->containerPathToServiceUID() : QStringLiteral("/");
}

QString CommonContainerMO::containerPathUID() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->containerPathToServiceUID() : QString();
}

std::shared_ptr<RemoteServiceMO> CommonContainerMO::getRemoteService() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->ownedBy() : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonContainerMO::getRemoteServiceIfExchange() const {
  auto service = getRemoteService();
  return service && service->serviceName() == kServiceExchange ? service : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonContainerMO::getRemoteServiceIfCardDAV() const {
  auto service = getRemoteService();
  return service && service->serviceName() == kServiceCardDAV ? service : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonContainerMO::getRemoteServiceIfMSGraphWithPersonalOnly(
    bool personalOnly) const {
  auto service = getRemoteService();
  if (!service) return nullptr;
  const long long type = service->serviceTypeInt();
  return type == 24 || (type == 25 && !personalOnly) ? service : nullptr;
}

std::shared_ptr<RemoteServiceMO> CommonContainerMO::getRemoteServiceIfExchangeOrMSGraph() const {
  if (auto service = getRemoteServiceIfExchange()) return service;
  return getRemoteServiceIfMSGraphWithPersonalOnly(false);
}

std::shared_ptr<RemoteObjectMO> CommonContainerMO::getRemoteObject() const {
  const auto mirror = realSyncableInfo();
  return mirror ? mirror->remoteObject() : nullptr;
}

bool CommonContainerMO::subscribedTo() const {
  if (const auto mirror = realSyncableInfo()) {
    if (retainedObjectHasBeenDeleted(*mirror)) return false;
    if (!mirror->ownedBy()) return true;
  }
  return subscriptionSyncStatusInt() != SubscriptionSyncStatus::notSubscribed;
}

bool CommonContainerMO::allowPublishingViaBonjour() const {
  const auto mirror = realSyncableInfo();
  return mirror && mirror->canBePublishedByUsViaBonjour() && subscribedTo();
}

bool CommonContainerMO::synchingWithService(const CommonServiceMO* service) const {
  if (!service) return false;
  const auto mirror = realSyncableInfo();
  if (mirror && mirror->ownedBy().get() == service) return subscribedTo();
  return isPublishedToService(service);
}

bool CommonContainerMO::isVisibleAndChecked() const {
  if (localIsUncheckedBool() || !subscribedTo()) return false;
  const auto service = getRemoteService();
  return !service || service->serviceEnabledAndNotPendingAdditionBool();
}

// --- Local-network passwords

std::optional<QString> CommonContainerMO::passwordForKey(const QString& key) const {
  const auto stored = value(key).toData();
  if (!stored || stored->isEmpty()) return std::nullopt;
  if (!stored->startsWith(kKeychainReferencePrefix)) {
    const QByteArray clear = maskedData(*stored);
    const QString text = QString::fromUtf8(clear);
    if (text.toUtf8() != clear) return std::nullopt;
    return text;
  }
  const QString account = QString::fromUtf8(stored->mid(kKeychainReferencePrefix.size()));
  const auto result = passwordKeychain()->read(kLocalNetworkPasswordService, account);
  if (!result.value) {
    logWarn([&] {
      return QStringLiteral("Local network password of a book is missing from the keychain (") +
             QString::number(static_cast<int>(result.status)) + QLatin1Char(')');
    });
    return std::nullopt;
  }
  return QString::fromUtf8(*result.value);
}

bool CommonContainerMO::setPasswordForKey(const std::optional<QString>& password,
                                          const QString& key) {
  const auto old = value(key).toData();
  const auto forgetOld = [&] {
    if (old && old->startsWith(kKeychainReferencePrefix))
      passwordKeychain()->remove(kLocalNetworkPasswordService,
                                 QString::fromUtf8(old->mid(kKeychainReferencePrefix.size())));
  };
  if (!password || password->isEmpty()) {
    forgetOld();
    setValue(key, basis::Value());
    return true;
  }
  // A fresh item for each password, so the attribute changes (and its change hook runs)
  // whenever the password does.
  const QString account = generateUUID();
  const auto status =
      passwordKeychain()->write(kLocalNetworkPasswordService, account, password->toUtf8());
  if (status != secrets::Status::success) {
    logError([&] {
      return QStringLiteral("Local network password could not be stored in the keychain (") +
             QString::number(static_cast<int>(status)) + QLatin1Char(')');
    });
    return false;
  }
  forgetOld();
  setValue(key, kKeychainReferencePrefix + account.toUtf8());
  return true;
}

QByteArray CommonContainerMO::maskedPasswordData(const QString& key) const {
  const auto password = passwordForKey(key);
  if (!password || password->isEmpty()) return {};
  return maskedData(password->toUtf8());
}

std::optional<QString> CommonContainerMO::maskedLocalReadPassword() const {
  return passwordForKey(CommonContainerAttribute::localReadPassword());
}
bool CommonContainerMO::setMaskedLocalReadPassword(const std::optional<QString>& password) {
  return setPasswordForKey(password, CommonContainerAttribute::localReadPassword());
}
std::optional<QString> CommonContainerMO::maskedLocalWritePassword() const {
  return passwordForKey(CommonContainerAttribute::localWritePassword());
}
bool CommonContainerMO::setMaskedLocalWritePassword(const std::optional<QString>& password) {
  return setPasswordForKey(password, CommonContainerAttribute::localWritePassword());
}
std::optional<QString> CommonContainerMO::maskedLocalSubscribePassword() const {
  return passwordForKey(CommonContainerAttribute::localSubscribePassword());
}
bool CommonContainerMO::setMaskedLocalSubscribePassword(const std::optional<QString>& password) {
  return setPasswordForKey(password, CommonContainerAttribute::localSubscribePassword());
}

bool CommonContainerMO::passwordGrantsReadAccess(const QByteArray& offered) const {
  const QByteArray read = maskedPasswordData(CommonContainerAttribute::localReadPassword());
  if (read.isEmpty()) return true;
  if (offered.isEmpty()) return false;
  if (offered == read) return true;
  const QByteArray write = maskedPasswordData(CommonContainerAttribute::localWritePassword());
  return !write.isEmpty() && offered == write;
}

bool CommonContainerMO::passwordGrantsWriteAccess(const QByteArray& offered) const {
  const QByteArray read = maskedPasswordData(CommonContainerAttribute::localReadPassword());
  const QByteArray write = maskedPasswordData(CommonContainerAttribute::localWritePassword());
  if (read.isEmpty() && write.isEmpty()) return true;
  if (write.isEmpty()) return false;
  return !offered.isEmpty() && offered == write;
}

bool CommonContainerMO::passwordWasNotNeeded(const QByteArray& offered) const {
  return !offered.isEmpty() &&
         maskedPasswordData(CommonContainerAttribute::localReadPassword()).isEmpty() &&
         maskedPasswordData(CommonContainerAttribute::localWritePassword()).isEmpty();
}

} // namespace zentact
