// Decisions about a Google account that the task makes on its own context and that reach
// the account the application sees only after the task context's next commit.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/CardDAV/GoogleLabelOptions.h"
#include "basis/notify/NotificationCenter.h"

namespace {

using namespace carddavtest;

class GoogleAcknowledgements : public CardDAVFixture {
protected:
  void SetUp() override {
    makeTask(QStringLiteral("https://www.googleapis.com/"),
             QStringLiteral("https://www.googleapis.com"));
    ASSERT_TRUE(service->isGoogleCardDAV());
    // These tests commit the task context themselves: a sync run of the task started by
    // the manager meanwhile would commit (and end) the context under them.
    task->setNextWakeup(now().addingTimeInterval(1e9));
  }
  void setOptions(const basis::Value::Dictionary& values) {
    auto options = service->unarchivedSyncOptionsDict();
    for (auto it = values.begin(); it != values.end(); ++it) options.insert(it.key(), it.value());
    service->updateSyncOptionsDictWith(options);
    ASSERT_TRUE(main()->save());
  }
  // Queues on the task context, then lets the main account change before the commit.
  void acknowledge(const std::function<void(RemoteServiceMO&)>& queue,
                   const std::function<void()>& meanwhile = {}) {
    task->performOnTaskContextAndWait([&] { queue(*task->taskRemoteService()); });
    if (meanwhile) meanwhile();
    task->performOnTaskContextAndWait([&] {
      task->taskRemoteService()->setValue(QStringLiteral("title"), QStringLiteral("touched"));
      EXPECT_TRUE(task->checkInChangeToDBByForce(true));
    });
    fixture.loop.drain();
    main()->refreshAllObjects();
  }
  basis::Value option(const QString& key) { return service->readSyncOptionValueForKey(key); }
};

TEST_F(GoogleAcknowledgements, TheMeCardChoiceIsClearedOnlyWhileItIsTheOneSent) {
  setOptions({{QStringLiteral("meCard"), QStringLiteral("card-1")}});
  acknowledge([&](RemoteServiceMO& s) { task->acknowledgeGoogleMeCardAfterSave(s, "card-1"); },
              [&] {
                setOptions({{QStringLiteral("meCard"), QStringLiteral("card-2")}});
              });
  EXPECT_EQ(option(QStringLiteral("meCard")).toString(), QStringLiteral("card-2"));
  acknowledge([&](RemoteServiceMO& s) { task->acknowledgeGoogleMeCardAfterSave(s, "card-2"); });
  EXPECT_TRUE(option(QStringLiteral("meCard")).isNull());
}

TEST_F(GoogleAcknowledgements, ChangedOptionsAreAcknowledgedWhileUnchanged) {
  setOptions({{QStringLiteral("x"), 1}});
  ASSERT_TRUE(
      service->unarchivedSyncOptionsDict().contains(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS()));
  acknowledge([&](RemoteServiceMO& s) {
    task->acknowledgeGoogleDAVOptionsAfterSave(s, s.unarchivedSyncOptionsDict());
  });
  EXPECT_FALSE(
      service->unarchivedSyncOptionsDict().contains(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS()));
  // Options the user changed again meanwhile stay marked as changed.
  setOptions({{QStringLiteral("x"), 2}});
  acknowledge(
      [&](RemoteServiceMO& s) {
        task->acknowledgeGoogleDAVOptionsAfterSave(s, s.unarchivedSyncOptionsDict());
      },
      [&] {
        setOptions({{QStringLiteral("x"), 3}});
      });
  EXPECT_TRUE(
      service->unarchivedSyncOptionsDict().contains(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS()));
}

TEST_F(GoogleAcknowledgements, QueuedAcknowledgementsAllRunAfterOneCommit) {
  setOptions({{QStringLiteral("meCard"), QStringLiteral("card-1")},
              {QStringLiteral("googleContactLabelsEnabled"), true}});
  acknowledge([&](RemoteServiceMO& s) {
    task->acknowledgeGoogleMeCardAfterSave(s, "card-1");
    task->acknowledgeGoogleLabelAccessLossAfterSave(s);
  });
  EXPECT_TRUE(option(QStringLiteral("meCard")).isNull());
  EXPECT_EQ(option(QStringLiteral("googleContactLabelConsentBlocked")).toBool(), true)
      << "lost label access asks for a new sign-in";
}

TEST_F(GoogleAcknowledgements, LabelAccessLossIsDroppedAfterLabelsWereTurnedOffAndOn) {
  setOptions({{QStringLiteral("googleContactLabelsEnabled"), true},
              {QStringLiteral("googleContactLabels.lastExplicitDisable"), QStringLiteral("d1")}});
  acknowledge([&](RemoteServiceMO& s) { task->acknowledgeGoogleLabelAccessLossAfterSave(s); },
              [&] {
                setOptions({{QStringLiteral("googleContactLabels.lastExplicitDisable"),
                             QStringLiteral("d2")}});
              });
  EXPECT_TRUE(option(QStringLiteral("googleContactLabelConsentBlocked")).isNull());
}

// After a commit that found legacy group cards to clean up, the application hears of it
// once, and only while the account may still offer the clean-up.
TEST_F(GoogleAcknowledgements, TheCleanUpNoticeFollowsTheCommitWhileACleanUpCanBeOffered) {
  int posts = 0;
  QString postedID;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      kGoogleContactLabelCleanupAvailable, nullptr, [&](const basis::Notification& notice) {
        ++posts;
        postedID = notice.userInfo.toDictionary()
                       .value_or(basis::Value::Dictionary())
                       .value(QStringLiteral("objectID"))
                       .toString()
                       .value_or(QString());
      });
  const basis::Value::Dictionary records = {
      {QStringLiteral("/carddav/v1/principals/u/lists/default/g1"),
       basis::Value::Dictionary{{QStringLiteral("uid"), QStringLiteral("g1")}}}};
  const struct {
    const char* what;
    basis::Value::Dictionary options;
    bool withRecords;
    int posts;
  } rows[] = {
      {"labels on, records waiting",
       {{QStringLiteral("googleContactLabelsEnabled"), true}},
       true,
       1},
      {"no records", {{QStringLiteral("googleContactLabelsEnabled"), true}}, false, 0},
      {"labels off", {{QStringLiteral("googleContactLabelsEnabled"), false}}, true, 0},
      {"a new sign-in is needed",
       {{QStringLiteral("googleContactLabelsEnabled"), true},
        {QStringLiteral("googleContactLabelConsentBlocked"), true}},
       true,
       0},
      {"the user already chose",
       {{QStringLiteral("googleContactLabelsEnabled"), true},
        {QStringLiteral("googleContactLegacyCleanupSelection"), QStringLiteral("keep")}},
       true,
       0},
  };
  for (const auto& row : rows) {
    service->updateSyncOptionsDictWith(row.options);
    ASSERT_TRUE(main()->save());
    // The records are the task's own sync data, written as a run writes them.
    task->performOnTaskContextAndWait([&] {
      task->updateSyncDataWith(
          row.withRecords
              ? basis::Value::Dictionary{{QStringLiteral("googleContactLegacyCleanupRecords"),
                                          records}}
              : basis::Value::Dictionary{});
      EXPECT_TRUE(task->checkInChangeToDBByForce(true));
    });
    fixture.loop.drain();
    main()->refreshAllObjects();
    posts = 0;
    postedID.clear();
    acknowledge([&](RemoteServiceMO&) { task->shouldNotifyGoogleGroupCleanupAfterSave = true; });
    EXPECT_EQ(posts, row.posts) << row.what;
    if (row.posts) EXPECT_EQ(postedID, service->objectID().uriRepresentation()) << row.what;
    EXPECT_FALSE(task->shouldNotifyGoogleGroupCleanupAfterSave) << row.what;
    // The request is used up by the commit that carried it.
    acknowledge([](RemoteServiceMO&) {});
    EXPECT_EQ(posts, row.posts) << row.what << ": posted again";
  }
}

} // namespace
