#include "basis/kvc/KeyValueCoding.h"

#include <QSet>

#include <limits>
#include <set>

namespace basis {

namespace {

const QString kSelf = QStringLiteral("self");
const QString kLength = QStringLiteral("length");

// Elements of a collection for an operator; none when the target is no array or list.
std::optional<KeyValue::List> elementsOf(const KeyValue& target) {
  if (const auto* list = target.listIf()) return *list;
  if (const Value* value = target.valueIf(); value && value->isArray()) {
    KeyValue::List elements;
    elements.reserve(value->size());
    for (const Value& element : *value->arrayIf()) elements.append(element);
    return elements;
  }
  return std::nullopt;
}

// A list of plain Values becomes a Value array; otherwise it stays a list.
KeyValue collapsed(KeyValue::List list) {
  Value::Array array;
  array.reserve(list.size());
  for (const KeyValue& element : list) {
    const Value* value = element.valueIf();
    if (!value) return KeyValue(std::move(list));
    array.append(*value);
  }
  return Value(std::move(array));
}

std::optional<long double> numberOf(const Value& value) {
  if (value.isReal()) return *value.toDouble();
  if (const auto i = value.toInt64()) return static_cast<long double>(*i);
  if (const auto u = value.toUInt64()) return static_cast<long double>(*u);
  return std::nullopt;
}

const Value& numericTerm(const KeyValue& term, const QString& op) {
  static const Value zero(0);
  const Value* value = term.valueIf();
  if (term.isNull()) return zero;
  if (!value || !value->isNumber()) throw KeyValueException(op + QLatin1String(" needs numbers"));
  return *value;
}

KeyValue sumOf(const KeyValue::List& terms, const QString& op) {
  std::int64_t integerSum = 0;
  bool integral = true;
  long double realSum = 0;
  for (const KeyValue& term : terms) {
    const Value& value = numericTerm(term, op);
    realSum += *numberOf(value);
    const auto i = value.toInt64();
    if (integral && i && !value.isReal() && !__builtin_add_overflow(integerSum, *i, &integerSum))
      continue;
    integral = false;
  }
  if (integral) return Value(static_cast<long long>(integerSum));
  return Value(static_cast<double>(realSum));
}

// Negative, zero or positive; throws for values that do not compare.
int compareForOperator(const Value& a, const Value& b, const QString& op) {
  if (a.isNumber() && b.isNumber()) {
    const long double x = *numberOf(a), y = *numberOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.isString() && b.isString()) return a.stringIf()->compare(*b.stringIf());
  if (a.isDate() && b.isDate()) {
    const auto order = *a.toDate() <=> *b.toDate();
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  throw KeyValueException(op + QLatin1String(" cannot compare ") +
                          QLatin1String(Value::typeName(a.type())) + QLatin1String(" with ") +
                          QLatin1String(Value::typeName(b.type())));
}

KeyValue extremeOf(const KeyValue::List& terms, const QString& op, bool wantMax) {
  const Value* best = nullptr;
  for (const KeyValue& term : terms) {
    if (term.isNull()) continue;
    const Value* value = term.valueIf();
    if (!value) throw KeyValueException(op + QLatin1String(" cannot compare objects"));
    if (!best) {
      best = value;
      continue;
    }
    const int order = compareForOperator(*value, *best, op);
    if (wantMax ? order > 0 : order < 0) best = value;
  }
  return best ? KeyValue(*best) : KeyValue();
}

KeyValue unionOf(const KeyValue::List& terms, bool distinct) {
  KeyValue::List out;
  QSet<Value> seenValues;
  std::set<const KeyValueCoding*> seenObjects;
  for (const KeyValue& term : terms) {
    if (term.isNull()) continue;
    if (distinct) {
      if (const Value* value = term.valueIf()) {
        if (seenValues.contains(*value)) continue;
        seenValues.insert(*value);
      } else if (const auto object = term.objectIf()) {
        if (!seenObjects.insert(object.get()).second) continue;
      } else if (out.contains(term)) {
        continue;
      }
    }
    out.append(term);
  }
  return collapsed(std::move(out));
}

KeyValue applyOperator(const KeyValue& target, const QString& op, const QString& rightPath) {
  if (op == QLatin1String("@count")) {
    if (const Value* value = target.valueIf(); value && value->isDictionary())
      return Value(static_cast<long long>(value->size()));
  }
  const auto elements = elementsOf(target);
  if (!elements) throw KeyValueException(op + QLatin1String(" needs an array or a to-many list"));
  if (op == QLatin1String("@count")) return Value(static_cast<long long>(elements->size()));

  KeyValue::List terms;
  terms.reserve(elements->size());
  for (const KeyValue& element : *elements)
    terms.append(rightPath.isEmpty() ? element : valueForKeyPath(element, rightPath));

  if (op == QLatin1String("@sum")) return sumOf(terms, op);
  if (op == QLatin1String("@avg")) {
    if (terms.isEmpty()) return Value(0.0);
    long double sum = 0;
    for (const KeyValue& term : terms) sum += *numberOf(numericTerm(term, op));
    return Value(static_cast<double>(sum / terms.size()));
  }
  if (op == QLatin1String("@min")) return extremeOf(terms, op, false);
  if (op == QLatin1String("@max")) return extremeOf(terms, op, true);
  if (op == QLatin1String("@unionOfObjects")) return unionOf(terms, false);
  if (op == QLatin1String("@distinctUnionOfObjects")) return unionOf(terms, true);
  throw KeyValueException(QLatin1String("unknown collection operator ") + op);
}

} // namespace

bool KeyValue::isNull() const {
  if (const Value* value = valueIf()) return value->isNull();
  if (const auto* object = std::get_if<KeyValueObject>(&v_)) return !*object;
  return false;
}

KeyValueObject KeyValue::objectIf() const {
  if (const auto* object = std::get_if<KeyValueObject>(&v_)) return *object;
  return nullptr;
}

std::optional<Value> KeyValue::toValue() const {
  if (const Value* value = valueIf()) return *value;
  if (const List* list = listIf()) {
    Value::Array array;
    array.reserve(list->size());
    for (const KeyValue& element : *list) {
      auto converted = element.toValue();
      if (!converted) return std::nullopt;
      array.append(std::move(*converted));
    }
    return Value(std::move(array));
  }
  if (!objectIf()) return Value();
  return std::nullopt;
}

bool KeyValue::operator==(const KeyValue& other) const {
  if (v_.index() != other.v_.index()) return false;
  if (const Value* value = valueIf()) return *value == *other.valueIf();
  if (const List* list = listIf()) return *list == *other.listIf();
  return objectIf() == other.objectIf();
}

UndefinedKeyException::UndefinedKeyException(QString key)
    : KeyValueException(
          QLatin1String("this object is not key value coding-compliant for the key \"") + key +
          QLatin1Char('"')),
      key_(std::move(key)) {}

void KeyValueCoding::setValueForKey(const KeyValue&, const QString& key) {
  throw KeyValueException(QLatin1String("the key \"") + key + QLatin1String("\" cannot be set"));
}

Value valueForKey(const Value& target, const QString& key) {
  if (target.isNull()) return Value();
  if (const auto* dictionary = target.dictionaryIf()) return dictionary->value(key);
  if (const auto* array = target.arrayIf()) {
    Value::Array mapped;
    mapped.reserve(array->size());
    for (const Value& element : *array) mapped.append(valueForKey(element, key));
    return Value(std::move(mapped));
  }
  if (key == kSelf) return target;
  if (key == kLength) {
    if (const QString* text = target.stringIf()) return Value(static_cast<long long>(text->size()));
    if (const QByteArray* data = target.dataIf())
      return Value(static_cast<long long>(data->size()));
  }
  throw UndefinedKeyException(key);
}

KeyValue valueForKey(const KeyValue& target, const QString& key) {
  if (const Value* value = target.valueIf()) return valueForKey(*value, key);
  if (const KeyValue::List* list = target.listIf()) {
    KeyValue::List mapped;
    mapped.reserve(list->size());
    for (const KeyValue& element : *list) mapped.append(valueForKey(element, key));
    return collapsed(std::move(mapped));
  }
  const KeyValueObject object = target.objectIf();
  if (!object) return Value();
  if (key == kSelf) return target;
  return object->valueForKey(key);
}

KeyValue valueForKeyPath(const KeyValue& target, const QString& keyPath) {
  const QStringList keys = keyPath.split(QLatin1Char('.'));
  KeyValue current = target;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (keys[i].startsWith(QLatin1Char('@')))
      return applyOperator(current, keys[i], keys.mid(i + 1).join(QLatin1Char('.')));
    current = valueForKey(current, keys[i]);
  }
  return current;
}

Value valueForKeyPath(const Value& target, const QString& keyPath) {
  // Values only ever lead to Values, so the conversion cannot fail.
  return *valueForKeyPath(KeyValue(target), keyPath).toValue();
}

void setValueForKeyPath(Value& target, const Value& value, const QString& keyPath) {
  const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
  if (target.isNull()) target = Value(Value::Dictionary());
  Value::Dictionary* dictionary = target.mutableDictionaryIf();
  if (!dictionary)
    throw KeyValueException(QLatin1String("cannot set \"") + keyPath +
                            QLatin1String("\" on a non-dictionary"));
  if (value.isNull() && !dictionary->contains(dot < 0 ? keyPath : keyPath.left(dot))) return;
  if (dot < 0) {
    if (value.isNull())
      dictionary->remove(keyPath);
    else
      dictionary->insert(keyPath, value);
    return;
  }
  setValueForKeyPath((*dictionary)[keyPath.left(dot)], value, keyPath.mid(dot + 1));
}

void setValueForKeyPath(const KeyValueObject& target, const KeyValue& value,
                        const QString& keyPath) {
  const qsizetype dot = keyPath.lastIndexOf(QLatin1Char('.'));
  KeyValueObject owner = target;
  if (dot >= 0) owner = valueForKeyPath(KeyValue(target), keyPath.left(dot)).objectIf();
  if (!owner)
    throw KeyValueException(QLatin1String("no object to set \"") + keyPath +
                            QLatin1String("\" on"));
  owner->setValueForKey(value, keyPath.mid(dot + 1));
}

} // namespace basis
