// The fetches of sync mirrors: the cards of a book, the modified ones to push, and the
// mirrors of one uid.
#include "Queries.h"

#include "QueriesSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"

namespace zentact {

using namespace queries;
using predicate::Variables;

namespace {

Variables containerVariables(const std::shared_ptr<BookMO>& container) {
  return {{QStringLiteral("CONTAINER"), objectValue(container)}};
}

Template contactMirrors(const QString& format, const QStringList& keys, QStringList prefetch = {}) {
  return Template{ModelTypeString::SyncableContact(), keyedPredicate(format, keys),
                  std::move(prefetch), true};
}

} // namespace

Queries::Fetched<SyncableContactMO> Queries::syncableObjectsInContainer(
    const std::shared_ptr<BookMO>& container,
    const std::optional<basis::Date>& internallyModifiedSince, const Context& context) {
  if (!container) return std::nullopt;
  const QString parent = SyncableChildAttribute::parentContainer();
  Variables variables = containerVariables(container);
  if (internallyModifiedSince) {
    variables.insert(QStringLiteral("DATE"), basis::Value(*internallyModifiedSince));
    return typed<SyncableContactMO>(fetchCached(
        context, QStringLiteral("syncableObjectsInContainer"),
        [&] {
          return contactMirrors(
              QStringLiteral("(%K == $CONTAINER) AND ((%K >= $DATE) OR %K == YES)"),
              {parent, SyncableObjectAttribute::dateTimeAnyInternalModification(),
               QStringLiteral("pendingSync")},
              {SyncableObjectAttribute::objectData()});
        },
        variables));
  }
  return typed<SyncableContactMO>(fetchCached(
      context, QStringLiteral("syncableObjectsInContainer-nil"),
      [&] {
        return contactMirrors(QStringLiteral("(%K == $CONTAINER) AND (%K != nil)"),
                              {parent, SyncableObjectAttribute::objectData()},
                              {SyncableObjectAttribute::objectData()});
      },
      variables));
}

Queries::Fetched<SyncableContactMO> Queries::faultedSyncableObjectsInContainer(
    const std::shared_ptr<BookMO>& container, bool includeDeletedChildren, const Context& context) {
  // The store loads objects lazily anyway: "as faults" only means nothing is prefetched.
  if (!container) return std::nullopt;
  const QString parent = SyncableChildAttribute::parentContainer();
  if (includeDeletedChildren)
    return typed<SyncableContactMO>(fetchCached(
        context, QStringLiteral("faultedSyncableObjectsInContainerWithDeletes"),
        [&] { return contactMirrors(QStringLiteral("(%K == $CONTAINER)"), {parent}); },
        containerVariables(container)));
  return typed<SyncableContactMO>(fetchCached(
      context, QStringLiteral("faultedSyncableObjectsInContainer"),
      [&] {
        return contactMirrors(QStringLiteral("(%K == $CONTAINER) AND (%K != nil)"),
                              {parent, SyncableObjectAttribute::objectData()});
      },
      containerVariables(container)));
}

Queries::Fetched<SyncableContactMO> Queries::modifiedSyncableObjectsInContainer(
    const std::shared_ptr<BookMO>& container, bool asFaults, const Context& context) {
  return modifiedSyncableObjectsInContainer(container, std::nullopt, asFaults, context);
}

Queries::Fetched<SyncableContactMO> Queries::modifiedSyncableObjectsInContainer(
    const std::shared_ptr<BookMO>& container,
    const std::optional<basis::Date>& internallyModifiedAfter, bool asFaults,
    const Context& context) {
  QString key = QStringLiteral("modifiedSyncableObjects");
  if (container) key += QStringLiteral("Container");
  if (internallyModifiedAfter) key += QStringLiteral("Received");
  if (asFaults) key += QStringLiteral("Faults");

  const QString parent = SyncableChildAttribute::parentContainer();
  const QString owner = QStringLiteral("ownerLastModTime");
  const QString last = QStringLiteral("lastModTime");
  const QString pending = QStringLiteral("pendingSync");
  const QString received = SyncableObjectAttribute::dateTimeAnyInternalModification();

  Variables variables;
  if (container) variables.insert(QStringLiteral("CONTAINER"), objectValue(container));
  if (internallyModifiedAfter)
    variables.insert(QStringLiteral("DATE"), basis::Value(*internallyModifiedAfter));

  const auto build = [&] {
    QString format;
    QStringList keys;
    if (!container && !internallyModifiedAfter) {
      format = QStringLiteral("(%K != nil) AND ((%K == nil) OR (%K != %K) OR (%K == YES))");
      keys = {SyncableObjectAttribute::objectData(), owner, last, owner, pending};
    } else if (container && !internallyModifiedAfter) {
      format = QStringLiteral("(%K == $CONTAINER) AND ((%K == nil) OR (%K != %K) OR (%K == YES))");
      keys = {parent, owner, last, owner, pending};
    } else if (!container) {
      format = QStringLiteral("(%K == nil) OR (%K != %K) OR (%K > $DATE) OR (%K == YES)");
      keys = {owner, last, owner, received, pending};
    } else {
      format = QStringLiteral(
          "(%K == $CONTAINER) AND ((%K == nil) OR (%K != %K) OR (%K > $DATE) OR (%K == YES))");
      keys = {parent, owner, last, owner, received, pending};
    }
    return contactMirrors(
        format, keys,
        asFaults ? QStringList{} : QStringList{SyncableObjectAttribute::objectData()});
  };
  return typed<SyncableContactMO>(
      fetchCached(context, key, build,
                  variables.isEmpty() ? std::nullopt : std::optional<Variables>(variables)));
}

Queries::Fetched<SyncableObjectMO> Queries::allModifiedSyncableObjects(const Context& context,
                                                                       long long fetchLimit) {
  return typed<SyncableObjectMO>(fetchCached(
      context, QStringLiteral("allmodifiedSyncableObjects"),
      [] {
        const QString owner = QStringLiteral("ownerLastModTime");
        return Template{ModelTypeString::SyncableObject(),
                        keyedPredicate(QStringLiteral("((%K == nil) OR (%K != %K) OR (%K == YES))"),
                                       {owner, QStringLiteral("lastModTime"), owner,
                                        QStringLiteral("pendingSync")}),
                        {SyncableObjectAttribute::objectData()},
                        true};
      },
      std::nullopt,
      [&](store::FetchRequest& r) {
        r.sortDescriptors = {predicate::SortDescriptor(QStringLiteral("lastModTime"), false)};
        r.fetchLimit = fetchLimit > 0 ? fetchLimit : 0;
      }));
}

Queries::Fetched<SyncableContactMO> Queries::allSyncableObjectsInContainer(
    const std::shared_ptr<BookMO>& container, bool withDeletedObjects, const Context& context) {
  if (!container) return std::nullopt;
  const QString parent = SyncableChildAttribute::parentContainer();
  if (withDeletedObjects)
    return typed<SyncableContactMO>(fetchCached(
        context, QStringLiteral("allSyncableObjectsInContainerWithDeletes"),
        [&] { return contactMirrors(QStringLiteral("%K == $CONTAINER"), {parent}); },
        containerVariables(container)));
  return typed<SyncableContactMO>(fetchCached(
      context, QStringLiteral("allSyncableObjectsInContainer"),
      [&] {
        return contactMirrors(QStringLiteral("(%K == $CONTAINER) AND (%K != nil)"),
                              {parent, SyncableObjectAttribute::objectData()});
      },
      containerVariables(container)));
}

Queries::Fetched<SyncableContactMO> Queries::syncableChildenForUID(
    const std::optional<QString>& uid, const std::shared_ptr<BookMO>& container,
    bool matchCaseInsensitively, const Context& context) {
  return syncableChildenForUID(uid, container, matchCaseInsensitively, false, context);
}

Queries::Fetched<SyncableContactMO> Queries::syncableChildenForUID(
    const std::optional<QString>& uid, const std::shared_ptr<BookMO>& container,
    bool matchCaseInsensitively, bool /*withPrefetchedRelationships*/, const Context& context) {
  if (!uid) return std::nullopt;
  QString key = matchCaseInsensitively ? QStringLiteral("syncableChildrenForUIDInsensitive")
                                       : QStringLiteral("syncableChildrenForUID");
  if (container) key += QStringLiteral("WithCal");
  const QString comparison =
      matchCaseInsensitively ? QStringLiteral("%K ==[cd] $UID") : QStringLiteral("%K == $UID");
  Variables variables{{QStringLiteral("UID"), basis::Value(*uid)}};
  if (container) variables.insert(QStringLiteral("CONTAINER"), objectValue(container));
  const QString parent = SyncableChildAttribute::parentContainer();
  auto found = typed<SyncableContactMO>(fetchCached(
      context, key,
      [&] {
        return container ? contactMirrors(QStringLiteral("%K == $CONTAINER AND ") + comparison,
                                          {parent, QStringLiteral("uid")}, {parent})
                         : contactMirrors(comparison, {QStringLiteral("uid")}, {parent});
      },
      variables));
  if (!found || found->size() < 2) return found;
  // Mirrors of live cards first (each put in front), mirrors of deleted cards after
  // them in fetch order.
  List<SyncableContactMO> ordered;
  for (const auto& m : *found) {
    if (m->realObjectData())
      ordered.prepend(m);
    else
      ordered.append(m);
  }
  return ordered;
}

} // namespace zentact
