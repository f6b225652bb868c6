// Account passwords in the keychain and their entry names, host names from what the user
// typed, the packet exchange of network tasks, the preferences snapshot, and the bindings
// that make the task manager the records' and accounts' task manager.

#include "TaskTestSupport.h"

#include "VantoCore/Utilities/ApplicationInformation.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Sync/TaskManager/SyncServiceBindings.h"

namespace {

using namespace tasktest;

class Credentials : public TaskFixture {
protected:
  std::shared_ptr<RemoteServiceMO> loginAccount(const QString& uid, const QString& url,
                                                const std::optional<QString>& login) {
    auto a = account(uid);
    a->setValue(QStringLiteral("url"), url);
    a->setMaskedLogin(login);
    return a;
  }
  std::optional<QString> stored(const QString& entry, const QString& login) {
    auto read = keychain->read(entry, login);
    if (read.status != secrets::Status::success) return std::nullopt;
    return QString::fromUtf8(read.value.value_or(QByteArray()));
  }
};

TEST(CredentialNames, UserNamesAndHostNames) {
  EXPECT_EQ(RemoteServiceTask::usernameFromEmailAddress(QStringLiteral("  ann@example.com ")),
            QStringLiteral("ann"));
  EXPECT_EQ(RemoteServiceTask::usernameFromEmailAddress(QStringLiteral(" ann ")),
            QStringLiteral("ann"));
  struct Row {
    std::optional<QString> address, login, expected;
  };
  const Row rows[] = {
      {QStringLiteral("dav.example.com/cards/"), std::nullopt, QStringLiteral("dav.example.com")},
      {QStringLiteral("https://dav.example.com:8443/x"), std::nullopt,
       QStringLiteral("dav.example.com")},
      {std::nullopt, QStringLiteral("ann@mail.example.org"), QStringLiteral("mail.example.org")},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RemoteServiceTask::hostnameFromServerAddress(row.address, row.login), row.expected)
        << row.address.value_or(QStringLiteral("-")).toStdString();
}

TEST_F(Credentials, EntryNamesForICloudAndGoogle) {
  auto icloud = loginAccount(QStringLiteral("I"), QStringLiteral("p12-contacts.icloud.com"),
                             QStringLiteral("ann@icloud.com"));
  std::optional<QString> login;
  EXPECT_EQ(RemoteServiceTask::keychainEntryNameForService(*icloud, &login, false),
            appName() + QStringLiteral(" - contacts.icloud.com (ann@icloud.com)"));
  EXPECT_EQ(login, QStringLiteral("ann@icloud.com"));
  EXPECT_EQ(RemoteServiceTask::keychainEntryNameForService(*icloud, nullptr, true),
            appName() + QStringLiteral(" - p12-contacts.icloud.com (ann@icloud.com)"));

  auto google =
      loginAccount(QStringLiteral("G"), QStringLiteral("https://www.googleapis.com/carddav"),
                   QStringLiteral("bob@gmail.com"));
  google->setServiceTypeInt(2);
  EXPECT_EQ(RemoteServiceTask::keychainEntryNameForService(*google, nullptr, false),
            appName() + QStringLiteral(" - Google (bob@gmail.com)"));
  EXPECT_EQ(RemoteServiceTask::createUserAgentFor(nullptr), appName() + u'-' + appVersion());
}

TEST_F(Credentials, NewPasswordMovesFromTheLegacyNameAndNeverLogsTheSecret) {
  auto a = loginAccount(QStringLiteral("A"), QStringLiteral("p12-contacts.icloud.com"),
                        QStringLiteral("ann@icloud.com"));
  const auto legacy = *RemoteServiceTask::keychainEntryNameForService(*a, nullptr, true);
  const auto current = *RemoteServiceTask::keychainEntryNameForService(*a, nullptr, false);
  keychain->write(legacy, QStringLiteral("ann@icloud.com"), QByteArray("old-secret"));
  EXPECT_EQ(RemoteServiceTask::passwordForService(*a, std::nullopt, false),
            QStringLiteral("old-secret"));

  RemoteServiceTask::setPassword(QStringLiteral("new-secret"), *a, std::nullopt);
  EXPECT_EQ(stored(current, QStringLiteral("ann@icloud.com")), QStringLiteral("new-secret"));
  EXPECT_FALSE(stored(legacy, QStringLiteral("ann@icloud.com")));
  EXPECT_FALSE(a->encryptedPassword()) << "the record keeps no copy";
  EXPECT_EQ(RemoteServiceTask::passwordForService(*a, std::nullopt, false),
            QStringLiteral("new-secret"));
  for (const auto& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("secret")));
}

TEST_F(Credentials, ClearingASharedPasswordKeepsTheItem) {
  auto a =
      loginAccount(QStringLiteral("A"), QStringLiteral("dav.example.com"), QStringLiteral("Ann"));
  auto b =
      loginAccount(QStringLiteral("B"), QStringLiteral("dav.example.com"), QStringLiteral("ann"));
  RemoteServiceTask::setPassword(QStringLiteral("pw"), *a, std::nullopt);
  RemoteServiceTask::setPassword(QString(), *b, std::nullopt);
  const auto entry = *RemoteServiceTask::keychainEntryNameForService(*a, nullptr, false);
  EXPECT_EQ(stored(entry, QStringLiteral("Ann")), QStringLiteral("pw"));
  EXPECT_EQ(
      log.count(QStringLiteral("RemoteServiceTask: password deletion skipped because a surviving "
                               "service shares the credential key: deletingUID=B, survivingUID=A")),
      1);
  main()->deleteObject(b);
  RemoteServiceTask::setPassword(QString(), *a, std::nullopt);
  EXPECT_FALSE(stored(entry, QStringLiteral("Ann")));
}

TEST_F(Credentials, UpdateAnswersWhetherThePasswordChanged) {
  auto a =
      loginAccount(QStringLiteral("A"), QStringLiteral("dav.example.com"), QStringLiteral("ann"));
  EXPECT_FALSE(RemoteServiceTask::updateDAVPassword(std::nullopt, *a, std::nullopt));
  EXPECT_TRUE(RemoteServiceTask::updateDAVPassword(QStringLiteral("pw"), *a, std::nullopt));
  EXPECT_FALSE(RemoteServiceTask::updateDAVPassword(QStringLiteral("pw"), *a, std::nullopt));
}

TEST_F(Credentials, BindingsServeAccountsAndRecords) {
  auto tasks = makeAccountTasks();
  auto a =
      loginAccount(QStringLiteral("A"), QStringLiteral("dav.example.com"), QStringLiteral("ann"));
  tasks->setPassword(QStringLiteral("pw"), *a, std::nullopt);
  EXPECT_EQ(tasks->passwordForService(*a, std::nullopt, true), QStringLiteral("pw"));
  auto task = accountTask(a);
  manager->addTask(task, nullptr);
  EXPECT_FALSE(tasks->isServiceDeleting(*a));
  task->serviceWillBeDeleted();
  EXPECT_TRUE(tasks->isServiceDeleting(*a));
  EXPECT_FALSE(a->serviceEnabledBool());

  auto records = makeRecordTaskManager();
  auto other = account(QStringLiteral("O"));
  auto otherTask = accountTask(other);
  otherTask->setNextWakeup(basis::Date::distantFuture());
  manager->addTask(otherTask, nullptr);
  auto handle = records->taskForServiceUID(QStringLiteral("O"));
  ASSERT_TRUE(handle);
  handle->notePendingChangesWithDelay(6);
  EXPECT_NEAR(otherTask->nextWakeup().timeIntervalSince(now()), 6, 1e-6);
  EXPECT_FALSE(records->taskForServiceUID(QStringLiteral("none")));
}

// A socket that records the task's requests; the test plays the peer.
struct ScriptedSocket : PacketSocket {
  std::weak_ptr<Delegate> delegate;
  QList<std::pair<std::uint64_t, long>> reads;
  QList<long> writes;
  int disconnects = 0;
  void setDelegate(std::weak_ptr<Delegate> d) override { delegate = std::move(d); }
  void readDataToLength(std::uint64_t length, double, long tag) override {
    reads.append({length, tag});
  }
  void writeData(const QByteArray&, double, long tag) override { writes.append(tag); }
  void disconnectAfterWriting() override { ++disconnects; }
  void disconnect() override { ++disconnects; }
  // Answers the last read.
  void answer(const QByteArray& data) {
    const auto tag = reads.last().second;
    delegate.lock()->socketDidReadData(*this, data, tag);
  }
  static QByteArray length(std::uint32_t n) {
    QByteArray out(4, '\0');
    out[0] = char(n >> 24);
    out[1] = char(n >> 16);
    out[2] = char(n >> 8);
    out[3] = char(n);
    return out;
  }
};

class PacketTask : public NetworkTask {};

class Packets : public TaskFixture {
protected:
  Packets() {
    task->setUid(QStringLiteral("NET"));
    task->setNextWakeup(basis::Date::distantFuture());
    manager->addTask(task, nullptr);
    manager->blockTask(task);
    task->setSocket(socket);
  }
  std::shared_ptr<PacketTask> task = std::make_shared<PacketTask>();
  std::shared_ptr<ScriptedSocket> socket = std::make_shared<ScriptedSocket>();
};

TEST_F(Packets, RequestAndOneReply) {
  task->sendRequestGetResponseAndBlock(QByteArray("ping"));
  ASSERT_EQ(socket->writes, QList<long>{1});
  socket->delegate.lock()->socketDidWriteData(*socket, 1);
  socket->answer(ScriptedSocket::length(4));
  EXPECT_EQ(socket->reads.last().first, 4u);
  socket->answer(QByteArray("pong"));
  fixture.loop.drain();
  EXPECT_EQ(task->packets(), QList<QByteArray>{QByteArray("pong")});
  EXPECT_FALSE(task->socketIOBlocked());
  EXPECT_FALSE(manager->taskIsBlocked(task.get()));
}

TEST_F(Packets, ThreePacketsAndLengthLimits) {
  task->readPacketsAndBlock(3, true);
  for (const QByteArray body : {QByteArray("a"), QByteArray("bb"), QByteArray("ccc")}) {
    socket->answer(ScriptedSocket::length(body.size()));
    socket->answer(body);
  }
  EXPECT_EQ(task->packets().size(), 3);
  EXPECT_FALSE(task->socketIOBlocked());

  struct Row {
    bool initial;
    std::uint32_t length;
    bool bogus;
  };
  NetworkTask::setMaximumPacketLength(1 << 20);
  for (const Row& row : {Row{true, 10001, true}, Row{true, 10000, false}, Row{false, 20000, false},
                         Row{false, (1u << 20) + 1, true}}) {
    task->readPacketsAndBlock(1, row.initial);
    const auto readsBefore = socket->reads.size();
    socket->answer(ScriptedSocket::length(row.length));
    EXPECT_EQ(!task->socketIOBlocked(), row.bogus) << row.length;
    EXPECT_EQ(socket->reads.size() == readsBefore, row.bogus) << row.length;
  }
  NetworkTask::setMaximumPacketLength(64ull * 1024 * 1024);
  EXPECT_EQ(log.count(QStringLiteral("bogus packet length; probably SSL mismatch")), 2);
}

TEST_F(Packets, EmptySendsDoNothingAndTerminationUnblocks) {
  task->sendRequestGetResponseAndBlock(QByteArray());
  task->sendResponseAndBlock(QByteArray(), true);
  EXPECT_TRUE(socket->writes.isEmpty());
  task->readPacketsAndBlock(0, true);
  EXPECT_TRUE(task->packets().isEmpty());
  task->readPacketsAndBlock(1, true);
  manager->removeTask(task);
  fixture.loop.drain();
  EXPECT_FALSE(task->socketIOBlocked());
  EXPECT_GE(socket->disconnects, 1);
}

class Snapshot : public TaskFixture {};

TEST_F(Snapshot, CaptureReadsDefaultsAndUpdatesAnnounceRealChanges) {
  const bool rows = Preferences::listViewUsesAlternatingRows();
  TaskPreferencesSnapshot bare;
  EXPECT_EQ(bare.userStaggerGroup, 0);
  EXPECT_FALSE(bare.autoLinkCards);
  auto captured = TaskPreferencesSnapshot::captureCurrent();
  EXPECT_EQ(captured->userStaggerGroup, -1);
  EXPECT_TRUE(captured->autoLinkCards);

  int events = 0;
  auto token = TaskPreferencesSnapshot::relevantPreferenceChanges().subscribe(
      [&](const TaskPreferencesSnapshot::Change&) { ++events; });
  captured->updateIsAppOffline(captured->isAppOffline);
  EXPECT_EQ(events, 0);
  captured->updateIsAppOffline(!captured->isAppOffline);
  EXPECT_EQ(events, 1);
  captured->updateInitialSyncPerformed(!captured->initialSyncPerformed);
  EXPECT_EQ(events, 2);
  Preferences::setListViewUsesAlternatingRows(!Preferences::listViewUsesAlternatingRows());
  EXPECT_EQ(events, 2) << "list-view preferences are not the tasks' business";
  captured->userStaggerGroup = 7;
  EXPECT_EQ(TaskPreferencesSnapshot::captureCurrent()->userStaggerGroup, -1);

  // The manager takes a fresh snapshot at its next wake-up.
  fixture.loop.drain();
  EXPECT_TRUE(manager->preferencesSnapshotNeedsRefresh());
  manager->wakeup();
  EXPECT_FALSE(manager->preferencesSnapshotNeedsRefresh());
  EXPECT_EQ(manager->preferences()->isAppOffline, captured->isAppOffline);
  // Leave the preferences as they were for the other tests of this program.
  captured->updateIsAppOffline(false);
  captured->updateInitialSyncPerformed(false);
  Preferences::setListViewUsesAlternatingRows(rows);
}

} // namespace
