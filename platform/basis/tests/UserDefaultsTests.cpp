#include "UserDefaultsTestSupport.h"
#include "basis/defaults/StateFolders.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/testing/TestSupport.h"
#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using basis::KeyValueChange;
using basis::UserDefaults;
using basis::Value;

namespace {
// A suite of its own for each test, so tests that share a process never meet.
QString uniqueSuiteName() {
  return QStringLiteral("com.ostrel.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString suiteFile(const QString& name) {
  return basis::preferencesFolder() + QLatin1Char('/') + name + QStringLiteral(".plist");
}

Value readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Value();
  return basis::readPropertyList(f.readAll());
}

// Replaces the domain file the way another process would: a new file renamed over it.
void writeAsAnotherProcess(const QString& path, const QByteArray& bytes) {
  const QString temp = path + QStringLiteral(".other");
  QFile f(temp);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
}

Value dict(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value d = Value(Value::Dictionary());
  for (const auto& [k, v] : entries) d.insert(QString::fromUtf8(k), v);
  return d;
}
} // namespace

TEST(UserDefaults, SuiteNamesThatAreRefusedGiveNone) {
  struct Row {
    QString name;
    bool accepted;
    const char* proves;
  };
  const Row rows[] = {
      {QStringLiteral("com.ostrel.zentact"), false, "the application's own domain is not a suite"},
      {QStringLiteral("NSGlobalDomain"), false, "the platform's global domain is not a suite"},
      {QString(), false, "an empty name names no file"},
      {QStringLiteral(".."), false, "a name may not climb out of the preferences folder"},
      {QStringLiteral("a/b"), false, "a name may not hold a separator"},
      {QStringLiteral(".hidden"), false, "a name may not start with a point"},
      {QStringLiteral("com.ostrel.zentact.shared"), true,
       "a name that merely starts like the application's is a suite"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(UserDefaults::suite(row.name) != nullptr, row.accepted) << row.proves;
  EXPECT_FALSE(UserDefaults::persistentDomain(QStringLiteral("NSGlobalDomain")));
  EXPECT_FALSE(UserDefaults::persistentDomain(QStringLiteral("../x")));
  EXPECT_EQ(UserDefaults::standard(), UserDefaults::standard());
  EXPECT_EQ(UserDefaults::standard()->domainName(), QStringLiteral("com.ostrel.zentact"));
}

TEST(UserDefaults, TypedReadsConvertStoredValuesAsThePlatformDoes) {
  auto defaults = UserDefaults::suite(uniqueSuiteName());
  struct Row {
    Value stored;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<QString> asString;
    const char* proves;
  };
  const Row rows[] = {
      {Value(), false, 0, 0, std::nullopt, "no value reads as false, 0 and none"},
      {Value(true), true, 1, 1, QStringLiteral("1"), "a bool is 1 as a number and as text"},
      {Value(12), true, 12, 12, QStringLiteral("12"), "an integer reads as itself and its text"},
      {Value(0), false, 0, 0, QStringLiteral("0"), "zero is false"},
      {Value(2.67), true, 2, 2.67, QStringLiteral("2.67"),
       "a real loses its fraction as an integer"},
      {Value(-2.67), true, -2, -2.67, QStringLiteral("-2.67"), "the fraction goes toward zero"},
      {Value(1e30), true, INT64_MAX, 1e30, QStringLiteral("1e+30"),
       "an integer read of a huge real is clamped"},
      {Value(18446744073709551615ull), true, INT64_MAX, 18446744073709551615.0,
       QStringLiteral("18446744073709551615"),
       "a large unsigned integer is clamped, its text exact"},
      {Value("YES"), true, 0, 0, QStringLiteral("YES"), "YES is true"},
      {Value("true"), true, 0, 0, QStringLiteral("true"), "true is true"},
      {Value("no"), false, 0, 0, QStringLiteral("no"), "no is false"},
      {Value("1"), true, 1, 1, QStringLiteral("1"), "the text 1 is true and 1"},
      {Value("12"), true, 12, 12, QStringLiteral("12"),
       "a string of an integer reads as that integer"},
      {Value(" -4.7 "), false, -4, -4.7, QStringLiteral(" -4.7 "),
       "numbers are read from the start of a string after blanks"},
      {Value("1e3"), false, 1, 1000, QStringLiteral("1e3"),
       "an exponent counts for a real, not an integer"},
      {Value("2.5kg"), false, 2, 2.5, QStringLiteral("2.5kg"),
       "reading stops at the first character that is no longer a number"},
      {Value("maybe"), false, 0, 0, QStringLiteral("maybe"),
       "text without a number reads as false and 0"},
      {Value("inf"), false, 0, 0, QStringLiteral("inf"), "only decimal numbers are read from text"},
      {Value(QByteArray("x")), false, 0, 0, std::nullopt, "data converts to nothing"},
  };
  for (const Row& row : rows) {
    defaults->set(QStringLiteral("k"), row.stored);
    EXPECT_EQ(defaults->boolForKey(QStringLiteral("k")), row.asBool) << row.proves;
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("k")), row.asInteger) << row.proves;
    EXPECT_DOUBLE_EQ(defaults->doubleForKey(QStringLiteral("k")), row.asDouble) << row.proves;
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("k")), row.asString) << row.proves;
  }
}

TEST(UserDefaults, CollectionReadsTakeOnlyTheirOwnKind) {
  auto defaults = UserDefaults::suite(uniqueSuiteName());
  defaults->set(QStringLiteral("strings"), Value(Value::Array{Value("a"), Value("b")}));
  defaults->set(QStringLiteral("mixed"), Value(Value::Array{Value("a"), Value(1)}));
  defaults->set(QStringLiteral("dict"), dict({{"x", Value(1)}}));
  defaults->set(QStringLiteral("data"), Value(QByteArray("\x00\x01", 2)));
  EXPECT_EQ(defaults->stringArrayForKey(QStringLiteral("strings")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_FALSE(defaults->stringArrayForKey(QStringLiteral("mixed"))); // one number spoils it
  EXPECT_EQ(defaults->arrayForKey(QStringLiteral("mixed"))->size(), 2);
  EXPECT_FALSE(defaults->arrayForKey(QStringLiteral("dict")));
  EXPECT_EQ(defaults->dictionaryForKey(QStringLiteral("dict"))->value(QStringLiteral("x")),
            Value(1));
  EXPECT_EQ(defaults->dataForKey(QStringLiteral("data")), QByteArray("\x00\x01", 2));
  EXPECT_FALSE(defaults->dataForKey(QStringLiteral("strings")));
  EXPECT_FALSE(defaults->stringForKey(QStringLiteral("dict")));

  // What the file cannot hold is refused before anything changes.
  EXPECT_THROW(defaults->set(QStringLiteral("dict"), Value(Value::Array{Value()})),
               basis::PropertyListException);
  EXPECT_EQ(defaults->dictionaryForKey(QStringLiteral("dict"))->size(), 1);
}

TEST(UserDefaults, RegisteredDefaultsAnswerReadsButAreNeverStored) {
  const QString name = uniqueSuiteName();
  auto first = UserDefaults::suite(name);
  auto second = UserDefaults::suite(name);
  first->registerDefaults(
      {{QStringLiteral("limit"), Value(10)}, {QStringLiteral("mode"), Value("list")}});
  second->set(QStringLiteral("limit"), Value(25));

  EXPECT_EQ(second->integerForKey(QStringLiteral("mode")), 0);
  EXPECT_EQ(second->objectForKey(QStringLiteral("mode")),
            Value("list"));                                     // registered through another object
  EXPECT_EQ(first->integerForKey(QStringLiteral("limit")), 25); // stored beats registered
  const Value::Dictionary all = first->dictionaryRepresentation();
  EXPECT_EQ(all.value(QStringLiteral("mode")), Value("list"));
  EXPECT_EQ(all.value(QStringLiteral("limit")), Value(25));
  EXPECT_EQ(*UserDefaults::persistentDomain(name),
            (Value::Dictionary{{QStringLiteral("limit"), Value(25)}}));
  EXPECT_EQ(readFile(suiteFile(name)), dict({{"limit", Value(25)}}));

  first->removeObject(QStringLiteral("limit"));
  EXPECT_EQ(second->integerForKey(QStringLiteral("limit")), 10); // back to the registered value
  EXPECT_TRUE(UserDefaults::persistentDomain(name)->isEmpty());
}

TEST(UserDefaults, ObserversSeeEveryWriteOfTheSuiteBeforeTheWriteReturns) {
  const QString name = uniqueSuiteName();
  auto writer = UserDefaults::suite(name);
  auto observer = UserDefaults::suite(name);
  observer->registerDefaults({{QStringLiteral("size"), Value(1)}});
  std::vector<KeyValueChange> changes;
  std::vector<std::thread::id> threads;
  auto token = observer->observe(QStringLiteral("size"), [&](const KeyValueChange& c) {
    changes.push_back(c);
    threads.push_back(std::this_thread::get_id());
  });
  auto unrelated = observer->observe(QStringLiteral("other"),
                                     [&](const KeyValueChange& c) { changes.push_back(c); });

  std::thread([&] {
    writer->set(QStringLiteral("size"), Value(2));
    EXPECT_EQ(changes.size(), 1u); // delivered before set() returned, on this thread
    EXPECT_EQ(threads.back(), std::this_thread::get_id());
  }).join();
  writer->set(QStringLiteral("size"), Value(2)); // the same value again is still a write
  writer->removeObject(QStringLiteral("size"));
  writer->registerDefaults({{QStringLiteral("size"), Value(3)}}); // changes what the key reads
  writer->registerDefaults({{QStringLiteral("size"), Value(3)}}); // changes nothing
  token.cancel();
  writer->set(QStringLiteral("size"), Value(4));

  ASSERT_EQ(changes.size(), 4u);
  const std::pair<Value, Value> expected[] = {
      {Value(1), Value(2)}, {Value(2), Value(2)}, {Value(2), Value(1)}, {Value(1), Value(3)}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[i].key, QStringLiteral("size"));
    EXPECT_EQ(changes[i].oldValue, expected[i].first) << i;
    EXPECT_EQ(changes[i].newValue, expected[i].second) << i;
  }
  EXPECT_EQ(changes[0].dictionary(),
            dict({{"kind", Value(1)}, {"old", Value(1)}, {"new", Value(2)}}));
}

TEST(UserDefaults, ChangesInTheFileAreTakenInKeyByKeyAndMergedIntoWrites) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  defaults->set(QStringLiteral("kept"), Value("same"));
  defaults->set(QStringLiteral("changed"), Value(1));
  defaults->set(QStringLiteral("removed"), Value(true));
  basis::testing::ChangeLog log;
  std::vector<basis::ObservationToken> tokens;
  for (const char* key : {"kept", "changed", "removed", "added", "mine"})
    tokens.push_back(log.observe(*defaults, QString::fromLatin1(key)));

  writeAsAnotherProcess(
      suiteFile(name),
      basis::writePropertyList(
          dict({{"kept", Value("same")}, {"changed", Value(2)}, {"added", Value("new")}}),
          basis::PropertyListFormat::Xml));
  // This process writes, perhaps before it has taken the other write in: the write
  // merges (the other process's keys survive). Whichever thread takes the file in
  // first reports what it brought, once.
  defaults->set(QStringLiteral("mine"), Value(7));
  ASSERT_TRUE(log.waitForCount(4));
  auto byKey = log.byKey();
  EXPECT_EQ(log.changes().size(), 4u); // "kept" did not change and is not reported
  EXPECT_EQ(byKey[QStringLiteral("changed")], std::make_pair(Value(1), Value(2)));
  EXPECT_EQ(byKey[QStringLiteral("removed")], std::make_pair(Value(true), Value()));
  EXPECT_EQ(byKey[QStringLiteral("added")], std::make_pair(Value(), Value("new")));
  EXPECT_EQ(byKey[QStringLiteral("mine")], std::make_pair(Value(), Value(7)));
  EXPECT_EQ(readFile(suiteFile(name)), dict({{"kept", Value("same")},
                                             {"changed", Value(2)},
                                             {"added", Value("new")},
                                             {"mine", Value(7)}}));

  // synchronize() takes a change in without waiting for the watcher.
  log.clear();
  writeAsAnotherProcess(suiteFile(name), basis::writePropertyList(dict({{"mine", Value(8)}}),
                                                                  basis::PropertyListFormat::Xml));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("mine")), 8);
  ASSERT_TRUE(log.waitForCount(4)); // kept, changed and added went away; mine changed
  byKey = log.byKey();
  EXPECT_EQ(byKey[QStringLiteral("mine")], std::make_pair(Value(7), Value(8)));
  EXPECT_EQ(byKey[QStringLiteral("kept")], std::make_pair(Value("same"), Value()));
}

TEST(UserDefaults, AnUnreadableFileNeitherErasesValuesNorBlocksWrites) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  defaults->set(QStringLiteral("a"), Value(1));
  writeAsAnotherProcess(suiteFile(name), QByteArray("<plist>not a property list"));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("a")), 1);
  defaults->set(QStringLiteral("b"), Value(2));
  EXPECT_EQ(readFile(suiteFile(name)), dict({{"a", Value(1)}, {"b", Value(2)}}));
}

TEST(UserDefaults, PersistentDomainsAreReadReplacedAndRemovedByName) {
  const QString name = uniqueSuiteName();
  auto defaults = UserDefaults::suite(name);
  defaults->registerDefaults({{QStringLiteral("r"), Value("registered")}});
  defaults->set(QStringLiteral("a"), Value(1));
  std::vector<KeyValueChange> changes;
  auto tokenA = defaults->observe(QStringLiteral("a"),
                                  [&](const KeyValueChange& c) { changes.push_back(c); });
  auto tokenB = defaults->observe(QStringLiteral("b"),
                                  [&](const KeyValueChange& c) { changes.push_back(c); });

  EXPECT_EQ(*UserDefaults::persistentDomain(name),
            (Value::Dictionary{{QStringLiteral("a"), Value(1)}}));
  EXPECT_TRUE(UserDefaults::setPersistentDomain({{QStringLiteral("b"), Value(2)}}, name));
  EXPECT_TRUE(defaults->objectForKey(QStringLiteral("a")).isNull());
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("b")), 2);
  EXPECT_EQ(readFile(suiteFile(name)), dict({{"b", Value(2)}}));
  ASSERT_EQ(changes.size(), 2u); // a went away, b arrived

  EXPECT_TRUE(UserDefaults::removePersistentDomain(name));
  EXPECT_TRUE(UserDefaults::persistentDomain(name)->isEmpty());
  EXPECT_EQ(defaults->dictionaryRepresentation(),
            (Value::Dictionary{{QStringLiteral("r"), Value("registered")}}));
  EXPECT_TRUE(
      UserDefaults::persistentDomain(uniqueSuiteName())->isEmpty()); // an unknown domain is empty
  EXPECT_FALSE(UserDefaults::setPersistentDomain({}, QStringLiteral("NSGlobalDomain")));
}

TEST(UserDefaults, FilesLiveUnderTheStateRootAndGroupSuitesInTheirContainer) {
  const QString root = basis::testing::testHome();
  UserDefaults::standard()->set(QStringLiteral("launches"), Value(1));
  EXPECT_EQ(
      readFile(root +
               QStringLiteral("/Preferences/com.ostrel.zentact.plist"))[QStringLiteral("launches")],
      Value(1));

  const QString group = QStringLiteral("Q7MX2KD5TL.com.ostrel.zentact");
  UserDefaults::suite(group)->set(QStringLiteral("capture"), Value(true));
  EXPECT_EQ(basis::applicationGroupContainerPath(group),
            root + QStringLiteral("/Group Containers/") + group);
  EXPECT_EQ(readFile(root + QStringLiteral("/Group Containers/") + group +
                     QStringLiteral("/Preferences/") + group + QStringLiteral(".plist")),
            dict({{"capture", Value(true)}}));
  EXPECT_TRUE(basis::applicationGroupContainerPath(QStringLiteral("../x")).isEmpty());
}

TEST(UserDefaults, WritesFromManyThreadsAndObjectsAllReachTheFile) {
  const QString name = uniqueSuiteName();
  std::vector<std::thread> threads;
  std::atomic<int> observed{0};
  auto watcher = UserDefaults::suite(name);
  auto token = watcher->observe(QStringLiteral("k0-0"), [&](const KeyValueChange&) { ++observed; });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      auto own = UserDefaults::suite(name);
      for (int i = 0; i < 25; ++i) own->set(QStringLiteral("k%1-%2").arg(t).arg(i), Value(i));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(readFile(suiteFile(name)).size(), 100);
  EXPECT_EQ(watcher->dictionaryRepresentation().size(), 100);
  EXPECT_EQ(observed.load(), 1);
}

// The kernel keeps a bounded queue of file events per watcher; past it, events are
// dropped and only an overflow is reported. A change whose event was dropped is
// still taken in: after an overflow every watched domain re-reads its file.
TEST(UserDefaults, AChangeWhoseFileEventWasDroppedIsStillTakenIn) {
  QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
  ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
  const int limit = limitFile.readAll().trimmed().toInt();
  ASSERT_GT(limit, 0);
  ASSERT_LE(limit, 1 << 20) << "a queue this long takes too many files to fill";

  const QString gateName = uniqueSuiteName();
  const QString name = uniqueSuiteName();
  auto gate = UserDefaults::suite(gateName);
  auto defaults = UserDefaults::suite(name);
  basis::testing::ChangeLog log;
  auto logToken = log.observe(*defaults, QStringLiteral("k"));

  // Holds the watcher thread inside an observer while the events pile up.
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
  const auto testThread = std::this_thread::get_id();
  auto gateToken = gate->observe(QStringLiteral("open"), [&](const KeyValueChange&) {
    if (std::this_thread::get_id() == testThread) return;
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  });
  const auto release = [&] {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  };
  struct Releaser {
    std::function<void()> release;
    ~Releaser() { release(); }
  } releaser{release};

  writeAsAnotherProcess(
      suiteFile(gateName),
      basis::writePropertyList(dict({{"open", Value(true)}}), basis::PropertyListFormat::Xml));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
  }
  // Files of no domain, each closed after writing: one event apiece, more than fit.
  const QString folder = basis::preferencesFolder();
  std::vector<QByteArray> flood;
  for (int i = 0; i < limit + 16; ++i) {
    flood.push_back(QFile::encodeName(folder + QStringLiteral("/flood-%1").arg(i)));
    const int fd = ::open(flood.back().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  writeAsAnotherProcess(suiteFile(name), basis::writePropertyList(dict({{"k", Value("outside")}}),
                                                                  basis::PropertyListFormat::Xml));
  release();

  EXPECT_TRUE(log.waitFor(QStringLiteral("k"), Value("outside")));
  EXPECT_EQ(defaults->objectForKey(QStringLiteral("k")), Value("outside"));
  for (const QByteArray& path : flood) ::unlink(path.constData());
}
