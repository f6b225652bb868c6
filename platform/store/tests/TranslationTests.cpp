// The SQL pre-filter never changes what a fetch gives: for random data and random
// predicates, the rows SQL selects contain every object the evaluator accepts (exactly
// those when the translation says it is exact), and fetches give what evaluating every
// object in memory gives, with and without unsaved changes.

#include "StoreTestSupport.h"

#include "basis/text/Normalization.h"
#include "store/detail/StoreInternals.h"
#include "store/sql/PredicateTranslator.h"
#include "store/sql/Schema.h"
#include "store/sql/Sqlite.h"

#include <QSet>

#include <random>

#include <gtest/gtest.h>

using namespace store;
using predicate::ComparisonPredicate;
using predicate::Expression;
using predicate::Operator;
using predicate::Predicate;
using predicate::PredicatePtr;
using storetest::Fixture;

namespace {

const QStringList kTexts = {"Ada",
                            "ada",
                            "ADA",
                            QString::fromUtf8("Ádá"),
                            QString::fromUtf8("A\u0301da"),
                            "Bob",
                            QString::fromUtf8("bób"),
                            "",
                            "ab",
                            "a.b",
                            QString::fromUtf8("😀a"),
                            "Cleo",
                            "x"};

struct Random {
  std::mt19937 engine;
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
  bool chance(int percent) { return below(100) < percent; }
  QString text() { return kTexts[below(int(kTexts.size()))]; }
  basis::Value optionalText() { return chance(20) ? basis::Value() : basis::Value(text()); }
  basis::Value optionalInt() { return chance(15) ? basis::Value() : basis::Value(below(12) - 3); }
};

// A constant for an attribute: mostly of its kind, sometimes nil or of another kind.
basis::Value constantFor(Random& r, const QString& key) {
  if (r.chance(8)) {
    return basis::Value();
  }
  if (r.chance(5)) {
    return key == "age" ? basis::Value(r.text()) : basis::Value(4);
  }
  if (key == "age" || key == "rating") {
    return r.chance(30) ? basis::Value(double(r.below(12) - 3) + 0.5)
                        : basis::Value(r.below(12) - 3);
  }
  if (key == "active") {
    return basis::Value(r.chance(50));
  }
  if (key == "born") {
    return basis::Value(basis::Date(double(r.below(10) * 100)));
  }
  return basis::Value(r.text());
}

PredicatePtr comparison(Random& r, bool field) {
  static const QStringList personKeys = {"name", "email", "age", "rating", "active", "born"};
  static const QStringList fieldKeys = {"value", "label", "person.name", "person.age",
                                        "person.email"};
  const QStringList& keys = field ? fieldKeys : personKeys;
  const QString key = keys[r.below(int(keys.size()))];
  const QString leaf = key.section('.', -1);
  const bool text = leaf == "name" || leaf == "email" || leaf == "value" || leaf == "label";
  static const Operator textOps[] = {Operator::EqualTo,  Operator::NotEqualTo, Operator::BeginsWith,
                                     Operator::Contains, Operator::Matches,    Operator::In,
                                     Operator::EndsWith, Operator::LessThan,   Operator::Like};
  static const Operator numberOps[] = {Operator::EqualTo,     Operator::NotEqualTo,
                                       Operator::LessThan,    Operator::LessThanOrEqualTo,
                                       Operator::GreaterThan, Operator::GreaterThanOrEqualTo,
                                       Operator::In,          Operator::Between};
  static const predicate::Options options[] = {
      0, predicate::CaseInsensitive, predicate::DiacriticInsensitive,
      predicate::CaseInsensitive | predicate::DiacriticInsensitive, predicate::Normalized};
  if (!field && r.chance(25)) {
    // Through the to-many relationships: one stored as the other side's key, one as a
    // join table.
    const bool join = r.chance(50);
    if (r.chance(40)) {
      return ComparisonPredicate::make(
          Expression::keyPath(join ? "books.@count" : "fields.@count"),
          Expression::constant(basis::KeyValue(basis::Value(r.below(4)))), numberOps[r.below(6)]);
    }
    return ComparisonPredicate::make(Expression::keyPath(join ? "books.title" : "fields.value"),
                                     Expression::constant(basis::KeyValue(constantFor(r, "value"))),
                                     textOps[r.below(9)], predicate::Modifier::Any,
                                     options[r.below(5)]);
  }
  const Operator op = text ? textOps[r.below(9)] : numberOps[r.below(8)];
  basis::Value constant;
  if (op == Operator::In || op == Operator::Between) {
    basis::Value::Array list;
    const int n = op == Operator::Between ? 2 : r.below(4);
    for (int i = 0; i < n; ++i) {
      list.append(constantFor(r, leaf));
    }
    constant = basis::Value(list);
  } else if (op == Operator::Matches) {
    static const char* patterns[] = {"a.*", "A.A", ".*b", "[ab]+", "", "x|Cleo", "(", "\\d+"};
    constant = basis::Value(patterns[r.below(8)]);
  } else {
    constant = constantFor(r, leaf);
  }
  return ComparisonPredicate::make(Expression::keyPath(key),
                                   Expression::constant(basis::KeyValue(constant)), op,
                                   predicate::Modifier::Direct, options[r.below(5)]);
}

PredicatePtr randomPredicate(Random& r, bool field, int depth = 0) {
  if (depth >= 2 || r.chance(45)) {
    return comparison(r, field);
  }
  switch (r.below(3)) {
    case 0:
      return Predicate::notPredicate(randomPredicate(r, field, depth + 1));
    case 1:
      return Predicate::andPredicate(
          {randomPredicate(r, field, depth + 1), randomPredicate(r, field, depth + 1)});
    default:
      return Predicate::orPredicate(
          {randomPredicate(r, field, depth + 1), randomPredicate(r, field, depth + 1)});
  }
}

QSet<QString> uris(const QList<ManagedObjectPtr>& objects) {
  QSet<QString> out;
  for (const ManagedObjectPtr& o : objects) {
    out.insert(o->objectID().uriRepresentation());
  }
  return out;
}

// Every object the predicate accepts, by evaluating each in memory; none when the
// evaluator refuses (a pattern that does not compile), which the fetch must refuse too.
std::optional<QSet<QString>> reference(const QList<ManagedObjectPtr>& all, const PredicatePtr& p) {
  QSet<QString> out;
  try {
    for (const ManagedObjectPtr& o : all) {
      if (p->evaluate(basis::KeyValue(basis::KeyValueObject(o)))) {
        out.insert(o->objectID().uriRepresentation());
      }
    }
  } catch (const predicate::EvaluationException&) {
    return std::nullopt;
  }
  return out;
}

void populate(Fixture& f, Random& r) {
  QList<ManagedObjectPtr> people;
  for (int i = 0; i < 60; ++i) {
    ManagedObjectPtr p = f.context->insertNewObject("Person");
    p->setValue("name", r.text());
    p->setValue("email", r.optionalText());
    p->setValue("age", r.optionalInt());
    p->setValue("rating", r.chance(20) ? basis::Value() : basis::Value(double(r.below(8)) - 2.5));
    p->setValue("active", r.chance(50));
    p->setValue("born", r.chance(30) ? basis::Value()
                                     : basis::Value(basis::Date(double(r.below(10) * 100))));
    people.append(p);
  }
  for (int i = 0; i < 60; ++i) {
    ManagedObjectPtr field = f.context->insertNewObject(r.chance(50) ? "EmailField" : "PhoneField");
    field->setValue("value", r.optionalText());
    field->setValue("label", r.optionalText());
    if (!r.chance(20)) {
      field->setObject("person", people[r.below(int(people.size()))]);
    }
  }
  for (int i = 0; i < 30; ++i) {
    ManagedObjectPtr book = f.context->insertNewObject("Book");
    book->setValue("title", r.text());
    for (int a = r.below(4); a > 0; --a) {
      book->addObject("authors", people[r.below(int(people.size()))]);
    }
  }
  ASSERT_TRUE(f.context->save());
}

} // namespace

TEST(StoreTranslation, PreFilterPlusCheckEqualsEvaluationInMemory) {
  int exactCount = 0, translatedCount = 0, total = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    Fixture f;
    Random r{std::mt19937(seed)};
    populate(f, r);
    ManagedObjectContextPtr reader = f.newContext();
    const QList<ManagedObjectPtr> people = reader->fetch(FetchRequest("Person"));
    const QList<ManagedObjectPtr> fields = reader->fetch(FetchRequest("Field"));
    for (int i = 0; i < 150; ++i) {
      const bool field = r.chance(35);
      const PredicatePtr p = randomPredicate(r, field);
      const QString where =
          QStringLiteral("seed %1, predicate %2").arg(seed).arg(p->predicateFormat());
      const EntityDescription* entity = f.store->model()->entity(field ? "Field" : "Person");
      const std::optional<QSet<QString>> expected = reference(field ? fields : people, p);
      ++total;

      // The SQL rows alone: a superset, exact when it says so.
      if (std::optional<sql::Translation> t = sql::translatePredicate(
              *p, entity, f.store->identifier(), detail::StoreInternals::schema(*f.store))) {
        ++translatedCount;
        QSet<QString> rows;
        for (const ObjectSnapshot& s : detail::StoreInternals::fetchRows(
                 *f.store, entity->selfAndDescendants(), {t->where, t->bindings})) {
          rows.insert(s.id.uriRepresentation());
        }
        if (expected) {
          EXPECT_TRUE(rows.contains(*expected))
              << where.toStdString() << "\n  SQL: " << t->where.toStdString();
          if (t->exact) {
            ++exactCount;
            EXPECT_EQ(rows, *expected)
                << where.toStdString() << "\n  SQL: " << t->where.toStdString();
          }
        }
      }

      // Whole fetches.
      FetchRequest request(entity->name());
      request.predicate = p;
      ManagedObjectContextPtr c = f.newContext();
      if (!expected) {
        EXPECT_THROW(c->fetch(request), StoreException) << where.toStdString();
        continue;
      }
      EXPECT_EQ(uris(c->fetch(request)), *expected) << where.toStdString();
      EXPECT_EQ(c->count(request), expected->size()) << where.toStdString();
    }
  }
  // The generator must exercise both paths, or the test proves little.
  EXPECT_GT(exactCount, total / 5);
  EXPECT_GT(translatedCount, exactCount);
}

TEST(StoreTranslation, UnsavedChangesCountTheSameThroughThePreFilter) {
  Fixture f;
  Random r{std::mt19937(99)};
  populate(f, r);
  ManagedObjectContextPtr c = f.newContext();
  QList<ManagedObjectPtr> people = c->fetch(FetchRequest("Person"));
  // Unsaved edits, deletes and inserts, also of people that fields reach.
  for (int i = 0; i < 15; ++i) {
    people[r.below(int(people.size()))]->setValue("name", r.text());
    people[r.below(int(people.size()))]->setValue("age", r.optionalInt());
  }
  c->deleteObject(people.takeLast());
  for (int i = 0; i < 5; ++i) {
    ManagedObjectPtr p = c->insertNewObject("Person");
    p->setValue("name", r.text());
    p->setValue("age", r.optionalInt());
    people.append(p);
  }
  c->processPendingChanges();
  const QList<ManagedObjectPtr> fields = c->fetch(FetchRequest("Field"));
  for (int i = 0; i < 300; ++i) {
    const bool field = r.chance(40);
    const PredicatePtr p = randomPredicate(r, field);
    const std::optional<QSet<QString>> expected = reference(field ? fields : people, p);
    if (!expected) {
      continue;
    }
    FetchRequest request(field ? "Field" : "Person");
    request.predicate = p;
    EXPECT_EQ(uris(c->fetch(request)), *expected) << p->predicateFormat().toStdString();
  }
}

TEST(StoreTranslation, SortsInSQLOrderAsSortsInMemory) {
  Fixture f;
  Random r{std::mt19937(7)};
  populate(f, r);
  ManagedObjectContextPtr c = f.newContext();
  QList<basis::KeyValue> all;
  for (const ManagedObjectPtr& o : c->fetch(FetchRequest("Person"))) {
    all.append(basis::KeyValue(basis::KeyValueObject(o)));
  }
  const QList<QList<predicate::SortDescriptor>> orders = {
      {predicate::SortDescriptor("name")},
      {predicate::SortDescriptor("name", false), predicate::SortDescriptor("age")},
      {predicate::SortDescriptor("email"), predicate::SortDescriptor("rating", false)},
      {predicate::SortDescriptor("born"), predicate::SortDescriptor("active")},
  };
  for (const auto& order : orders) {
    ASSERT_TRUE(sql::translateSort(order, f.store->model()->entity("Person"),
                                   detail::StoreInternals::schema(*f.store)));
    QStringList expected;
    for (const basis::KeyValue& o : predicate::sortedArray(all, order)) {
      expected.append(
          std::static_pointer_cast<ManagedObject>(o.objectIf())->objectID().uriRepresentation());
    }
    FetchRequest request("Person");
    request.sortDescriptors = order;
    QStringList got;
    for (const ManagedObjectPtr& o : f.newContext()->fetch(request)) {
      got.append(o->objectID().uriRepresentation());
    }
    EXPECT_EQ(got, expected) << order.front().keyPath().toStdString();
  }
}

// The text collation compares NFC texts by UTF-16 units; plain ASCII is decided from the
// bytes, and these pairs sit where a byte compare alone would answer wrongly.
TEST(StoreTranslation, TextCollationOrdersAsNormalizedUnits) {
  sql::Connection db(QStringLiteral(":memory:"), sql::Connection::Mode::ReadWriteCreate, 100);
  sql::Statement st =
      db.prepare(QStringLiteral("SELECT (?1 > ?2 COLLATE ZCOMPARE) - (?1 < ?2 COLLATE ZCOMPARE)"));
  struct Pair {
    const char* a;
    const char* b;
    const char* proves;
  } pairs[] = {
      {"item 10", "item 9", "plain ASCII by bytes"},
      {"ab", "ab", "equal texts"},
      {"ab", "abc", "a start of the other sorts first"},
      {"ab", "A\u0301da", "a mark after the parting letter joins it (A + acute is above a)"},
      {"b", "a\u0301", "a mark after the parting letter of the second text"},
      {"x", "x\u0301", "a mark after the shared start"},
      {"A\u0301", "\u00C1", "composed and decomposed forms are equal"},
      {"\u00C1b", "\u00C1a", "non-ASCII start"},
      {"a\U0001F600", "a\uFFFF", "UTF-16 units, not code points, above the BMP"},
  };
  for (const Pair& p : pairs) {
    const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
    const int c = basis::normalized(a, basis::NormalizationForm::NFC)
                      .compare(basis::normalized(b, basis::NormalizationForm::NFC));
    const int expected = c < 0 ? -1 : (c > 0 ? 1 : 0);
    for (const bool swapped : {false, true}) {
      st.reset();
      st.bindText(1, swapped ? b : a);
      st.bindText(2, swapped ? a : b);
      ASSERT_TRUE(st.step());
      EXPECT_EQ(st.columnInt(0), swapped ? -expected : expected)
          << p.proves << (swapped ? " (swapped)" : "");
    }
  }
}
