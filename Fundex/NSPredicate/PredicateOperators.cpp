#include "Fundex/NSPredicate/PredicateOperators.h"

namespace zentact {

predicate::PredicatePtr notOf(const predicate::PredicatePtr& predicate) {
  return predicate::Predicate::notPredicate(predicate);
}

predicate::PredicatePtr andWith(const predicate::PredicatePtr& predicate,
                                const predicate::PredicatePtr& other) {
  return predicate::Predicate::andPredicate({predicate, other});
}

predicate::PredicatePtr orWith(const predicate::PredicatePtr& predicate,
                               const predicate::PredicatePtr& other) {
  return predicate::Predicate::orPredicate({predicate, other});
}

} // namespace zentact

namespace predicate {

PredicatePtr operator+(const PredicatePtr& left, const PredicatePtr& right) {
  return zentact::andWith(left, right);
}

PredicatePtr operator|(const PredicatePtr& left, const PredicatePtr& right) {
  return zentact::orWith(left, right);
}

PredicatePtr operator-(const PredicatePtr& left, const PredicatePtr& right) {
  return zentact::andWith(left, zentact::notOf(right));
}

} // namespace predicate
