// The stored numbers, the shape of the syntax tree the object store walks, parse errors
// and equality.

#include "Fixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace predicate::test {
namespace {

// The comparison, kept alive by the returned pointer.
std::shared_ptr<const ComparisonPredicate> comparison(const PredicatePtr& predicate) {
  EXPECT_EQ(predicate->kind(), PredicateKind::Comparison);
  return std::static_pointer_cast<const ComparisonPredicate>(predicate);
}

TEST(Model, StoredNumbers) {
  const struct {
    const char* format;
    unsigned op, modifier, options;
  } cases[] = {
      {"a < 1", 0, 0, 0},
      {"a <= 1", 1, 0, 0},
      {"a > 1", 2, 0, 0},
      {"a >= 1", 3, 0, 0},
      {"a == 1", 4, 0, 0},
      {"a != 1", 5, 0, 0},
      {"a MATCHES 'x'", 6, 0, 0},
      {"a LIKE[c] 'x'", 7, 0, 1},
      {"a BEGINSWITH[d] 'x'", 8, 0, 2},
      {"a ENDSWITH[cd] 'x'", 9, 0, 3},
      {"a IN {1}", 10, 0, 0},
      {"a CONTAINS[n] 'x'", 99, 0, 4},
      {"a BETWEEN {1, 2}", 100, 0, 0},
      {"ALL a == 1", 4, 1, 0},
      {"ANY a == 1", 4, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const auto p = comparison(Predicate::withFormat(QString::fromUtf8(c.format)));
    EXPECT_EQ(static_cast<unsigned>(p->predicateOperatorType()), c.op);
    EXPECT_EQ(static_cast<unsigned>(p->comparisonPredicateModifier()), c.modifier);
    EXPECT_EQ(p->options(), c.options);
  }
  const auto& compound = [](const char* format) {
    const PredicatePtr p = Predicate::withFormat(QString::fromUtf8(format));
    EXPECT_EQ(p->kind(), PredicateKind::Compound);
    return static_cast<unsigned>(static_cast<const CompoundPredicate&>(*p).compoundPredicateType());
  };
  EXPECT_EQ(compound("NOT a == 1"), 0u);
  EXPECT_EQ(compound("a == 1 AND b == 1"), 1u);
  EXPECT_EQ(compound("a == 1 OR b == 1"), 2u);
  // NONE is NOT of ANY.
  const PredicatePtr none = Predicate::withFormat("NONE a == 1");
  EXPECT_EQ(compound("NONE a == 1"), 0u);
  EXPECT_EQ(comparison(static_cast<const CompoundPredicate&>(*none).subpredicates().first())
                ->comparisonPredicateModifier(),
            Modifier::Any);
}

TEST(Model, SyntaxTreeShapes) {
  const struct {
    const char* format;
    unsigned leftType, rightType;
  } cases[] = {
      {"a == 'x'", 3, 0},      {"SELF == $V", 1, 2},
      {"a.@count == 1", 4, 0}, {"SUBQUERY(a, $x, $x == 1).@count == 0", 4, 0},
      {"a IN {b, 1}", 3, 14},  {"a IN {1, 2}", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const auto p = comparison(Predicate::withFormat(QString::fromUtf8(c.format)));
    EXPECT_EQ(static_cast<unsigned>(p->leftExpression()->type()), c.leftType);
    EXPECT_EQ(static_cast<unsigned>(p->rightExpression()->type()), c.rightType);
  }
  // One canonical shape per path: collection operators and length are functions over
  // the path before them, whatever way the path was spelled.
  const ExpressionPtr unionPath =
      Expression::keyPath(QStringLiteral("addressDictArray.@unionOfObjects.city"));
  ASSERT_EQ(unionPath->type(), ExpressionType::Function);
  EXPECT_EQ(unionPath->function(), QStringLiteral("@unionOfObjects"));
  EXPECT_EQ(unionPath->argumentKeyPath(), QStringLiteral("city"));
  EXPECT_EQ(unionPath->operand()->type(), ExpressionType::KeyPath);
  EXPECT_EQ(unionPath->operand()->keyPath(), QStringLiteral("addressDictArray"));
  EXPECT_EQ(unionPath->operand()->operand()->type(), ExpressionType::EvaluatedObject);

  const auto subquery = comparison(Predicate::withFormat(
      "SUBQUERY(%K, $f, $f.%K.length > 0).@count != 0", {"fields", "fieldString"}));
  const ExpressionPtr count = subquery->leftExpression();
  EXPECT_EQ(count->function(), QStringLiteral("@count"));
  const ExpressionPtr query = count->operand();
  ASSERT_EQ(query->type(), ExpressionType::Subquery);
  EXPECT_EQ(query->collection()->keyPath(), QStringLiteral("fields"));
  EXPECT_EQ(query->variable(), QStringLiteral("f"));
  const auto inner = comparison(query->predicate());
  const ExpressionPtr length = inner->leftExpression();
  EXPECT_EQ(length->function(), QStringLiteral("length"));
  EXPECT_EQ(length->operand()->keyPath(), QStringLiteral("fieldString"));
  EXPECT_EQ(length->operand()->operand()->variable(), QStringLiteral("f"));

  EXPECT_TRUE(
      *Expression::keyPath(Expression::keyPath(QStringLiteral("a")), QStringLiteral("b.@count")) ==
      *Expression::keyPath(QStringLiteral("a.b.@count")));
  // Malformed nodes are the caller's mistake, thrown as the system's exception type.
  EXPECT_THROW(Expression::keyPath(QString()), basis::InvalidArgument);
  EXPECT_THROW(Expression::keyPath(QStringLiteral("a..b")), basis::Exception);
}

TEST(Model, KeyPathsWithOtherCharactersRoundTrip) {
  // Keys of saved filters carry labels with spaces, colons and punctuation.
  for (const QString& path : {u"field.customField:My Label"_qs, u"fieldIndex.organization#1"_qs,
                              u"fieldDict.address|home/city"_qs}) {
    const PredicatePtr predicate = Predicate::withFormat("%K ==[c] %@", {path, "x"});
    const PredicatePtr reread = Predicate::withFormat(predicate->predicateFormat());
    EXPECT_TRUE(*reread == *predicate) << predicate->predicateFormat().toStdString();
    EXPECT_EQ(comparison(reread)->leftExpression()->keyPath(), path);
  }
}

TEST(Model, ConstantsRoundTrip) {
  const QList<FormatArgument> values = {Value("quote \" backslash \\ percent % newline \n tab \t"),
                                        Value(-0.0),
                                        Value(3.0),
                                        Value(1e300),
                                        Value(-9223372036854775807LL - 1),
                                        Value(std::uint64_t(18446744073709551615ull)),
                                        Value(true),
                                        Value(),
                                        Value(basis::Date(-12345.678)),
                                        Value(Value::Array{1, "two", Value::Array{3.5}})};
  for (const FormatArgument& argument : values) {
    const PredicatePtr predicate = Predicate::withFormat("a == %@", {argument});
    SCOPED_TRACE(predicate->predicateFormat().toStdString());
    EXPECT_TRUE(*Predicate::withFormat(predicate->predicateFormat()) == *predicate);
  }
}

TEST(Model, Equality) {
  EXPECT_TRUE(*Predicate::withFormat("a == 1 AND b ==[c] 'x'") ==
              *Predicate::withFormat("(a = 1) && b ==[c] \"x\""));
  EXPECT_FALSE(*Predicate::withFormat("a == 1") == *Predicate::withFormat("a == 1.0"));
  EXPECT_FALSE(*Predicate::withFormat("a ==[c] 'x'") == *Predicate::withFormat("a == 'x'"));
  EXPECT_FALSE(*Predicate::withFormat("ANY a == 1") == *Predicate::withFormat("a == 1"));
  EXPECT_TRUE(*Predicate::withFormat("TRUEPREDICATE") == *Predicate::truePredicate());
  const auto object = record({});
  EXPECT_TRUE(*Predicate::withFormat("SELF == %@", {object}) ==
              *Predicate::withFormat("SELF == %@", {object}));
  EXPECT_FALSE(*Predicate::withFormat("SELF == %@", {object}) ==
               *Predicate::withFormat("SELF == %@", {record({})}));
}

TEST(Model, ParseErrorsCarryPositions) {
  const struct {
    const char* format;
    qsizetype position;
  } cases[] = {
      {"", 0},                                    // nothing to parse
      {"a ==", 4},                                // no right side
      {"a = = 1", 4},                             // operator twice
      {"a == 'open", 5},                          // unterminated string
      {"(a == 1", 7},                             // unclosed parenthesis
      {"a == 1)", 6},                             // text after the predicate
      {"a ~ 1", 2},                               // unknown character
      {"a ==[x] 1", 5},                           // unknown option
      {"a == %K", 5},                             // %K without an argument
      {"AND == 1", 0},                            // a keyword as a key
      {"a.. == 1", 2},                            // empty key
      {"SUBQUERY(a, x, x == 1).@count == 0", 12}, // subquery variable without $
      {"a == 1 b", 7},                            // missing conjunction
      {"FUNCTION(SELF, 'foo:', 'a') == 1", 0},    // unsupported function
      {"a == 1e", 5},                             // a malformed number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      Predicate::withFormat(QString::fromUtf8(c.format));
      ADD_FAILURE() << "parsed";
    } catch (const ParseException& error) {
      EXPECT_EQ(error.position(), c.position) << error.message().toStdString();
    }
  }
  // Arguments that do not fit the format.
  EXPECT_THROW(Predicate::withFormat("%K == 1", {1}), ParseException);
  EXPECT_THROW(Predicate::withFormat("a == %d", {"x"}), ParseException);
  EXPECT_THROW(Predicate::withFormat("a == %@", {}), ParseException);
  EXPECT_THROW(Predicate::withFormat("a == 1", {1}), ParseException);
}

TEST(Model, NoInputCrashesTheParser) {
  // Mutations of real formats, and deep nesting: every outcome is a predicate or a
  // ParseException.
  const QString seeds[] = {
      u"(%K == %d) AND (SUBQUERY(%K, $field, ($field.%K == %d) && ($field.%K.length > 0 && $field.%K ==[cd] %@)).@count != 0)"_qs,
      u"ANY tags IN {'a', \"b\", 1.5e3, -0x10} OR NOT (name LIKE[cd] 'x*?' && #in != nil) || CAST(1, \"NSDate\") > $D"_qs,
  };
  const QString alphabet =
      QStringLiteral("()[]{}$%@K.,'\"\\=<>!&|#-0123456789aANDORNOTcd SUBQUERYFUNCTION");
  QRandomGenerator random(42);
  const QList<FormatArgument> arguments[] = {{"k", 1, "k", "k", 2, "k", "k", "v"}, {}};
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    QString text = seeds[i % 2];
    const int edits = 1 + random.bounded(4);
    for (int e = 0; e < edits; ++e) {
      const qsizetype at = random.bounded(text.size() + 1);
      switch (random.bounded(3)) {
        case 0:
          text.insert(at, alphabet[random.bounded(alphabet.size())]);
          break;
        case 1:
          if (at < text.size()) text.remove(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = alphabet[random.bounded(alphabet.size())];
          break;
      }
    }
    try {
      const PredicatePtr predicate = Predicate::withFormat(text, arguments[i % 2]);
      ++parsed;
      (void)predicate->predicateFormat();
    } catch (const ParseException&) {}
  }
  EXPECT_GT(parsed, 0);
  EXPECT_THROW(Predicate::withFormat(QString(5000, QLatin1Char('(')) + QStringLiteral("a == 1")),
               ParseException);
  EXPECT_THROW(
      Predicate::withFormat(QStringLiteral("NOT ").repeated(5000) + QStringLiteral("a == 1")),
      ParseException);
}

} // namespace
} // namespace predicate::test
