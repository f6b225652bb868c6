#include "basis/kvc/KeyValueCoding.h"

#include <gtest/gtest.h>

using basis::KeyValue;
using basis::KeyValueException;
using basis::KeyValueObject;
using basis::UndefinedKeyException;
using basis::Value;

namespace {

// A record with a to-one link and a to-many link, the way store objects answer keys.
class Person : public basis::KeyValueCoding {
public:
  Person(QString name, int age, KeyValueObject employer = nullptr)
      : name_(std::move(name)), age_(age), employer_(std::move(employer)) {}
  KeyValue valueForKey(const QString& key) const override {
    if (key == QLatin1String("name")) return Value(name_);
    if (key == QLatin1String("age")) return Value(age_);
    if (key == QLatin1String("employer")) return employer_;
    if (key == QLatin1String("friends")) return friends_;
    undefinedKey(key);
  }
  void setValueForKey(const KeyValue& value, const QString& key) override {
    if (key != QLatin1String("name")) undefinedKey(key);
    name_ = value.valueIf()->toString().value_or(QString());
  }
  KeyValue::List friends_;

private:
  QString name_;
  int age_;
  KeyValueObject employer_;
};

Value items() {
  Value::Array array;
  array.append(Value(Value::Dictionary{{"name", "pen"}, {"price", 2}, {"tag", "a"}}));
  array.append(Value(Value::Dictionary{{"name", "ink"}, {"price", 3.5}, {"tag", "b"}}));
  array.append(Value(Value::Dictionary{{"name", "pad"}, {"price", 4}, {"tag", "a"}}));
  array.append(Value(Value::Dictionary{{"name", "box"}})); // no price: null
  return Value(array);
}

} // namespace

TEST(KeyValueCoding, ValuesAnswerKeysPathsAndOperators) {
  const Value order(
      Value::Dictionary{{"items", items()},
                        {"customer", Value(Value::Dictionary{{"name", "Ada"}, {"city", "Wien"}})},
                        {"ages", Value(Value::Array{30, 40, Value(), 20})},
                        {"when", Value(Value::Array{basis::Date(5), basis::Date(1)})},
                        {"empty", Value(Value::Array{})}});
  struct Row {
    const char* path;
    Value expected;
    const char* proves;
  };
  const Row rows[] = {
      {"customer.name", "Ada", "to-one through dictionaries"},
      {"customer.missing", Value(), "absent dictionary key is null, no error"},
      {"customer.name.length", 3, "string length"},
      {"nothing.at.all", Value(), "null answers null to every key"},
      {"items.name", Value(Value::Array{"pen", "ink", "pad", "box"}),
       "array maps the key over its elements"},
      {"items.@count", 4, "@count after a key"},
      {"customer.@count", 2, "@count of a dictionary"},
      {"items.@sum.price", 9.5, "@sum, null counts 0, real when any term is real"},
      {"ages.@sum.self", 90, "@sum of integers stays an integer"},
      {"ages.@avg.self", 22.5, "@avg counts a null as 0"},
      {"empty.@avg.self", 0.0, "@avg of nothing is 0"},
      {"empty.@sum.self", 0, "@sum of nothing is 0"},
      {"items.@max.price", 4, "@max skips nulls"},
      {"items.@min.name", "box", "@min of strings"},
      {"when.@max.self", basis::Date(5), "@max of dates"},
      {"empty.@min.self", Value(), "@min of nothing is null"},
      {"items.@unionOfObjects.tag", Value(Value::Array{"a", "b", "a"}),
       "union keeps repeats, skips nulls"},
      {"items.@distinctUnionOfObjects.tag", Value(Value::Array{"a", "b"}),
       "distinct union, first occurrence order"},
  };
  for (const Row& row : rows) {
    const Value got = basis::valueForKeyPath(order, QString::fromUtf8(row.path));
    EXPECT_EQ(got, row.expected) << row.proves << ": " << got.debugDescription().toStdString();
    EXPECT_EQ(got.type(), row.expected.type()) << row.proves;
  }
  EXPECT_EQ(basis::valueForKeyPath(Value(Value::Array{1, 2, 3}), QStringLiteral("@avg.self")),
            Value(2.0))
      << "operator first";
}

TEST(KeyValueCoding, BadKeysAndOperatorsThrowClearly) {
  const Value order(
      Value::Dictionary{{"items", items()}, {"name", "x"}, {"mixed", Value(Value::Array{1, "a"})}});
  try {
    basis::valueForKeyPath(order, QStringLiteral("name.capital"));
    FAIL() << "a string has no key capital";
  } catch (const UndefinedKeyException& e) {
    EXPECT_EQ(e.key(), QStringLiteral("capital"));
    EXPECT_TRUE(e.message().contains(QLatin1String("\"capital\"")));
  }
  const char* failing[] = {
      "items.@median.price", // unknown operator
      "name.@count",         // operator on something that is no collection
      "items.@sum.name",     // @sum of text
      "mixed.@max.self",     // numbers and text do not compare
  };
  for (const char* path : failing)
    EXPECT_THROW(basis::valueForKeyPath(order, QString::fromUtf8(path)), KeyValueException) << path;
  EXPECT_THROW(basis::valueForKeyPath(Value(7), QStringLiteral("length")), basis::Exception)
      << "numbers have no length";
}

TEST(KeyValueCoding, ObjectsFollowLinksAndCollections) {
  auto acme = std::make_shared<Person>(QStringLiteral("Acme"), 99);
  auto ada = std::make_shared<Person>(QStringLiteral("Ada"), 36, acme);
  auto bob = std::make_shared<Person>(QStringLiteral("Bob"), 40, acme);
  auto cy = std::make_shared<Person>(QStringLiteral("Cy"), 20);
  ada->friends_ = {KeyValue(bob), KeyValue(cy), KeyValue(bob)};
  const KeyValue root(ada);

  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("employer.name")), KeyValue(Value("Acme")));
  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("friends.@count")), KeyValue(Value(3)));
  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("friends.@sum.age")), KeyValue(Value(100)));
  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("friends.name")).toValue(),
            Value(Value::Array{"Bob", "Cy", "Bob"}));
  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("friends.employer.name")).toValue(),
            Value(Value::Array{"Acme", Value(), "Acme"}))
      << "a missing link answers null";
  const KeyValue distinct =
      basis::valueForKeyPath(root, QStringLiteral("friends.@distinctUnionOfObjects.self"));
  ASSERT_TRUE(distinct.isList());
  EXPECT_EQ(distinct.listIf()->size(), 2) << "objects are distinct by identity";
  EXPECT_FALSE(distinct.toValue()) << "objects have no Value form";
  EXPECT_THROW(basis::valueForKeyPath(root, QStringLiteral("employer.salary")),
               UndefinedKeyException);
  EXPECT_THROW(basis::valueForKeyPath(root, QStringLiteral("friends.@max.self")),
               KeyValueException);

  basis::setValueForKeyPath(KeyValueObject(ada), Value("Acme Ltd"),
                            QStringLiteral("employer.name"));
  EXPECT_EQ(basis::valueForKeyPath(root, QStringLiteral("employer.name")),
            KeyValue(Value("Acme Ltd")));
  EXPECT_THROW(basis::setValueForKeyPath(KeyValueObject(ada), Value(1), QStringLiteral("age")),
               UndefinedKeyException);
  EXPECT_THROW(
      basis::setValueForKeyPath(KeyValueObject(cy), Value(1), QStringLiteral("employer.name")),
      KeyValueException)
      << "no object on the way";
}

TEST(KeyValueCoding, SetsThroughNestedDictionaries) {
  Value settings;
  basis::setValueForKeyPath(settings, Value(3), QStringLiteral("view.columns"));
  basis::setValueForKeyPath(settings, Value("name"), QStringLiteral("view.sort"));
  EXPECT_EQ(basis::valueForKeyPath(settings, QStringLiteral("view.columns")), Value(3));
  basis::setValueForKeyPath(settings, Value(), QStringLiteral("view.columns"));
  EXPECT_FALSE(settings[QStringLiteral("view")].contains(QStringLiteral("columns")))
      << "null removes";
  basis::setValueForKeyPath(settings, Value(), QStringLiteral("other.x"));
  EXPECT_FALSE(settings.contains(QStringLiteral("other"))) << "removing nothing makes nothing";
  EXPECT_THROW(basis::setValueForKeyPath(settings, Value(1), QStringLiteral("view.sort.x")),
               KeyValueException);
}
