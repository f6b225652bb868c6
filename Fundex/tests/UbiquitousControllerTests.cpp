// The iCloud mirroring controller against the in-memory mock store: the direct mode
// (a provider given at creation) and the deferred mode (the mock delivered by a
// resolver), on a test loop whose clock makes the change-date stamps.

#include "Fundex/UserDefaults/UbiquitousController.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <mutex>
#include <thread>

using namespace zentact;
using basis::Date;
using basis::Value;
using DataStore = UbiquitousControllerDataStore;

namespace {

QString uniqueSuite() {
  return QStringLiteral("com.ostrel.tests.ubiquitous.") +
         QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Log lines, from any thread.
struct LogLines {
  std::mutex mutex;
  QStringList lines;
  Logwell logwell() {
    return Logwell([this](const QString& message, Logwell::LogType) {
      std::lock_guard lock(mutex);
      lines.append(message);
    });
  }
  QStringList take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
};

class UbiquitousControllerTest : public ::testing::Test {
protected:
  void SetUp() override { clockAt(1000); }
  void TearDown() override { loop.drain(); }

  // Moves the virtual clock to `seconds` since the reference date.
  void clockAt(double seconds) {
    loop.advance(seconds - loop.clock().now().secondsSinceReferenceDate());
  }

  std::shared_ptr<UbiquitousController> directController() {
    auto controller = UbiquitousController::make(local, mock, true);
    controller->setLogwell(log.logwell());
    return controller;
  }

  // A change written into the cloud by another machine: its stamps, then its value.
  void remoteWrite(const QString& key, const Value& value, double globalStamp,
                   std::optional<double> keyStamp) {
    mock->set(Value(Date(globalStamp)), QStringLiteral("udcDate"));
    if (keyStamp) mock->set(Value(Date(*keyStamp)), QStringLiteral("udcDate.") + key);
    mock->set(value, key);
  }

  int cloudNotifications() const { return *cloudPosts; }

  basis::TestLoop loop;
  std::shared_ptr<basis::UserDefaults> local = basis::UserDefaults::suite(uniqueSuite());
  std::shared_ptr<MockUbiquitousDefaultsProviding> mock =
      std::make_shared<MockUbiquitousDefaultsProviding>();
  LogLines log;
  std::shared_ptr<int> cloudPosts = std::make_shared<int>(0);
  basis::ObservationToken cloudToken = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(UbiquitousController::kKeysDidChangeOnCloudNotification), nullptr,
      [posts = cloudPosts](const basis::Notification&) {
        EXPECT_TRUE(basis::DispatchQueue::isMainThread());
        ++*posts;
      });
};

TEST_F(UbiquitousControllerTest, ObservesPlainKeysOnceAndRefusesKeyPaths) {
  auto controller = directController();
  controller->setDebugEnabled(true);
  controller->startObserving(
      {QStringLiteral("a.b"), QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("udcDate")});
  EXPECT_EQ(controller->observedKeys(),
            (QStringList{QStringLiteral("c"), QStringLiteral("udcDate")}));
  EXPECT_EQ(controller->registeredObservationKeys(), QStringList{QStringLiteral("c")})
      << "the global stamp is never observed";
  EXPECT_EQ(log.take(),
            (QStringList{QStringLiteral("iCloud Pref: Refusing to observe dot-containing key "
                                        "'a.b'; UserDefaults KVO cannot observe key paths."),
                         QStringLiteral("iCloud Pref: Subscribed 'c' for observation.")}));
  controller->stopObserving({QStringLiteral("never")});
  EXPECT_TRUE(log.take().isEmpty());
  controller->setDebugEnabled(false);
  controller->stopObserving({QStringLiteral("c")});
  EXPECT_TRUE(log.take().isEmpty()) << "status lines only with debugEnabled";
  EXPECT_TRUE(controller->registeredObservationKeys().isEmpty());
}

TEST_F(UbiquitousControllerTest, LocalWritesArePushedWithStampsAndImportsAreNotPushedBack) {
  auto controller = directController();
  controller->startObserving({QStringLiteral("fontSize")});
  local->set(QStringLiteral("fontSize"), Value(12));
  loop.drain();
  EXPECT_EQ(mock->recordedWriteKeys(), (QStringList{"udcDate", "udcDate.fontSize", "fontSize"}));
  const auto remote = mock->dictionaryRepresentation();
  EXPECT_EQ(remote.value("fontSize"), Value(12));
  EXPECT_EQ(remote.value("udcDate.fontSize"), local->objectForKey("udcDate.fontSize"))
      << "one date on both sides";
  EXPECT_EQ(local->objectForKey("udcDate"), Value(Date(1000)));

  clockAt(2000);
  remoteWrite(QStringLiteral("fontSize"), Value(14), 1500, 1500);
  loop.drain();
  EXPECT_EQ(local->objectForKey("fontSize"), Value(14));
  EXPECT_EQ(local->objectForKey("udcDate.fontSize"), Value(Date(1500)))
      << "the remote stamp is imported with the value";
  const qsizetype written = mock->recordedWriteKeys().size();
  loop.advance(0.1);
  EXPECT_EQ(mock->recordedWriteKeys().size(), written)
      << "the controller's own import is not pushed back";
  EXPECT_EQ(cloudNotifications(), 1);
}

TEST_F(UbiquitousControllerTest, DecisionRules) {
  auto controller = directController();
  controller->startObserving({QStringLiteral("k")});
  struct Row {
    std::optional<double> localGlobal, remoteGlobal, localKey, remoteKey;
    bool remoteHasValue;
    DataStore latest;
    bool newer, importOnKeyedSync;
    const char* proves;
  };
  const std::nullopt_t none = std::nullopt;
  const Row rows[] = {
      {none, none, none, none, false, DataStore::local, true, false,
       "no remote stamp: local; nothing remote: push"},
      {5, none, none, none, true, DataStore::local, true, true, "no local per-key stamp: newer"},
      {none, 5, 5, none, false, DataStore::remote, false, false,
       "no remote per-key stamp: not newer"},
      {5, 5, 5, 5, true, DataStore::remote, false, false,
       "ties go to remote as a whole, to local per key"},
      {6, 5, 5, 6, true, DataStore::local, true, true, "later remote per-key stamp"},
      {5, 6, 6, 5, false, DataStore::remote, false, false, "earlier remote per-key stamp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    local->set("udcDate", row.localGlobal ? Value(Date(*row.localGlobal)) : Value());
    local->set("udcDate.k", row.localKey ? Value(Date(*row.localKey)) : Value());
    Value::Dictionary remote;
    if (row.remoteGlobal) remote.insert("udcDate", Value(Date(*row.remoteGlobal)));
    if (row.remoteKey) remote.insert("udcDate.k", Value(Date(*row.remoteKey)));
    if (row.remoteHasValue) remote.insert("k", Value(1));
    EXPECT_EQ(controller->dataStoreWithLatestData(remote), row.latest);
    EXPECT_EQ(controller->remoteChangeIsNewerThanLocalWrite("k", remote), row.newer);
    EXPECT_EQ(controller->shouldImportRemoteValueDuringKeyedSync("k", remote),
              row.importOnKeyedSync);
  }
  local->set("udcDate", Value("not a date"));
  EXPECT_EQ(controller->dataStoreWithLatestData(Value::Dictionary{{"udcDate", Value(Date(1))}}),
            DataStore::remote)
      << "a stamp that is no date is absent";
}

TEST_F(UbiquitousControllerTest, ExternalChangesAreComparedStampAgainstStamp) {
  auto controller = directController();
  controller->startObserving({QStringLiteral("j")});
  // This machine wrote k at 50 and j at 100 (set while k is not observed, so the
  // stamps stay as written).
  const auto resetLocal = [&] {
    controller->stopObserving({"k"});
    local->set("k", Value("local"));
    local->set("udcDate.k", Value(Date(50)));
    local->set("udcDate", Value(Date(100)));
    controller->startObserving({"k"});
    mock->removeObject("udcDate.k");
    loop.drain();
  };
  struct Row {
    double remoteGlobal;
    std::optional<double> remoteKey;
    bool imported;
    const char* proves;
  };
  const Row rows[] = {
      {100, 99, false, "an equal global stamp is ignored as a whole"},
      {80, std::nullopt, false, "an older change without a per-key stamp stays ignored"},
      {80, 40, false, "an older change whose key was written before the local write"},
      {80, 70, true, "an older change whose key was written after this machine last wrote it"},
      {150, 40, false, "a newer change whose key is older than the local write"},
      {150, 60, true, "a newer change with a newer key"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    resetLocal();
    remoteWrite("k", Value("remote"), row.remoteGlobal, row.remoteKey);
    loop.drain();
    EXPECT_EQ(local->objectForKey("k"), Value(row.imported ? "remote" : "local"));
  }

  resetLocal();
  mock->removeObject("udcDate");
  mock->set(Value("other"), "k");
  loop.drain();
  EXPECT_EQ(local->objectForKey("k"), Value("local"))
      << "a change without a global stamp is ignored";
  mock->set(Value(Date(5000)), "udcDate");
  mock->set(Value("x"), "unobserved");
  loop.drain();
  EXPECT_TRUE(local->objectForKey("unobserved").isNull())
      << "keys that are not observed are passed over";
}

TEST_F(UbiquitousControllerTest, ImportsWriteMirrorSuitesAndPostOneNotificationPerBurst) {
  auto controller = directController();
  const QString mirrorSuite = uniqueSuite();
  controller->mirrorCloudImports("k0", mirrorSuite);
  QStringList keys;
  for (int i = 0; i < 10; ++i) keys.append(QStringLiteral("k") + QString::number(i));
  controller->startObserving(keys);
  for (const QString& key : keys)
    controller->syncFromCloud(key, Value(7), Value::Dictionary{{"udcDate.k0", Value(Date(3))}});
  loop.advance(0.05);
  EXPECT_EQ(cloudNotifications(), 0) << "debounced";
  loop.advance(0.1);
  EXPECT_EQ(cloudNotifications(), 1) << "ten imports within 0.1 s post once";
  auto mirror = basis::UserDefaults::suite(mirrorSuite);
  EXPECT_EQ(mirror->objectForKey("k0"), Value(7));
  EXPECT_TRUE(mirror->objectForKey("udcDate.k0").isNull()) << "mirror suites never receive stamps";
  EXPECT_EQ(local->objectForKey("udcDate.k0"), Value(Date(3)));

  local->set("udcDate.k1", Value(Date(2)));
  controller->syncFromCloud(QStringLiteral("k1"), Value(), Value::Dictionary{});
  loop.advance(0.2);
  EXPECT_TRUE(local->objectForKey("k1").isNull());
  EXPECT_TRUE(local->objectForKey("udcDate.k1").isNull())
      << "a removal without a remote stamp removes the local stamp";

  controller->syncAll(DataStore::remote);
  loop.advance(0.2);
  EXPECT_EQ(cloudNotifications(), 2) << "a full import posts nothing";
}

TEST_F(UbiquitousControllerTest, SyncToCloudWritesStampsAndRemovals) {
  auto controller = directController();
  controller->startObserving({QStringLiteral("gone")});
  mock->set(Value(1), "gone");
  controller->syncToCloud(QStringLiteral("gone"), Value());
  EXPECT_FALSE(mock->dictionaryRepresentation().contains("gone"));
  EXPECT_TRUE(controller->makeRemoteWriteOperations({}).empty())
      << "a batch for no keys, not even the global stamp";
  EXPECT_TRUE(mock->dictionaryRepresentation().contains("udcDate"));
  EXPECT_TRUE(mock->dictionaryRepresentation().contains("udcDate.gone"));

  controller->setIsEnabled(false);
  const qsizetype before = mock->recordedWriteKeys().size();
  controller->syncToCloud(QStringLiteral("gone"), Value(3));
  controller->sync({QStringLiteral("gone")}, DataStore::local);
  EXPECT_EQ(mock->recordedWriteKeys().size(), before) << "a disabled controller copies nothing";
}

TEST_F(UbiquitousControllerTest, VerboseLinesAreNotBuiltWhenTheLevelIsOff) {
  auto controller = directController();
  int built = 0;
  Logwell counting([&](const QString&, Logwell::LogType) { ++built; },
                   Logwell::LogTypes{Logwell::LogType::error});
  controller->setLogwell(counting);
  controller->syncToCloud(QStringLiteral("x"), Value(1));
  controller->syncFromCloud(QStringLiteral("x"), Value(1), std::nullopt);
  EXPECT_EQ(built, 0);
  controller->setLogwell(log.logwell());
  controller->setDebugEnabled(true);
  controller->syncToCloud(QStringLiteral("fontSize"), Value(12));
  EXPECT_TRUE(log.take().contains(
      QStringLiteral("iCloud Pref: Synchronized key 'fontSize' with value '12' TO iCloud.")));
}

TEST_F(UbiquitousControllerTest, RegistryAndProcessEligibility) {
  EXPECT_EQ(UbiquitousController::controller(std::nullopt, true), UbiquitousController::shared());
  const QString suite = uniqueSuite();
  auto first = UbiquitousController::controller(suite, false);
  EXPECT_EQ(UbiquitousController::controller(suite, true), first);
  EXPECT_FALSE(first->isEnabled()) << "the second call's flag is ignored";
  EXPECT_EQ(first->localDefaults()->domainName(), suite);

  EXPECT_TRUE(UbiquitousController::isRunningUnderTests());
  EXPECT_FALSE(UbiquitousController::canUseICloudKeyValueStore())
      << "under tests nothing is mirrored";
  EXPECT_TRUE(
      UbiquitousController::isExtensionShapedProcess(QStringLiteral("APPEX"), std::nullopt));
  EXPECT_FALSE(UbiquitousController::isExtensionShapedProcess(
      std::nullopt, Value::Dictionary{{"CFBundlePackageType", Value("APPL")}}));
  EXPECT_TRUE(UbiquitousController::isExtensionShapedProcess(
      std::nullopt, Value::Dictionary{{"CFBundlePackageType", Value("XPC!")}}));
  EXPECT_TRUE(UbiquitousController::isExtensionShapedProcess(
      QStringLiteral("app"), Value::Dictionary{{"NSExtension", Value(Value::Dictionary{})}}));
}

// A provider that says it is the real cloud store (an opted-out process leaves it alone).
class RealStoreStandIn final : public UbiquitousDefaultsProviding {
public:
  basis::Value::Dictionary dictionaryRepresentation() const override {
    return mock.dictionaryRepresentation();
  }
  bool isRealCloudStore() const override { return true; }
  basis::Value object(const QString& key) const override { return mock.object(key); }
  void set(const basis::Value& value, const QString& key) override { mock.set(value, key); }
  void removeObject(const QString& key) override { mock.removeObject(key); }
  bool synchronize() override { return true; }
  MockUbiquitousDefaultsProviding mock;
};

// The opt-out is process-wide and permanent: checked in a fresh process of its own.
TEST(UbiquitousControllerDeathTest, ProcessOptOutSilencesTheRealStoreOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        basis::TestLoop loop;
        auto local = basis::UserDefaults::suite(uniqueSuite());
        auto real = std::make_shared<RealStoreStandIn>();
        auto mock = std::make_shared<MockUbiquitousDefaultsProviding>();
        auto silenced = UbiquitousController::make(local, real, true);
        auto other = UbiquitousController::make(local, mock, true);
        UbiquitousController::disableICloudSyncForCurrentProcess();
        silenced->syncToCloud(QStringLiteral("k"), Value(1));
        other->syncToCloud(QStringLiteral("k"), Value(1));
        loop.drain();
        const bool ok = UbiquitousController::isICloudSyncDisabledForCurrentProcess() &&
                        !UbiquitousController::canUseICloudKeyValueStore() &&
                        silenced->isSilencedByProcessOptOut() &&
                        !other->isSilencedByProcessOptOut() &&
                        real->mock.recordedWriteKeys().isEmpty() &&
                        mock->object(QStringLiteral("k")) == Value(1);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The deferred mode: the mock arrives through a resolver once resolution is allowed.
class DeferredControllerTest : public UbiquitousControllerTest {
protected:
  std::shared_ptr<std::atomic<bool>> allow = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<UbiquitousDefaultsResolver> resolver =
      std::make_shared<UbiquitousDefaultsResolver>(QStringLiteral("com.ostrel.tests.resolver"),
                                                   [mock = mock] { return mock; });
  std::shared_ptr<UbiquitousController> deferredController() {
    auto controller = UbiquitousController::make(local, nullptr, true, resolver,
                                                 [allow = allow] { return allow->load(); });
    controller->setLogwell(log.logwell());
    return controller;
  }
};

TEST_F(DeferredControllerTest, HeldRequestsApplyAtActivationAndEveryObservedKeyIsReconciled) {
  auto controller = deferredController();
  for (const char* key : {"a", "b", "c"}) local->set(key, Value(key));
  controller->startObserving({"a", "b", "c"});
  mock->set(Value(Date(900)), "udcDate.a");
  mock->set(Value("cloud-a"), "a");
  const qsizetype seeded = mock->recordedWriteKeys().size();

  controller->syncAll(DataStore::remote);
  ASSERT_TRUE(controller->pendingSyncRequest());
  EXPECT_TRUE(controller->pendingSyncRequest()->allKeys);
  controller->sync({"a"});
  ASSERT_TRUE(controller->pendingSyncRequest());
  EXPECT_EQ(controller->pendingSyncRequest()->keys, QStringList{"a"})
      << "a newer request replaces the held one";
  controller->syncRemoteStore(0, true);
  local->set("b", Value("b2")); // before activation a local write is only stamped
  loop.drain();
  EXPECT_EQ(mock->recordedWriteKeys().size(), seeded);
  EXPECT_FALSE(controller->didFinishRemoteDefaultsActivation());

  *allow = true;
  controller->start(true);
  ASSERT_TRUE(loop.runUntil([&] { return controller->didFinishRemoteDefaultsActivation(); }, 5));
  loop.drain();
  EXPECT_FALSE(controller->pendingSyncRequest());
  EXPECT_EQ(local->objectForKey("a"), Value("cloud-a")) << "a had no local per-key stamp";
  const QStringList pushed = mock->recordedWriteKeys().mid(seeded);
  EXPECT_EQ(pushed, (QStringList{"udcDate", "udcDate.b", "b", "udcDate.c", "c"}))
      << "b and c reconciled in addition, in one batch";
  EXPECT_EQ(mock->object("b"), Value("b2"));

  // Keys observed after activation are reconciled by the deferred work.
  local->set("d", Value("d"));
  controller->startObserving({"d"});
  loop.advance(0.2);
  EXPECT_EQ(mock->object("d"), Value("d"));
  // A local write after activation is pushed at once.
  local->set("c", Value("c2"));
  loop.drain();
  EXPECT_EQ(mock->object("c"), Value("c2"));
}

TEST_F(DeferredControllerTest, ResolverMakesTheStoreOnceAndAnswersLaterCallsAsynchronously) {
  std::atomic<int> made{0};
  auto counting = std::make_shared<UbiquitousDefaultsResolver>(
      QStringLiteral("com.ostrel.tests.resolver.count"), [&made, mock = mock] {
        ++made;
        return mock;
      });
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 3; ++i)
    counting->resolve([&, i](const UbiquitousDefaultsProvider& p) {
      std::lock_guard lock(mutex);
      EXPECT_EQ(p, mock);
      order.push_back(i);
    });
  loop.drain();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  std::thread::id caller = std::this_thread::get_id(), ran;
  counting->resolve([&](const UbiquitousDefaultsProvider&) { ran = std::this_thread::get_id(); });
  loop.drain();
  EXPECT_NE(ran, caller) << "never inline";

  DeferredUbiquitousDefaultsProviding deferred;
  EXPECT_TRUE(deferred.dictionaryRepresentation().isEmpty());
  EXPECT_FALSE(deferred.synchronize());
  EXPECT_TRUE(deferred.object("x").isNull());
  auto other = std::make_shared<MockUbiquitousDefaultsProviding>();
  EXPECT_TRUE(deferred.attach(mock));
  EXPECT_FALSE(deferred.attach(other));
  EXPECT_EQ(deferred.attachedProvider(), mock);
}

TEST_F(DeferredControllerTest, CrossThreadLocalWritesArePushedInOrder) {
  auto controller = deferredController();
  *allow = true;
  controller->startObserving({"a", "c"});
  controller->start(true);
  ASSERT_TRUE(loop.runUntil([&] { return controller->didFinishRemoteDefaultsActivation(); }, 5));
  std::thread writer([&] {
    for (int i = 0; i < 50; ++i) local->set("a", Value(i));
  });
  for (int i = 0; i < 20; ++i) local->set("c", Value(i));
  writer.join();
  loop.advance(0.5);
  EXPECT_EQ(mock->object("a"), Value(49));
  EXPECT_EQ(mock->object("c"), Value(19));
}

} // namespace
