#pragma once
// predicate::Predicate: a test of an object, the platform's predicate model.
//
//   ComparisonPredicate  left OPERATOR[options] right, with a modifier (ANY, ALL)
//   CompoundPredicate    AND, OR or NOT of subpredicates
//   TruePredicate, FalsePredicate   TRUEPREDICATE, FALSEPREDICATE
//   BlockPredicate       a C++ function (not archivable, no text form)
//
// The operator, modifier, option, compound-type and expression-type numbers are the
// platform's and are stored by smart groups, automation rules and saved filters: they
// never change.
//
// A predicate is immutable once built and shared (PredicatePtr): any thread may read,
// print and evaluate one while others do. Evaluation reads objects through
// basis::KeyValueCoding on the caller's thread (a store object only on its context's
// queue). The syntax tree is public: kind() says what a node is, the accessors give its
// parts, so the object store translates a predicate without reparsing.
//
// Text outside the program (a search box, a saved filter of the automation API) is
// always passed as an argument (%@) to withFormat(), never put into the format text.

#include "predicate/Expression.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace predicate {

enum class PredicateKind { Comparison, Compound, True, False, Block };

enum class Operator : unsigned {
  LessThan = 0,
  LessThanOrEqualTo = 1,
  GreaterThan = 2,
  GreaterThanOrEqualTo = 3,
  EqualTo = 4,
  NotEqualTo = 5,
  Matches = 6,
  Like = 7,
  BeginsWith = 8,
  EndsWith = 9,
  In = 10,
  CustomSelector = 11,
  Contains = 99,
  Between = 100,
};

enum class Modifier : unsigned { Direct = 0, All = 1, Any = 2 };

enum Option : unsigned {
  CaseInsensitive = 1,
  DiacriticInsensitive = 2,
  // Both texts are already normalised: compared unit by unit; supersedes the others.
  Normalized = 4,
};
using Options = unsigned;

enum class CompoundType : unsigned { Not = 0, And = 1, Or = 2 };

// A format string that does not parse, or arguments that do not fit it.
class ParseException : public basis::Exception {
public:
  ParseException(const QString& message, qsizetype position);
  // UTF-16 offset in the format string where the problem was found.
  qsizetype position() const { return position_; }

private:
  qsizetype position_;
};

// One argument of a format string: %@ takes a value, an object, a list or an
// expression; %K a string (a key path); %d, %i, %ld, %lu, ... an integer (or bool);
// %f a number.
class FormatArgument {
public:
  template <class T>
  requires std::is_constructible_v<basis::Value, T> FormatArgument(T&& value)
      : v_(KeyValue(basis::Value(std::forward<T>(value)))) {}
  FormatArgument(KeyValue value) : v_(std::move(value)) {}
  FormatArgument(KeyValue::List list) : v_(KeyValue(std::move(list))) {}
  template <class T>
  requires std::is_base_of_v<basis::KeyValueCoding, T> FormatArgument(std::shared_ptr<T> object)
      : v_(KeyValue(basis::KeyValueObject(std::move(object)))) {}
  FormatArgument(ExpressionPtr expression) : v_(std::move(expression)) {}

  const KeyValue* valueIf() const { return std::get_if<KeyValue>(&v_); }
  const ExpressionPtr* expressionIf() const { return std::get_if<ExpressionPtr>(&v_); }

private:
  std::variant<KeyValue, ExpressionPtr> v_;
};

class Predicate : public basis::Archivable, public std::enable_shared_from_this<Predicate> {
public:
  // Parses the format language: %K %@ %d %i %ld %lu %f, $VARIABLE, == = != <> < <= > >=
  // IN CONTAINS BEGINSWITH ENDSWITH LIKE MATCHES BETWEEN with [c] [d] [n], ANY SOME ALL
  // NONE, AND && OR || NOT !, TRUEPREDICATE FALSEPREDICATE, SUBQUERY(c, $x, p), SELF,
  // nil NIL NULL, YES NO TRUE FALSE, numbers, 'strings' and "strings" (where "%%" is one
  // "%", as the writer doubles it), {arrays}, #escaped keys, CAST(seconds, "NSDate") and
  // FUNCTION(operand, 'valueForKeyPath:', "any key path"). Keywords ignore case.
  // Throws ParseException (with the position) for text that does not parse and for
  // arguments that are missing, left over or of the wrong kind; never anything else.
  static PredicatePtr withFormat(const QString& format,
                                 const QList<FormatArgument>& arguments = {});
  static PredicatePtr truePredicate();
  static PredicatePtr falsePredicate();
  // TRUEPREDICATE or FALSEPREDICATE.
  static PredicatePtr withValue(bool value);
  static PredicatePtr withBlock(
      std::function<bool(const KeyValue& object, const Variables& variables)> block);
  // Compounds; an empty AND holds, an empty OR does not.
  static PredicatePtr andPredicate(QList<PredicatePtr> subpredicates);
  static PredicatePtr orPredicate(QList<PredicatePtr> subpredicates);
  static PredicatePtr notPredicate(PredicatePtr subpredicate);

  virtual PredicateKind kind() const = 0;

  // Whether the object passes. Throws EvaluationException when evaluation is not
  // allowed (a predicate read from an archive before allowEvaluation()), a variable has
  // no value or a comparison cannot be evaluated, and basis::KeyValueException when the
  // object does not know a key.
  bool evaluate(const KeyValue& object, const Variables& variables = {}) const;
  // The objects that pass, in order.
  QList<KeyValue> filtered(const QList<KeyValue>& objects, const Variables& variables = {}) const;

  // A copy with every free variable replaced by a constant of its value (variables of
  // subqueries stay). Throws EvaluationException naming a free variable that
  // `variables` lacks.
  PredicatePtr withSubstitutionVariables(const Variables& variables) const;

  // The predicate as format-language text that parses to an equal predicate. Not for
  // object constants (store objects print as "<object>"), data constants, block
  // predicates, and compounds of fewer than two subpredicates, which print as what they
  // evaluate like (an empty AND as TRUEPREDICATE, a one-element OR as its element).
  virtual QString predicateFormat() const = 0;

  virtual bool isEqual(const Predicate& other) const = 0;
  bool operator==(const Predicate& other) const { return isEqual(other); }
  bool operator!=(const Predicate& other) const { return !isEqual(other); }

  // A predicate read from an archive cannot be evaluated until this is called on it
  // (it allows the whole tree).
  virtual void allowEvaluation() const;
  bool evaluationAllowed() const { return allowed_.load(std::memory_order_relaxed); }

  // Internal: evaluation without the allowed check, for the nodes of one tree.
  virtual bool evaluateNode(const KeyValue& object, const Variables& variables) const = 0;
  // Internal: substitution leaving the variables in `bound` (those of enclosing subqueries).
  virtual PredicatePtr substituted(const Variables& variables, QSet<QString>& bound) const = 0;
  virtual void disallowEvaluation() const;

protected:
  Predicate() = default;

private:
  mutable std::atomic<bool> allowed_{true};
};

class ComparisonPredicate final : public Predicate {
public:
  // Throws basis::InvalidArgument for the custom-selector operator (the platform cannot
  // call selectors) and for missing expressions.
  static std::shared_ptr<const ComparisonPredicate> make(ExpressionPtr left, ExpressionPtr right,
                                                         Operator op,
                                                         Modifier modifier = Modifier::Direct,
                                                         Options options = 0);
  ComparisonPredicate(ExpressionPtr left, ExpressionPtr right, Operator op, Modifier modifier,
                      Options options);
  ~ComparisonPredicate() override;

  PredicateKind kind() const override { return PredicateKind::Comparison; }
  const ExpressionPtr& leftExpression() const { return left_; }
  const ExpressionPtr& rightExpression() const { return right_; }
  Operator predicateOperatorType() const { return op_; }
  Modifier comparisonPredicateModifier() const { return modifier_; }
  Options options() const { return options_; }

  PredicatePtr substituted(const Variables& variables, QSet<QString>& bound) const override;
  QString predicateFormat() const override;
  bool isEqual(const Predicate& other) const override;
  void allowEvaluation() const override;
  void disallowEvaluation() const override;
  bool evaluateNode(const KeyValue& object, const Variables& variables) const override;

  // Compares two values with this predicate's operator and options, as a direct
  // comparison (no modifier).
  bool compareValues(const KeyValue& left, const KeyValue& right) const {
    return compare(left, right, false);
  }

  struct Prepared;

private:
  // `rightIsConstant`: `right` is this predicate's own constant, prepared once.
  bool compare(const KeyValue& left, const KeyValue& right, bool rightIsConstant) const;

  ExpressionPtr left_, right_;
  Operator op_;
  Modifier modifier_;
  Options options_;
  // The right-hand constant folded, and compiled for LIKE and MATCHES, once.
  std::unique_ptr<const Prepared> prepared_;
};

class CompoundPredicate final : public Predicate {
public:
  CompoundPredicate(CompoundType type, QList<PredicatePtr> subpredicates);

  PredicateKind kind() const override { return PredicateKind::Compound; }
  CompoundType compoundPredicateType() const { return type_; }
  const QList<PredicatePtr>& subpredicates() const { return subpredicates_; }

  PredicatePtr substituted(const Variables& variables, QSet<QString>& bound) const override;
  QString predicateFormat() const override;
  bool isEqual(const Predicate& other) const override;
  void allowEvaluation() const override;
  void disallowEvaluation() const override;
  bool evaluateNode(const KeyValue& object, const Variables& variables) const override;

private:
  CompoundType type_;
  QList<PredicatePtr> subpredicates_;
};

// TRUEPREDICATE and FALSEPREDICATE (two classes, so that archives name each).
template <bool V>
class ConstantPredicate final : public Predicate {
public:
  static constexpr PredicateKind kKind = V ? PredicateKind::True : PredicateKind::False;
  PredicateKind kind() const override { return kKind; }
  PredicatePtr substituted(const Variables&, QSet<QString>&) const override {
    return shared_from_this();
  }
  QString predicateFormat() const override {
    return V ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
  }
  bool isEqual(const Predicate& other) const override { return other.kind() == kKind; }
  bool evaluateNode(const KeyValue&, const Variables&) const override { return V; }
};
using TruePredicate = ConstantPredicate<true>;
using FalsePredicate = ConstantPredicate<false>;

class BlockPredicate final : public Predicate {
public:
  using Block = std::function<bool(const KeyValue& object, const Variables& variables)>;
  explicit BlockPredicate(Block block) : block_(std::move(block)) {}

  PredicateKind kind() const override { return PredicateKind::Block; }
  PredicatePtr substituted(const Variables&, QSet<QString>&) const override {
    return shared_from_this();
  }
  // "BLOCKPREDICATE": a block has no text form.
  QString predicateFormat() const override { return QStringLiteral("BLOCKPREDICATE"); }
  // Only the same block object is equal.
  bool isEqual(const Predicate& other) const override { return &other == this; }
  bool evaluateNode(const KeyValue& object, const Variables& variables) const override {
    return block_(object, variables);
  }

private:
  Block block_;
};

} // namespace predicate
