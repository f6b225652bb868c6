#pragma once
// The shared pattern of the cached fetches of Queries: build a template once per context
// and key, take a copy, substitute the variables, fetch, and read the result as typed
// records. Internal to the Queries sources.

#include "ZentactModel/Store/ContextExtras.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentact::queries {

using Objects = QList<store::ManagedObjectPtr>;

// An object (a record, a set of records) as a predicate value.
inline basis::KeyValue objectValue(const store::ManagedObjectPtr& object) {
  return basis::KeyValue(basis::KeyValueObject(object));
}
template <class T>
basis::KeyValue objectsValue(const QList<std::shared_ptr<T>>& objects) {
  basis::KeyValue::List list;
  for (const auto& o : objects) list.append(objectValue(o));
  return basis::KeyValue(std::move(list));
}

// The keys go into the format's %K in order.
predicate::PredicatePtr keyedPredicate(const QString& format, const QStringList& keys);

struct Template {
  Template(QString entity, predicate::PredicatePtr predicate = nullptr, QStringList prefetch = {},
           bool refresh = false)
      : entity(std::move(entity)),
        predicate(std::move(predicate)),
        prefetch(std::move(prefetch)),
        refresh(refresh) {}
  QString entity;
  predicate::PredicatePtr predicate;
  QStringList prefetch;
  bool refresh = false;
};
store::FetchRequest makeRequest(const Template& t);

// Runs the request; none when the fetch fails (unknown key, store failure).
std::optional<Objects> runFetch(const store::ManagedObjectContextPtr& context,
                                const store::FetchRequest& request);
// The cached template's copy with the variables substituted (none: the template's
// predicate unchanged), fetched.
std::optional<Objects> fetchCached(const store::ManagedObjectContextPtr& context,
                                   const QString& key, const std::function<Template()>& build,
                                   const std::optional<predicate::Variables>& variables,
                                   const std::function<void(store::FetchRequest&)>& adjust = {});

template <class T>
QList<std::shared_ptr<T>> typed(const Objects& objects) {
  QList<std::shared_ptr<T>> out;
  out.reserve(objects.size());
  for (const auto& o : objects)
    if (auto t = std::dynamic_pointer_cast<T>(o)) out.append(std::move(t));
  return out;
}
template <class T>
std::optional<QList<std::shared_ptr<T>>> typed(const std::optional<Objects>& objects) {
  if (!objects) return std::nullopt;
  return typed<T>(*objects);
}
template <class T>
std::shared_ptr<T> firstTyped(const std::optional<Objects>& objects) {
  if (!objects || objects->isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<T>(objects->first());
}

} // namespace zentact::queries
