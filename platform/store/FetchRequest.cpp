#include "store/FetchRequest.h"

namespace store {

namespace {

predicate::PredicatePtr both(const predicate::PredicatePtr& a, predicate::PredicatePtr b) {
  return a ? predicate::Predicate::andPredicate({a, std::move(b)}) : b;
}

predicate::PredicatePtr equals(const QString& keyPath, basis::KeyValue value) {
  return predicate::ComparisonPredicate::make(predicate::Expression::keyPath(keyPath),
                                              predicate::Expression::constant(std::move(value)),
                                              predicate::Operator::EqualTo);
}

} // namespace

FetchRequest& FetchRequest::where(const QString& key, const basis::Value& value) {
  predicate = both(predicate, equals(key, basis::KeyValue(value)));
  return *this;
}

FetchRequest& FetchRequest::where(const QString& key, const ObjectID& id) {
  if (id.isNull()) {
    predicate = both(predicate, equals(key, basis::KeyValue(basis::Value())));
  } else {
    const QString path = key == QLatin1String("self") ? QStringLiteral("objectID")
                                                      : key + QStringLiteral(".objectID");
    predicate =
        both(predicate, equals(path, basis::KeyValue(basis::Value(id.uriRepresentation()))));
  }
  return *this;
}

FetchRequest& FetchRequest::sortedBy(const QString& key, bool ascending) {
  sortDescriptors.append(predicate::SortDescriptor(key, ascending));
  return *this;
}

} // namespace store
