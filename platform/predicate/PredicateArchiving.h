#pragma once
// Predicates in keyed archives (basis::KeyedArchiver): smart groups, automation rules and
// saved filters store their predicates this way.
//
// The classes are "NSComparisonPredicate", "NSCompoundPredicate", "NSTruePredicate",
// "NSFalsePredicate" (each an "NSPredicate") and "NSExpression"; operator, modifier,
// option, compound and expression type numbers are stored as numbers. Constants are
// stored as property-list values; a predicate holding an object constant (a store
// object) or a block cannot be archived.
//
// A predicate read from an archive refuses to evaluate until allowEvaluation() is called
// on it: stored data decides what it tests, so the reader states that it trusts it.
//
// Thread-safety: any thread; registration happens once, on first use.

#include "predicate/Predicate.h"

#include <QByteArray>
#include <QStringList>

namespace predicate {

// Registers the classes with basis::ArchiveRegistry::shared(); later calls do nothing.
void registerArchiveClasses();
// The class names to allow when reading archives that may hold predicates (registers
// the classes first).
const QStringList& archiveClassNames();

// Throws basis::ArchiveException for a predicate that cannot be archived.
QByteArray archivedData(const PredicatePtr& predicate);
// The predicate under the archive's root, with evaluation not yet allowed; null when the
// archive holds none. Throws basis::ArchiveException for damaged or foreign data and for
// an archive whose root is no predicate.
PredicatePtr unarchivedPredicate(const QByteArray& data);

} // namespace predicate
