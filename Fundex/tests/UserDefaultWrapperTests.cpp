// The preference wrappers, their value cache and change publication. Each test works
// on a suite of its own; the main queue is a test loop.

#include "Fundex/UserDefaults/UserDefault.h"
#include "Fundex/UserDefaults/UserDefaultEnum.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <thread>

using namespace zentact;
using basis::Value;

namespace {

enum class NameOrder : int { firstLast = 0, lastFirst = 1, lastCommaFirst = 2 };
enum class Style : unsigned { plain = 0, dotted = 1, spaced = 5 };

} // namespace

template <>
struct zentact::UserDefaultEnumCases<NameOrder> {
  static constexpr NameOrder all[] = {NameOrder::firstLast, NameOrder::lastFirst,
                                      NameOrder::lastCommaFirst};
};
template <>
struct zentact::UserDefaultEnumCases<Style> {
  static constexpr Style all[] = {Style::plain, Style::dotted, Style::spaced};
};

namespace {

QString uniqueSuite() {
  return QStringLiteral("com.ostrel.tests.wrappers.") +
         QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Collects "userDefaultChanged" posts with the thread they arrived on.
struct ChangeRecorder {
  struct Post {
    Value userInfo;
    bool onMain;
  };
  std::vector<Post> posts;
  basis::ObservationToken token = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(kUserDefaultChangedNotification), nullptr,
      [this](const basis::Notification& n) {
        posts.push_back({n.userInfo, basis::DispatchQueue::isMainThread()});
      });
  std::vector<Value> forKey(const QString& key) const {
    std::vector<Value> found;
    for (const Post& p : posts)
      if (p.userInfo["key"] == Value(key)) found.push_back(p.userInfo);
    return found;
  }
};

// The switch is process-wide and write-once; tests that need it on share one setting.
void publishOwnChanges() {
  static const bool once = (UserDefaultConfiguration::setPublishesOwnChanges(true), true);
  (void)once;
}

class UserDefaultWrapperTest : public ::testing::Test {
protected:
  basis::TestLoop loop;
  QString suite = uniqueSuite();
  std::shared_ptr<basis::UserDefaults> store = basis::UserDefaults::suite(suite);
  UserDefaultOptions<bool> boolOptions() { return {.suiteName = suite}; }
};

TEST(UserDefaultScalarReading, ConvertsStoredNumbersAndTextLeniently) {
  struct Row {
    Value stored;
    std::optional<bool> asBool;
    std::optional<long long> asInt;
    std::optional<double> asDouble;
    const char* proves;
  };
  const Row rows[] = {
      {Value(" Yes\n"), true, std::nullopt, std::nullopt, "text is trimmed and lower-cased"},
      {Value("0"), false, 0, 0.0, "a digit word"},
      {Value("maybe"), std::nullopt, std::nullopt, std::nullopt, "no word holds it"},
      {Value("t"), true, std::nullopt, std::nullopt, "a part of a word counts"},
      {Value("n"), false, std::nullopt, std::nullopt, "false words come after the true ones"},
      {Value("10"), std::nullopt, 10, 10.0, "no word holds 10"},
      {Value(".*"), std::nullopt, std::nullopt, std::nullopt, "stored text is never a pattern"},
      {Value("[a-z]+"), std::nullopt, std::nullopt, std::nullopt, "nor a character class"},
      {Value(2), true, 2, 2.0, "a non-zero number is true"},
      {Value(4.9), true, 4, 4.9, "a number loses its fraction as an integer"},
      {Value("42"), std::nullopt, 42, 42.0, "decimal text"},
      {Value(" +7 "), std::nullopt, 7, 7.0, "sign and white space"},
      {Value("4.2"), std::nullopt, std::nullopt, 4.2, "an integer needs digits only"},
      {Value("1e3"), std::nullopt, std::nullopt, 1000.0, "a real in full"},
      {Value("12kg"), std::nullopt, std::nullopt, std::nullopt, "no trailing characters"},
      {Value(true), true, 1, 1.0, "a bool is a number"},
      {Value(QByteArray("1")), std::nullopt, std::nullopt, std::nullopt, "data is neither"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(typedUserDefaultScalarValue<bool>(row.stored), row.asBool);
    EXPECT_EQ(typedUserDefaultScalarValue<long long>(row.stored), row.asInt);
    EXPECT_EQ(typedUserDefaultScalarValue<double>(row.stored), row.asDouble);
  }
  EXPECT_EQ(typedUserDefaultScalarValue<unsigned>(Value(-1)), std::nullopt) << "never below zero";
  EXPECT_EQ(typedUserDefaultScalarValue<int>(Value(1e20)), std::nullopt) << "out of range";
  EXPECT_EQ(typedUserDefaultScalarValue<QString>(Value(5)), std::nullopt) << "text is read exactly";
}

TEST_F(UserDefaultWrapperTest, ReadsDefaultsConvertsAndAppliesTheAlternateValue) {
  UserDefault<bool> flag(QStringLiteral("flag"), false, boolOptions());
  EXPECT_FALSE(flag.wrappedValue());
  store->set(QStringLiteral("flag"), Value(" Yes\n"));
  EXPECT_TRUE(flag.wrappedValue());
  store->set(QStringLiteral("flag"), Value("maybe"));
  EXPECT_FALSE(flag.wrappedValue()) << "unreadable text gives the default";

  UserDefault<int> doubled(
      QStringLiteral("count"), 0,
      {.suiteName = suite, .alternateValueCallback = [](const int& v) { return v * 2; }});
  store->set(QStringLiteral("count"), Value(3));
  EXPECT_EQ(doubled.wrappedValue(), 6);
  EXPECT_EQ(doubled.wrappedValue(), 6) << "the callback runs on every read, not twice";
  doubled.setWrappedValue(6);
  EXPECT_EQ(store->objectForKey(QStringLiteral("count")), Value(6))
      << "the stored 3 differs from 6, so 6 is written";
}

TEST_F(UserDefaultWrapperTest, WritesCopyToTheSecondSuiteAndSkipUnchangedValues) {
  const QString copySuite = uniqueSuite();
  auto copyStore = basis::UserDefaults::suite(copySuite);
  UserDefault<QString> name(QStringLiteral("name"), QString(),
                            {.suiteName = suite, .copyToSuiteName = copySuite});
  name.setWrappedValue(QStringLiteral("Ada"));
  EXPECT_EQ(store->objectForKey(QStringLiteral("name")), Value("Ada"));
  EXPECT_EQ(copyStore->objectForKey(QStringLiteral("name")), Value("Ada"));

  int writes = 0;
  auto token =
      store->observe(QStringLiteral("name"), [&](const basis::KeyValueChange&) { ++writes; });
  name.setWrappedValue(QStringLiteral("Ada"));
  EXPECT_EQ(writes, 0) << "both suites already hold the value";
  copyStore->removeObject(QStringLiteral("name"));
  name.setWrappedValue(QStringLiteral("Ada"));
  EXPECT_EQ(writes, 1) << "the copy differed, so both are written";
  EXPECT_EQ(copyStore->objectForKey(QStringLiteral("name")), Value("Ada"));

  UserDefault<QString> refusedCopy(
      QStringLiteral("other"), QString(),
      {.suiteName = suite, .copyToSuiteName = QStringLiteral("../escape")});
  refusedCopy.setWrappedValue(QStringLiteral("x"));
  EXPECT_EQ(store->objectForKey(QStringLiteral("other")), Value("x"))
      << "a copy suite that cannot be opened receives nothing";
}

TEST_F(UserDefaultWrapperTest, ConvertersNeedBothDirections) {
  UserDefaultOptions<QString> broken{.suiteName = suite,
                                     .storeAsHashable = [](const QString& v) { return Value(v); }};
  UserDefault<QString> wrapper(QStringLiteral("conv"), QString(), broken);
  EXPECT_THROW(wrapper.wrappedValue(), UserDefaultInconsistencyException);
  EXPECT_THROW(wrapper.setWrappedValue(QStringLiteral("a")), UserDefaultInconsistencyException);
  EXPECT_TRUE(store->objectForKey(QStringLiteral("conv")).isNull()) << "nothing is written";

  UserDefaultNullable<QString> upper(
      QStringLiteral("upper"), std::nullopt,
      {.suiteName = suite,
       .storeAsHashable = [](const QString& v) { return Value(v.toUpper()); },
       .readFromNullableHashable =
           [](const Value& v) { return v.isNull() ? QStringLiteral("none") : *v.toString(); }});
  EXPECT_EQ(upper.wrappedValue(), QStringLiteral("none"))
      << "the reader's answer even when nothing is stored";
  upper.setWrappedValue(QStringLiteral("abc"));
  EXPECT_EQ(store->objectForKey(QStringLiteral("upper")), Value("ABC"));
}

TEST_F(UserDefaultWrapperTest, NullableRemovesFromBothSuitesAndFallsBackToItsDefault) {
  const QString copySuite = uniqueSuite();
  UserDefaultNullable<long long> limit(QStringLiteral("limit"), 7,
                                       {.suiteName = suite, .copyToSuiteName = copySuite});
  EXPECT_EQ(limit.wrappedValue(), 7);
  limit.setWrappedValue(3);
  EXPECT_EQ(basis::UserDefaults::suite(copySuite)->objectForKey(QStringLiteral("limit")), Value(3));
  limit.setWrappedValue(std::nullopt);
  EXPECT_TRUE(store->objectForKey(QStringLiteral("limit")).isNull());
  EXPECT_TRUE(
      basis::UserDefaults::suite(copySuite)->objectForKey(QStringLiteral("limit")).isNull());
  EXPECT_EQ(limit.wrappedValue(), 7);
}

TEST_F(UserDefaultWrapperTest, EnumerationsReadNumbersAndTextAndFallBackToTheDefault) {
  UserDefaultIntEnum<NameOrder> order(QStringLiteral("order"), NameOrder::firstLast,
                                      {.suiteName = suite});
  struct Row {
    Value stored;
    NameOrder expected;
    const char* proves;
  };
  const Row rows[] = {
      {Value(" 2 "), NameOrder::lastCommaFirst, "text with blanks"},
      {Value("2.9"), NameOrder::lastCommaFirst, "a real drops its fraction"},
      {Value(true), NameOrder::lastFirst, "true is 1"},
      {Value(9), NameOrder::firstLast, "no case has 9"},
      {Value("two"), NameOrder::firstLast, "text that spells no number"},
      {Value(1e30), NameOrder::firstLast, "outside the raw type"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    store->set(QStringLiteral("order"), row.stored);
    EXPECT_EQ(order.wrappedValue(), row.expected);
  }
  UserDefaultUIntEnum<Style> style(QStringLiteral("style"), Style::dotted, {.suiteName = suite});
  store->set(QStringLiteral("style"), Value(-5));
  EXPECT_EQ(style.wrappedValue(), Style::dotted) << "a negative number is no unsigned raw value";
  style.setWrappedValue(Style::spaced);
  EXPECT_EQ(store->objectForKey(QStringLiteral("style")), Value(5u));
  EXPECT_TRUE(store->objectForKey(QStringLiteral("style")).isUnsigned());

  int writes = 0;
  auto token =
      store->observe(QStringLiteral("style"), [&](const basis::KeyValueChange&) { ++writes; });
  style.setWrappedValue(Style::spaced);
  EXPECT_EQ(writes, 1) << "the case already stored is written again";
}

TEST_F(UserDefaultWrapperTest, CacheServesReadsUntilAnOutsideChangeAndAnnouncesIt) {
  ChangeRecorder recorder;
  UserDefault<int> cached(QStringLiteral("size"), 1, {.suiteName = suite, .cacheValues = true});
  store->set(QStringLiteral("size"), Value(5));
  loop.drain();
  recorder.posts.clear();
  EXPECT_EQ(cached.wrappedValue(), 5) << "the first read fills the cache";
  // A write the cache does not see: the domain file changed behind the store's back
  // would be another process; here the wrapper's own write is the control case.
  cached.setWrappedValue(8);
  loop.drain();
  EXPECT_TRUE(recorder.forKey(QStringLiteral("size")).empty())
      << "a wrapper's own write is not an outside change";
  EXPECT_EQ(cached.wrappedValue(), 8);

  UserDefault<int> uncached(QStringLiteral("size"), 1, {.suiteName = suite});
  uncached.setWrappedValue(12);
  EXPECT_EQ(cached.wrappedValue(), 12) << "the outside write made the cache stale";
  loop.drain();
  const auto posts = recorder.forKey(QStringLiteral("size"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["change"]["old"], Value(8));
  EXPECT_EQ(posts[0]["change"]["new"], Value(12));
  EXPECT_TRUE(recorder.posts.back().onMain);

  // Two value types on one slot replace each other's cache and both stay correct.
  UserDefault<double> asReal(QStringLiteral("size"), 0, {.suiteName = suite, .cacheValues = true});
  EXPECT_EQ(asReal.wrappedValue(), 12.0);
  EXPECT_EQ(cached.wrappedValue(), 12);
  EXPECT_EQ(UserDefaultCache::shared().value<int>(cached.cacheKey()), 12);
  EXPECT_EQ(UserDefaultCache::shared().value<double>(cached.cacheKey()), std::nullopt)
      << "the int fill replaced the double cache";
}

TEST_F(UserDefaultWrapperTest, CopySlotIsUpdatedOnlyWhenItsSuiteAlreadyCaches) {
  const QString copySuite = uniqueSuite();
  UserDefault<int> writer(QStringLiteral("k"), 0,
                          {.suiteName = suite, .copyToSuiteName = copySuite, .cacheValues = true});
  writer.setWrappedValue(4);
  const UserDefaultCacheKey copySlot{copySuite, QStringLiteral("k")};
  EXPECT_EQ(UserDefaultCache::shared().cachedValue<int>(copySlot), nullptr);
  UserDefault<int> reader(QStringLiteral("k"), 0, {.suiteName = copySuite, .cacheValues = true});
  EXPECT_EQ(reader.wrappedValue(), 4);
  writer.setWrappedValue(9);
  EXPECT_EQ(UserDefaultCache::shared().value<int>(copySlot), 9);
  loop.drain();
}

TEST_F(UserDefaultWrapperTest, PublishesOwnChangesOnTheMainQueue) {
  publishOwnChanges();
  ChangeRecorder recorder;
  UserDefault<int> count(QStringLiteral("count"), 0, {.suiteName = suite});
  count.setWrappedValue(0);
  EXPECT_TRUE(recorder.posts.empty()) << "an equal value publishes nothing";
  count.setWrappedValue(3);
  ASSERT_EQ(recorder.posts.size(), 1u) << "published before the setter returns on the main thread";
  EXPECT_EQ(recorder.posts[0].userInfo["change"],
            Value(Value::Dictionary{{"old", Value(0)}, {"new", Value(3)}}));

  UserDefaultNullable<QString> note(QStringLiteral("note"), std::nullopt, {.suiteName = suite});
  note.setWrappedValue(std::nullopt);
  EXPECT_EQ(recorder.posts.size(), 1u) << "none to none publishes nothing";
  note.setWrappedValue(QStringLiteral("hi"));
  ASSERT_EQ(recorder.posts.size(), 2u);
  EXPECT_TRUE(recorder.posts[1].userInfo["change"]["old"].isNull());

  UserDefaultIntEnum<NameOrder> order(QStringLiteral("order"), NameOrder::firstLast,
                                      {.suiteName = suite});
  order.setWrappedValue(NameOrder::firstLast);
  EXPECT_EQ(recorder.posts.size(), 2u) << "writing the default case publishes nothing";
  order.setWrappedValue(NameOrder::lastFirst);
  ASSERT_EQ(recorder.posts.size(), 3u);
  EXPECT_EQ(recorder.posts[2].userInfo["change"]["old"], Value(0))
      << "the default case was stored by the write before";
  UserDefaultIntEnum<NameOrder> fresh(QStringLiteral("freshOrder"), NameOrder::firstLast,
                                      {.suiteName = suite});
  fresh.setWrappedValue(NameOrder::lastCommaFirst);
  ASSERT_EQ(recorder.posts.size(), 4u);
  EXPECT_TRUE(recorder.posts[3].userInfo["change"]["old"].isNull()) << "nothing was stored before";
  EXPECT_EQ(recorder.posts[3].userInfo["change"]["new"], Value(2));

  std::thread([&] { count.setWrappedValue(4); }).join();
  EXPECT_EQ(recorder.posts.size(), 4u) << "a background write publishes later, on the main queue";
  loop.drain();
  ASSERT_EQ(recorder.posts.size(), 5u);
  EXPECT_TRUE(recorder.posts[4].onMain);
}

TEST_F(UserDefaultWrapperTest, CrossThreadCachedReadsAndWritesStayConsistent) {
  UserDefault<int> cached(QStringLiteral("n"), 0, {.suiteName = suite, .cacheValues = true});
  UserDefault<int> outside(QStringLiteral("n"), 0, {.suiteName = suite});
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) (void)cached.wrappedValue();
  });
  for (int i = 1; i <= 200; ++i) {
    if (i % 2)
      cached.setWrappedValue(i);
    else
      outside.setWrappedValue(i);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(cached.wrappedValue(), 200);
  loop.drain();
}

TEST(UserDefaultConfigurationDeathTest, SettingTheSwitchTwiceStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        UserDefaultConfiguration::setPublishesOwnChanges(false);
        UserDefaultConfiguration::setPublishesOwnChanges(true);
      },
      "only be set once");
}

TEST(UserDefaultConfigurationDeathTest, WithTheSwitchNeverSetOnlyOutsideChangesArePosted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        basis::TestLoop loop;
        ChangeRecorder recorder;
        const QString suite = uniqueSuite();
        UserDefault<int> cached(QStringLiteral("k"), 0, {.suiteName = suite, .cacheValues = true});
        cached.setWrappedValue(2);
        loop.drain();
        const bool ownSilent = recorder.posts.empty();
        basis::UserDefaults::suite(suite)->set(QStringLiteral("k"), Value(3));
        loop.drain();
        std::exit(ownSilent && recorder.posts.size() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
