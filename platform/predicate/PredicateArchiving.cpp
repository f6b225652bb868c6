#include "predicate/PredicateArchiving.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <mutex>

namespace predicate {

namespace {

using basis::ArchiveException;
using basis::KeyedArchiver;
using basis::KeyedUnarchiver;

const QString kPredicate = QStringLiteral("NSPredicate");

// Builds a node from stored parts; a part the model refuses makes the archive damaged.
template <class F>
auto built(F make) {
  try {
    return make();
  } catch (const basis::InvalidArgument& error) {
    throw ArchiveException(QLatin1String("an archived predicate is malformed: ") +
                           QString::fromUtf8(error.what()));
  }
}

void encodeExpression(const Expression& e, KeyedArchiver& a) {
  a.encodeInt64(QStringLiteral("NSExpressionType"), static_cast<std::int64_t>(e.type()));
  switch (e.type()) {
    case ExpressionType::ConstantValue: {
      const std::optional<basis::Value> value = e.constantValue().toValue();
      if (!value)
        throw ArchiveException(
            QStringLiteral("a predicate with an object constant cannot be archived"));
      a.encodeValue(QStringLiteral("NSConstantValue"), *value);
      break;
    }
    case ExpressionType::EvaluatedObject:
      break;
    case ExpressionType::Variable:
      a.encodeString(QStringLiteral("NSVariable"), e.variable());
      break;
    case ExpressionType::KeyPath:
      a.encodeObject(QStringLiteral("NSOperand"), e.operand());
      a.encodeString(QStringLiteral("NSKeyPath"), e.keyPath());
      break;
    case ExpressionType::Function:
      a.encodeObject(QStringLiteral("NSOperand"), e.operand());
      a.encodeString(QStringLiteral("NSFunction"), e.function());
      a.encodeString(QStringLiteral("NSArgumentKeyPath"), e.argumentKeyPath());
      break;
    case ExpressionType::Subquery:
      a.encodeObject(QStringLiteral("NSCollection"), e.collection());
      a.encodeString(QStringLiteral("NSVariable"), e.variable());
      a.encodeObject(kPredicate, e.predicate());
      break;
    case ExpressionType::Aggregate:
      a.encodeObjects(QStringLiteral("NSElements"), e.elements());
      break;
  }
}

ExpressionPtr requiredExpression(KeyedUnarchiver& u, const QString& key) {
  ExpressionPtr expression = u.decodeObject<Expression>(key);
  if (!expression)
    throw ArchiveException(QLatin1String("an archived expression lacks \"") + key +
                           QLatin1Char('"'));
  return expression;
}

QString requiredString(KeyedUnarchiver& u, const QString& key) {
  std::optional<QString> text = u.decodeString(key);
  if (!text)
    throw ArchiveException(QLatin1String("an archived expression lacks \"") + key +
                           QLatin1Char('"'));
  return *text;
}

std::shared_ptr<Expression> decodeExpression(KeyedUnarchiver& u) {
  const std::int64_t type = u.decodeInt64(QStringLiteral("NSExpressionType"));
  ExpressionPtr e = built([&]() -> ExpressionPtr {
    switch (static_cast<ExpressionType>(type)) {
      case ExpressionType::ConstantValue:
        return Expression::constant(KeyValue(u.decodeValue(QStringLiteral("NSConstantValue"))));
      case ExpressionType::EvaluatedObject:
        return Expression::evaluatedObject();
      case ExpressionType::Variable:
        return Expression::variable(requiredString(u, QStringLiteral("NSVariable")));
      case ExpressionType::KeyPath:
        return Expression::keyPath(requiredExpression(u, QStringLiteral("NSOperand")),
                                   requiredString(u, QStringLiteral("NSKeyPath")));
      case ExpressionType::Function:
        return Expression::function(
            requiredString(u, QStringLiteral("NSFunction")),
            requiredExpression(u, QStringLiteral("NSOperand")),
            u.decodeString(QStringLiteral("NSArgumentKeyPath")).value_or(QString()));
      case ExpressionType::Subquery: {
        ExpressionPtr collection = requiredExpression(u, QStringLiteral("NSCollection"));
        const QString variable = requiredString(u, QStringLiteral("NSVariable"));
        PredicatePtr predicate = u.decodeObject<Predicate>(kPredicate);
        if (!predicate)
          throw ArchiveException(QStringLiteral("an archived subquery lacks its predicate"));
        return Expression::subquery(std::move(collection), variable, std::move(predicate));
      }
      case ExpressionType::Aggregate: {
        QList<ExpressionPtr> elements;
        for (auto& element : u.decodeObjects<Expression>(QStringLiteral("NSElements")))
          elements.append(std::move(element));
        return Expression::aggregate(std::move(elements));
      }
    }
    throw ArchiveException(QLatin1String("an archived expression of unknown type ") +
                           QString::number(type));
  });
  e->disallowEvaluation();
  // The node is new and not yet shared; the registry hands out non-const objects.
  return std::const_pointer_cast<Expression>(e);
}

template <class T>
std::shared_ptr<T> disallowed(std::shared_ptr<T> predicate) {
  predicate->disallowEvaluation();
  return predicate;
}

void registerAll() {
  auto& registry = basis::ArchiveRegistry::shared();
  const QStringList predicateBase{kPredicate};
  registry.registerClass<Expression>(QStringLiteral("NSExpression"), {}, encodeExpression,
                                     decodeExpression);
  registry.registerClass<ComparisonPredicate>(
      QStringLiteral("NSComparisonPredicate"), predicateBase,
      [](const ComparisonPredicate& p, KeyedArchiver& a) {
        a.encodeObject(QStringLiteral("NSLeftExpression"), p.leftExpression());
        a.encodeObject(QStringLiteral("NSRightExpression"), p.rightExpression());
        a.encodeInt64(QStringLiteral("NSPredicateOperatorType"),
                      static_cast<std::int64_t>(p.predicateOperatorType()));
        a.encodeInt64(QStringLiteral("NSModifier"),
                      static_cast<std::int64_t>(p.comparisonPredicateModifier()));
        a.encodeInt64(QStringLiteral("NSOptions"), static_cast<std::int64_t>(p.options()));
      },
      [](KeyedUnarchiver& u) {
        ExpressionPtr left = requiredExpression(u, QStringLiteral("NSLeftExpression"));
        ExpressionPtr right = requiredExpression(u, QStringLiteral("NSRightExpression"));
        const auto op =
            static_cast<Operator>(u.decodeInt64(QStringLiteral("NSPredicateOperatorType")));
        const auto modifier = static_cast<Modifier>(u.decodeInt64(QStringLiteral("NSModifier")));
        const auto options = static_cast<Options>(u.decodeInt64(QStringLiteral("NSOptions")));
        return disallowed(built([&] {
          return std::make_shared<ComparisonPredicate>(std::move(left), std::move(right), op,
                                                       modifier, options);
        }));
      });
  registry.registerClass<CompoundPredicate>(
      QStringLiteral("NSCompoundPredicate"), predicateBase,
      [](const CompoundPredicate& p, KeyedArchiver& a) {
        a.encodeInt64(QStringLiteral("NSCompoundPredicateType"),
                      static_cast<std::int64_t>(p.compoundPredicateType()));
        a.encodeObjects(QStringLiteral("NSSubpredicates"), p.subpredicates());
      },
      [](KeyedUnarchiver& u) {
        const auto type =
            static_cast<CompoundType>(u.decodeInt64(QStringLiteral("NSCompoundPredicateType")));
        QList<PredicatePtr> subpredicates;
        for (auto& subpredicate : u.decodeObjects<Predicate>(QStringLiteral("NSSubpredicates")))
          subpredicates.append(std::move(subpredicate));
        return disallowed(built(
            [&] { return std::make_shared<CompoundPredicate>(type, std::move(subpredicates)); }));
      });
  registry.registerClass<TruePredicate>(
      QStringLiteral("NSTruePredicate"), predicateBase, [](const TruePredicate&, KeyedArchiver&) {},
      [](KeyedUnarchiver&) { return disallowed(std::make_shared<TruePredicate>()); });
  registry.registerClass<FalsePredicate>(
      QStringLiteral("NSFalsePredicate"), predicateBase,
      [](const FalsePredicate&, KeyedArchiver&) {},
      [](KeyedUnarchiver&) { return disallowed(std::make_shared<FalsePredicate>()); });
}

} // namespace

void registerArchiveClasses() {
  static std::once_flag once;
  std::call_once(once, registerAll);
}

const QStringList& archiveClassNames() {
  registerArchiveClasses();
  static const QStringList names{
      QStringLiteral("NSComparisonPredicate"), QStringLiteral("NSCompoundPredicate"),
      QStringLiteral("NSTruePredicate"), QStringLiteral("NSFalsePredicate"),
      QStringLiteral("NSExpression")};
  return names;
}

QByteArray archivedData(const PredicatePtr& predicate) {
  registerArchiveClasses();
  if (predicate && predicate->kind() == PredicateKind::Block)
    throw ArchiveException(QStringLiteral("a block predicate cannot be archived"));
  return KeyedArchiver::archivedData(predicate);
}

PredicatePtr unarchivedPredicate(const QByteArray& data) {
  return KeyedUnarchiver::unarchivedObject<Predicate>(data, archiveClassNames());
}

} // namespace predicate
