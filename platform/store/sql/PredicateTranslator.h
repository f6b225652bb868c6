#pragma once
// Internal to the store: a predicate's syntax tree as a SQL WHERE fragment over an
// entity's root table, with every constant as a bound parameter.
//
// The in-memory evaluator is the reference. A translation never drops a row the
// evaluator would accept: each node is either translated exactly, or left out (an AND
// keeps its translated parts; an OR or NOT with a part left out is left out whole), so
// the rows SQL gives are a superset, which the evaluator then checks. `exact` says the
// fragment selects exactly the rows the evaluator accepts, so the check can be skipped.
//
// Translated: comparisons of an attribute of the entity (or of the destination of one
// to-one relationship, "person.name") with a constant: ==, !=, <, <=, >, >= on numbers,
// bools and dates; ==, != , BEGINSWITH, CONTAINS, MATCHES, IN on texts with [c], [d]
// and [n] (through the registered zfold and zregexp functions); IN and BETWEEN on
// numbers; == and != nil; "objectID", "<to-one>", "<to-one>.objectID" and SELF against
// IDs (ObjectIDConstant), their URIs and store objects of any context, by ID; TRUEPREDICATE and FALSEPREDICATE; AND, OR, NOT.
// Everything else (to-many paths, ANY/ALL, LIKE, ENDSWITH, text ordering, variables,
// functions, subqueries, blocks) is "no translation".
//
// Pure functions, any thread.

#include "basis/values/Value.h"
#include "predicate/Predicate.h"
#include "predicate/SortDescriptor.h"
#include "store/model/Model.h"

#include <QString>

#include <optional>

namespace store::sql {

class Schema;

struct Translation {
  QString where;
  basis::Value::Array bindings;
  bool exact = true;
  // A comparison reads a related row: the fragment sees the stored related row, so
  // it does not hold for unsaved changes of related objects.
  bool throughRelationships = false;
};

// None when nothing of the predicate translates (every row is a candidate).
std::optional<Translation> translatePredicate(const predicate::Predicate& predicate,
                                              const EntityDescription* entity,
                                              const QString& storeIdentifier, const Schema& schema);

// An ORDER BY fragment that orders rows as the descriptors order objects, or none when
// one of them needs memory (key paths through relationships, localized comparisons).
std::optional<QString> translateSort(const QList<predicate::SortDescriptor>& descriptors,
                                     const EntityDescription* entity, const Schema& schema);

} // namespace store::sql
