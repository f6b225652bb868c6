// The account's owned books, labels, attachments, notifications and tagging rules.
#include "RemoteServiceMO.h"

#include "BookMO.h"
#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "SyncableObjectMO.h"
#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "ZentactModel/Shared/Utilities/TolerantStrings.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "basis/text/Collator.h"
#include "predicate/Predicate.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace zentact {

namespace {

const QString kOwnedContainers = QStringLiteral("ownedContainers");

QList<std::shared_ptr<SyncableBookMO>> ownedMirrors(const RemoteServiceMO& service) {
  QList<std::shared_ptr<SyncableBookMO>> out;
  for (const auto& object : service.objects(kOwnedContainers))
    if (auto mirror = as<SyncableBookMO>(object)) out.append(mirror);
  return out;
}

bool passesFilter(const SyncableBookMO& mirror, ContainerSubscriptionFilterType filter) {
  const auto value = static_cast<long long>(filter);
  if (value < 0 || retainedObjectHasBeenDeleted(mirror)) return false;
  const auto book = as<BookMO>(mirror.objectData());
  if (!book || retainedObjectHasBeenDeleted(*book)) return false;
  if (value == 0) return true;
  if (static_cast<long long>(book->subscriptionSyncStatusInt()) < 1) return false;
  return value != 2 || !book->localIsUncheckedBool();
}

template <class T>
void appendOnce(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
  if (item && !list.contains(item)) list.append(item);
}

QList<std::shared_ptr<NotificationMO>> notificationsWhere(
    const RemoteServiceMO& service, const std::function<bool(const NotificationMO&)>& keep) {
  QList<std::shared_ptr<NotificationMO>> out;
  for (const auto& object : service.objects(QStringLiteral("notifications"))) {
    auto notice = as<NotificationMO>(object);
    if (notice && !retainedObjectHasBeenDeleted(*notice) && keep(*notice)) out.append(notice);
  }
  const auto created = [](const NotificationMO& n) {
    return dateValue(n, QStringLiteral("createTime")).value_or(basis::Date::distantPast());
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const auto& a, const auto& b) { return created(*a) < created(*b); });
  return out;
}

// A comparison with empty text makes a rule that would match every card's empty field.
bool predicatePassesRuleCheck(const predicate::Predicate& predicate) {
  if (const auto* compound = dynamic_cast<const predicate::CompoundPredicate*>(&predicate)) {
    return std::all_of(compound->subpredicates().cbegin(), compound->subpredicates().cend(),
                       [](const auto& sub) { return !sub || predicatePassesRuleCheck(*sub); });
  }
  if (const auto* comparison = dynamic_cast<const predicate::ComparisonPredicate*>(&predicate)) {
    const auto& right = comparison->rightExpression();
    if (!right || right->type() != predicate::ExpressionType::ConstantValue) return true;
    const basis::Value* value = right->constantValue().valueIf();
    return !(value && value->isString() && value->stringIf()->isEmpty());
  }
  return true;
}

} // namespace

QList<std::shared_ptr<SyncableBookMO>> RemoteServiceMO::ownedContainersWithFilter(
    ContainerSubscriptionFilterType filter) const {
  auto mirrors = ownedMirrors(*this);
  mirrors.removeIf([&](const auto& m) { return !passesFilter(*m, filter); });
  return mirrors;
}

bool RemoteServiceMO::ownedContainersMatchFilter(ContainerSubscriptionFilterType filter) const {
  const auto mirrors = ownedMirrors(*this);
  return std::any_of(mirrors.cbegin(), mirrors.cend(),
                     [&](const auto& m) { return passesFilter(*m, filter); });
}

std::shared_ptr<SyncableBookMO> RemoteServiceMO::ownedContainerWithUID(
    const std::optional<QString>& uid) const {
  for (const auto& mirror : ownedMirrors(*this)) {
    if (stringValue(*mirror, QStringLiteral("uid")) == uid) return mirror;
  }
  return nullptr;
}

std::optional<QList<std::shared_ptr<SyncableBookMO>>>
RemoteServiceMO::ownedContainersPublishedToService(const CommonServiceMO* service) const {
  if (!service) return QList<std::shared_ptr<SyncableBookMO>>{};
  if (!dynamic_cast<const BonjourPublisherMO*>(service)) return std::nullopt;
  auto mirrors = ownedMirrors(*this);
  mirrors.removeIf([](const auto& m) { return !m->publishedToBonjour(); });
  return mirrors;
}

QList<std::shared_ptr<BookMO>> RemoteServiceMO::containersOwnedByService() const {
  QList<std::shared_ptr<BookMO>> books;
  for (const auto& mirror : ownedMirrors(*this))
    appendOnce(books, as<BookMO>(mirror->objectData()));
  return books;
}

QList<std::shared_ptr<CommonServiceMO>> RemoteServiceMO::servicesPublishedTo() const {
  QList<std::shared_ptr<CommonServiceMO>> services;
  for (const auto& mirror : ownedMirrors(*this)) {
    std::shared_ptr<CommonServiceMO> publisher = mirror->publishedToBonjour();
    appendOnce(services, publisher);
  }
  return services;
}

QList<LabelWrapper> RemoteServiceMO::getAllLabelWrappers() const {
  QList<LabelWrapper> labels;
  QSet<QString> names;
  for (const auto& object : objects(QStringLiteral("labels"))) {
    const auto label = as<LabelMO>(object);
    if (!label) continue;
    LabelWrapper wrapper = label->toWrapper();
    if (names.contains(wrapper.name)) continue;
    names.insert(wrapper.name);
    labels.append(std::move(wrapper));
  }
  std::stable_sort(labels.begin(), labels.end(), [](const LabelWrapper& a, const LabelWrapper& b) {
    return localizedCaseAndDiacriticInsensitiveCompare(a.name, b.name) < 0;
  });
  return labels;
}

QStringList RemoteServiceMO::getAllLabelsAsString() const {
  QStringList names;
  for (const LabelWrapper& label : getAllLabelWrappers()) names.append(label.name);
  return names;
}

QList<std::shared_ptr<ContactAttachmentExtraMO>> RemoteServiceMO::ownedFileAttachmentsUsingContext(
    const store::ManagedObjectContextPtr& context) const {
  QList<std::shared_ptr<ContactAttachmentExtraMO>> owned;
  for (const auto& attachment : accountQueries().allFileAttachments(context)) {
    const auto card = attachment ? as<ContactMO>(attachment->parentObject()) : nullptr;
    const auto mirror = card ? card->realSyncableInfo() : nullptr;
    const auto book = mirror ? mirror->parentContainer() : nullptr;
    const auto bookMirror = book ? as<SyncableBookMO>(book->objectInfo()) : nullptr;
    if (bookMirror && bookMirror->ownedBy().get() == this) appendOnce(owned, attachment);
  }
  return owned;
}

std::optional<QStringList> RemoteServiceMO::attachmentsToDeleteUnarchived() const {
  return archivedStringList(*this, RemoteServiceAttribute::attachmentsToDelete());
}

void RemoteServiceMO::setAttachmentsToDeleteUnarchived(
    const std::optional<QStringList>& identifiers) {
  basis::Value::Array array;
  for (const QString& id : identifiers.value_or(QStringList())) array.append(id);
  setArchivedValue(*this, basis::Value(array), RemoteServiceAttribute::attachmentsToDelete());
}

QList<std::shared_ptr<NotificationMO>> RemoteServiceMO::notificationsForOwnerID(
    const std::optional<QString>& owner, NotificationType type) const {
  if (!owner) return {};
  const QString wanted = owner->toLower();
  return notificationsWhere(*this, [&](const NotificationMO& n) {
    const auto ownerID = stringValue(n, QStringLiteral("ownerID"));
    return n.typeInt() == static_cast<long long>(type) && ownerID && ownerID->toLower() == wanted;
  });
}

QList<std::shared_ptr<NotificationMO>> RemoteServiceMO::allNotificationsOfType(
    NotificationType type) const {
  return notificationsWhere(
      *this, [&](const NotificationMO& n) { return n.typeInt() == static_cast<long long>(type); });
}

std::optional<QList<std::shared_ptr<ServiceAutomationMO>>>
RemoteServiceMO::getAutomationsWithCreateIfNeeded(bool create) {
  if (retainedObjectHasBeenDeleted(*this)) return std::nullopt;
  QList<std::shared_ptr<ServiceAutomationMO>> rules;
  for (const auto& object : objects(RemoteServiceAttribute::automations()))
    if (auto rule = as<ServiceAutomationMO>(object)) rules.append(rule);
  if (rules.isEmpty()) {
    if (!create) return std::nullopt;
    auto made = createAutomationRule();
    if (!made) return std::nullopt;
    return QList<std::shared_ptr<ServiceAutomationMO>>{made};
  }
  const auto order = [](const ServiceAutomationMO& r) {
    return integerValueForKey(r, QStringLiteral("sortOrder"));
  };
  std::stable_sort(rules.begin(), rules.end(),
                   [&](const auto& a, const auto& b) { return order(*a) < order(*b); });
  return rules;
}

std::shared_ptr<ServiceAutomationMO> RemoteServiceMO::createAutomationRule() {
  const auto context = contextOf(*this);
  if (!context || retainedObjectHasBeenDeleted(*this)) return nullptr;
  const auto existing = getAutomationsWithCreateIfNeeded(false);
  const qsizetype count = existing ? existing->size() : 0;
  if (count > std::numeric_limits<qint32>::max())
    throw basis::InvalidArgument(QStringLiteral("Too many tagging rules"));
  auto rule =
      as<ServiceAutomationMO>(context->insertNewObject(QStringLiteral("ServiceAutomation")));
  if (!rule) return nullptr;
  rule->setValue(QStringLiteral("sortOrder"), static_cast<long long>(count));
  rule->setObject(QStringLiteral("remoteService"), shared_from_this());
  return rule;
}

// Tagging rules.

void ServiceAutomationMO::didChangeValueForKey(const QString& key) {
  ManagedObject::didChangeValueForKey(key);
  keyChanged(key);
}

void ServiceAutomationMO::didTurnIntoFault() {
  ManagedObject::didTurnIntoFault();
  clearCache();
}

std::optional<QStringList> ServiceAutomationMO::tagListValueForKey(const QString& key) {
  if (const auto* tags = cached<QStringList>(key)) return *tags;
  const auto tags = archivedStringList(*this, key);
  if (tags) setCachedValue(*tags, key);
  return tags;
}

void ServiceAutomationMO::setTagListValue(const std::optional<QStringList>& tags,
                                          const QString& key) {
  if (!tags) {
    setValue(key, basis::Value());
    setCachedValue({}, key);
    return;
  }
  setCachedValue(storeTagList(*this, *tags, key), key);
}

predicate::PredicatePtr ServiceAutomationMO::autoTagPredicateUnarchived() const {
  return unarchivedObjectForKey<predicate::Predicate>(*this, QStringLiteral("autoTagPredicate"));
}

void ServiceAutomationMO::setAutoTagPredicateUnarchived(const predicate::PredicatePtr& predicate) {
  setArchivedObject(*this, predicate, QStringLiteral("autoTagPredicate"));
}

bool ServiceAutomationMO::isValid() {
  if (!boolValueForKey(*this, QStringLiteral("autoTagItems"))) return false;
  const auto predicate = autoTagPredicateUnarchived();
  const auto tags = autoTagsUnarchived();
  return predicate && tags && !tags->isEmpty() && predicatePassesRuleCheck(*predicate);
}

} // namespace zentact
