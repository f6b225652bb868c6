#include "Fundex/NSOperation/OperationQueueExtensions.h"
#include "Fundex/NSPredicate/PredicateOperators.h"
#include "Fundex/NSSortDescriptor/SortDescriptorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using predicate::CompoundPredicate;
using predicate::CompoundType;
using predicate::Predicate;
using predicate::PredicatePtr;
using predicate::SortDescriptor;

namespace {

// The compound's type and subpredicates, or a failure.
const CompoundPredicate& compound(const PredicatePtr& predicate, CompoundType type) {
  const auto* node = dynamic_cast<const CompoundPredicate*>(predicate.get());
  EXPECT_TRUE(node);
  EXPECT_EQ(node->compoundPredicateType(), type);
  return *node;
}

} // namespace

TEST(PredicateOperators, BuildCompounds) {
  const PredicatePtr p = Predicate::withFormat(QStringLiteral("a == 1"));
  const PredicatePtr q = Predicate::withFormat(QStringLiteral("b == 2"));
  const PredicatePtr r = Predicate::withFormat(QStringLiteral("c == 3"));

  const PredicatePtr combined = p + q - r; // AND(AND(p, q), NOT r)
  const auto& all = compound(combined, CompoundType::And);
  ASSERT_EQ(all.subpredicates().size(), 2);
  const auto& inner = compound(all.subpredicates()[0], CompoundType::And);
  EXPECT_EQ(inner.subpredicates(), (QList<PredicatePtr>{p, q}));
  EXPECT_EQ(compound(all.subpredicates()[1], CompoundType::Not).subpredicates(),
            QList<PredicatePtr>{r});

  EXPECT_EQ(compound(zentact::notOf(p), CompoundType::Not).subpredicates(), QList<PredicatePtr>{p});
  EXPECT_EQ(compound(p | q, CompoundType::Or).subpredicates(), (QList<PredicatePtr>{p, q}));
  EXPECT_EQ(compound(zentact::andWith(p, q), CompoundType::And).subpredicates(),
            (QList<PredicatePtr>{p, q}));
  EXPECT_EQ(compound(zentact::orWith(p, q), CompoundType::Or).subpredicates(),
            (QList<PredicatePtr>{p, q}));
  EXPECT_EQ((p + q)->predicateFormat(), QStringLiteral("a == 1 AND b == 2"));
}

TEST(SortDescriptorText, WritesAndReads) {
  using zentact::sortDescriptorWithStringRepresentation;
  using zentact::stringRepresentation;
  EXPECT_EQ(stringRepresentation(SortDescriptor(QStringLiteral("name"))), u"name");
  EXPECT_EQ(stringRepresentation(
                SortDescriptor(QStringLiteral("name"), true, QStringLiteral("compare:"))),
            u"name");
  EXPECT_EQ(stringRepresentation(SortDescriptor(QStringLiteral("name"), false)), u"name 0");
  EXPECT_EQ(stringRepresentation(
                SortDescriptor(QStringLiteral("lastFirstSort"), true,
                               QStringLiteral("localizedCaseAndDiacriticInsensitiveCompare:"))),
            u"lastFirstSort 1 localizedCaseAndDiacriticInsensitiveCompare:");

  struct Row {
    const char* text;
    const char* keyPath;
    bool ascending;
    const char* selector;
    const char* proves;
  } rows[] = {
      {"lastModTime", "lastModTime", true, "", "key path alone"},
      {"name 0", "name", false, "", "descending"},
      {"name yes", "name", true, "", "yes reads true"},
      {"name true", "name", true, "", "true"},
      {"name maybe", "name", false, "", "unreadable counts as descending"},
      {"name 1 localizedStandardCompare: extra", "name", true,
       "localizedStandardCompare:", "further words ignored"},
      {"name  1", "name", false, "1", "two spaces give an empty second word"},
      {"", "", true, "", "empty text"},
  };
  for (const Row& row : rows) {
    const SortDescriptor read = sortDescriptorWithStringRepresentation(QString::fromUtf8(row.text));
    EXPECT_EQ(read.keyPath(), QString::fromUtf8(row.keyPath)) << row.proves;
    EXPECT_EQ(read.ascending(), row.ascending) << row.proves;
    EXPECT_EQ(read.selectorName(), QString::fromUtf8(row.selector)) << row.proves;
  }
  const QString stored = QStringLiteral("name 1 localizedStandardCompare:");
  EXPECT_EQ(stringRepresentation(sortDescriptorWithStringRepresentation(stored)), stored);
}

TEST(OperationQueueExtensions, ChainsOnASerialQueue) {
  basis::OperationQueue queue(QStringLiteral("chain"));
  queue.setMaxConcurrentOperationCount(1);
  queue.setSuspended(true);
  std::mutex mutex;
  std::vector<int> order;
  std::vector<basis::OperationPtr> operations;
  for (int i = 0; i < 3; ++i) {
    operations.push_back(basis::BlockOperation::make([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    }));
    zentact::addOperationAfterLast(queue, operations.back());
  }
  EXPECT_TRUE(operations[0]->dependencies().empty());
  EXPECT_EQ(operations[1]->dependencies(), std::vector<basis::OperationPtr>{operations[0]});
  EXPECT_EQ(operations[2]->dependencies(), std::vector<basis::OperationPtr>{operations[1]});
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  basis::OperationQueue concurrent;
  EXPECT_THROW(zentact::addOperationAfterLast(concurrent, basis::BlockOperation::make([] {})),
               basis::Exception);
  EXPECT_EQ(concurrent.operationCount(), 0u);
}
