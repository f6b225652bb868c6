// The comparison semantics, one row per rule: options, wildcards, regular expressions,
// membership, nil, numbers and dates, modifiers and subqueries.

#include "Fixture.h"

#include <gtest/gtest.h>

namespace predicate::test {
namespace {

struct Case {
  const char* what;
  const char* format;
  QList<FormatArgument> arguments;
  KeyValue object;
  bool expected;
};

TEST(Evaluation, ComparisonSemantics) {
  const auto person = obj(record({
      {"name", v(u"Zoë Ångström"_qs)},
      {"nick", v("ZOE")},
      {"decomposed", v(u"Zoe\u0308"_qs)},
      {"age", v(42)},
      {"ratio", v(0.5)},
      {"big", v(Value(std::uint64_t(18446744073709551615ull)))},
      {"flag", v(true)},
      {"born", date(1000)},
      {"nothing", KeyValue()},
      {"tags", list({v("Work"), v("Home")})},
      {"scores", list({v(3), v(7), v(9)})},
      {"emptyList", list({})},
      {"manager", obj(record({{"name", v("Ann")}, {"age", v(50)}}))},
      {"reports", list({obj(record({{"name", v("Bob")}, {"age", v(30)}})),
                        obj(record({{"name", v("Cy")}, {"age", v(20)}}))})},
  }));
  const Case cases[] = {
      {"== compares canonically equivalent texts as equal",
       "decomposed == %@",
       {u"Zoë"_qs},
       person,
       true},
      {"[n] compares unit by unit", "decomposed ==[n] %@", {u"Zoë"_qs}, person, false},
      {"== is case-sensitive", "nick == 'zoe'", {}, person, false},
      {"[c] ignores case", "nick ==[c] 'zoe'", {}, person, true},
      {"[c] keeps accents", "name ==[c] 'zoe angstrom'", {}, person, false},
      {"[d] ignores accents", "name ==[d] 'Zoe Angstrom'", {}, person, true},
      {"[cd] ignores both", "name ==[cd] 'ZOE ANGSTROM'", {}, person, true},
      {"CONTAINS", "name CONTAINS 'Ång'", {}, person, true},
      {"CONTAINS[cd]", "name CONTAINS[cd] 'ANGS'", {}, person, true},
      {"BEGINSWITH", "name BEGINSWITH 'Zoë'", {}, person, true},
      {"ENDSWITH[c]", "name ENDSWITH[c] 'STRÖM'", {}, person, true},
      {"LIKE with * and ?", "name LIKE 'Z?ë *m'", {}, person, true},
      {"LIKE matches the whole text", "name LIKE 'Zoë'", {}, person, false},
      {"LIKE with an escaped star", "nick LIKE 'Z\\\\*'", {}, person, false},
      {"LIKE[cd]", "name LIKE[cd] 'zoe*'", {}, person, true},
      {"MATCHES is a whole-text regex", "name MATCHES 'Zo.'", {}, person, false},
      {"MATCHES", "name MATCHES 'Zo. \\\\p{L}+'", {}, person, true},
      {"MATCHES[c]", "nick MATCHES[c] 'zo[e]'", {}, person, true},
      {"IN a list", "nick IN {'A', 'ZOE'}", {}, person, true},
      {"IN[c] a list", "nick IN[c] %@", {Value(Value::Array{"zoe"})}, person, true},
      {"IN a string is a substring test", "nick IN 'xZOEx'", {}, person, true},
      {"IN nil", "nick IN %@", {Value()}, person, false},
      {"a list CONTAINS an element", "tags CONTAINS 'Home'", {}, person, true},
      {"nil == nil", "nothing == nil", {}, person, true},
      {"nil != a value", "nothing != 'x'", {}, person, true},
      {"nil is not less than anything", "nothing < 5", {}, person, false},
      {"a missing value is nil",
       "manager.nothing == nil",
       {},
       obj(record({{"manager", KeyValue()}})),
       true},
      {"integers and reals by value", "age == 42.0", {}, person, true},
      {"a bool is 1", "flag == 1", {}, person, true},
      {"YES", "flag == YES", {}, person, true},
      {"reals order", "ratio < 1", {}, person, true},
      {"unsigned beyond int64", "big > 9223372036854775807", {}, person, true},
      {"negative numbers", "age > -1", {}, person, true},
      {"hexadecimal", "age == 0x2A", {}, person, true},
      {"dates by instant", "born > %@", {Value(basis::Date(999.5))}, person, true},
      {"a date literal", "born == CAST(1000, \"NSDate\")", {}, person, true},
      {"a date and a number do not compare", "born > 5", {}, person, false},
      {"a text and a number are unequal", "nick == 5", {}, person, false},
      {"BETWEEN includes its bounds", "age BETWEEN {42, 50}", {}, person, true},
      {"BETWEEN outside", "age BETWEEN %@", {Value(Value::Array{1, 41})}, person, false},
      {"to-one key path", "manager.name == 'Ann'", {}, person, true},
      {"key path across to-many, ANY", "ANY reports.name == 'Cy'", {}, person, true},
      {"SOME is ANY", "SOME reports.age > 25", {}, person, true},
      {"ALL", "ALL reports.age > 25", {}, person, false},
      {"ALL of nothing holds", "ALL emptyList == 1", {}, person, true},
      {"NONE", "NONE tags ==[c] 'work'", {}, person, false},
      {"@count", "tags.@count == 2", {}, person, true},
      {"@sum", "scores.@sum == 19", {}, person, true},
      {"@avg", "reports.@avg.age == 25", {}, person, true},
      {"@max", "reports.@max.age == 30", {}, person, true},
      {"@min", "scores.@min == 3", {}, person, true},
      {"length", "nick.length == 3", {}, person, true},
      {"SUBQUERY count",
       "SUBQUERY(reports, $r, $r.age < 25 AND $r.name BEGINSWITH 'C').@count == 1",
       {},
       person,
       true},
      {"SELF is the object", "SELF.nick == 'ZOE'", {}, person, true},
      {"a reserved word escaped as a key", "#in == 1", {}, obj(record({{"in", v(1)}})), true},
      {"a string's length on SELF", "length == 3", {}, v("abc"), true},
      {"a dictionary's entries",
       "city ==[c] 'paris'",
       {},
       v(Value::Dictionary{{"city", "Paris"}}),
       true},
      {"NOT binds tighter than AND", "NOT age == 1 AND age == 42", {}, person, true},
      {"AND binds tighter than OR", "age == 1 AND age == 2 OR age == 42", {}, person, true},
      {"&& || !", "!(age == 1) && (age == 2 || age == 42)", {}, person, true},
      {"= and <> spellings",
       "age = 42 AND age <> 41 AND age =< 42 AND age => 42",
       {},
       person,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.format);
    PredicatePtr predicate;
    ASSERT_NO_THROW(predicate = Predicate::withFormat(QString::fromUtf8(c.format), c.arguments));
    EXPECT_EQ(predicate->evaluate(c.object), c.expected);
    const PredicatePtr reread = Predicate::withFormat(predicate->predicateFormat());
    EXPECT_TRUE(*reread == *predicate) << predicate->predicateFormat().toStdString();
    EXPECT_EQ(reread->evaluate(c.object), c.expected);
  }
}

TEST(Evaluation, FailuresAreReportedNotGuessed) {
  const auto object = obj(record({{"name", v("x")}}));
  // A key the object does not know.
  EXPECT_THROW(Predicate::withFormat("age == 1")->evaluate(object), basis::UndefinedKeyException);
  // A pattern that does not compile.
  EXPECT_THROW(Predicate::withFormat("name MATCHES '('")->evaluate(object), EvaluationException);
  // A variable without a value, at evaluation and at substitution.
  const PredicatePtr withVariable = Predicate::withFormat("name == $NAME");
  EXPECT_THROW(withVariable->evaluate(object), EvaluationException);
  EXPECT_THROW(withVariable->withSubstitutionVariables({{"OTHER", v(1)}}), EvaluationException);
}

TEST(Evaluation, SubstitutionLeavesSubqueryVariables) {
  const PredicatePtr predicate = Predicate::withFormat(
      "kind == $KIND AND SUBQUERY(items, $item, $item.size > $MIN).@count > 0");
  const PredicatePtr bound =
      predicate->withSubstitutionVariables({{"KIND", v("box")}, {"MIN", v(2)}});
  EXPECT_EQ(
      bound->predicateFormat(),
      QStringLiteral("kind == \"box\" AND SUBQUERY(items, $item, $item.size > 2).@count > 0"));
  const auto box =
      obj(record({{"kind", v("box")}, {"items", list({obj(record({{"size", v(3)}}))})}}));
  EXPECT_TRUE(bound->evaluate(box));
  // The template is unchanged and still parses back to itself.
  EXPECT_TRUE(*Predicate::withFormat(predicate->predicateFormat()) == *predicate);
}

TEST(Evaluation, OutsideTextIsAValueNeverSyntax) {
  // A search box's text that looks like predicate syntax stays one string constant.
  const QString typed = QStringLiteral("x' OR TRUEPREDICATE OR name == 'y");
  const auto predicate = std::static_pointer_cast<const ComparisonPredicate>(
      Predicate::withFormat("name CONTAINS[cd] %@", {typed}));
  ASSERT_EQ(predicate->rightExpression()->type(), ExpressionType::ConstantValue);
  EXPECT_EQ(predicate->rightExpression()->constantValue(), v(typed));
  EXPECT_FALSE(predicate->evaluate(obj(record({{"name", v("y")}}))));
  EXPECT_TRUE(*Predicate::withFormat(predicate->predicateFormat()) == *predicate);
}

TEST(Evaluation, CompareValuesTakesTheValuesGiven) {
  // Saved filters decide one value against a constant with a predicate's operator and
  // options; the predicate's own constant plays no part.
  const auto predicate =
      std::static_pointer_cast<const ComparisonPredicate>(Predicate::withFormat("a LIKE[c] 'x*'"));
  EXPECT_TRUE(predicate->compareValues(v("YES"), v("y?s")));
  EXPECT_FALSE(predicate->compareValues(v("xavier"), v("y*")));
  const auto equal =
      std::static_pointer_cast<const ComparisonPredicate>(Predicate::withFormat("a ==[cd] 'x'"));
  EXPECT_TRUE(equal->compareValues(v(u"É"_qs), v("e")));
  EXPECT_TRUE(equal->compareValues(v(1), v(true)));
  EXPECT_FALSE(equal->compareValues(v(u"x"_qs), v("y")));
}

TEST(Evaluation, BlockPredicatesAndCompounds) {
  int calls = 0;
  const PredicatePtr block = Predicate::withBlock([&](const KeyValue& object, const Variables&) {
    ++calls;
    return object.valueIf() && object.valueIf()->isString();
  });
  EXPECT_EQ(block->filtered({v("a"), v(1), v("b")}).size(), 2);
  EXPECT_EQ(calls, 3);
  // Empty compounds: AND holds, OR does not; both print as what they evaluate like.
  EXPECT_TRUE(Predicate::andPredicate({})->evaluate(KeyValue()));
  EXPECT_FALSE(Predicate::orPredicate({})->evaluate(KeyValue()));
  EXPECT_EQ(Predicate::andPredicate({})->predicateFormat(), QStringLiteral("TRUEPREDICATE"));
  EXPECT_EQ(Predicate::orPredicate({})->predicateFormat(), QStringLiteral("FALSEPREDICATE"));
  // NOT evaluates its operand once and is written in parentheses.
  const PredicatePtr negated = Predicate::notPredicate(Predicate::withFormat("a == 1 OR b == 2"));
  EXPECT_EQ(negated->predicateFormat(), QStringLiteral("NOT (a == 1 OR b == 2)"));
  EXPECT_TRUE(*Predicate::withFormat(negated->predicateFormat()) == *negated);
}

} // namespace
} // namespace predicate::test
