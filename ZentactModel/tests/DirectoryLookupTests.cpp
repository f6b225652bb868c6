#include "RecordTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/DirectoryService/DirectoryController.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// An account task that starts every search and remembers what it was given.
struct FakePerformer : DirectoryLookupPerformer {
  QList<std::shared_ptr<DirectoryLookup>> started;
  QStringList searches;
  int cancelled = 0;
  bool performDirectoryLookup(const std::shared_ptr<DirectoryLookup>& lookup) override {
    started.append(lookup);
    searches.append(lookup->searchString());
    return true;
  }
  void cancelDirectoryLookup(const std::shared_ptr<DirectoryLookup>&) override { ++cancelled; }
  bool performPublicFolderLookup(const std::shared_ptr<DirectoryLookup>& lookup) override {
    started.append(lookup);
    return true;
  }
};

class DirectoryLookupTests : public ::testing::Test {
protected:
  void SetUp() override {
    DirectoryLookup::setTaskFinder([this](const RemoteServiceMO&) { return performer; });
  }
  void TearDown() override { DirectoryLookup::setTaskFinder({}); }

  std::shared_ptr<BookMO> book(const std::optional<QString>& kind) {
    std::shared_ptr<BookMO> result;
    f.run([&] {
      result = f.insert<BookMO>(QStringLiteral("Book"));
      if (!kind) return;
      auto mirror = f.insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
      mirror->setOwnedBy(f.account(*kind));
      result->setObjectInfo(mirror);
    });
    return result;
  }
  bool start(const std::shared_ptr<BookMO>& container, const QString& text, bool anyLength = false,
             DirectoryLookup::CompletionHandler completion = {}) {
    return controller->startContactLookupForContainer(container, text, anyLength, completion);
  }

  basis::TestLoop loop;
  recordtest::RecordFixture f;
  std::shared_ptr<FakePerformer> performer = std::make_shared<FakePerformer>();
  std::shared_ptr<DirectoryController> controller = std::make_shared<DirectoryController>();
};

TEST_F(DirectoryLookupTests, SearchTextLengthCaseAndAccountKind) {
  auto carddav = book(kCardDAVServiceName);
  EXPECT_FALSE(start(carddav, QStringLiteral("ab")));
  EXPECT_TRUE(start(carddav, QStringLiteral("a"), true));
  EXPECT_FALSE(start(carddav, QString(), true));
  EXPECT_TRUE(start(carddav, QStringLiteral("ANNa")));
  EXPECT_EQ(performer->searches, (QStringList{"a", "anna"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<CardDAVDirectoryLookup>(performer->started.last()));

  EXPECT_TRUE(start(book(kMSGraphServiceName), QStringLiteral("ann")));
  EXPECT_TRUE(std::dynamic_pointer_cast<MSGraphDirectoryLookup>(performer->started.last()));
  EXPECT_FALSE(start(book(std::nullopt), QStringLiteral("ann")));
  EXPECT_FALSE(start(book(kServiceBonjourPublish), QStringLiteral("ann")));

  // No running task: nothing starts and nothing is kept.
  const auto kept = controller->directoryLookups().size();
  performer = nullptr;
  EXPECT_FALSE(start(carddav, QStringLiteral("ann")));
  EXPECT_EQ(controller->directoryLookups().size(), kept);
}

TEST_F(DirectoryLookupTests, CancellingByContextAndLateResults) {
  auto container = book(kCardDAVServiceName);
  auto other = book(kCardDAVServiceName);
  int completions = 0;
  ASSERT_TRUE(start(container, QStringLiteral("ann"), false, [&](const auto&) { ++completions; }));
  ASSERT_TRUE(start(container, QStringLiteral("bob"), false, [&](const auto&) { ++completions; }));
  ASSERT_TRUE(start(other, QStringLiteral("cat"), false, [&](const auto&) { ++completions; }));

  EXPECT_FALSE(controller->cancelLookupsWithContext(performer.get()));
  EXPECT_TRUE(controller->cancelLookupsWithContext(container.get()));
  EXPECT_FALSE(controller->cancelLookupsWithContext(container.get()));
  EXPECT_EQ(performer->cancelled, 2);
  EXPECT_EQ(controller->directoryLookups().size(), 1);

  // The cancelled searches answer anyway: nobody hears of it.
  performer->started[0]->lookupFinished(basis::Value(basis::Value::Array{QStringLiteral("late")}));
  EXPECT_TRUE(performer->started[0]->isCancelled());
  EXPECT_EQ(completions, 0);

  // A finished lookup reports once and leaves the list one turn later.
  performer->started[2]->lookupFinished(
      basis::Value(basis::Value::Array{QStringLiteral("Cat Example")}));
  EXPECT_EQ(completions, 1);
  loop.drain();
  EXPECT_TRUE(controller->directoryLookups().isEmpty());
}

TEST_F(DirectoryLookupTests, PublicFolders) {
  std::shared_ptr<RemoteServiceMO> carddav, exchange;
  f.run([&] {
    carddav = f.account(kCardDAVServiceName, QStringLiteral("C"));
    exchange = f.account(kExchangeServiceName, QStringLiteral("E"));
  });
  // Folder listings run on the caller's thread, here the context's.
  bool onCardDAV = true, onExchange = false;
  f.run([&] {
    onCardDAV = controller->startPublicFolderLookupForService(carddav, QStringLiteral("F1"), {});
    onExchange = controller->startPublicFolderLookupForService(exchange, QStringLiteral("F1"), {});
  });
  EXPECT_FALSE(onCardDAV);
  ASSERT_TRUE(onExchange);
  auto lookup = std::dynamic_pointer_cast<ExchangeDirectoryLookup>(performer->started.last());
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->publicFolderID, QStringLiteral("F1"));
  EXPECT_TRUE(lookup->searchString().isEmpty());
  EXPECT_TRUE(controller->cancelLookupsWithContext(exchange.get()));
}

} // namespace
