// The writer of the format language: predicateFormat() and Expression::format() write
// text that the parser reads back to an equal tree (see Predicate.h for the few values
// that have no text form).

#include "predicate/FormatLanguage.h"
#include "predicate/Predicate.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace predicate {

namespace {

using detail::isIdentifier;
using detail::isReservedWord;

QString quoted(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '%':
        out += QLatin1String("%%");
        break;
      default:
        if (c.unicode() < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c.unicode());
          out += QLatin1String(hex);
        } else {
          out += c;
        }
    }
  }
  return out + QLatin1Char('"');
}

QString realText(double d) {
  if (std::isinf(d)) return d > 0 ? QStringLiteral("1e999") : QStringLiteral("-1e999");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  // A real stays a real when read back: "3" would be an integer.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
      !text.contains(QLatin1Char('n')))
    text += QLatin1String(".0");
  return text;
}

QString valueText(const basis::Value& value) {
  switch (value.type()) {
    case basis::Value::Type::Null:
      return QStringLiteral("nil");
    case basis::Value::Type::Bool:
      return *value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case basis::Value::Type::Integer: {
      char buffer[32];
      const auto result = value.isUnsigned()
                              ? std::to_chars(buffer, buffer + sizeof buffer, *value.toUInt64())
                              : std::to_chars(buffer, buffer + sizeof buffer, *value.toInt64());
      return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    case basis::Value::Type::Real:
      return realText(*value.toDouble());
    case basis::Value::Type::String:
      return quoted(*value.stringIf());
    case basis::Value::Type::Date:
      return QLatin1String("CAST(") + realText(value.toDate()->secondsSinceReferenceDate()) +
             QLatin1String(", \"NSDate\")");
    case basis::Value::Type::Array: {
      QStringList parts;
      for (const basis::Value& element : *value.arrayIf()) parts.append(valueText(element));
      return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    case basis::Value::Type::Data:
      return QStringLiteral("<data>");
    case basis::Value::Type::Dictionary:
      return QStringLiteral("<dictionary>");
  }
  return {};
}

QString constantText(const KeyValue& value) {
  if (const basis::Value* v = value.valueIf()) return valueText(*v);
  if (const KeyValue::List* list = value.listIf()) {
    QStringList parts;
    for (const KeyValue& element : *list) parts.append(constantText(element));
    return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
  }
  return value.isNull() ? QStringLiteral("nil") : QStringLiteral("<object>");
}

QString joinedPath(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QLatin1Char('.') + b;
}

// The root of a key path or function chain and the whole dotted path from it.
std::pair<const Expression*, QString> pathOf(const Expression& expression) {
  if (expression.type() == ExpressionType::KeyPath) {
    auto [root, path] = pathOf(*expression.operand());
    return {root, joinedPath(path, expression.keyPath())};
  }
  if (expression.type() == ExpressionType::Function) {
    auto [root, path] = pathOf(*expression.operand());
    return {root,
            joinedPath(joinedPath(path, expression.function()), expression.argumentKeyPath())};
  }
  return {&expression, {}};
}

QString pathText(const Expression& expression) {
  const auto [root, path] = pathOf(expression);
  const bool onSelf = root->type() == ExpressionType::EvaluatedObject;
  const QStringList components = path.split(QLatin1Char('.'));
  bool plain = true;
  for (const QString& component : components) plain = plain && isIdentifier(component);
  if (!plain)
    return QLatin1String("FUNCTION(") + root->format() + QLatin1String(", 'valueForKeyPath:', ") +
           quoted(path) + QLatin1Char(')');
  QStringList written;
  for (const QString& component : components)
    written.append(!component.startsWith(QLatin1Char('@')) && isReservedWord(component)
                       ? QLatin1Char('#') + component
                       : component);
  const QString text = written.join(QLatin1Char('.'));
  return onSelf ? text : root->format() + QLatin1Char('.') + text;
}

QString operatorText(Operator op) {
  switch (op) {
    case Operator::LessThan:
      return QStringLiteral("<");
    case Operator::LessThanOrEqualTo:
      return QStringLiteral("<=");
    case Operator::GreaterThan:
      return QStringLiteral(">");
    case Operator::GreaterThanOrEqualTo:
      return QStringLiteral(">=");
    case Operator::EqualTo:
      return QStringLiteral("==");
    case Operator::NotEqualTo:
      return QStringLiteral("!=");
    case Operator::Matches:
      return QStringLiteral("MATCHES");
    case Operator::Like:
      return QStringLiteral("LIKE");
    case Operator::BeginsWith:
      return QStringLiteral("BEGINSWITH");
    case Operator::EndsWith:
      return QStringLiteral("ENDSWITH");
    case Operator::In:
      return QStringLiteral("IN");
    case Operator::Contains:
      return QStringLiteral("CONTAINS");
    case Operator::Between:
      return QStringLiteral("BETWEEN");
    case Operator::CustomSelector:
      break;
  }
  return QStringLiteral("<custom>");
}

} // namespace

QString Expression::format() const {
  switch (type_) {
    case ExpressionType::ConstantValue:
      return constantText(constant_);
    case ExpressionType::EvaluatedObject:
      return QStringLiteral("SELF");
    case ExpressionType::Variable:
      return QLatin1Char('$') + name_;
    case ExpressionType::KeyPath:
    case ExpressionType::Function:
      return pathText(*this);
    case ExpressionType::Subquery:
      return QLatin1String("SUBQUERY(") + operand_->format() + QLatin1String(", $") + name_ +
             QLatin1String(", ") + predicate_->predicateFormat() + QLatin1Char(')');
    case ExpressionType::Aggregate: {
      QStringList parts;
      for (const ExpressionPtr& element : elements_) parts.append(element->format());
      return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
  }
  return {};
}

QString ComparisonPredicate::predicateFormat() const {
  QString text;
  if (modifier_ == Modifier::Any)
    text = QStringLiteral("ANY ");
  else if (modifier_ == Modifier::All)
    text = QStringLiteral("ALL ");
  text += left_->format() + QLatin1Char(' ') + operatorText(op_);
  if (options_) {
    text += QLatin1Char('[');
    if (options_ & CaseInsensitive) text += QLatin1Char('c');
    if (options_ & DiacriticInsensitive) text += QLatin1Char('d');
    if (options_ & Normalized) text += QLatin1Char('n');
    text += QLatin1Char(']');
  }
  return text + QLatin1Char(' ') + right_->format();
}

QString CompoundPredicate::predicateFormat() const {
  if (type_ == CompoundType::Not)
    return QLatin1String("NOT (") + subpredicates_.first()->predicateFormat() + QLatin1Char(')');
  if (subpredicates_.isEmpty())
    return type_ == CompoundType::And ? QStringLiteral("TRUEPREDICATE")
                                      : QStringLiteral("FALSEPREDICATE");
  QStringList parts;
  for (const PredicatePtr& subpredicate : subpredicates_) {
    const bool group =
        subpredicate->kind() == PredicateKind::Compound &&
        static_cast<const CompoundPredicate&>(*subpredicate).compoundPredicateType() !=
            CompoundType::Not;
    parts.append(group ? QLatin1Char('(') + subpredicate->predicateFormat() + QLatin1Char(')')
                       : subpredicate->predicateFormat());
  }
  return parts.join(type_ == CompoundType::And ? QLatin1String(" AND ") : QLatin1String(" OR "));
}

} // namespace predicate
