#pragma once
// predicate::Expression: one node of a predicate's syntax tree that yields a value: a
// constant, the evaluated object (SELF), a variable, a key path, a function over a
// collection or a text (@count, @min, @max, @sum, @avg, @unionOfObjects, ...,
// length), a subquery or an aggregate ({a, b, c}).
//
// Expressions are immutable once built and shared (ExpressionPtr); any thread may read
// and evaluate one at the same time as others. Evaluation reads objects through
// basis::KeyValueCoding on the caller's thread, so callers keep to each object's own
// thread rules (a store object only on its context's queue).
//
// Key paths are kept in one canonical shape, so that two spellings of one path are one
// tree (the object store translates trees to SQL without reparsing):
//   - a key path holds its operand (SELF, a variable, a subquery, ...) and a dotted path
//     with no collection operator in it ("objectInfo.uid");
//   - the first collection operator of a path turns it into a function whose operand is
//     the path before it and whose argument key path is the rest
//     ("addressDictArray.@unionOfObjects.city": function "@unionOfObjects" over the key
//     path "addressDictArray", argument "city");
//   - a last component "length" after a path or on a variable is the function "length"
//     ("fieldString.length", "$row.fieldString.length").

#include "basis/archive/ArchiveRegistry.h"
#include "basis/kvc/KeyValueCoding.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

namespace predicate {

using basis::KeyValue;
// Values of variables ($NAME) by name, for substitution and evaluation.
using Variables = QHash<QString, KeyValue>;

class Expression;
class Predicate;
using ExpressionPtr = std::shared_ptr<const Expression>;
using PredicatePtr = std::shared_ptr<const Predicate>;

// The stored expression type numbers.
enum class ExpressionType : unsigned {
  ConstantValue = 0,
  EvaluatedObject = 1,
  Variable = 2,
  KeyPath = 3,
  Function = 4,
  Subquery = 13,
  Aggregate = 14,
};

class Expression : public basis::Archivable, public std::enable_shared_from_this<Expression> {
public:
  // A constant: a Value, an object, or a list of them (a set of books, object ids).
  static ExpressionPtr constant(KeyValue value);
  static ExpressionPtr evaluatedObject();
  static ExpressionPtr variable(QString name);
  // A key path on SELF, in the canonical shape above. Throws basis::InvalidArgument for
  // an empty path or an empty component.
  static ExpressionPtr keyPath(const QString& keyPath);
  // A key path on another expression ("$row.fieldType", "SUBQUERY(...).@count").
  static ExpressionPtr keyPath(const ExpressionPtr& operand, const QString& keyPath);
  // A function by name: a collection operator ("@count", "@sum", ...) or "length".
  // Prefer keyPath(), which builds these in the canonical shape.
  static ExpressionPtr function(QString name, ExpressionPtr operand, QString argumentKeyPath = {});
  // SUBQUERY(collection, $variable, predicate): the elements of the collection for
  // which the predicate holds, with $variable (and SELF) bound to the element.
  static ExpressionPtr subquery(ExpressionPtr collection, QString variable, PredicatePtr predicate);
  static ExpressionPtr aggregate(QList<ExpressionPtr> elements);

  ExpressionType type() const { return type_; }
  // ConstantValue: the value.
  const KeyValue& constantValue() const { return constant_; }
  // Variable: its name (without "$"); Subquery: the name of the element variable.
  const QString& variable() const { return name_; }
  // KeyPath: the dotted path from the operand (never with a collection operator).
  const QString& keyPath() const { return name_; }
  // Function: "@count", "@sum", "@avg", "@min", "@max", "@unionOfObjects",
  // "@distinctUnionOfObjects" or "length".
  const QString& function() const { return name_; }
  // Function: the key path read from every element ("city" of "@unionOfObjects.city");
  // empty when none.
  const QString& argumentKeyPath() const { return argument_; }
  // KeyPath and Function: what the path starts from; Subquery: the collection.
  const ExpressionPtr& operand() const { return operand_; }
  const ExpressionPtr& collection() const { return operand_; }
  // Subquery: the predicate each element is tested with.
  const PredicatePtr& predicate() const { return predicate_; }
  // Aggregate: the elements in order.
  const QList<ExpressionPtr>& elements() const { return elements_; }

  // The value of the expression for the object. Throws EvaluationException (below)
  // when evaluation is not allowed or a variable has no value, and
  // basis::KeyValueException when the object does not know a key.
  KeyValue expressionValue(const KeyValue& object, const Variables& variables = {}) const;

  // A copy with every free variable replaced by a constant of its value; variables
  // bound by a subquery stay. Throws EvaluationException naming a free variable that
  // `variables` lacks.
  ExpressionPtr withSubstitutionVariables(const Variables& variables) const;

  // The expression in the format language ("objectInfo.uid", "$row", "{1, 2}").
  QString format() const;

  // Same type and same contents: constants by value (objects by identity).
  bool operator==(const Expression& other) const;
  bool operator!=(const Expression& other) const { return !(*this == other); }

  // An expression read from an archive cannot be evaluated until this is called (on the
  // root: it allows the whole tree, nested predicates included).
  void allowEvaluation() const;
  bool evaluationAllowed() const { return allowed_.load(std::memory_order_relaxed); }

  // Internal: the evaluator and the archiver's reader.
  KeyValue evaluate(const KeyValue& object, const Variables& variables) const;
  void disallowEvaluation() const;
  ExpressionPtr substituted(const Variables& variables, QSet<QString>& bound) const;
  explicit Expression(ExpressionType type) : type_(type) {}

private:
  friend struct ExpressionAccess;
  ExpressionType type_;
  KeyValue constant_;
  QString name_;
  QString argument_;
  ExpressionPtr operand_;
  PredicatePtr predicate_;
  QList<ExpressionPtr> elements_;
  mutable std::atomic<bool> allowed_{true};
};

// Evaluation refused, a variable without a value, a pattern that does not compile, a
// comparison the platform cannot evaluate.
class EvaluationException : public basis::Exception {
public:
  using Exception::Exception;
};

} // namespace predicate
