// Contexts saving at the same time from several threads, checked against a reference
// of what each of them saved: nothing may be lost.

#include "StoreTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace store;

namespace {

using Type = ManagedObjectContext::ConcurrencyType;
using MergePolicy = ManagedObjectContext::MergePolicy;

constexpr int kPeople = 70;
constexpr int kBooks = 30;
constexpr int kRounds = 40;

// One writer: a context, the attribute it owns, and the books whose author lists it
// owns; what it saved is the reference for those.
struct Writer {
  Writer(ManagedObjectContextPtr c, QString k, int first, unsigned seed)
      : context(std::move(c)), key(std::move(k)), firstBook(first), random(seed) {}

  ManagedObjectContextPtr context;
  QString key;
  int firstBook = 0;
  std::mt19937 random;
  // Saved state: values of `key` by person index, authors (person indexes) by book.
  QHash<int, basis::Value> values;
  QHash<int, QSet<int>> authors;
  // Changed since the last save.
  QHash<int, basis::Value> pendingValues;
  QHash<int, QSet<int>> pendingAuthors;

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // A few random changes on the context's queue.
  void change(const QList<ObjectID>& people, const QList<ObjectID>& books) {
    context->performAndWait([&] {
      for (int n = 0; n < 4; ++n) {
        const int p = below(kPeople);
        const basis::Value v =
            key == QLatin1String("age")
                ? basis::Value(below(1000))
                : basis::Value(QStringLiteral("%1-%2").arg(key).arg(below(1000)));
        context->objectWithID(people[p])->setValue(key, v);
        pendingValues.insert(p, v);

        const int b = firstBook + below(kBooks / 3);
        const int author = below(kPeople);
        ManagedObjectPtr book = context->objectWithID(books[b]);
        ManagedObjectPtr person = context->objectWithID(people[author]);
        if (!pendingAuthors.contains(b)) {
          pendingAuthors.insert(b, authors.value(b));
        }
        QSet<int>& set = pendingAuthors[b];
        const bool linked = set.contains(author);
        // Both sides: the book holds the join rows, the person is the other side.
        if (below(2) == 0) {
          linked ? book->removeObject("authors", person) : book->addObject("authors", person);
        } else {
          linked ? person->removeObject("books", book) : person->addObject("books", book);
        }
        if (linked) {
          set.remove(author);
        } else {
          set.insert(author);
        }
      }
    });
  }

  // Saves, retrying while another connection holds the file; the saved changes join the
  // reference.
  void save() {
    context->performAndWait([&] {
      for (int attempt = 0;; ++attempt) {
        basis::Error error;
        if (context->save(&error)) {
          break;
        }
        ASSERT_EQ(error.code(), 132001) << error.localizedDescription().toStdString();
        ASSERT_LT(attempt, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    for (auto it = pendingValues.cbegin(); it != pendingValues.cend(); ++it) {
      values.insert(it.key(), it.value());
    }
    for (auto it = pendingAuthors.cbegin(); it != pendingAuthors.cend(); ++it) {
      authors.insert(it.key(), it.value());
    }
    pendingValues.clear();
    pendingAuthors.clear();
  }
};

} // namespace

TEST(StoreConcurrency, ContextsOnSeveralThreadsLoseNothing) {
  storetest::Fixture f;
  QList<ObjectID> people, books;
  {
    QList<ManagedObjectPtr> made;
    for (int i = 0; i < kPeople; ++i) {
      made.append(f.person(QStringLiteral("p%1").arg(i), i));
      made.back()->setValue("email", basis::Value()); // whatever a registered class filled in
    }
    for (int i = 0; i < kBooks; ++i) {
      made.append(f.context->insertNewObject("Book"));
      made.back()->setValue("title", QStringLiteral("b%1").arg(i));
    }
    ASSERT_TRUE(f.context->save());
    for (int i = 0; i < kPeople + kBooks; ++i) {
      (i < kPeople ? people : books).append(made[i]->objectID());
    }
  }
  // Two root contexts on their own queues, merging each other's saves, and an editing
  // child of the first on a third queue; each owns one attribute and a third of the
  // books' author lists, and merges by property with its own changes winning.
  auto root = [&] {
    ManagedObjectContextPtr c = ManagedObjectContext::make(Type::PrivateQueue, f.store);
    c->performAndWait([&] {
      c->setMergePolicy(MergePolicy::MergeByPropertyObjectTrump);
      c->setAutomaticallyMergesChangesFromParent(true);
    });
    return c;
  };
  ManagedObjectContextPtr a = root(), b = root();
  ManagedObjectContextPtr child = ManagedObjectContext::makeChild(Type::PrivateQueue, a);
  child->performAndWait([&] { child->setMergePolicy(MergePolicy::MergeByPropertyObjectTrump); });
  Writer writers[] = {
      {a, "age", 0, 1}, {b, "email", kBooks / 3, 2}, {child, "name", 2 * kBooks / 3, 3}};
  for (Writer& w : writers) {
    for (int i = 0; i < kPeople; ++i) {
      w.values.insert(i, w.key == "age"    ? basis::Value(i)
                         : w.key == "name" ? basis::Value(QStringLiteral("p%1").arg(i))
                                           : basis::Value());
    }
  }

  std::vector<std::thread> threads;
  for (Writer& w : writers) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        w.change(people, books);
        w.save();
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  // The child's last pushes reach the store with its parent's next save.
  writers[0].save();

  ManagedObjectContextPtr reader = f.newContext();
  for (const Writer& w : writers) {
    for (int i = 0; i < kPeople; ++i) {
      EXPECT_EQ(reader->existingObject(people[i])->value(w.key), w.values.value(i))
          << w.key.toStdString() << " of person " << i;
    }
    for (int i = w.firstBook; i < w.firstBook + kBooks / 3; ++i) {
      QSet<int> stored;
      for (const ManagedObjectPtr& p : reader->existingObject(books[i])->objects("authors")) {
        stored.insert(int(people.indexOf(p->objectID())));
      }
      EXPECT_EQ(stored, w.authors.value(i)) << "authors of book " << i;
    }
  }
  for (const ManagedObjectContextPtr& c : {child, a, b}) {
    c->performAndWait([&] { c->reset(); });
  }
}
