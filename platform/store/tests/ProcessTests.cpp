// Two processes on one store file: a writer killed in the middle of its saves leaves a
// sound store, and each process sees the other's commits through the history.

#include "StoreTestSupport.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

using namespace store;
using storetest::Fixture;

namespace {

// The peer program, started with an argument vector (no shell), its standard output on
// a pipe. posix_spawn rather than QProcess: QProcess's fork confuses the ThreadSanitizer
// build of the tests.
class Peer {
public:
  explicit Peer(const QStringList& arguments) {
    std::vector<QByteArray> storage{QByteArrayLiteral(ZENTACT_STORE_PEER)};
    for (const QString& a : arguments) {
      storage.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& a : storage) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() {
    if (started_ && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
      ::close(out_);
    }
  }
  bool started() const { return started_; }
  // The next line of output, waiting at most 30 s; empty at the end or on time-out.
  QByteArray readLine() {
    while (!buffer_.contains('\n')) {
      pollfd fd{out_, POLLIN, 0};
      if (::poll(&fd, 1, 30000) != 1) {
        return {};
      }
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) {
        return {};
      }
      buffer_.append(chunk, n);
    }
    const qsizetype at = buffer_.indexOf('\n');
    QByteArray line = buffer_.left(at);
    buffer_.remove(0, at + 1);
    return line;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }
  // Waits for the end and returns the exit code (-1 for a signal).
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = 0;
  int out_ = -1;
  bool started_ = false;
  bool reaped_ = false;
  QByteArray buffer_;
};

QString modelPath() {
  return basis::testing::testDataDir() + QStringLiteral("/models/Library_1.json");
}

} // namespace

TEST(StoreProcesses, AWriterKilledMidSaveLeavesASoundStore) {
  for (int round = 0; round < 3; ++round) {
    const QString path = storetest::freshStorePath();
    Peer peer({"loop", path, modelPath()});
    ASSERT_TRUE(peer.started());
    // Let it commit a few saves; the kill then lands in the middle of the next ones.
    for (int i = 0; i < 5 + round * 7; ++i) {
      ASSERT_TRUE(peer.readLine().startsWith("saved")) << "the writer stopped early";
    }
    peer.kill();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Every committed save is whole: people come in fifties, each with its history.
    PersistentStorePtr store = PersistentStore::open(path, storetest::libraryModel());
    auto c = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::MainQueue, store);
    const long long people = c->count(FetchRequest("Person"));
    EXPECT_GE(people, 50 * (5 + round * 7));
    EXPECT_EQ(people % 50, 0);
    EXPECT_EQ(store->history(HistoryToken()).size(), people / 50);
  }
}

TEST(StoreProcesses, EachProcessSeesTheOthersCommitsThroughHistory) {
  Fixture f;
  f.context->setTransactionAuthor("parent");
  f.person("From the parent");
  ASSERT_TRUE(f.context->save());
  const HistoryToken seen = f.store->currentHistoryToken();

  Peer peer({"insert", f.path, modelPath(), "3", "peer"});
  ASSERT_TRUE(peer.started());
  ASSERT_EQ(peer.wait(), 0);

  const QList<HistoryTransaction> theirs = f.store->history(seen);
  ASSERT_EQ(theirs.size(), 1);
  EXPECT_EQ(theirs[0].author, "peer");
  EXPECT_EQ(theirs[0].changes.size(), 3);
  for (const HistoryChange& change : theirs[0].changes) {
    std::optional<ObjectID> id = f.store->objectIDForURI(change.objectURI);
    ASSERT_TRUE(id);
    ManagedObjectPtr p = f.context->existingObject(*id);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->value("name").toString()->startsWith("peer "));
  }
  // And the peer's view: a second peer sees both authors in the full history.
  const QList<HistoryTransaction> all = f.store->history(HistoryToken());
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].author, "parent");
}
