// The contacts provider of the companion calendar: its full and delta hand-outs, deletions,
// the companion's launch and quit, and a second provider refused.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Sync/ServiceTasks/ContactsProviderTask.h"

namespace {

using namespace tasktest;

struct FakeDataSource : ProviderDataSource {
  Listener listener;
  predicate::PredicatePtr predicate;
  int refreshes = 0;
  bool destroyed = false;
  void setIncludeUncheckedContainers(bool) override {}
  void setSearchDBPredicate(const predicate::PredicatePtr& p) override { predicate = p; }
  void setCombineIdenticalItems(bool) override {}
  void setListener(Listener l) override { listener = std::move(l); }
  void performRefresh() override { ++refreshes; }
  void destroy() override { destroyed = true; }
};

struct FakeCompanion : CompanionMessaging {
  bool launched = true;
  bool ours = true;
  QStringList posted;
  basis::NotificationCenter center;
  bool companionAppIsLaunched() override { return launched; }
  bool shouldHandleCompanionAppQuitNotification(const basis::Notification&) override {
    return ours;
  }
  basis::ObservationToken observe(
      const QString& name, std::function<void(const basis::Notification&)> handler) override {
    return center.addObserver(name, nullptr, std::move(handler));
  }
  void post(const QString& name) override { posted.append(name); }
};

class ContactsProvider : public TaskFixture {
protected:
  ContactsProvider() {
    services.makeDataSource = [this](const QString&, const store::ManagedObjectContextPtr&) {
      source = std::make_shared<FakeDataSource>();
      return source;
    };
    services.companion = companion;
    services.contactSnapshot = [](ContactMO& c) -> std::optional<basis::Value::Dictionary> {
      return basis::Value::Dictionary{
          {QStringLiteral("card"), basis::Value(c.objectID().uriRepresentation())}};
    };
  }
  std::shared_ptr<ContactsProviderTask> serving() {
    auto task = ContactsProviderTask::make(services);
    manager->addTask(task, nullptr);
    advance(1);
    return task;
  }
  ProviderDataSourceItem card(const QString& uid) {
    auto c =
        std::dynamic_pointer_cast<ContactMO>(main()->insertNewObject(QStringLiteral("Contact")));
    return {uid, c};
  }
  std::shared_ptr<FakeCompanion> companion = std::make_shared<FakeCompanion>();
  std::shared_ptr<FakeDataSource> source;
  ContactsProviderServices services;
};

TEST_F(ContactsProvider, FullAndDeltaHandOuts) {
  auto task = serving();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->refreshes, 1);
  source->listener(
      {card(QStringLiteral("a")), card(QStringLiteral("b")), card(QStringLiteral("c"))}, {}, false);
  auto full = task->contactDataDictArrayForDatesDeltaSync(false);
  ASSERT_EQ(full.size(), 4);
  EXPECT_TRUE(full.first().contains(QStringLiteral("fullSync")));
  EXPECT_EQ(log.count(QStringLiteral("ContactProvider: update = 4 contacts, delta = NO")), 1);

  // An edited card is reported as deleted and re-added; one card left the store.
  auto edited = card(QStringLiteral("a"));
  source->listener({edited}, {edited, {QStringLiteral("c"), nullptr}}, true);
  auto delta = task->contactDataDictArrayForDatesDeltaSync(true);
  QStringList states;
  for (const auto& entry : delta)
    if (entry.contains(QStringLiteral("del")))
      states.append(entry.value(QStringLiteral("buid")).toString().value_or(QString()) + u' ' +
                    entry.value(QStringLiteral("del")).toString().value_or(QString()));
  states.sort();
  EXPECT_EQ(states, (QStringList{QStringLiteral("a modified"), QStringLiteral("c deleted")}));
  EXPECT_EQ(delta.size(), 3);
  // The second delta in a row is the full list, without the deleted card.
  EXPECT_EQ(task->contactDataDictArrayForDatesDeltaSync(true).size(), 3);
  fixture.loop.drain();
  advance(1);
  EXPECT_TRUE(companion->posted.contains(kDatesInCalendarChangedNotification));
}

TEST_F(ContactsProvider, QuitDropsEverythingAndRelaunchRebuilds) {
  auto task = serving();
  source->listener({card(QStringLiteral("a"))}, {}, false);
  companion->ours = false;
  companion->center.post(kCompanionTerminatedNotification);
  EXPECT_TRUE(task->isServing()) << "another installation's quit is ignored";
  companion->ours = true;
  auto old = source;
  companion->center.post(kCompanionTerminatedNotification);
  EXPECT_FALSE(task->isServing());
  EXPECT_TRUE(old->destroyed);
  companion->center.post(kCompanionLaunchedNotification);
  fixture.loop.drain();
  advance(1);
  EXPECT_TRUE(task->isServing());
  EXPECT_NE(source, old);
}

TEST_F(ContactsProvider, OneProviderAtATimeAndTheServedContacts) {
  auto task = serving();
  EXPECT_FALSE(ContactsProviderTask::make(services));
  EXPECT_EQ(log.count(QStringLiteral("ContactProvider: duplicate startup ignored")), 1);
  EXPECT_EQ(source->predicate->predicateFormat(),
            QStringLiteral("SUBQUERY(fields, $x, $x.fieldType == 3).@count != 0 AND "
                           "(contactType <= 1 AND localShowDatesInCal == YES)"));
}

} // namespace
