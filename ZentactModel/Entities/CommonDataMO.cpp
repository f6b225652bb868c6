#include "CommonDataMO.h"

#include "BookMO.h"
#include "CommonServiceMO.h"
#include "ContactMO.h"
#include "ContainerIdentityInfo.h"
#include "ExtraDataMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Store/AttributedTextCleanup.h"

namespace zentact {

namespace {

QString trimmedKey(const QString& key, bool removingLineBreaks) {
  return key + (removingLineBreaks ? QStringLiteral("Trimmed") : QStringLiteral("TrimmedLB"));
}

std::optional<basis::AttributedString> unarchivedText(const store::ManagedObject& object,
                                                      const QString& key) {
  const auto data = object.value(key).toData();
  if (!data || data->isEmpty()) return std::nullopt;
  return unarchivedAttributedString(*data);
}

} // namespace

// --- Identity and typed views

QString CommonDataMO::uid() const {
  const auto mirror = objectInfo();
  return mirror ? mirror->uid() : QString();
}

std::shared_ptr<SyncableObjectMO> CommonDataMO::objectInfo() const {
  return as<SyncableObjectMO>(object(CommonDataAttribute::objectInfo()));
}

void CommonDataMO::setObjectInfo(const std::shared_ptr<SyncableObjectMO>& mirror) {
  setObject(CommonDataAttribute::objectInfo(), mirror);
}

AccessType CommonDataMO::accessTypeInt() const {
  return unsignedValue(*this, CommonDataAttribute::access());
}

void CommonDataMO::setAccessTypeInt(AccessType access) {
  setValue(CommonDataAttribute::access(), static_cast<long long>(access));
}

long long CommonDataMO::localSortOrderInt() const {
  return value(CommonDataAttribute::localSortOrder()).toInt64().value_or(0);
}

void CommonDataMO::setLocalSortOrderInt(long long order) {
  setValue(CommonDataAttribute::localSortOrder(), order);
}

bool CommonDataMO::isContainer() const {
  return dynamic_cast<const BookMO*>(this) != nullptr;
}
bool CommonDataMO::isChild() const {
  return dynamic_cast<const ContactMO*>(this) != nullptr;
}

std::shared_ptr<BookMO> CommonDataMO::parentContainer() const {
  if (const auto* child = dynamic_cast<const CommonChildMO*>(this))
    return child->realParentContainer();
  if (isContainer())
    return std::static_pointer_cast<BookMO>(
        std::const_pointer_cast<ManagedObject>(shared_from_this()));
  return nullptr;
}

QString CommonDataMO::pathToServiceUID() const {
  const auto mirror = objectInfo();
  if (isChild()) {
    const auto card = as<SyncableContactMO>(mirror);
    return card ? card->childPathToServiceUID() : QStringLiteral("//");
  }
  const auto book = as<SyncableBookMO>(mirror);
  return book ? book->containerPathToServiceUID() : QStringLiteral("/");
}

// --- Attributed texts

std::optional<basis::AttributedString> CommonDataMO::attributedStringValueForKey(
    const QString& key) {
  if (const auto* hit = cached<basis::AttributedString>(key)) return *hit;
  auto text = unarchivedText(*this, key);
  if (!text) return std::nullopt;
  setCachedValue(*text, key);
  setCustomCachedValue({}, trimmedKey(key, true));
  setCustomCachedValue({}, trimmedKey(key, false));
  return text;
}

void CommonDataMO::setAttributedStringValue(const std::optional<basis::AttributedString>& value,
                                            const QString& key) {
  const bool present = value && value->length() > 0;
  setValue(key, present ? basis::Value(archivedAttributedString(*value)) : basis::Value());
  // After the change hook (which dropped the key), so the decoded value is kept.
  if (present)
    setCachedValue(*value, key);
  else
    setCachedValue({}, key);
  setCustomCachedValue({}, trimmedKey(key, true));
  setCustomCachedValue({}, trimmedKey(key, false));
}

std::optional<basis::AttributedString> CommonDataMO::trimmedAttributedStringValueForKey(
    const QString& key, bool removingLineBreaks) {
  const QString cacheKey = trimmedKey(key, removingLineBreaks);
  if (const auto* hit = customCached<basis::AttributedString>(cacheKey)) return *hit;
  const auto text = unarchivedText(*this, key);
  if (!text) return std::nullopt;
  auto trimmed = attributedStringByTrimmingCharacterSet(
      *text, basis::CharacterSet::whitespaceAndNewlines(), removingLineBreaks);
  setCustomCachedValue(trimmed, cacheKey);
  return trimmed;
}

std::optional<QString> CommonDataMO::stringValueForKey(const QString& key) {
  const auto text = attributedStringValueForKey(key);
  if (!text) return std::nullopt;
  return text->string();
}

void CommonDataMO::setStringValueAsAttributedString(const std::optional<QString>& value,
                                                    const QString& key) {
  if (!value || value->isEmpty())
    setAttributedStringValue(std::nullopt, key);
  else
    setAttributedStringValue(basis::AttributedString(*value), key);
}

// --- Calendar dates and colours

std::optional<DXCalendarDate> CommonDataMO::calendarDateValueForKey(const QString& key) {
  if (const auto* hit = cached<DXCalendarDate>(key)) return *hit;
  const auto text = value(key).toString().value_or(QString());
  auto date = DXCalendarDate::initWithStringRepresentation(text);
  if (date) setCachedValue(*date, key);
  return date;
}

bool CommonDataMO::setCalendarDateValue(const std::optional<DXCalendarDate>& date,
                                        const QString& key) {
  const basis::Value old = value(key);
  const basis::Value next = date ? basis::Value(date->stringRepresentation()) : basis::Value();
  setValue(key, next);
  if (date)
    setCachedValue(*date, key);
  else
    setCachedValue({}, key);
  return old != next;
}

QColor CommonDataMO::colorValueForKey(const QString& key) {
  if (const auto* hit = cached<QColor>(key)) return *hit;
  const QColor color = colorFromRGBInt(static_cast<std::uint32_t>(unsignedValue(*this, key)));
  setCachedValue(color, key);
  return color;
}

bool CommonDataMO::setColorValue(const std::optional<QColor>& color, const QString& key) {
  const std::uint32_t old = rgbIntFromColor(colorValueForKey(key));
  const std::uint32_t next = rgbIntFromColor(color);
  setValue(key, static_cast<long long>(next));
  setCachedValue(colorFromRGBInt(next), key);
  return old != next;
}

std::optional<ArchivedFont> CommonDataMO::fontValueForKey(const QString& key) {
  if (const auto* hit = cached<ArchivedFont>(key)) return *hit;
  const auto font = unarchivedObjectForKey<ArchivedFont>(*this, key);
  if (!font) return std::nullopt;
  setCachedValue(*font, key);
  return *font;
}

bool CommonDataMO::setFontValue(const std::optional<ArchivedFont>& font, const QString& key) {
  const auto present = fontValueForKey(key);
  registerAttributedTextArchiveClasses();
  setArchivedObject(*this, font ? std::make_shared<ArchivedFont>(*font) : nullptr, key);
  if (font)
    setCachedValue(*font, key);
  else
    setCachedValue({}, key);
  if (!present) return font.has_value();
  return !font || font->storedForm != present->storedForm;
}

// --- Questions

bool CommonDataMO::isPublishedToService(const CommonServiceMO* service) const {
  if (!isContainer() || !dynamic_cast<const BonjourPublisherMO*>(service)) return false;
  const auto mirror = as<SyncableBookMO>(objectInfo());
  return mirror && mirror->publishedToBonjour() != nullptr;
}

bool CommonDataMO::isPublishedViaBonjour() {
  if (!isContainer()) return false;
  const QString key = QStringLiteral("isPublishedViaBonjour");
  if (const auto* hit = customCached<bool>(key)) return *hit;
  auto* context = managedObjectContext();
  if (!context) return false;
  const auto publisher = recordQueries().bonjourPublisher(context->shared_from_this());
  const bool published = isPublishedToService(publisher.get());
  setCustomCachedValue(published, key);
  return published;
}

bool CommonDataMO::subscribedToContainerFromAnotherService() {
  auto* self = dynamic_cast<BookMO*>(this);
  const auto mirror = as<SyncableBookMO>(objectInfo());
  auto* context = managedObjectContext();
  if (!self || !mirror || mirror->uid().isEmpty() || !context) return false;
  const auto others =
      recordQueries().syncableContainersForUID(mirror->uid(), context->shared_from_this());
  for (const auto& other : others) {
    if (other == mirror) continue;
    const auto book = other->realObjectData();
    if (!book || !book->subscribedTo()) continue;
    const auto mine = ContainerIdentityInfo::fromContainer(*self);
    if (mine.findBestMatchInRememberedIdentities(
            QList<ContainerIdentityInfo>{ContainerIdentityInfo::fromContainer(*book)}))
      return true;
  }
  return false;
}

std::shared_ptr<RemoteServiceMO> CommonDataMO::owningServiceOfBook() const {
  const auto mirror = objectInfo();
  const auto container = mirror ? mirror->parentSyncableContainer() : nullptr;
  return container ? container->ownedBy() : nullptr;
}

bool CommonDataMO::canHoldAttachments() const {
  const auto service = owningServiceOfBook();
  const auto kind = service ? service->serviceName() : std::nullopt;
  if (!kind) return true;
  if (*kind == kServiceCardDAV) return true;
  if (*kind == kServiceExchange) {
    const auto& taskManager = recordServices().taskManager;
    return !taskManager || taskManager->exchangeSupportsAttachments(*service);
  }
  return !service->isMSGraphService();
}

bool CommonDataMO::canHoldPrivateContacts() const {
  const auto service = owningServiceOfBook();
  const auto kind = service ? service->serviceName() : std::nullopt;
  return !kind || *kind == kServiceExchange || *kind == kServiceMSGraph;
}

bool CommonDataMO::autoFetchAttachments() const {
  if (!isChild()) return false;
  const auto mirror = as<SyncableContactMO>(objectInfo());
  const auto book = mirror ? mirror->parentContainer() : nullptr;
  return book && book->localFetchAttachmentsBool();
}

QSet<QString> CommonDataMO::changedKeysBetweenChecksumDicts(
    const std::optional<QMap<QString, QString>>& a,
    const std::optional<QMap<QString, QString>>& b) {
  const QMap<QString, QString> empty;
  const auto& x = a ? *a : empty;
  const auto& y = b ? *b : empty;
  QSet<QString> changed;
  for (auto it = x.cbegin(); it != x.cend(); ++it) {
    const auto other = y.constFind(it.key());
    // Lengths first: most changed checksums differ in length already.
    if (other == y.cend() || other->size() != it->size() || *other != *it) changed.insert(it.key());
  }
  for (auto it = y.cbegin(); it != y.cend(); ++it)
    if (!x.contains(it.key())) changed.insert(it.key());
  return changed;
}

QList<store::ManagedObjectPtr> CommonDataMO::allExtrasForRelationships(
    const std::optional<QStringList>& relationships) const {
  const QStringList names = relationships.value_or(
      QStringList{QStringLiteral("attachmentExtras"), QStringLiteral("fields")});
  QList<store::ManagedObjectPtr> extras;
  for (const QString& name : names) {
    const auto* r = entity().relationship(name);
    if (!r) continue;
    if (r->toMany) {
      for (const auto& o : objects(name))
        if (!extras.contains(o)) extras.append(o);
    } else if (const auto o = object(name); o && !extras.contains(o)) {
      extras.append(o);
    }
  }
  return extras;
}

store::ManagedObjectPtr CommonDataMO::extraDataOfType(const QString& type,
                                                      const QString& uid) const {
  QString relationship;
  if (type == QStringLiteral("ContactAttachmentExtra"))
    relationship = QStringLiteral("attachmentExtras");
  else if (type == QStringLiteral("FieldData"))
    relationship = QStringLiteral("fields");
  else
    return nullptr;
  if (!entity().relationship(relationship)) return nullptr;
  for (const auto& o : objects(relationship)) {
    const auto* extra = asExtraObject(o);
    if (extra && extra->uid().value_or(QString()) == uid) return o;
  }
  return nullptr;
}

// --- Object life

void CommonDataMO::didChangeValueForKey(const QString& key) {
  ManagedObject::didChangeValueForKey(key);
  if (key == CommonContainerAttribute::localReadPassword() ||
      key == CommonContainerAttribute::localWritePassword()) {
    if (auto* book = dynamic_cast<BookMO*>(this)) {
      const auto& taskManager = recordServices().taskManager;
      book->setDefaultSubscriberAccessWhileSyncing(taskManager && taskManager->isSyncInProgress());
    }
  }
  if (key == CommonDataAttribute::access() ||
      key == CommonContainerAttribute::localSubscribeAccess()) {
    const QString effective = QStringLiteral("effectiveAccess");
    willChangeValueForKey(effective);
    didChangeValueForKey(effective);
  }
  keyChanged(key);
}

void CommonDataMO::didTurnIntoFault() {
  ManagedObject::didTurnIntoFault();
  clearCache();
}

} // namespace zentact
