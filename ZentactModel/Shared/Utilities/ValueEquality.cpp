#include "ZentactModel/Shared/Utilities/ValueEquality.h"

#include <QUuid>

namespace zentact {

using basis::Value;

bool objectsEqual(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    if (a.isInteger() && b.isInteger()) return a == b;
    const auto x = a.toDouble(), y = b.toDouble();
    // An integer too large for a double equals no real.
    return x && y && *x == *y;
  }
  if (const auto* x = a.arrayIf()) {
    const auto* y = b.arrayIf();
    if (!y || x->size() != y->size()) return false;
    for (qsizetype i = 0; i < x->size(); ++i)
      if (!objectsEqual((*x)[i], (*y)[i])) return false;
    return true;
  }
  if (const auto* x = a.dictionaryIf()) {
    const auto* y = b.dictionaryIf();
    if (!y || x->size() != y->size()) return false;
    for (auto it = x->cbegin(); it != x->cend(); ++it) {
      const auto other = y->constFind(it.key());
      if (other == y->cend() || !objectsEqual(it.value(), other.value())) return false;
    }
    return true;
  }
  return a == b;
}

bool valuesEqual(const Value& a, const Value& b) {
  return valuesEqualIgnoringKeys(a, b, {});
}

bool valuesEqualIgnoringKeys(const Value& a, const Value& b, const QSet<QString>& ignoredKeys) {
  if (a.isNull() != b.isNull()) return false;
  if (a.isNull()) return true;
  if (a.isArray() && b.isArray()) return arraysEqual(a, b);
  if (a.isDictionary() && b.isDictionary()) return dictionariesEqualIgnoringKeys(a, b, ignoredKeys);
  if (a.isString() && b.isString()) return stringsEqual(*a.stringIf(), *b.stringIf());
  if (a.isString() != b.isString()) return false;
  return objectsEqual(a, b);
}

bool arraysEqual(const Value& a, const Value& b) {
  const qsizetype na = a.isArray() ? a.size() : 0, nb = b.isArray() ? b.size() : 0;
  if (na != nb) return false;
  if (na == 0) return true;
  return objectsEqual(a, b);
}

bool dictionariesEqual(const Value& a, const Value& b) {
  return dictionariesEqualIgnoringKeys(a, b, {});
}

bool dictionariesEqualIgnoringKeys(const Value& a, const Value& b,
                                   const QSet<QString>& ignoredKeys) {
  if (a.isNull() != b.isNull()) return false;
  if (a.isNull()) return true;
  const auto* x = a.dictionaryIf();
  const auto* y = b.dictionaryIf();
  if (!x || !y) return false;
  if (ignoredKeys.isEmpty()) {
    if (x->size() != y->size()) return false;
    return x->isEmpty() || objectsEqual(a, b);
  }
  const auto walk = [&ignoredKeys](const Value::Dictionary& from, const Value::Dictionary& to) {
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
      if (ignoredKeys.contains(it.key())) continue;
      if (!valuesEqual(it.value(), to.value(it.key()))) return false;
    }
    return true;
  };
  return walk(*x, *y) && walk(*y, *x);
}

bool stringsEqual(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  return a.isEmpty() || a == b;
}

bool stringsEqualCaseInsensitive(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  return a.isEmpty() || a.compare(b, Qt::CaseInsensitive) == 0;
}

bool attributedStringsEqual(const std::optional<basis::AttributedString>& a,
                            const std::optional<basis::AttributedString>& b) {
  const qsizetype na = a ? a->length() : 0, nb = b ? b->length() : 0;
  if (na != nb) return false;
  return na == 0 || *a == *b;
}

bool hexColorStringEqual(const QString& a, const QString& b) {
  const auto opaque = [](const QString& s) { return s.size() == 9 ? s.left(7) : s; };
  const QString x = opaque(a), y = opaque(b);
  if (x.size() != y.size()) return false;
  return x.isEmpty() || x.compare(y, Qt::CaseInsensitive) == 0;
}

QString generateUUID() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace zentact
