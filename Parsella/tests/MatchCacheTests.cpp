#include "ParsellaTestSupport.h"

#include "Parsella/Pipeline/RegexMatchCache.h"

#include <thread>
#include <vector>

namespace zentact {
namespace {

using Kind = RegexMatchCache::CacheKind;

RegexMatchCache::CacheKey keyFor(const basis::Regex& regex, const QString& text,
                                 Kind kind = Kind::firstMatch) {
  return RegexMatchCache::CacheKey::make(kind, regex, text, {0, text.size()});
}

TEST(RegexMatchCacheTest, EvictsInInsertionOrderWhateverTheUse) {
  RegexMatchCache cache;
  const basis::Regex regex(u"\\d+");
  const QString first = QStringLiteral("t0");
  cache.store(std::optional<basis::RegexMatch>(), keyFor(regex, first), regex, first, 0);
  for (int i = 1; i < RegexMatchCache::kMaxCacheSize; ++i) {
    const QString text = QStringLiteral("t%1").arg(i);
    cache.store(regex.allMatches(text), keyFor(regex, text, Kind::matches), regex, text, 0);
  }
  EXPECT_EQ(cache.entryCount(), RegexMatchCache::kMaxCacheSize);
  EXPECT_TRUE(cache.lookupFirstMatch(keyFor(regex, first)).entry.has_value())
      << "a lookup refreshes nothing";

  const QString last = QStringLiteral("new");
  cache.store(std::optional<basis::RegexMatch>(), keyFor(regex, last), regex, last, 0);
  EXPECT_EQ(cache.entryCount(), RegexMatchCache::kMaxCacheSize);
  EXPECT_FALSE(cache.lookupFirstMatch(keyFor(regex, first)).entry.has_value());
  EXPECT_TRUE(
      cache.lookupMatches(keyFor(regex, QStringLiteral("t1"), Kind::matches)).entry.has_value());
}

TEST(RegexMatchCacheTest, StoresAreDroppedForKnownKeysAndAfterAnEmptying) {
  RegexMatchCache cache;
  const basis::Regex regex(u"a");
  const QString text = QStringLiteral("banana");
  const auto key = keyFor(regex, text);
  const auto lookup = cache.lookupFirstMatch(key);
  cache.store(regex.firstMatch(text), key, regex, text, lookup.generation);
  cache.store(std::optional<basis::RegexMatch>(), key, regex, text, lookup.generation);
  ASSERT_TRUE(cache.lookupFirstMatch(key).entry->value.has_value()) << "the first store stays";

  const auto before = cache.lookupFirstMatch(keyFor(regex, QStringLiteral("x")));
  cache.removeAll();
  cache.store(std::optional<basis::RegexMatch>(), keyFor(regex, QStringLiteral("x")), regex,
              QStringLiteral("x"), before.generation);
  EXPECT_EQ(cache.entryCount(), 0);
  EXPECT_EQ(cache.generation(), before.generation + 1);
}

TEST(RegexMatchCacheTest, ParserQueriesAnswerFromTheCacheAndVerifyIt) {
  Parsella::flushCaches();
  const auto parser = testing::makeParser();
  const basis::Regex regex(u"(\\d)(x)?");
  const QString text = QStringLiteral("ab 7");
  EXPECT_FALSE(parser->cachedFirstMatch(std::nullopt, text, fullRange(text)));
  EXPECT_FALSE(parser->cachedFirstMatch(basis::Regex(u""), text, fullRange(text)));
  EXPECT_TRUE(parser->cachedMatches(basis::Regex(u""), text, fullRange(text)).empty());
  EXPECT_EQ(RegexMatchCache::shared().entryCount(), 0)
      << "absent or empty expressions skip the cache";

  const auto match = parser->cachedFirstMatch(regex, text, fullRange(text));
  ASSERT_TRUE(match);
  EXPECT_EQ(Parsella::safeRegexGroupString(*match, 1, text), QStringLiteral("7"));
  EXPECT_EQ(Parsella::safeRegexGroupString(*match, 2, text), std::nullopt) << "did not take part";
  EXPECT_EQ(Parsella::safeRegexGroupString(*match, 3, text), std::nullopt) << "beyond the groups";
  EXPECT_FALSE(Parsella::safeRegexGroupRange(*match, 5).isFound());

  // A miss is cached too; two ranges of one text are two entries.
  const basis::Regex none(u"z");
  EXPECT_FALSE(parser->cachedFirstMatch(none, text, fullRange(text)));
  EXPECT_FALSE(parser->cachedFirstMatch(none, text, fullRange(text)));
  EXPECT_FALSE(parser->cachedFirstMatch(none, text, {0, 2}));
  EXPECT_EQ(RegexMatchCache::shared().entryCount(), 3);
  EXPECT_EQ(parser->cachedMatches(basis::Regex(u"a|b"), text, fullRange(text)).size(), 2u);

  // An entry whose stored text differs from the request (a colliding key) is not used.
  const QString other = QStringLiteral("zz");
  RegexMatchCache::shared().store(
      std::optional<basis::RegexMatch>(),
      RegexMatchCache::CacheKey::make(Kind::firstMatch, regex, other, {0, 2}), regex,
      QStringLiteral("99"), RegexMatchCache::shared().generation());
  EXPECT_FALSE(parser->cachedFirstMatch(regex, other, {0, 2}));
  const QString digits = QStringLiteral("99");
  RegexMatchCache::shared().store(
      std::optional<basis::RegexMatch>(),
      RegexMatchCache::CacheKey::make(Kind::firstMatch, regex, digits, {0, 2}), regex,
      QStringLiteral("zz"), RegexMatchCache::shared().generation());
  EXPECT_TRUE(parser->cachedFirstMatch(regex, digits, {0, 2}))
      << "computed directly, not the wrong entry";
  Parsella::flushCaches();
}

TEST(RegexMatchCacheTest, SixteenThreadsShareTheCache) {
  Parsella::flushCaches();
  const auto parser = testing::makeParser();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        const QString text = QStringLiteral("call +49 %1 now").arg((i * 7 + t) % 1500);
        const auto match =
            parser->cachedFirstMatch(parser->enhancedPhoneRegex(), text, fullRange(text));
        if (!match || match->range().location != 5) ++wrong;
        if (parser->cachedMatches(parser->formattedContactNumberRegexp(), text, fullRange(text))
                .size() != 1)
          ++wrong;
        if (i % 97 == 0 && t == 3) RegexMatchCache::shared().removeAll();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(RegexMatchCache::shared().entryCount(), RegexMatchCache::kMaxCacheSize);
  Parsella::flushCaches();
}

} // namespace
} // namespace zentact
