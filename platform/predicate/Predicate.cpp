#include "predicate/Predicate.h"

#include "basis/core/Error.h"
#include "predicate/ValueSemantics.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Regex.h"


namespace predicate {

using detail::collectionElements;
using detail::equalValues;
using detail::orderValues;
using detail::preparedText;

ParseException::ParseException(const QString& message, qsizetype position)
    : Exception(message + QLatin1String(" (at ") + QString::number(position) + QLatin1Char(')')),
      position_(position) {}

// --- Predicate ---------------------------------------------------------------------

PredicatePtr Predicate::truePredicate() {
  return std::make_shared<TruePredicate>();
}
PredicatePtr Predicate::falsePredicate() {
  return std::make_shared<FalsePredicate>();
}
PredicatePtr Predicate::withValue(bool value) {
  return value ? truePredicate() : falsePredicate();
}

PredicatePtr Predicate::withBlock(std::function<bool(const KeyValue&, const Variables&)> block) {
  if (!block) throw basis::InvalidArgument(QStringLiteral("a block predicate needs a block"));
  return std::make_shared<BlockPredicate>(std::move(block));
}

PredicatePtr Predicate::andPredicate(QList<PredicatePtr> subpredicates) {
  return std::make_shared<CompoundPredicate>(CompoundType::And, std::move(subpredicates));
}
PredicatePtr Predicate::orPredicate(QList<PredicatePtr> subpredicates) {
  return std::make_shared<CompoundPredicate>(CompoundType::Or, std::move(subpredicates));
}
PredicatePtr Predicate::notPredicate(PredicatePtr subpredicate) {
  return std::make_shared<CompoundPredicate>(CompoundType::Not,
                                             QList<PredicatePtr>{std::move(subpredicate)});
}

bool Predicate::evaluate(const KeyValue& object, const Variables& variables) const {
  if (!evaluationAllowed())
    throw EvaluationException(QStringLiteral(
        "evaluation of this predicate is not allowed: call allowEvaluation() first"));
  return evaluateNode(object, variables);
}

QList<KeyValue> Predicate::filtered(const QList<KeyValue>& objects,
                                    const Variables& variables) const {
  QList<KeyValue> out;
  for (const KeyValue& object : objects)
    if (evaluate(object, variables)) out.append(object);
  return out;
}

PredicatePtr Predicate::withSubstitutionVariables(const Variables& variables) const {
  QSet<QString> bound;
  PredicatePtr result = substituted(variables, bound);
  if (!evaluationAllowed()) result->disallowEvaluation();
  return result;
}

void Predicate::allowEvaluation() const {
  allowed_.store(true, std::memory_order_relaxed);
}
void Predicate::disallowEvaluation() const {
  allowed_.store(false, std::memory_order_relaxed);
}

// --- CompoundPredicate -------------------------------------------------------------

CompoundPredicate::CompoundPredicate(CompoundType type, QList<PredicatePtr> subpredicates)
    : type_(type), subpredicates_(std::move(subpredicates)) {
  for (const PredicatePtr& subpredicate : subpredicates_)
    if (!subpredicate)
      throw basis::InvalidArgument(QStringLiteral("a compound predicate holds no predicate"));
  if (type_ == CompoundType::Not && subpredicates_.size() != 1)
    throw basis::InvalidArgument(QStringLiteral("NOT takes exactly one subpredicate"));
  if (type_ != CompoundType::Not && type_ != CompoundType::And && type_ != CompoundType::Or)
    throw basis::InvalidArgument(QStringLiteral("unknown compound predicate type"));
}

PredicatePtr CompoundPredicate::substituted(const Variables& variables,
                                            QSet<QString>& bound) const {
  QList<PredicatePtr> subpredicates;
  subpredicates.reserve(subpredicates_.size());
  for (const PredicatePtr& subpredicate : subpredicates_)
    subpredicates.append(subpredicate->substituted(variables, bound));
  return std::make_shared<CompoundPredicate>(type_, std::move(subpredicates));
}

bool CompoundPredicate::isEqual(const Predicate& other) const {
  if (other.kind() != PredicateKind::Compound) return false;
  const auto& compound = static_cast<const CompoundPredicate&>(other);
  if (compound.type_ != type_ || compound.subpredicates_.size() != subpredicates_.size())
    return false;
  for (qsizetype i = 0; i < subpredicates_.size(); ++i)
    if (!subpredicates_[i]->isEqual(*compound.subpredicates_[i])) return false;
  return true;
}

void CompoundPredicate::allowEvaluation() const {
  Predicate::allowEvaluation();
  for (const PredicatePtr& subpredicate : subpredicates_) subpredicate->allowEvaluation();
}

void CompoundPredicate::disallowEvaluation() const {
  Predicate::disallowEvaluation();
  for (const PredicatePtr& subpredicate : subpredicates_) subpredicate->disallowEvaluation();
}

bool CompoundPredicate::evaluateNode(const KeyValue& object, const Variables& variables) const {
  switch (type_) {
    case CompoundType::Not:
      return !subpredicates_.first()->evaluateNode(object, variables);
    case CompoundType::And:
      for (const PredicatePtr& subpredicate : subpredicates_)
        if (!subpredicate->evaluateNode(object, variables)) return false;
      return true;
    case CompoundType::Or:
      for (const PredicatePtr& subpredicate : subpredicates_)
        if (subpredicate->evaluateNode(object, variables)) return true;
      return false;
  }
  return false;
}

// --- ComparisonPredicate -----------------------------------------------------------

namespace {

bool isStringOperator(Operator op) {
  switch (op) {
    case Operator::BeginsWith:
    case Operator::EndsWith:
    case Operator::Contains:
    case Operator::In:
    case Operator::Like:
    case Operator::Matches:
    case Operator::EqualTo:
    case Operator::NotEqualTo:
      return true;
    default:
      return false;
  }
}

// The text MATCHES runs its pattern over: case is left to the regex engine.
QString matchesText(QStringView text, Options options) {
  if (!(options & Normalized) && (options & DiacriticInsensitive))
    return basis::folded(text, basis::FoldDiacritics);
  return text.toString();
}

// A LIKE pattern ("*" any run, "?" one character, "\" quotes the next) as a regex over
// the prepared text; an empty pattern matches only the empty text.
basis::Regex likeRegex(const QString& preparedPattern) {
  QString regex;
  QString literal;
  auto flush = [&] {
    if (!literal.isEmpty()) regex += basis::Regex::escapedPattern(literal);
    literal.clear();
  };
  for (qsizetype i = 0; i < preparedPattern.size(); ++i) {
    const QChar c = preparedPattern[i];
    if (c == QLatin1Char('\\') && i + 1 < preparedPattern.size()) {
      literal += preparedPattern[++i];
    } else if (c == QLatin1Char('*')) {
      flush();
      regex += QLatin1String(".*");
    } else if (c == QLatin1Char('?')) {
      flush();
      regex += QLatin1Char('.');
    } else {
      literal += c;
    }
  }
  flush();
  return basis::Regex(regex, basis::Regex::DotMatchesLineSeparators);
}

basis::Regex compiledPattern(const QString& pattern, Operator op, Options options) {
  try {
    if (op == Operator::Like) return likeRegex(preparedText(pattern, options));
    const bool caseless = !(options & Normalized) && (options & CaseInsensitive);
    return basis::Regex(
        matchesText(pattern, options),
        caseless ? basis::Regex::Options(basis::Regex::CaseInsensitive) : basis::Regex::Options(0));
  } catch (const basis::RegexError& error) {
    throw EvaluationException(QLatin1String("the pattern \"") + pattern +
                              QLatin1String("\" does not compile: ") + error.message());
  }
}

const QString* stringOf(const KeyValue& value) {
  const basis::Value* v = value.valueIf();
  return v ? v->stringIf() : nullptr;
}

} // namespace

struct ComparisonPredicate::Prepared {
  // The constant's text prepared for the options.
  std::optional<QString> text;
  // LIKE and MATCHES: the compiled constant pattern, or why it does not compile.
  std::optional<basis::Regex> regex;
  std::optional<QString> regexError;
};

std::shared_ptr<const ComparisonPredicate> ComparisonPredicate::make(ExpressionPtr left,
                                                                     ExpressionPtr right,
                                                                     Operator op, Modifier modifier,
                                                                     Options options) {
  return std::make_shared<ComparisonPredicate>(std::move(left), std::move(right), op, modifier,
                                               options);
}

ComparisonPredicate::ComparisonPredicate(ExpressionPtr left, ExpressionPtr right, Operator op,
                                         Modifier modifier, Options options)
    : left_(std::move(left)),
      right_(std::move(right)),
      op_(op),
      modifier_(modifier),
      options_(options) {
  if (!left_ || !right_)
    throw basis::InvalidArgument(QStringLiteral("a comparison needs two expressions"));
  switch (op_) {
    case Operator::LessThan:
    case Operator::LessThanOrEqualTo:
    case Operator::GreaterThan:
    case Operator::GreaterThanOrEqualTo:
    case Operator::EqualTo:
    case Operator::NotEqualTo:
    case Operator::Matches:
    case Operator::Like:
    case Operator::BeginsWith:
    case Operator::EndsWith:
    case Operator::In:
    case Operator::Contains:
    case Operator::Between:
      break;
    case Operator::CustomSelector:
    default:
      throw basis::InvalidArgument(
          QStringLiteral("comparisons by custom selector are not supported"));
  }
  if (modifier_ != Modifier::Direct && modifier_ != Modifier::All && modifier_ != Modifier::Any)
    throw basis::InvalidArgument(QStringLiteral("unknown comparison modifier"));
  const QString* constant =
      right_->type() == ExpressionType::ConstantValue ? stringOf(right_->constantValue()) : nullptr;
  if (constant && isStringOperator(op_)) {
    auto prepared = std::make_unique<Prepared>();
    if (op_ == Operator::Like || op_ == Operator::Matches) {
      try {
        prepared->regex = compiledPattern(*constant, op_, options_);
      } catch (const EvaluationException& error) {
        prepared->regexError = error.message();
      }
    } else {
      prepared->text = preparedText(*constant, options_);
    }
    prepared_ = std::move(prepared);
  }
}

ComparisonPredicate::~ComparisonPredicate() = default;

PredicatePtr ComparisonPredicate::substituted(const Variables& variables,
                                              QSet<QString>& bound) const {
  return make(left_->substituted(variables, bound), right_->substituted(variables, bound), op_,
              modifier_, options_);
}

bool ComparisonPredicate::isEqual(const Predicate& other) const {
  if (other.kind() != PredicateKind::Comparison) return false;
  const auto& comparison = static_cast<const ComparisonPredicate&>(other);
  return op_ == comparison.op_ && modifier_ == comparison.modifier_ &&
         options_ == comparison.options_ && *left_ == *comparison.left_ &&
         *right_ == *comparison.right_;
}

void ComparisonPredicate::allowEvaluation() const {
  Predicate::allowEvaluation();
  left_->allowEvaluation();
  right_->allowEvaluation();
}

void ComparisonPredicate::disallowEvaluation() const {
  Predicate::disallowEvaluation();
  left_->disallowEvaluation();
  right_->disallowEvaluation();
}

bool ComparisonPredicate::evaluateNode(const KeyValue& object, const Variables& variables) const {
  const KeyValue left = left_->evaluate(object, variables);
  const KeyValue right = right_->evaluate(object, variables);
  const bool constant = right_->type() == ExpressionType::ConstantValue;
  switch (modifier_) {
    case Modifier::Direct:
      return compare(left, right, constant);
    case Modifier::Any:
      for (const KeyValue& element : collectionElements(left))
        if (compare(element, right, constant)) return true;
      return false;
    case Modifier::All:
      for (const KeyValue& element : collectionElements(left))
        if (!compare(element, right, constant)) return false;
      return true;
  }
  return false;
}

bool ComparisonPredicate::compare(const KeyValue& left, const KeyValue& right,
                                  bool rightIsConstant) const {
  const QString* leftText = stringOf(left);
  const QString* rightText = stringOf(right);
  const Prepared* prepared = rightIsConstant ? prepared_.get() : nullptr;
  auto preparedRight = [&] {
    return prepared && prepared->text ? *prepared->text : preparedText(*rightText, options_);
  };
  auto order = [&](auto accept) {
    const std::optional<int> c = orderValues(left, right, options_);
    return c.has_value() && accept(*c);
  };
  switch (op_) {
    case Operator::EqualTo:
    case Operator::NotEqualTo: {
      const bool equal = leftText && rightText
                             ? preparedText(*leftText, options_) == preparedRight()
                             : equalValues(left, right, options_);
      return (op_ == Operator::EqualTo) == equal;
    }
    case Operator::LessThan:
      return order([](int c) { return c < 0; });
    case Operator::LessThanOrEqualTo:
      return order([](int c) { return c <= 0; });
    case Operator::GreaterThan:
      return order([](int c) { return c > 0; });
    case Operator::GreaterThanOrEqualTo:
      return order([](int c) { return c >= 0; });
    case Operator::Between: {
      const KeyValue::List bounds = collectionElements(right);
      if (bounds.size() != 2) return false;
      const std::optional<int> low = orderValues(left, bounds[0], options_);
      const std::optional<int> high = orderValues(left, bounds[1], options_);
      return low && high && *low >= 0 && *high <= 0;
    }
    case Operator::BeginsWith:
      return leftText && rightText && preparedText(*leftText, options_).startsWith(preparedRight());
    case Operator::EndsWith:
      return leftText && rightText && preparedText(*leftText, options_).endsWith(preparedRight());
    case Operator::Contains:
      if (leftText && rightText) return preparedText(*leftText, options_).contains(preparedRight());
      if (left.isList() ||
          (left.valueIf() && (left.valueIf()->isArray() || left.valueIf()->isDictionary()))) {
        if (const basis::Value::Dictionary* dictionary =
                left.valueIf() ? left.valueIf()->dictionaryIf() : nullptr) {
          for (const basis::Value& element : *dictionary)
            if (equalValues(KeyValue(element), right, options_)) return true;
          return false;
        }
        for (const KeyValue& element : collectionElements(left))
          if (equalValues(element, right, options_)) return true;
      }
      return false;
    case Operator::In:
      if (right.isNull()) return false;
      if (rightText) return leftText && preparedRight().contains(preparedText(*leftText, options_));
      if (const basis::Value::Dictionary* dictionary =
              right.valueIf() ? right.valueIf()->dictionaryIf() : nullptr) {
        for (const basis::Value& element : *dictionary)
          if (equalValues(left, KeyValue(element), options_)) return true;
        return false;
      }
      for (const KeyValue& element : collectionElements(right))
        if (equalValues(left, element, options_)) return true;
      return false;
    case Operator::Like:
    case Operator::Matches: {
      if (!leftText || !rightText) return false;
      if (prepared && prepared->regexError) throw EvaluationException(*prepared->regexError);
      const basis::Regex regex = prepared && prepared->regex
                                     ? *prepared->regex
                                     : compiledPattern(*rightText, op_, options_);
      if (op_ == Operator::Like) {
        if (rightText->isEmpty()) return leftText->isEmpty();
        return regex.matchesEntirely(preparedText(*leftText, options_));
      }
      return regex.matchesEntirely(matchesText(*leftText, options_));
    }
    case Operator::CustomSelector:
      break;
  }
  throw EvaluationException(QStringLiteral("a comparison by custom selector cannot be evaluated"));
}

} // namespace predicate
