// The first pull of a 10,000-card address book from Radicale on loopback, beside
// vdirsyncer pulling the same book from the same server:
//   BM_CardDAVTaskPull  a CardDAV account's first run: discovery by the typed address,
//                       the book list, the entity-tag listing, multiget batches of 50 and
//                       every card read into a fresh store;
//   BM_VdirsyncerPull   vdirsyncer (Debian's package) discovering the book and syncing it
//                       into a folder of .vcf files.
// Both report wall time and the client's CPU time (counter client_cpu_s): the engine's own
// process for the first, vdirsyncer's process for the second; Radicale's time is in
// neither. Radicale lists 10,000 cards slowly (about a minute for the Depth 1 PROPFIND),
// so each benchmark runs once.

#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Queries/QueriesBindings.h"
#include "ZentactModel/Store/DBController.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "ZentactModel/Sync/TaskManager/SyncServiceBindings.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/dispatch/TestLoop.h"
#include "secrets/Keychain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace zentact;

namespace {

constexpr int kCards = 10000;
// Above the peer tests' ports; ZENTACT_TEST_PORT_BASE moves both.
int benchPort() {
  bool ok = false;
  const int base = qEnvironmentVariableIntValue("ZENTACT_TEST_PORT_BASE", &ok);
  return (ok && base > 1024 && base <= 32000 ? base : 23131) + 66;
}
const int kPort = benchPort();

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool portAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return open;
}

// Radicale with one book of kCards cards written straight into its storage.
class Server {
public:
  Server() {
    const QString root = dir_.path();
    const QString book = root + QStringLiteral("/store/collection-root/user/book");
    QDir().mkpath(book);
    QFile props(book + QStringLiteral("/.Radicale.props"));
    (void)props.open(QIODevice::WriteOnly);
    props.write(R"({"tag": "VADDRESSBOOK", "D:displayname": "Book"})");
    props.close();
    for (int i = 0; i < kCards; ++i) {
      QFile card(book + QStringLiteral("/c%1.vcf").arg(i));
      (void)card.open(QIODevice::WriteOnly);
      card.write(QStringLiteral(
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c%1\r\nFN:Person %1\r\nN:%1;Person;;;\r\n"
                     "EMAIL;TYPE=INTERNET:person%1@example.com\r\nTEL;TYPE=CELL:+1 555 %1\r\n"
                     "ORG:Example %1\r\nNOTE:Card number %1\r\nEND:VCARD\r\n")
                     .arg(i)
                     .toUtf8());
    }
    QFile users(root + QStringLiteral("/users"));
    (void)users.open(QIODevice::WriteOnly);
    users.write("user:pw\n");
    users.close();
    QFile config(root + QStringLiteral("/config"));
    (void)config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("[server]\nhosts = 127.0.0.1:%1\ntimeout = 600\n[auth]\ntype = htpasswd\n"
                       "htpasswd_filename = %2/users\nhtpasswd_encryption = plain\n"
                       "[storage]\nfilesystem_folder = %2/store\n[logging]\nlevel = warning\n")
            .arg(kPort)
            .arg(root)
            .toUtf8());
    config.close();
    process_.start(QStringLiteral("/usr/bin/radicale"),
                   {QStringLiteral("--config"), root + QStringLiteral("/config")});
    process_.waitForStarted();
    for (int i = 0; i < 600 && !portAnswers(kPort); ++i) QThread::msleep(50);
  }
  ~Server() {
    process_.terminate();
    process_.waitForFinished(10000);
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(kPort); }
  QString folder() const { return dir_.path(); }

private:
  QTemporaryDir dir_;
  QProcess process_;
};

void BM_CardDAVTaskPull(benchmark::State& state) {
  for (auto _ : state) {
    Server server;
    QTemporaryDir container;
    basis::TestLoop loop;
    secrets::installKeychains(
        {std::make_shared<secrets::MemoryKeychain>(), std::make_shared<secrets::MemoryKeychain>()});
    installRecordServices(
        {makeRecordTaskManager(), nullptr, makeRecordQueries(), nullptr, nullptr});
    DBController::setAppGroupContainerResolver([c = container.path()] { return c; });
    auto controller = std::make_shared<DBController>();
    bool opened = false;
    controller->openDb(DBStorageMode::appGroup, QStringLiteral("ZentactBench"), false,
                       [&](std::optional<basis::Error>) { opened = true; });
    loop.runUntil([&] { return opened; }, 60);
    auto manager = TaskManager::make(controller);
    TaskManager::setSharedManager(manager);
    auto main = controller->mainQueueObjectContext();
    auto service = std::dynamic_pointer_cast<RemoteServiceMO>(
        main->insertNewObject(QStringLiteral("RemoteService")));
    service->setValue(QStringLiteral("serviceName"), kCardDAVServiceName);
    service->setValue(QStringLiteral("uid"), QStringLiteral("bench"));
    service->setValue(QStringLiteral("urlAlternate"), server.base() + QStringLiteral("/user/"));
    service->setServiceEnabledBool(true);
    service->setSyncIntervalDouble(900);
    service->setMaskedLogin(QStringLiteral("user"));
    RemoteServiceTask::setPassword(QStringLiteral("pw"), *service, std::nullopt);
    (void)main->save();
    auto task = std::make_shared<CardDAVSyncTask>();
    task->setUid(service->uid());
    task->setRemoteService(service);
    manager->addTask(task, nullptr);

    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    task->setNextWakeup(basis::Clock::current().now());
    manager->wakeup();
    auto ended = [&] {
      return task->fastAddressBookSyncOK() || task->syncState() > RemoteServiceState::running;
    };
    while (!ended()) {
      loop.drain();
      if (!ended()) loop.pumpUntil(ended, 0.1);
    }
    loop.drain();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["client_cpu_s"] = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    state.counters["cards"] = kCards;
    if (task->syncState() != RemoteServiceState::idle) state.SkipWithError("the run failed");
    manager->terminate();
    loop.drain();
    TaskManager::setSharedManager(nullptr);
    installRecordServices({});
    secrets::installKeychains({});
    DBController::setAppGroupContainerResolver({});
  }
}
BENCHMARK(BM_CardDAVTaskPull)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_VdirsyncerPull(benchmark::State& state) {
  for (auto _ : state) {
    Server server;
    const QString root = server.folder();
    QDir().mkpath(root + QStringLiteral("/local"));
    QFile config(root + QStringLiteral("/vdirsyncer.conf"));
    (void)config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral(
            "[general]\nstatus_path = \"%1/status/\"\n"
            "[pair contacts]\na = \"local\"\nb = \"remote\"\ncollections = [\"from b\"]\n"
            "conflict_resolution = \"b wins\"\n"
            "[storage local]\ntype = \"filesystem\"\npath = \"%1/local/\"\nfileext = \".vcf\"\n"
            "[storage remote]\ntype = \"carddav\"\nurl = \"%2/user/\"\nusername = \"user\"\n"
            "password = \"pw\"\n")
            .arg(root, server.base())
            .toUtf8());
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VDIRSYNCER_CONFIG"),
                       root + QStringLiteral("/vdirsyncer.conf"));
    auto run = [&](const QStringList& arguments) {
      QProcess process;
      process.setProcessEnvironment(environment);
      process.start(QStringLiteral("/usr/bin/vdirsyncer"), arguments);
      process.write("y\n");
      process.closeWriteChannel();
      process.waitForFinished(-1);
      return process.exitCode();
    };
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const int discovered = run({QStringLiteral("discover"), QStringLiteral("contacts")});
    const int synced = run({QStringLiteral("sync")});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["client_cpu_s"] = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    state.counters["cards"] = kCards;
    if (discovered != 0 || synced != 0) state.SkipWithError("vdirsyncer failed");
  }
}
BENCHMARK(BM_VdirsyncerPull)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
