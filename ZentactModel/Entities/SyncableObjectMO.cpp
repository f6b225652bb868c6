#include "SyncableObjectMO.h"

#include "BookMO.h"
#include "CommonDataMO.h"
#include "ContactMO.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/ContextExtras.h"

namespace zentact {

namespace {

const QString kLastModTime = QStringLiteral("lastModTime");
const QString kLocalReceivedTime = QStringLiteral("localReceivedTime");
const QString kOwnerLastModTime = QStringLiteral("ownerLastModTime");
const QString kXProps = QStringLiteral("xProps");
const QString kUserExplicitlyUnsubscribed = QStringLiteral("dayvex.userExplicitlyUnsubscribed");

basis::Value dateOrNone(const std::optional<basis::Date>& date) {
  return date ? basis::Value(*date) : basis::Value();
}

// Process-wide state, main thread only.
bool g_editInProgress = false;
bool g_undoRedoInProgress = false;
bool g_syncInProgress = false;
bool g_savedSyncInProgress = false;
std::optional<store::ObjectID> g_syncingService;

} // namespace

void SyncableObjectMO::setUid(const std::optional<QString>& uid) {
  setValue(QStringLiteral("uid"), uid ? basis::Value(*uid) : basis::Value());
}

void SyncableObjectMO::assignUID() {
  setUid(generateUUID());
}

void SyncableObjectMO::assignFakeUID() {
  setUid(QLatin1Char('*') + generateUUID());
}

std::shared_ptr<CommonDataMO> SyncableObjectMO::objectData() const {
  return as<CommonDataMO>(object(SyncableObjectAttribute::objectData()));
}

void SyncableObjectMO::setObjectData(const std::shared_ptr<CommonDataMO>& record) {
  setObject(SyncableObjectAttribute::objectData(), record);
}

std::shared_ptr<RemoteObjectMO> SyncableObjectMO::remoteObject() const {
  return as<RemoteObjectMO>(object(SyncableObjectAttribute::remoteObject()));
}

void SyncableObjectMO::setRemoteObject(const std::shared_ptr<RemoteObjectMO>& remote) {
  setObject(SyncableObjectAttribute::remoteObject(), remote);
}

std::optional<basis::Date> SyncableObjectMO::dateTimeUserModification() const {
  return dateValue(*this, kLastModTime);
}
void SyncableObjectMO::setDateTimeUserModification(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, kLastModTime, dateOrNone(date));
}
std::optional<basis::Date> SyncableObjectMO::dateTimeAnyInternalModification() const {
  return dateValue(*this, kLocalReceivedTime);
}
void SyncableObjectMO::setDateTimeAnyInternalModification(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, kLocalReceivedTime, dateOrNone(date));
}
std::optional<basis::Date> SyncableObjectMO::syncedDateTime() const {
  return dateValue(*this, kOwnerLastModTime);
}
void SyncableObjectMO::setSyncedDateTime(const std::optional<basis::Date>& date) {
  setValueIfChanged(*this, kOwnerLastModTime, dateOrNone(date));
}

bool SyncableObjectMO::pendingSyncBool() const {
  return boolValueForKey(*this, SyncableObjectAttribute::pendingSync());
}
void SyncableObjectMO::setPendingSyncBool(bool on) {
  if (pendingSyncBool() != on) setBoolValue(*this, on, SyncableObjectAttribute::pendingSync());
}
bool SyncableObjectMO::transMarkBool() const {
  return boolValueForKey(*this, QStringLiteral("transMark"));
}
void SyncableObjectMO::setTransMarkBool(bool on) {
  if (transMarkBool() != on) setBoolValue(*this, on, QStringLiteral("transMark"));
}

bool SyncableObjectMO::isSynced() const {
  const auto synced = syncedDateTime();
  return synced && synced == dateTimeUserModification() && !pendingSyncBool();
}

bool SyncableObjectMO::isContainer() const {
  return dynamic_cast<const SyncableBookMO*>(this) != nullptr;
}
bool SyncableObjectMO::isChild() const {
  return dynamic_cast<const SyncableContactMO*>(this) != nullptr;
}
bool SyncableObjectMO::isSyncableContainer() const {
  return dynamic_cast<const SyncableContainerMO*>(this) != nullptr;
}
bool SyncableObjectMO::isSyncableChild() const {
  return dynamic_cast<const SyncableChildMO*>(this) != nullptr;
}

basis::Value::Dictionary SyncableObjectMO::xPropsDict() const {
  const basis::Value v = unarchivedValueForKey(*this, kXProps);
  const auto* dict = v.dictionaryIf();
  return dict ? *dict : basis::Value::Dictionary();
}

void SyncableObjectMO::setXPropsDict(const basis::Value::Dictionary& props) {
  setArchivedValue(*this, props.isEmpty() ? basis::Value() : basis::Value(props), kXProps);
}

bool SyncableObjectMO::userExplicitlyUnsubscribedBool() const {
  const basis::Value v = xPropsDict().value(kUserExplicitlyUnsubscribed);
  return v.isBool() && *v.toBool();
}

void SyncableObjectMO::setUserExplicitlyUnsubscribedBool(bool on) {
  auto props = xPropsDict();
  if (on)
    props.insert(kUserExplicitlyUnsubscribed, true);
  else
    props.remove(kUserExplicitlyUnsubscribed);
  setXPropsDict(props);
}

std::shared_ptr<SyncableBookMO> SyncableObjectMO::parentSyncableContainer() const {
  if (isContainer())
    return std::static_pointer_cast<SyncableBookMO>(
        std::const_pointer_cast<ManagedObject>(shared_from_this()));
  if (const auto* child = dynamic_cast<const SyncableChildMO*>(this)) {
    const auto book = child->parentContainer();
    return book ? as<SyncableBookMO>(book->objectInfo()) : nullptr;
  }
  return nullptr;
}

bool SyncableObjectMO::isLAN() const {
  const auto container = parentSyncableContainer();
  if (!container) return false;
  if (const auto owner = container->ownedBy())
    return owner->serviceName() == kServiceBonjourSubscribe;
  const auto book = container->realObjectData();
  return book && book->isPublishedViaBonjour();
}

void SyncableObjectMO::fillDefaults() {
  const basis::Date now = basis::Date::now();
  if (uid().isEmpty()) assignUID();
  const auto received = dateTimeAnyInternalModification();
  const auto owner = syncedDateTime();
  if (!dateTimeUserModification())
    setDateTimeUserModification(received ? received : owner ? owner : now);
  if (!dateTimeAnyInternalModification()) {
    const auto modified = dateTimeUserModification();
    setDateTimeAnyInternalModification(modified ? modified : owner ? owner : now);
  }
}

void SyncableObjectMO::willSave() {
  if (!isDeleted()) fillDefaults();
}

// --- Process-wide state

void SyncableObjectMO::editInProgress(bool on) {
  g_editInProgress = on;
}
bool SyncableObjectMO::isEditInProgress() {
  return g_editInProgress;
}
void SyncableObjectMO::setUndoRedoInProgress(bool on) {
  g_undoRedoInProgress = on;
}
bool SyncableObjectMO::isUndoRedoInProgress() {
  return g_undoRedoInProgress;
}
bool SyncableObjectMO::isSyncInProgress() {
  return g_syncInProgress;
}

void SyncableObjectMO::serviceTaskSyncInProgress(bool start,
                                                 const store::ManagedObjectPtr& service) {
  if (start) {
    if (g_syncInProgress) return;
    g_syncInProgress = true;
    if (service && (as<RemoteServiceMO>(service) ||
                    service->entity().name() == QStringLiteral("RemoteService")))
      g_syncingService = service->objectID();
    else
      g_syncingService.reset();
    return;
  }
  if (!g_syncInProgress) return;
  g_syncInProgress = false;
  g_syncingService.reset();
}

void SyncableObjectMO::suspendSyncInProgress() {
  g_savedSyncInProgress = g_syncInProgress;
  g_syncInProgress = false;
}

void SyncableObjectMO::resumeSyncInProgress() {
  g_syncInProgress = g_savedSyncInProgress;
}

std::shared_ptr<RemoteServiceMO> SyncableObjectMO::currentSyncingRemoteService(
    const store::ManagedObjectContextPtr& context) {
  if (!g_syncingService || !context) return nullptr;
  std::shared_ptr<RemoteServiceMO> service;
  try {
    service = as<RemoteServiceMO>(context->existingObject(*g_syncingService));
  } catch (const basis::Exception&) {
    service = nullptr;
  }
  if (!service || retainedObjectHasBeenDeleted(*service)) {
    g_syncingService.reset();
    return nullptr;
  }
  return service;
}

// --- Children and containers

std::shared_ptr<BookMO> SyncableChildMO::parentContainer() const {
  return as<BookMO>(object(SyncableChildAttribute::parentContainer()));
}

void SyncableChildMO::setParentContainer(const std::shared_ptr<BookMO>& book) {
  setObject(SyncableChildAttribute::parentContainer(), book);
}

QString SyncableChildMO::containerPathToServiceUID() const {
  const auto book = parentContainer();
  return book ? book->containerPathToServiceUID() : QStringLiteral("/");
}

QString SyncableChildMO::childPathToServiceUID() const {
  const auto book = parentContainer();
  if (!book) return QStringLiteral("//");
  return uid() + QLatin1Char('/') + book->containerPathToServiceUID();
}

void SyncableChildMO::fillDefaults() {
  if (!parentContainer()) {
    if (const auto child = as<CommonChildMO>(objectData()))
      if (const auto book = child->parentContainerDirect()) setParentContainer(book);
  }
  SyncableObjectMO::fillDefaults();
}

std::shared_ptr<RemoteServiceMO> SyncableContainerMO::ownedBy() const {
  return as<RemoteServiceMO>(object(SyncableContainerAttribute::ownedBy()));
}

void SyncableContainerMO::setOwnedBy(const std::shared_ptr<RemoteServiceMO>& service) {
  setObject(SyncableContainerAttribute::ownedBy(), service);
}

std::shared_ptr<BonjourPublisherMO> SyncableContainerMO::publishedToBonjour() const {
  return as<BonjourPublisherMO>(object(SyncableContainerAttribute::publishedToBonjour()));
}

void SyncableContainerMO::setPublishedToBonjour(
    const std::shared_ptr<BonjourPublisherMO>& publisher) {
  setObject(SyncableContainerAttribute::publishedToBonjour(), publisher);
}

bool SyncableContainerMO::canBePublishedByUsViaBonjour() const {
  return ownedBy() == nullptr;
}

QString SyncableContainerMO::containerPathToServiceUID() const {
  const auto owner = ownedBy();
  const QString ownerUID = owner ? owner->uid() : QString();
  return uid() + QLatin1Char('/') + (ownerUID.isEmpty() ? QStringLiteral("local") : ownerUID);
}

std::shared_ptr<BookMO> SyncableBookMO::realObjectData() const {
  return as<BookMO>(objectData());
}

void SyncableBookMO::setRealObjectData(const std::shared_ptr<BookMO>& book) {
  setObjectData(book);
}

std::shared_ptr<ContactMO> SyncableContactMO::realObjectData() const {
  return as<ContactMO>(objectData());
}

std::optional<QString> SyncableContactMO::legacyGoogleContactUID() const {
  const auto old = xPropsDict().value(QStringLiteral("GoogleContactOldUID")).toString();
  if (!old || old->isEmpty()) return std::nullopt;
  if (*old == uid()) return std::nullopt;
  return old;
}

void SyncableContactMO::setRealObjectData(const std::shared_ptr<ContactMO>& card) {
  setObjectData(card);
}

} // namespace zentact
