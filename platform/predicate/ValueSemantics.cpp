#include "predicate/ValueSemantics.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Normalization.h"

#include <cmath>
#include <cstdint>

namespace predicate::detail {

namespace {

struct Number {
  enum Kind { Signed, Unsigned, Real } kind;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  double d = 0;
};

std::optional<Number> numberOf(const basis::Value& value) {
  if (value.isBool()) return Number{Number::Signed, *value.toBool() ? 1 : 0};
  if (value.isUnsigned()) return Number{Number::Unsigned, 0, *value.toUInt64()};
  if (value.isInteger()) return Number{Number::Signed, *value.toInt64()};
  if (value.isReal()) return Number{Number::Real, 0, 0, *value.toDouble()};
  return std::nullopt;
}

template <class T>
int sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::optional<int> compareNumbers(const Number& a, const Number& b) {
  if (a.kind == Number::Real || b.kind == Number::Real) {
    auto wide = [](const Number& n) -> long double {
      return n.kind == Number::Real       ? n.d
             : n.kind == Number::Unsigned ? static_cast<long double>(n.u)
                                          : n.s;
    };
    const long double x = wide(a), y = wide(b);
    if (std::isnan(x) || std::isnan(y)) return std::nullopt;
    return sign(x, y);
  }
  auto exact = [](const Number& n) -> __int128 {
    return n.kind == Number::Unsigned ? __int128(n.u) : __int128(n.s);
  };
  return sign(exact(a), exact(b));
}

} // namespace

KeyValue::List collectionElements(const KeyValue& collection) {
  if (const KeyValue::List* list = collection.listIf()) return *list;
  KeyValue::List out;
  if (const basis::Value* value = collection.valueIf()) {
    if (const basis::Value::Array* array = value->arrayIf()) {
      out.reserve(array->size());
      for (const basis::Value& element : *array) out.append(KeyValue(element));
      return out;
    }
  }
  if (!collection.isNull()) out.append(collection);
  return out;
}

QString preparedText(QStringView text, Options options) {
  if (options & Normalized) return text.toString();
  basis::FoldOptions fold = 0;
  if (options & CaseInsensitive) fold |= basis::FoldCase;
  if (options & DiacriticInsensitive) fold |= basis::FoldDiacritics;
  return fold ? basis::folded(text, fold) : basis::normalized(text, basis::NormalizationForm::NFC);
}

std::optional<int> orderValues(const KeyValue& a, const KeyValue& b, Options options) {
  const basis::Value* x = a.valueIf();
  const basis::Value* y = b.valueIf();
  if (!x || !y || x->isNull() || y->isNull()) return std::nullopt;
  if (const auto m = numberOf(*x)) {
    if (const auto n = numberOf(*y)) return compareNumbers(*m, *n);
    return std::nullopt;
  }
  if (x->isDate() && y->isDate()) return sign(*x->toDate(), *y->toDate());
  if (x->isString() && y->isString()) {
    const int c =
        preparedText(*x->stringIf(), options).compare(preparedText(*y->stringIf(), options));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return std::nullopt;
}

bool equalValues(const KeyValue& a, const KeyValue& b, Options options) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const basis::Value* x = a.valueIf();
  const basis::Value* y = b.valueIf();
  if (x && y) {
    if (x->isString() && y->isString()) {
      if (options & Normalized) return *x->stringIf() == *y->stringIf();
      basis::FoldOptions fold = 0;
      if (options & CaseInsensitive) fold |= basis::FoldCase;
      if (options & DiacriticInsensitive) fold |= basis::FoldDiacritics;
      return fold ? basis::equalFolded(*x->stringIf(), *y->stringIf(), fold)
                  : basis::canonicallyEqual(*x->stringIf(), *y->stringIf());
    }
    const auto m = numberOf(*x), n = numberOf(*y);
    if (m && n) return compareNumbers(*m, *n) == 0;
  }
  return a == b;
}

} // namespace predicate::detail
