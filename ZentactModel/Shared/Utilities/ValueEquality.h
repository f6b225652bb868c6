#pragma once
// Equality of values read from the store, preferences and servers, where a missing
// text, array or attributed string equals an empty one, and chosen dictionary keys can
// be left out. A null basis::Value stands for "none".
//
// Deep equality (valuesEqual) decides by the first rule that applies: exactly one none
// is unequal; both none is equal; two arrays, dictionaries, strings compare by their own
// rules below; a string never equals a non-string; otherwise plain object equality
// (numbers by numeric value, so 1 equals 1.0; dates by instant; data by bytes).
// Array elements and dictionary values compare with plain object equality, not deeply.
// Ignored keys apply only to the top-level dictionary.
//
// Pure functions; any thread.

#include "basis/values/AttributedString.h"
#include "basis/values/Value.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

// Plain object equality: numbers by value across integer and real, collections element
// by element with the same rule, everything else by basis::Value equality.
bool objectsEqual(const basis::Value& a, const basis::Value& b);

bool valuesEqual(const basis::Value& a, const basis::Value& b);
bool valuesEqualIgnoringKeys(const basis::Value& a, const basis::Value& b,
                             const QSet<QString>& ignoredKeys);
// None counts as an empty array.
bool arraysEqual(const basis::Value& a, const basis::Value& b);
// None does not equal an empty dictionary; two nones are equal.
bool dictionariesEqual(const basis::Value& a, const basis::Value& b);
bool dictionariesEqualIgnoringKeys(const basis::Value& a, const basis::Value& b,
                                   const QSet<QString>& ignoredKeys);
// A null QString is none; none equals the empty text. Different lengths never match.
bool stringsEqual(const QString& a, const QString& b);
bool stringsEqualCaseInsensitive(const QString& a, const QString& b);
bool attributedStringsEqual(const std::optional<basis::AttributedString>& a,
                            const std::optional<basis::AttributedString>& b);
// Equal ignoring case after dropping the alpha pair of a 9-character "#RRGGBBAA".
bool hexColorStringEqual(const QString& a, const QString& b);

// None counts as an empty set.
template <class T>
bool setsEqual(const std::optional<QSet<T>>& a, const std::optional<QSet<T>>& b) {
  const qsizetype na = a ? a->size() : 0, nb = b ? b->size() : 0;
  if (na != nb) return false;
  if (na == 0) return true;
  return *a == *b;
}

// The same objects (by identity) in any order; multiplicity is not compared.
template <class T>
bool arraysIdentical(const QList<std::shared_ptr<T>>& a, const QList<std::shared_ptr<T>>& b) {
  if (a.size() != b.size()) return false;
  const auto holds = [](const QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& x) {
    for (const auto& item : list)
      if (item.get() == x.get()) return true;
    return false;
  };
  for (const auto& x : b)
    if (!holds(a, x)) return false;
  for (const auto& x : a)
    if (!holds(b, x)) return false;
  return true;
}

// A new random UUID in upper-case canonical text (36 characters).
QString generateUUID();

} // namespace zentact
