#include "predicate/Expression.h"

#include "basis/core/Error.h"
#include "predicate/Predicate.h"
#include "predicate/ValueSemantics.h"

#include <QSet>
#include <QStringList>


namespace predicate {

// The factories' access to the fields of a node being built.
struct ExpressionAccess {
  static std::shared_ptr<Expression> make(ExpressionType type) {
    return std::make_shared<Expression>(type);
  }
  static ExpressionPtr plainKeyPath(ExpressionPtr operand, QString path) {
    auto expression = make(ExpressionType::KeyPath);
    expression->operand_ = std::move(operand);
    expression->name_ = std::move(path);
    return expression;
  }
};

namespace {

QString joined(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QLatin1Char('.') + b;
}

// The root a key-path-like expression starts from, and its whole dotted path.
std::pair<ExpressionPtr, QString> flattened(const ExpressionPtr& expression) {
  if (expression->type() == ExpressionType::KeyPath) {
    auto [root, path] = flattened(expression->operand());
    return {root, joined(path, expression->keyPath())};
  }
  if (expression->type() == ExpressionType::Function) {
    auto [root, path] = flattened(expression->operand());
    return {root, joined(joined(path, expression->function()), expression->argumentKeyPath())};
  }
  return {expression, {}};
}

// The canonical shape of `root` followed by `path` (see Expression.h).
ExpressionPtr structuredKeyPath(const ExpressionPtr& root, const QString& path) {
  const QStringList components = path.split(QLatin1Char('.'));
  for (const QString& component : components)
    if (component.isEmpty())
      throw basis::InvalidArgument(QStringLiteral("a key path has an empty component"));
  for (qsizetype i = 0; i < components.size(); ++i) {
    if (!components[i].startsWith(QLatin1Char('@'))) continue;
    const ExpressionPtr base =
        i == 0 ? root
               : ExpressionAccess::plainKeyPath(root, components.mid(0, i).join(QLatin1Char('.')));
    return Expression::function(components[i], base, components.mid(i + 1).join(QLatin1Char('.')));
  }
  if (components.last() == QLatin1String("length") &&
      (components.size() >= 2 || root->type() != ExpressionType::EvaluatedObject)) {
    const ExpressionPtr base =
        components.size() == 1
            ? root
            : ExpressionAccess::plainKeyPath(
                  root, components.mid(0, components.size() - 1).join(QLatin1Char('.')));
    return Expression::function(QStringLiteral("length"), base);
  }
  return ExpressionAccess::plainKeyPath(root, path);
}

// Constants compare by value, a list of values and an array of the same values alike
// (an array argument and the same array written as text are one constant).
bool sameConstant(const KeyValue& a, const KeyValue& b) {
  const bool aCollection = a.isList() || (a.valueIf() && a.valueIf()->isArray());
  const bool bCollection = b.isList() || (b.valueIf() && b.valueIf()->isArray());
  if (!aCollection || !bCollection) return a == b;
  const KeyValue::List x = detail::collectionElements(a), y = detail::collectionElements(b);
  if (x.size() != y.size()) return false;
  for (qsizetype i = 0; i < x.size(); ++i)
    if (!sameConstant(x[i], y[i])) return false;
  return true;
}

} // namespace

ExpressionPtr Expression::constant(KeyValue value) {
  auto expression = ExpressionAccess::make(ExpressionType::ConstantValue);
  expression->constant_ = std::move(value);
  return expression;
}

ExpressionPtr Expression::evaluatedObject() {
  return ExpressionAccess::make(ExpressionType::EvaluatedObject);
}

ExpressionPtr Expression::variable(QString name) {
  auto expression = ExpressionAccess::make(ExpressionType::Variable);
  expression->name_ = std::move(name);
  return expression;
}

ExpressionPtr Expression::keyPath(const QString& keyPath) {
  return Expression::keyPath(evaluatedObject(), keyPath);
}

ExpressionPtr Expression::keyPath(const ExpressionPtr& operand, const QString& keyPath) {
  if (!operand) throw basis::InvalidArgument(QStringLiteral("a key path needs an operand"));
  if (keyPath.isEmpty()) throw basis::InvalidArgument(QStringLiteral("a key path is empty"));
  auto [root, path] = flattened(operand);
  return structuredKeyPath(root, joined(path, keyPath));
}

ExpressionPtr Expression::function(QString name, ExpressionPtr operand, QString argumentKeyPath) {
  if (!operand) throw basis::InvalidArgument(QStringLiteral("a function needs an operand"));
  auto expression = ExpressionAccess::make(ExpressionType::Function);
  expression->name_ = std::move(name);
  expression->operand_ = std::move(operand);
  expression->argument_ = std::move(argumentKeyPath);
  return expression;
}

ExpressionPtr Expression::subquery(ExpressionPtr collection, QString variable,
                                   PredicatePtr predicate) {
  if (!collection || !predicate)
    throw basis::InvalidArgument(QStringLiteral("a subquery needs a collection and a predicate"));
  auto expression = ExpressionAccess::make(ExpressionType::Subquery);
  expression->operand_ = std::move(collection);
  expression->name_ = std::move(variable);
  expression->predicate_ = std::move(predicate);
  return expression;
}

ExpressionPtr Expression::aggregate(QList<ExpressionPtr> elements) {
  for (const ExpressionPtr& element : elements)
    if (!element) throw basis::InvalidArgument(QStringLiteral("an aggregate holds no expression"));
  auto expression = ExpressionAccess::make(ExpressionType::Aggregate);
  expression->elements_ = std::move(elements);
  return expression;
}

KeyValue Expression::expressionValue(const KeyValue& object, const Variables& variables) const {
  if (!evaluationAllowed())
    throw EvaluationException(QStringLiteral("evaluation of this expression is not allowed yet"));
  return evaluate(object, variables);
}

KeyValue Expression::evaluate(const KeyValue& object, const Variables& variables) const {
  switch (type_) {
    case ExpressionType::ConstantValue:
      return constant_;
    case ExpressionType::EvaluatedObject:
      return object;
    case ExpressionType::Variable: {
      const auto it = variables.constFind(name_);
      if (it == variables.cend())
        throw EvaluationException(QLatin1String("no value for the variable $") + name_);
      return it.value();
    }
    case ExpressionType::KeyPath: {
      const KeyValue target = operand_->evaluate(object, variables);
      // One key needs no splitting of the path.
      return name_.contains(QLatin1Char('.')) ? basis::valueForKeyPath(target, name_)
                                              : basis::valueForKey(target, name_);
    }
    case ExpressionType::Function: {
      const KeyValue target = operand_->evaluate(object, variables);
      // A function of nothing is nothing, as a message to nil is.
      if (target.isNull()) return KeyValue();
      if (name_.startsWith(QLatin1Char('@')))
        return basis::valueForKeyPath(
            target, argument_.isEmpty() ? name_ : name_ + QLatin1Char('.') + argument_);
      return basis::valueForKey(target, name_);
    }
    case ExpressionType::Subquery: {
      KeyValue::List matching;
      Variables inner = variables;
      for (const KeyValue& element :
           detail::collectionElements(operand_->evaluate(object, variables))) {
        inner.insert(name_, element);
        if (predicate_->evaluateNode(element, inner)) matching.append(element);
      }
      return KeyValue(std::move(matching));
    }
    case ExpressionType::Aggregate: {
      KeyValue::List values;
      values.reserve(elements_.size());
      for (const ExpressionPtr& element : elements_)
        values.append(element->evaluate(object, variables));
      return KeyValue(std::move(values));
    }
  }
  throw EvaluationException(QStringLiteral("unknown expression type"));
}

ExpressionPtr Expression::substituted(const Variables& variables, QSet<QString>& bound) const {
  switch (type_) {
    case ExpressionType::ConstantValue:
    case ExpressionType::EvaluatedObject:
      return shared_from_this();
    case ExpressionType::Variable: {
      if (bound.contains(name_)) return shared_from_this();
      const auto it = variables.constFind(name_);
      if (it == variables.cend())
        throw EvaluationException(QLatin1String("no value to substitute for the variable $") +
                                  name_);
      return constant(it.value());
    }
    case ExpressionType::KeyPath:
      return keyPath(operand_->substituted(variables, bound), name_);
    case ExpressionType::Function:
      return function(name_, operand_->substituted(variables, bound), argument_);
    case ExpressionType::Subquery: {
      ExpressionPtr collection = operand_->substituted(variables, bound);
      const bool wasBound = bound.contains(name_);
      bound.insert(name_);
      PredicatePtr inner = predicate_->substituted(variables, bound);
      if (!wasBound) bound.remove(name_);
      return subquery(std::move(collection), name_, std::move(inner));
    }
    case ExpressionType::Aggregate: {
      QList<ExpressionPtr> elements;
      for (const ExpressionPtr& element : elements_)
        elements.append(element->substituted(variables, bound));
      return aggregate(std::move(elements));
    }
  }
  return shared_from_this();
}

ExpressionPtr Expression::withSubstitutionVariables(const Variables& variables) const {
  QSet<QString> bound;
  ExpressionPtr result = substituted(variables, bound);
  if (!evaluationAllowed()) result->disallowEvaluation();
  return result;
}

bool Expression::operator==(const Expression& other) const {
  if (this == &other) return true;
  if (type_ != other.type_ || name_ != other.name_ || argument_ != other.argument_) return false;
  if (type_ == ExpressionType::ConstantValue && !sameConstant(constant_, other.constant_))
    return false;
  if (bool(operand_) != bool(other.operand_) || (operand_ && *operand_ != *other.operand_))
    return false;
  if (bool(predicate_) != bool(other.predicate_) ||
      (predicate_ && !predicate_->isEqual(*other.predicate_)))
    return false;
  if (elements_.size() != other.elements_.size()) return false;
  for (qsizetype i = 0; i < elements_.size(); ++i)
    if (*elements_[i] != *other.elements_[i]) return false;
  return true;
}

void Expression::allowEvaluation() const {
  allowed_.store(true, std::memory_order_relaxed);
  if (operand_) operand_->allowEvaluation();
  if (predicate_) predicate_->allowEvaluation();
  for (const ExpressionPtr& element : elements_) element->allowEvaluation();
}

void Expression::disallowEvaluation() const {
  allowed_.store(false, std::memory_order_relaxed);
  if (operand_) operand_->disallowEvaluation();
  if (predicate_) predicate_->disallowEvaluation();
  for (const ExpressionPtr& element : elements_) element->disallowEvaluation();
}

} // namespace predicate
