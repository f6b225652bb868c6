#pragma once
// Internal to the predicate library: how two values compare, shared by the evaluator
// and the sort descriptors, so that a predicate and a sort agree on what is equal and
// what comes first. Pure functions, any thread.

#include "predicate/Predicate.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace predicate::detail {

// The elements a collection value stands for: a list or a Value array element by
// element, any other value as itself, nothing as no elements.
KeyValue::List collectionElements(const KeyValue& collection);

// The text a string operator works on: folded as the options ask (case, diacritics), in
// NFC without options (canonically equivalent texts compare equal), unchanged with
// Normalized.
QString preparedText(QStringView text, Options options);

// -1, 0 or 1 for two values of kinds that order: numbers and bools by value (true is 1),
// dates by instant, strings by their prepared texts' UTF-16 units. None for nil and for
// values of kinds that do not order against each other.
std::optional<int> orderValues(const KeyValue& a, const KeyValue& b, Options options);

// Equality as the == operator sees it: nil equals only nil, numbers and bools by value,
// strings by prepared text, dates by instant, everything else by basis::KeyValue ==.
bool equalValues(const KeyValue& a, const KeyValue& b, Options options);

} // namespace predicate::detail
