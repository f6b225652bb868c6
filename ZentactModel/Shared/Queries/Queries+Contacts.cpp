// The fetches of cards and book groups: by book, by link set, by tags and by name.
#include "Queries.h"

#include "QueriesSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"

namespace zentact {

using namespace queries;
using predicate::FormatArgument;
using predicate::Predicate;
using predicate::Variables;

namespace {

constexpr int kGroupContactType = 2;
constexpr int kOrganizationContactType = 1;
constexpr int kOrganizationFieldType = 14;

Template cards(const QString& format, const QStringList& keys, QStringList prefetch = {}) {
  return Template{ModelTypeString::Contact(), keyedPredicate(format, keys), std::move(prefetch)};
}

std::optional<Objects> fetchUncached(const Queries::Context& context,
                                     const predicate::PredicatePtr& predicate,
                                     const QStringList& prefetch = {}) {
  return runFetch(context, makeRequest(Template{ModelTypeString::Contact(), predicate, prefetch}));
}

} // namespace

Queries::Fetched<ContactMO> Queries::objectsInContainer(const std::shared_ptr<BookMO>& container,
                                                        const Context& context) {
  if (!container) return std::nullopt;
  return typed<ContactMO>(fetchCached(
      context, QStringLiteral("objectsInContainer"),
      [] {
        return cards(QStringLiteral("%K == $CONTAINER"),
                     {CommonChildAttribute::parentContainerDirect()});
      },
      Variables{{QStringLiteral("CONTAINER"), objectValue(container)}}));
}

Queries::Fetched<BookGroupMO> Queries::groupsFromService(
    const std::shared_ptr<RemoteServiceMO>& service, const Context& context) {
  if (!service) return std::nullopt;
  return typed<BookGroupMO>(fetchCached(
      context, QStringLiteral("groupsFromService"),
      [] {
        return Template{
            ModelTypeString::BookGroup(),
            keyedPredicate(QStringLiteral("%K == $SERVICE"), {QStringLiteral("ownerID")})};
      },
      Variables{{QStringLiteral("SERVICE"), basis::Value(service->uid())}}));
}

Queries::Fetched<ContactMO> Queries::allContactsWithLinkIDSet(const std::optional<QString>& linkID,
                                                              const Context& context) {
  const QString key = ContactAttribute::localLinkID();
  const auto predicate = linkID
                             ? Predicate::withFormat(QStringLiteral("%K == %@"),
                                                     {FormatArgument(key), FormatArgument(*linkID)})
                             : keyedPredicate(QStringLiteral("%K != nil"), {key});
  return typed<ContactMO>(fetchUncached(
      context, predicate, {ContactAttribute::fields(), CommonDataAttribute::objectInfo()}));
}

Queries::Fetched<ContactMO> Queries::groupContactsFromContainer(
    const std::shared_ptr<BookMO>& container, const Context& context) {
  if (!container) return std::nullopt;
  return typed<ContactMO>(fetchCached(
      context, QStringLiteral("groupContactsFromContainer"),
      [] {
        return Template{
            ModelTypeString::Contact(),
            Predicate::withFormat(
                QStringLiteral("(%K == %d) AND (%K == $container)"),
                {FormatArgument(ContactAttribute::contactType()), FormatArgument(kGroupContactType),
                 FormatArgument(CommonChildAttribute::parentContainerDirect())}),
            {ContactAttribute::fields()}};
      },
      Variables{{QStringLiteral("container"), objectValue(container)}}));
}

Queries::Fetched<ContactMO> Queries::groupContactsFromContainers(const List<BookMO>& containers,
                                                                 const Context& context) {
  return typed<ContactMO>(fetchCached(
      context, QStringLiteral("groupContactsFromContainers"),
      [] {
        return Template{
            ModelTypeString::Contact(),
            Predicate::withFormat(
                QStringLiteral("(%K == %d) AND (%K IN $containers)"),
                {FormatArgument(ContactAttribute::contactType()), FormatArgument(kGroupContactType),
                 FormatArgument(CommonChildAttribute::parentContainerDirect())}),
            {ContactAttribute::fields()}};
      },
      Variables{{QStringLiteral("containers"), objectsValue(containers)}}));
}

Queries::Fetched<ContactMO> Queries::contactsWithTagsFromContainer(
    const std::shared_ptr<BookMO>& container, const Context& context) {
  if (!container) return std::nullopt;
  return typed<ContactMO>(fetchCached(
      context, QStringLiteral("contactsWithTagsFromContainer"),
      [] {
        return cards(QStringLiteral("(%K != nil) AND (%K == $container)"),
                     {CommonDataAttribute::tags(), CommonChildAttribute::parentContainerDirect()},
                     {CommonDataAttribute::objectInfo()});
      },
      Variables{{QStringLiteral("container"), objectValue(container)}}));
}

Queries::Fetched<ContactMO> Queries::contactsWithTagsFromContainers(const List<BookMO>& containers,
                                                                    const Context& context) {
  return typed<ContactMO>(fetchCached(
      context, QStringLiteral("contactsWithTagsFromContainers"),
      [] {
        return cards(QStringLiteral("(%K != nil) AND (%K IN $containers)"),
                     {CommonDataAttribute::tags(), CommonChildAttribute::parentContainerDirect()},
                     {CommonDataAttribute::objectInfo()});
      },
      Variables{{QStringLiteral("containers"), objectsValue(containers)}}));
}

Queries::Fetched<ContactMO> Queries::allObjectsWithTags(const Context& context) {
  return typed<ContactMO>(fetchUncached(
      context, keyedPredicate(QStringLiteral("(%K != nil) OR (%K != nil)"),
                              {CommonDataAttribute::tags(), CommonDataAttribute::localTags()})));
}

Queries::Fetched<ContactMO> Queries::contactsWithLocalTag(const QString& tag,
                                                          const Context& context) {
  auto found = typed<ContactMO>(fetchUncached(
      context, keyedPredicate(QStringLiteral("%K != nil"), {CommonDataAttribute::localTags()})));
  if (found)
    found->removeIf([&](const auto& card) {
      const auto tags = card->localTagsUnarchived();
      return !tags || !tags->contains(tag);
    });
  return found;
}

predicate::PredicatePtr Queries::contactsWithNamePredicate(const QString& name) {
  const QString first = ContactAttribute::firstName();
  const QString middle = ContactAttribute::middleName();
  const QString last = ContactAttribute::lastName();
  QList<predicate::PredicatePtr> clauses;
  const auto one = [&](const QString& key, const QString& value) {
    clauses.append(Predicate::withFormat(QStringLiteral("%K ==[cd] %@"),
                                         {FormatArgument(key), FormatArgument(value)}));
  };
  const auto pair = [&](const QString& k1, const QString& v1, const QString& k2,
                        const QString& v2) {
    clauses.append(Predicate::withFormat(
        QStringLiteral("(%K ==[cd] %@) && (%K ==[cd] %@)"),
        {FormatArgument(k1), FormatArgument(v1), FormatArgument(k2), FormatArgument(v2)}));
  };

  const QStringList words = name.split(QLatin1Char(' '));
  if (words.size() == 1) {
    one(first, words.first());
    one(last, words.first());
  } else {
    const QString f = words.first();
    const QString l = words.last();
    pair(first, f, last, l);
    pair(first, l, last, f);
    if (words.size() >= 3) {
      const QString rest = words.mid(1).join(QLatin1Char(' '));
      const QString penultimate = words.at(words.size() - 2);
      const QString middleWords = words.mid(1, words.size() - 2).join(QLatin1Char(' '));
      pair(first, f, last, rest);
      pair(first, rest, last, f);
      pair(first, penultimate, last, l);
      pair(first, l, last, penultimate);
      pair(first, f, middle, middleWords);
      pair(middle, middleWords, last, l);
      pair(first, l, middle, middleWords);
      pair(middle, middleWords, last, f);
    }
  }
  clauses.append(Predicate::withFormat(
      QStringLiteral(
          "(%K == %d) AND (SUBQUERY(%K, $field, ($field.%K == %d) && ($field.%K.length > 0 "
          "&& $field.%K ==[cd] %@)).@count != 0)"),
      {FormatArgument(ContactAttribute::contactType()), FormatArgument(kOrganizationContactType),
       FormatArgument(ContactAttribute::fields()), FormatArgument(FieldAttribute::fieldType()),
       FormatArgument(kOrganizationFieldType), FormatArgument(FieldAttribute::fieldString()),
       FormatArgument(FieldAttribute::fieldString()), FormatArgument(name)}));
  return Predicate::orPredicate(clauses);
}

Queries::Fetched<ContactMO> Queries::contactsWithName(const std::optional<QString>& name,
                                                      const Context& context,
                                                      long long fetchLimit) {
  if (!name) return std::nullopt;
  store::FetchRequest request(ModelTypeString::Contact());
  request.predicate = contactsWithNamePredicate(*name);
  if (fetchLimit > 0) {
    request.fetchLimit = fetchLimit;
    request.fetchBatchSize = fetchLimit;
  }
  return typed<ContactMO>(runFetch(context, request));
}

} // namespace zentact
