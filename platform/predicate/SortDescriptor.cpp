#include "predicate/SortDescriptor.h"

#include "predicate/ValueSemantics.h"

#include "basis/time/Locale.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace predicate {

namespace {

SortDescriptor::Comparison comparisonNamed(const QString& selector) {
  using C = SortDescriptor::Comparison;
  static const struct {
    const char* name;
    C comparison;
  } kSelectors[] = {
      {"compare:", C::Compare},
      {"caseInsensitiveCompare:", C::CaseInsensitiveCompare},
      {"localizedCompare:", C::LocalizedCompare},
      {"localizedCaseInsensitiveCompare:", C::LocalizedCaseInsensitiveCompare},
      {"localizedCaseAndDiacriticInsensitiveCompare:",
       C::LocalizedCaseAndDiacriticInsensitiveCompare},
      {"localizedStandardCompare:", C::LocalizedStandardCompare},
  };
  if (selector.isEmpty()) return C::Compare;
  for (const auto& known : kSelectors)
    if (selector == QLatin1String(known.name)) return known.comparison;
  return C::Unknown;
}

// Values of kinds that do not order against each other sort by kind, so that any mix
// of values still has one consistent order.
int kindRank(const KeyValue& value) {
  if (value.isNull()) return 0;
  if (const basis::Value* v = value.valueIf()) {
    switch (v->type()) {
      case basis::Value::Type::Bool:
      case basis::Value::Type::Integer:
      case basis::Value::Type::Real:
        return 1;
      case basis::Value::Type::Date:
        return 2;
      case basis::Value::Type::String:
        return 3;
      case basis::Value::Type::Data:
        return 4;
      case basis::Value::Type::Array:
        return 5;
      case basis::Value::Type::Dictionary:
        return 6;
      case basis::Value::Type::Null:
        return 0;
    }
  }
  return value.isList() ? 5 : 7;
}

} // namespace

SortDescriptor::SortDescriptor(QString keyPath, bool ascending, QString selectorName)
    : keyPath_(std::move(keyPath)),
      ascending_(ascending),
      selector_(std::move(selectorName)),
      comparison_(comparisonNamed(selector_)) {
  const QString locale = basis::Locale::current().identifier();
  switch (comparison_) {
    case Comparison::LocalizedCompare:
      collator_.emplace(locale, basis::Collator::Options{});
      break;
    case Comparison::LocalizedCaseInsensitiveCompare:
      collator_.emplace(locale, basis::Collator::Options{basis::Collator::Strength::Secondary});
      break;
    case Comparison::LocalizedCaseAndDiacriticInsensitiveCompare:
      collator_.emplace(basis::Collator::caseAndDiacriticInsensitive(locale));
      break;
    case Comparison::LocalizedStandardCompare:
      collator_.emplace(basis::Collator::standard(locale));
      break;
    default:
      break;
  }
}

int SortDescriptor::compareObjects(const KeyValue& a, const KeyValue& b) const {
  return compareValues(basis::valueForKeyPath(a, keyPath_), basis::valueForKeyPath(b, keyPath_));
}

int SortDescriptor::compareValues(const KeyValue& a, const KeyValue& b) const {
  if (comparison_ == Comparison::Unknown)
    throw EvaluationException(QLatin1String("unknown comparison selector \"") + selector_ +
                              QLatin1Char('"'));
  int result = 0;
  const basis::Value* x = a.valueIf();
  const basis::Value* y = b.valueIf();
  if (x && y && x->isString() && y->isString()) {
    if (collator_)
      result = collator_->compare(*x->stringIf(), *y->stringIf());
    else
      result = *detail::orderValues(a, b,
                                    comparison_ == Comparison::CaseInsensitiveCompare
                                        ? Options(CaseInsensitive)
                                        : Options(0));
  } else if (const std::optional<int> order = detail::orderValues(a, b, 0)) {
    result = *order;
  } else {
    result = kindRank(a) - kindRank(b);
  }
  result = result < 0 ? -1 : (result > 0 ? 1 : 0);
  return ascending_ ? result : -result;
}

bool SortDescriptor::operator==(const SortDescriptor& other) const {
  if (keyPath_ != other.keyPath_ || ascending_ != other.ascending_ ||
      comparison_ != other.comparison_)
    return false;
  return comparison_ != Comparison::Unknown || selector_ == other.selector_;
}

QList<KeyValue> sortedArray(const QList<KeyValue>& objects,
                            const QList<SortDescriptor>& descriptors) {
  for (const SortDescriptor& descriptor : descriptors)
    if (descriptor.comparison() == SortDescriptor::Comparison::Unknown)
      throw EvaluationException(QLatin1String("unknown comparison selector \"") +
                                descriptor.selectorName() + QLatin1Char('"'));
  const qsizetype count = objects.size();
  const qsizetype width = descriptors.size();
  std::vector<KeyValue> keys(static_cast<size_t>(count * width));
  for (qsizetype i = 0; i < count; ++i)
    for (qsizetype d = 0; d < width; ++d)
      keys[static_cast<size_t>(i * width + d)] =
          basis::valueForKeyPath(objects[i], descriptors[d].keyPath());
  std::vector<qsizetype> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    for (qsizetype d = 0; d < width; ++d) {
      const int c = descriptors[d].compareValues(keys[static_cast<size_t>(a * width + d)],
                                                 keys[static_cast<size_t>(b * width + d)]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  QList<KeyValue> out;
  out.reserve(count);
  for (const qsizetype i : order) out.append(objects[i]);
  return out;
}

} // namespace predicate
