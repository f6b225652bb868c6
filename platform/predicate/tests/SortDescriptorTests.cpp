#include "predicate/SortDescriptor.h"

#include "Fixture.h"

#include "basis/time/Locale.h"

#include <gtest/gtest.h>

namespace predicate::test {
namespace {

QStringList names(const QList<KeyValue>& objects) {
  QStringList out;
  for (const KeyValue& object : objects) {
    const KeyValue name = basis::valueForKey(object, QStringLiteral("name"));
    out.append(name.isNull() ? QStringLiteral("<nil>") : *name.valueIf()->stringIf());
  }
  return out;
}

QList<KeyValue> people(const QStringList& list) {
  QList<KeyValue> out;
  for (qsizetype i = 0; i < list.size(); ++i)
    out.append(
        v(Value::Dictionary{{"name", list[i] == QLatin1String("<nil>") ? Value() : Value(list[i])},
                            {"rank", Value(static_cast<int>(i % 2))}}));
  return out;
}

class SortDescriptors : public ::testing::Test {
protected:
  void SetUp() override { basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US"))); }
  void TearDown() override { basis::Locale::resetCurrent(); }
};

TEST_F(SortDescriptors, ComparisonSelectors) {
  const QStringList input{u"b"_qs, u"<nil>"_qs, u"B"_qs, u"file10"_qs,
                          u"é"_qs, u"file2"_qs, u"a"_qs, u"e"_qs};
  const struct {
    const char* selector;
    bool ascending;
    QStringList expected;
  } cases[] = {
      // Unit order: capitals first, accents after every ASCII letter; nil first.
      {"compare:", true, {"<nil>", "B", "a", "b", "e", "file10", "file2", "é"}},
      {"", false, {"é", "file2", "file10", "e", "b", "a", "B", "<nil>"}},
      // Equal ignoring case keep their order (stable).
      {"caseInsensitiveCompare:", true, {"<nil>", "a", "b", "B", "e", "file10", "file2", "é"}},
      {"localizedCompare:", true, {"<nil>", "a", "b", "B", "e", "é", "file10", "file2"}},
      {"localizedCaseInsensitiveCompare:",
       true,
       {"<nil>", "a", "b", "B", "e", "é", "file10", "file2"}},
      {"localizedCaseAndDiacriticInsensitiveCompare:",
       true,
       {"<nil>", "a", "b", "B", "é", "e", "file10", "file2"}},
      {"localizedStandardCompare:", true, {"<nil>", "a", "b", "B", "e", "é", "file2", "file10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    const SortDescriptor descriptor(QStringLiteral("name"), c.ascending,
                                    QString::fromUtf8(c.selector));
    EXPECT_EQ(names(sortedArray(people(input), {descriptor})), c.expected);
  }
}

TEST_F(SortDescriptors, LaterDescriptorsBreakTies) {
  const QList<KeyValue> list = people({u"x"_qs, u"y"_qs, u"z"_qs, u"w"_qs}); // ranks 0, 1, 0, 1
  const QList<KeyValue> sorted = sortedArray(list, {SortDescriptor(QStringLiteral("rank"), false),
                                                    SortDescriptor(QStringLiteral("name"), true)});
  EXPECT_EQ(names(sorted), (QStringList{u"w"_qs, u"y"_qs, u"x"_qs, u"z"_qs}));
}

TEST_F(SortDescriptors, SelectorsByNameAndEquality) {
  EXPECT_EQ(SortDescriptor(QStringLiteral("n")).comparison(), SortDescriptor::Comparison::Compare);
  EXPECT_TRUE(SortDescriptor(QStringLiteral("n"), true, QStringLiteral("compare:")) ==
              SortDescriptor(QStringLiteral("n")));
  EXPECT_FALSE(SortDescriptor(QStringLiteral("n"), false) == SortDescriptor(QStringLiteral("n")));
  EXPECT_TRUE(SortDescriptor(QStringLiteral("n"), false).reversed() ==
              SortDescriptor(QStringLiteral("n")));
  // A selector of another name is kept, and using it fails loudly.
  const SortDescriptor unknown(QStringLiteral("n"), true, QStringLiteral("fancyCompare:"));
  EXPECT_EQ(unknown.comparison(), SortDescriptor::Comparison::Unknown);
  EXPECT_EQ(unknown.selectorName(), QStringLiteral("fancyCompare:"));
  EXPECT_THROW(sortedArray(people({u"a"_qs, u"b"_qs}), {unknown}), EvaluationException);
  // Numbers, dates and mixed kinds order consistently.
  const SortDescriptor byValue(QStringLiteral("self"));
  EXPECT_LT(byValue.compareObjects(v(2), v(10.5)), 0);
  EXPECT_LT(byValue.compareObjects(v(Value(basis::Date(1))), v(Value(basis::Date(2)))), 0);
  EXPECT_LT(byValue.compareObjects(v(5), v("5")), 0);
  EXPECT_GT(byValue.compareObjects(v("5"), v(5)), 0);
}

} // namespace
} // namespace predicate::test
