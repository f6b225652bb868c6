#pragma once
// Short forms for combining predicates in filters and queries. Each result is a new
// compound predicate; the operands are not changed.
//   p + q   AND(p, q)
//   p | q   OR(p, q)
//   p - q   AND(p, NOT q)
// Negation is notOf(p): an operator! on the predicate pointer type would take over
// every null check of a predicate pointer. Any thread.

#include "predicate/Predicate.h"

namespace zentact {

predicate::PredicatePtr notOf(const predicate::PredicatePtr& predicate);
predicate::PredicatePtr andWith(const predicate::PredicatePtr& predicate,
                                const predicate::PredicatePtr& other);
predicate::PredicatePtr orWith(const predicate::PredicatePtr& predicate,
                               const predicate::PredicatePtr& other);

} // namespace zentact

namespace predicate {

// Found by argument-dependent lookup on predicate pointers.
PredicatePtr operator+(const PredicatePtr& left, const PredicatePtr& right);
PredicatePtr operator|(const PredicatePtr& left, const PredicatePtr& right);
PredicatePtr operator-(const PredicatePtr& left, const PredicatePtr& right);

} // namespace predicate
