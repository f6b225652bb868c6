// The lookups of server records by server identifier. Unlike the other fetches these
// run on the context's queue and wait, so the sync engines call them from their own.
#include "Queries.h"

#include "QueriesSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"

namespace zentact {

using namespace queries;
using predicate::Predicate;
using predicate::Variables;

namespace {

QStringList remotePrefetch(bool withBook) {
  QStringList keys{RemoteObjectAttribute::localObjectDirect(),
                   RemoteObjectAttribute::theRemoteService()};
  if (withBook)
    keys.append(QStringLiteral("%1.%2").arg(RemoteObjectAttribute::localObjectDirect(),
                                            SyncableChildAttribute::parentContainer()));
  return keys;
}

// The record's local object is a card mirror of the book.
bool isInBook(const RemoteObjectMO& remote, const BookMO& book) {
  const auto local = std::dynamic_pointer_cast<SyncableChildMO>(remote.localObjectDirect());
  return local && local->isChild() && local->parentContainer().get() == &book;
}

basis::KeyValue identifiersValue(const QStringList& ids) {
  if (ids.size() == 1) return basis::Value(ids.first());
  basis::Value::Array array;
  for (const QString& id : ids) array.append(id);
  return basis::Value(array);
}

} // namespace

QStringList Queries::identifierSearchList(const QStringList& identifiers, bool canIgnoreCase) {
  QStringList list;
  for (const QString& id : identifiers) {
    list.append(id);
    if (canIgnoreCase) continue;
    const QString lower = id.toLower();
    const QString upper = id.toUpper();
    if (lower != id && !list.contains(lower))
      list.append(lower);
    else if (upper != id && !list.contains(upper))
      list.append(upper);
  }
  return list;
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsFromService(
    const std::shared_ptr<RemoteServiceMO>& service, const Context& context) {
  if (!service) return std::nullopt;
  std::optional<Objects> result;
  context->performAndWait([&] {
    store::FetchRequest request(ModelTypeString::RemoteObject());
    request.predicate =
        Predicate::withFormat(QStringLiteral("%K == %@"),
                              {predicate::FormatArgument(RemoteObjectAttribute::theRemoteService()),
                               predicate::FormatArgument(objectValue(service))});
    request.relationshipKeyPathsForPrefetching = remotePrefetch(false);
    request.shouldRefreshRefetchedObjects = true;
    result = runFetch(context, request);
  });
  return typed<RemoteObjectMO>(result);
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsForRemoteID(
    const std::optional<QString>& remoteID, const Context& context) {
  return remoteObjectsForRemoteID(remoteID, nullptr, context);
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsForRemoteID(
    const std::optional<QString>& remoteID, const std::shared_ptr<RemoteServiceMO>& service,
    const Context& context) {
  return remoteObjectsForRemoteIDs(remoteID ? QStringList{*remoteID} : QStringList{}, {}, service,
                                   nullptr, false, context);
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsForAlternativeRemoteID(
    const std::optional<QString>& alternativeID, const std::shared_ptr<BookMO>& containedIn,
    const Context& context) {
  return remoteObjectsForRemoteIDs({}, alternativeID ? QStringList{*alternativeID} : QStringList{},
                                   nullptr, containedIn, false, context);
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsForRemoteIDs(
    const QStringList& remoteIDs, const std::shared_ptr<RemoteServiceMO>& service,
    const std::shared_ptr<BookMO>& containedIn, bool canIgnoreCaseInsensitiveSearch,
    const Context& context) {
  return remoteObjectsForRemoteIDs(remoteIDs, {}, service, containedIn,
                                   canIgnoreCaseInsensitiveSearch, context);
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsForRemoteIDs(
    const QStringList& remoteIDs, const QStringList& alternativeRemoteIDs,
    const std::shared_ptr<RemoteServiceMO>& service, const std::shared_ptr<BookMO>& containedIn,
    bool canIgnoreCaseInsensitiveSearch, const Context& context) {
  if (remoteIDs.isEmpty() && alternativeRemoteIDs.isEmpty()) return std::nullopt;
  bool bookDeleted = false;
  std::shared_ptr<RemoteServiceMO> account = service;
  if (containedIn) {
    context->performAndWait([&] {
      bookDeleted = retainedObjectHasBeenDeleted(*containedIn);
      if (auto owner = containedIn->getRemoteService()) account = owner;
    });
    if (bookDeleted) return std::nullopt;
  }
  const QStringList ids = identifierSearchList(remoteIDs, canIgnoreCaseInsensitiveSearch);
  const QStringList altIDs =
      identifierSearchList(alternativeRemoteIDs, canIgnoreCaseInsensitiveSearch);

  Variables variables;
  if (!ids.isEmpty()) variables.insert(QStringLiteral("IDS"), identifiersValue(ids));
  if (!altIDs.isEmpty()) variables.insert(QStringLiteral("ALTIDS"), identifiersValue(altIDs));
  if (account) variables.insert(QStringLiteral("SERVICE"), objectValue(account));

  QString key = QStringLiteral("remoteObjectsForRemoteID");
  if (account) key += QStringLiteral("Service");
  if (containedIn) key += QStringLiteral("InContainer");
  if (!ids.isEmpty())
    key += ids.size() == 1 ? QStringLiteral("MatchIDSingleID") : QStringLiteral("MatchID");
  if (!altIDs.isEmpty())
    key +=
        altIDs.size() == 1 ? QStringLiteral("MatchAltIDSingleAltID") : QStringLiteral("MatchAltID");

  const auto build = [&] {
    QList<predicate::PredicatePtr> parts;
    if (!ids.isEmpty())
      parts.append(keyedPredicate(
          ids.size() == 1 ? QStringLiteral("%K == $IDS") : QStringLiteral("%K IN $IDS"),
          {QStringLiteral("remoteID")}));
    if (!altIDs.isEmpty())
      parts.append(keyedPredicate(
          altIDs.size() == 1 ? QStringLiteral("%K == $ALTIDS") : QStringLiteral("%K IN $ALTIDS"),
          {RemoteObjectAttribute::remoteAlternativeID()}));
    if (account)
      parts.append(keyedPredicate(QStringLiteral("%K == $SERVICE"),
                                  {RemoteObjectAttribute::theRemoteService()}));
    return Template{ModelTypeString::RemoteObject(), Predicate::andPredicate(parts),
                    remotePrefetch(containedIn != nullptr), true};
  };

  std::optional<List<RemoteObjectMO>> result;
  context->performAndWait([&] {
    result = typed<RemoteObjectMO>(fetchCached(context, key, build, variables));
    if (!result || !containedIn) return;
    if (result->size() == 1) {
      if (!isInBook(*result->first(), *containedIn)) result.reset();
      return;
    }
    result->removeIf([&](const auto& r) { return !isInBook(*r, *containedIn); });
  });
  return result;
}

Queries::Fetched<RemoteObjectMO> Queries::remoteObjectsWithRemoteIDPrefix(
    const std::optional<QString>& prefix, const std::shared_ptr<BookMO>& containedIn,
    const Context& context) {
  if (!prefix || prefix->isEmpty() || !containedIn) return std::nullopt;
  std::optional<List<RemoteObjectMO>> result;
  context->performAndWait([&] {
    if (retainedObjectHasBeenDeleted(*containedIn)) return;
    const auto account = containedIn->getRemoteService();
    Variables variables{{QStringLiteral("PREFIX"), basis::Value(*prefix)}};
    if (account) variables.insert(QStringLiteral("SERVICE"), objectValue(account));
    // The template with the account clause and the one without are kept apart.
    const QString key = account ? QStringLiteral("remoteObjectsForRemoteIDPrefix")
                                : QStringLiteral("remoteObjectsForRemoteIDPrefixLocal");
    result = typed<RemoteObjectMO>(fetchCached(
        context, key,
        [&] {
          QList<predicate::PredicatePtr> parts{keyedPredicate(
              QStringLiteral("%K BEGINSWITH[c] $PREFIX"), {QStringLiteral("remoteID")})};
          if (account)
            parts.append(keyedPredicate(QStringLiteral("%K == $SERVICE"),
                                        {RemoteObjectAttribute::theRemoteService()}));
          return Template{ModelTypeString::RemoteObject(), Predicate::andPredicate(parts),
                          remotePrefetch(true), true};
        },
        variables));
    if (result) result->removeIf([&](const auto& r) { return !isInBook(*r, *containedIn); });
  });
  return result;
}

} // namespace zentact
