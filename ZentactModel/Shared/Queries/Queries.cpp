#include "Queries.h"

#include "QueriesSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonChildMO.h"
#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"

#include <mutex>

namespace zentact {

using namespace queries;
using predicate::Predicate;
using predicate::Variables;

namespace queries {

predicate::PredicatePtr keyedPredicate(const QString& format, const QStringList& keys) {
  QList<predicate::FormatArgument> args;
  for (const QString& k : keys) args.append(predicate::FormatArgument(k));
  return Predicate::withFormat(format, args);
}

store::FetchRequest makeRequest(const Template& t) {
  store::FetchRequest request(t.entity);
  request.predicate = t.predicate;
  request.relationshipKeyPathsForPrefetching = t.prefetch;
  request.shouldRefreshRefetchedObjects = t.refresh;
  return request;
}

std::optional<Objects> runFetch(const store::ManagedObjectContextPtr& context,
                                const store::FetchRequest& request) {
  try {
    return context->fetch(request);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

std::optional<Objects> fetchCached(const store::ManagedObjectContextPtr& context,
                                   const QString& key, const std::function<Template()>& build,
                                   const std::optional<Variables>& variables,
                                   const std::function<void(store::FetchRequest&)>& adjust) {
  store::FetchRequest request =
      cachedFetchRequestCopy(context, key, [&] { return makeRequest(build()); });
  try {
    if (variables && request.predicate)
      request.predicate = request.predicate->withSubstitutionVariables(*variables);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
  if (adjust) adjust(request);
  return runFetch(context, request);
}

} // namespace queries

namespace {

// The identifier of the publisher record once fetched: read and written by any thread.
std::mutex publisherMutex;
std::optional<store::ObjectID> publisherID;

// The card an attachment belongs to.
const QString kParentObject = QStringLiteral("parentObject");

QString trimmedText(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

QStringList containerPrefetch() {
  return {SyncableObjectAttribute::objectData(), SyncableObjectAttribute::remoteObject(),
          SyncableContainerAttribute::publishedToBonjour()};
}

QList<store::ManagedObjectPtr> ownedContainersOf(const RemoteServiceMO& service) {
  QList<store::ManagedObjectPtr> out;
  const basis::KeyValue value = service.valueForKey(RemoteServiceAttribute::ownedContainers());
  if (const auto* list = value.listIf())
    for (const auto& element : *list)
      if (auto o = std::dynamic_pointer_cast<store::ManagedObject>(element.objectIf()))
        out.append(o);
  return out;
}

} // namespace

// --- Containers, accounts and the publisher

std::shared_ptr<BonjourPublisherMO> Queries::bonjourPublisher(const Context& context) {
  if (!context) return nullptr;
  std::optional<store::ObjectID> known;
  {
    std::lock_guard lock(publisherMutex);
    known = publisherID;
  }
  if (known) {
    // A stale identifier (the record was deleted) gives none rather than a new fetch.
    auto object = context->existingObject(*known);
    if (!object || object->isDeleted()) return nullptr;
    return std::dynamic_pointer_cast<BonjourPublisherMO>(object);
  }
  store::FetchRequest request(ModelTypeString::BonjourPublisher());
  request.relationshipKeyPathsForPrefetching = {QStringLiteral("publishedContainers")};
  auto found = firstTyped<BonjourPublisherMO>(runFetch(context, request));
  if (found) {
    std::lock_guard lock(publisherMutex);
    publisherID = found->objectID();
  }
  return found;
}

void Queries::resetBonjourPublisherID() {
  std::lock_guard lock(publisherMutex);
  publisherID.reset();
}

Queries::List<BookMO> Queries::allContainers(const Context& context, bool withPrefetchedRelations) {
  return allContainers(context, false, withPrefetchedRelations);
}

Queries::List<BookMO> Queries::allContainers(const Context& context, bool enabledServiceOnly,
                                             bool withPrefetchedRelations) {
  if (enabledServiceOnly) {
    List<BookMO> out;
    for (const auto& mirror :
         allEnabledSyncableContainers(context).value_or(List<SyncableBookMO>{}))
      if (auto book = std::dynamic_pointer_cast<BookMO>(mirror->objectData())) out.append(book);
    return out;
  }
  QStringList prefetch;
  if (withPrefetchedRelations) {
    const QString info = CommonDataAttribute::objectInfo();
    prefetch = {
        info, QStringLiteral("%1.%2").arg(info, SyncableContainerAttribute::ownedBy()),
        QStringLiteral("%1.%2").arg(info, SyncableContainerAttribute::publishedToBonjour())};
  }
  return typed<BookMO>(
      allEntitiesOfType(ModelTypeString::Book(), context, prefetch).value_or(Objects{}));
}

Queries::List<BookGroupMO> Queries::allContainerGroups(const Context& context) {
  return typed<BookGroupMO>(
      allEntitiesOfType(ModelTypeString::BookGroup(), context, {QStringLiteral("containers")})
          .value_or(Objects{}));
}

predicate::PredicatePtr Queries::enabledContainersPredicate(const Context& context) {
  List<BookMO> kept;
  for (const auto& book : allContainers(context, true)) {
    const auto mirror = std::dynamic_pointer_cast<SyncableContainerMO>(book->objectInfo());
    const auto owner = mirror ? mirror->ownedBy() : nullptr;
    if (!owner || owner->serviceEnabledAndNotPendingAdditionBool()) kept.append(book);
  }
  if (kept.isEmpty()) return nullptr;
  const auto templ = keyedPredicate(QStringLiteral("%K IN $enabledContainers"),
                                    {CommonChildAttribute::parentContainerDirect()});
  return templ->withSubstitutionVariables(
      {{QStringLiteral("enabledContainers"), objectsValue(kept)}});
}

Queries::List<BookMO> Queries::allContainersPublishableViaBonjour(const Context& context) {
  List<BookMO> out;
  for (const auto& book : allContainers(context, false))
    if (book->allowPublishingViaBonjour()) out.append(book);
  return out;
}

Queries::List<SyncableBookMO> Queries::allSyncableContainersOnMyMac(const Context& context) {
  return typed<SyncableBookMO>(fetchCached(
                                   context, QStringLiteral("allSyncableContainersOnMyMac"),
                                   [] {
                                     return Template{
                                         ModelTypeString::SyncableBook(),
                                         keyedPredicate(QStringLiteral("%K == nil"),
                                                        {SyncableContainerAttribute::ownedBy()}),
                                         containerPrefetch()};
                                   },
                                   std::nullopt)
                                   .value_or(Objects{}));
}

Queries::Fetched<SyncableBookMO> Queries::allEnabledSyncableContainers(const Context& context) {
  return typed<SyncableBookMO>(fetchCached(
      context, QStringLiteral("allEnabledSyncableContainers"),
      [] {
        const QString owned = SyncableContainerAttribute::ownedBy();
        return Template{
            ModelTypeString::SyncableBook(),
            keyedPredicate(QStringLiteral("%K == nil || (%K.%K == TRUE && %K.%K == FALSE)"),
                           {owned, owned, RemoteServiceAttribute::serviceEnabled(), owned,
                            RemoteServiceAttribute::pendingAddition()}),
            containerPrefetch()};
      },
      std::nullopt));
}

Queries::List<SyncableBookMO> Queries::syncableContainersForUID(const std::optional<QString>& uid,
                                                                const Context& context) {
  if (!uid) return {};
  return typed<SyncableBookMO>(fetchCached(
                                   context, QStringLiteral("syncableContainersForUID"),
                                   [] {
                                     return Template{ModelTypeString::SyncableBook(),
                                                     keyedPredicate(QStringLiteral("%K == $UID"),
                                                                    {CommonDataAttribute::uid()})};
                                   },
                                   Variables{{QStringLiteral("UID"), basis::Value(*uid)}})
                                   .value_or(Objects{}));
}

Queries::List<SyncableBookMO> Queries::syncableContainersForUID(
    const std::optional<QString>& uid, const std::shared_ptr<RemoteServiceMO>& notOwnedByService,
    const Context& context) {
  auto result = syncableContainersForUID(uid, context);
  QSet<const store::ManagedObject*> excluded;
  if (notOwnedByService) {
    for (const auto& o : ownedContainersOf(*notOwnedByService)) excluded.insert(o.get());
  } else {
    for (const auto& o : allSyncableContainersOnMyMac(context)) excluded.insert(o.get());
  }
  result.removeIf([&](const auto& m) { return excluded.contains(m.get()); });
  return result;
}

std::shared_ptr<SyncableBookMO> Queries::syncableContainerForUID(
    const std::optional<QString>& uid, const std::shared_ptr<RemoteServiceMO>& ownedByService,
    const Context& context) {
  if (!uid) return nullptr;
  const auto mirrors = syncableContainersForUID(uid, context);
  if (mirrors.isEmpty()) return nullptr;
  if (ownedByService && retainedObjectHasBeenDeleted(*ownedByService)) return nullptr;
  if (ownedByService) {
    for (const auto& m : mirrors) {
      const auto owner = m->ownedBy();
      if (owner == ownedByService || (owner && owner->uid() == ownedByService->uid())) return m;
    }
    return nullptr;
  }
  for (auto it = mirrors.crbegin(); it != mirrors.crend(); ++it)
    if (!(*it)->ownedBy()) return *it;
  return nullptr;
}

Queries::List<RemoteServiceMO> Queries::remoteServices(const Context& context) {
  return typed<RemoteServiceMO>(
      fetchCached(
          context, QStringLiteral("remoteServices"),
          [] {
            return Template{ModelTypeString::RemoteService(),
                            nullptr,
                            {QStringLiteral("ownedContainers"), QStringLiteral("notifications")},
                            true};
          },
          std::nullopt)
          .value_or(Objects{}));
}

std::shared_ptr<RemoteServiceMO> Queries::remoteServiceForUID(const std::optional<QString>& uid,
                                                              const Context& context) {
  const QString trimmed = trimmedText(uid);
  if (trimmed.isEmpty()) return nullptr;
  return firstTyped<RemoteServiceMO>(fetchCached(
      context, QStringLiteral("remoteServiceForUID_template"),
      [] {
        return Template{
            ModelTypeString::RemoteService(),
            keyedPredicate(QStringLiteral("%K == $UID"), {RemoteServiceAttribute::uid()}),
            {QStringLiteral("ownedContainers")},
            true};
      },
      Variables{{QStringLiteral("UID"), basis::Value(trimmed)}}));
}

Queries::List<RemoteServiceMO> Queries::remoteServicesForName(const std::optional<QString>& name,
                                                              const Context& context) {
  if (!name) return {};
  return typed<RemoteServiceMO>(
      fetchCached(
          context, QStringLiteral("remoteServicesForName"),
          [] {
            return Template{
                ModelTypeString::RemoteService(),
                keyedPredicate(QStringLiteral("%K == $NAME"), {QStringLiteral("serviceName")}),
                {QStringLiteral("ownedContainers")},
                true};
          },
          Variables{{QStringLiteral("NAME"), basis::Value(*name)}})
          .value_or(Objects{}));
}

Queries::Fetched<store::ManagedObject> Queries::allEntitiesOfType(
    const QString& entityName, const Context& context,
    const QStringList& prefetchingRelationships) {
  // The prefetch list comes with each call: it is applied to the copy, not kept in the
  // template the first caller built.
  return fetchCached(
      context, QStringLiteral("AllEntitiesOfType%1").arg(entityName),
      [&] { return Template{entityName}; }, std::nullopt,
      [&](store::FetchRequest& r) {
        r.relationshipKeyPathsForPrefetching = prefetchingRelationships;
      });
}

// --- Smart groups, notices and attachments

std::shared_ptr<BookSmartGroupMO> Queries::smartGroupForUID(const std::optional<QString>& uid,
                                                            const Context& context) {
  if (!uid) return nullptr;
  return firstTyped<BookSmartGroupMO>(fetchCached(
      context, QStringLiteral("smartGroupForUID"),
      [] {
        return Template{ModelTypeString::BookSmartGroup(),
                        keyedPredicate(QStringLiteral("%K == $UID"), {QStringLiteral("uid")})};
      },
      Variables{{QStringLiteral("UID"), basis::Value(*uid)}}));
}

Queries::List<BookSmartGroupMO> Queries::allSmartGroups(const Context& context) {
  return allSmartGroups(false, context);
}

Queries::List<BookSmartGroupMO> Queries::allSmartGroups(bool includingDeleted,
                                                        const Context& context) {
  auto groups = typed<BookSmartGroupMO>(
      allEntitiesOfType(ModelTypeString::BookSmartGroup(), context).value_or(Objects{}));
  if (!includingDeleted)
    groups.removeIf([](const auto& g) {
      return g->value(QStringLiteral("isMarkedDeleted")).toBool().value_or(false);
    });
  return groups;
}

bool Queries::hasSmartGroups(bool includingDeleted, const Context& context) {
  store::FetchRequest request = cachedFetchRequestCopy(
      context, QStringLiteral("checkSmartGroups%1").arg(includingDeleted ? 1 : 0), [&] {
        return makeRequest(Template{
            ModelTypeString::BookSmartGroup(),
            includingDeleted ? nullptr
                             : Predicate::withFormat(QStringLiteral("isMarkedDeleted == NO"))});
      });
  try {
    return context->count(request) > 0;
  } catch (const basis::Exception&) {
    return false;
  }
}

Queries::Fetched<BookSmartGroupMO> Queries::smartGroupsForName(const std::optional<QString>& name,
                                                               const Context& context) {
  if (trimmedText(name).isEmpty()) return std::nullopt;
  return typed<BookSmartGroupMO>(fetchCached(
      context, QStringLiteral("smartGroupsForName"),
      [] {
        return Template{
            ModelTypeString::BookSmartGroup(),
            keyedPredicate(QStringLiteral("%K ==[c] $NAME AND %K == NO"),
                           {QStringLiteral("title"), QStringLiteral("isMarkedDeleted")})};
      },
      Variables{{QStringLiteral("NAME"), basis::Value(*name)}}));
}

Queries::Fetched<NotificationMO> Queries::allNotifications(const Context& context) {
  return typed<NotificationMO>(fetchCached(
      context, QStringLiteral("allNotifications"),
      [] {
        return Template{ModelTypeString::Notification(), nullptr, {QStringLiteral("ownedBy")}};
      },
      std::nullopt));
}

std::shared_ptr<NotificationMO> Queries::notificationForUID(const std::optional<QString>& uid,
                                                            const Context& context) {
  if (!uid || !context) return nullptr;
  return firstTyped<NotificationMO>(fetchCached(
      context, QStringLiteral("notificationForUID"),
      [] {
        return Template{ModelTypeString::Notification(),
                        Predicate::withFormat(QStringLiteral("uid == $UID")),
                        {QStringLiteral("ownedBy")}};
      },
      Variables{{QStringLiteral("UID"), basis::Value(*uid)}}));
}

Queries::Fetched<NotificationMO> Queries::notificationsForService(
    const std::shared_ptr<RemoteServiceMO>& service, const std::optional<QString>& owner,
    long long type, const Context& context) {
  if (!service || retainedObjectHasBeenDeleted(*service) || !owner) return std::nullopt;
  return typed<NotificationMO>(fetchCached(
      context, QStringLiteral("notificationsForService"),
      [] {
        return Template{
            ModelTypeString::Notification(),
            keyedPredicate(
                QStringLiteral("%K == $OWNER AND %K == $TYPE AND %K == $SERVICE"),
                {QStringLiteral("ownerID"), QStringLiteral("type"), QStringLiteral("ownedBy")})};
      },
      Variables{{QStringLiteral("OWNER"), basis::Value(*owner)},
                {QStringLiteral("TYPE"), basis::Value(type)},
                {QStringLiteral("SERVICE"), objectValue(service)}}));
}

Queries::Fetched<ContactAttachmentExtraMO> Queries::allFileAttachments(const Context& context) {
  return typed<ContactAttachmentExtraMO>(fetchCached(
      context, QStringLiteral("allFileAttachments"),
      [] {
        return Template{ModelTypeString::ContactAttachmentExtra(), nullptr, {kParentObject}};
      },
      std::nullopt));
}

Queries::Fetched<store::ManagedObject> Queries::extraDataForEntity(
    const QString& entityName, const std::optional<QString>& uid, const Context& context) {
  if (!uid) return Objects{};
  return fetchCached(
      context, QStringLiteral("extraDataWithUID%1").arg(entityName),
      [&] {
        return Template{entityName, keyedPredicate(QStringLiteral("%K ==[cd] $UID"),
                                                   {ExtraDataAttribute::uid()})};
      },
      Variables{{QStringLiteral("UID"), basis::Value(*uid)}});
}

std::shared_ptr<FileAttachmentExtraMO> Queries::fileAttachmentForUID(
    const std::optional<QString>& uid, const Context& context) {
  const auto found = extraDataForEntity(ModelTypeString::FileAttachmentExtra(), uid, context);
  if (!found) return nullptr;
  for (const auto& o : *found) {
    const basis::KeyValue parent = o->valueForKey(kParentObject);
    if (!parent.isNull())
      if (auto a = std::dynamic_pointer_cast<FileAttachmentExtraMO>(o)) return a;
  }
  return nullptr;
}

} // namespace zentact
