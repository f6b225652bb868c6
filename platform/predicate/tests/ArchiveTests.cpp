// Predicates stored the way smart groups and automation rules store them.

#include "predicate/PredicateArchiving.h"

#include "Fixture.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

namespace predicate::test {
namespace {

TEST(Archiving, RoundTripsEveryKindOfNode) {
  const struct {
    const char* format;
    QList<FormatArgument> arguments;
  } cases[] = {
      {"TRUEPREDICATE", {}},
      {"FALSEPREDICATE", {}},
      {"search.tagArray ==[cd] %@ AND NOT (db.gender == %d) OR ALL attach.title LIKE 'x*'",
       {"Work", 2}},
      {"%K BEGINSWITH %@", {"fieldDate.dateField|home", Value(Value::Array{7, 0})}},
      {"db.createTime BETWEEN %@", {Value(Value::Array{basis::Date(0), basis::Date(86400)})}},
      {"SUBQUERY(fields, $row, $row.fieldType == %d AND $row.fieldString.length > 0).@count != 0",
       {14}},
      {"ANY tags IN {'a', $X} AND SELF != nil AND a.@unionOfObjects.b CONTAINS[n] %@", {"q"}},
      {"%K MATCHES %@", {u"field.customField:Ünïcode label"_qs, "^[0-9]+$"}},
      {"dbSet.prefix ENDSWITH %@", {Value()}}, // a presence rule stores code 9 and no constant
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const PredicatePtr predicate = Predicate::withFormat(QString::fromUtf8(c.format), c.arguments);
    const QByteArray data = archivedData(predicate);
    EXPECT_TRUE(data.startsWith("bplist00"));
    const PredicatePtr read = unarchivedPredicate(data);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == *predicate) << read->predicateFormat().toStdString();
    EXPECT_EQ(read->predicateFormat(), predicate->predicateFormat());
  }
}

TEST(Archiving, EvaluationOnlyAfterItIsAllowed) {
  const PredicatePtr read =
      unarchivedPredicate(archivedData(Predicate::withFormat("name ==[c] %@", {"ann"})));
  const auto ann = obj(record({{"name", v("Ann")}}));
  EXPECT_FALSE(read->evaluationAllowed());
  EXPECT_THROW(read->evaluate(ann), EvaluationException);
  // A copy with variables substituted stays refused; so does a part taken from the tree.
  EXPECT_THROW(read->withSubstitutionVariables({})->evaluate(ann), EvaluationException);
  EXPECT_THROW(
      static_cast<const ComparisonPredicate&>(*read).leftExpression()->expressionValue(ann),
      EvaluationException);
  read->allowEvaluation();
  EXPECT_TRUE(read->evaluate(ann));
  EXPECT_EQ(static_cast<const ComparisonPredicate&>(*read).leftExpression()->expressionValue(ann),
            v("Ann"));
  // Predicates built in the program evaluate at once.
  EXPECT_TRUE(Predicate::withFormat("name == 'Ann'")->evaluationAllowed());
}

TEST(Archiving, RefusesWhatItCannotStoreOrRead) {
  EXPECT_THROW(
      archivedData(Predicate::withBlock([](const KeyValue&, const Variables&) { return true; })),
      basis::ArchiveException);
  EXPECT_THROW(archivedData(Predicate::withFormat("SELF == %@", {record({})})),
               basis::ArchiveException);
  EXPECT_THROW(unarchivedPredicate(QByteArray("not an archive")), basis::ArchiveException);
  // An archive of something else is no predicate.
  EXPECT_THROW(unarchivedPredicate(basis::KeyedArchiver::archivedData(Value("text"))),
               basis::ArchiveException);
  // A stored operator number the platform does not know (the custom selector, 11).
  basis::KeyedArchiver archiver;
  archiver.encodeObject(QStringLiteral("root"), Predicate::withFormat("a == 1"));
  Value archive = archiver.archiveValue();
  Value::Array objects = *archive["$objects"].toArray();
  for (Value& object : objects)
    if (object.contains(QStringLiteral("NSPredicateOperatorType")))
      object.insert(QStringLiteral("NSPredicateOperatorType"), 11);
  archive.insert(QStringLiteral("$objects"), Value(objects));
  EXPECT_THROW(
      unarchivedPredicate(basis::writePropertyList(archive, basis::PropertyListFormat::Binary)),
      basis::ArchiveException);
  // Without the predicate classes in the allowed list, nothing is decoded.
  EXPECT_THROW(basis::KeyedUnarchiver::unarchivedObject<Predicate>(
                   archivedData(Predicate::truePredicate()), {}),
               basis::ArchiveException);
}

} // namespace
} // namespace predicate::test
