// Decisions about a Google account that the task makes on its own context and that reach
// the account the application sees only after the task context's next commit.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/CardDAV/GoogleLabelOptions.h"

namespace {

using namespace carddavtest;

class GoogleAcknowledgements : public CardDAVFixture {
protected:
  void SetUp() override {
    makeTask(QStringLiteral("https://www.googleapis.com/"),
             QStringLiteral("https://www.googleapis.com"));
    ASSERT_TRUE(service->isGoogleCardDAV());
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

} // namespace
