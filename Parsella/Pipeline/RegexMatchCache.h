#pragma once
// RegexMatchCache: the process-wide memo of regular-expression searches that every parser
// shares. It keeps the results of "all matches" and "first match" searches keyed by the
// pattern, its options, the searched text and the searched range.
//
// Threads: any thread may look up, store and empty at once. Lookups share a reader-writer
// lock; stores (with their eviction) and emptying hold it exclusively. The search itself
// runs on the caller's thread between its lookup and its store, outside the lock, so
// matching is never serialised by the cache. Two threads that miss the same key both
// search; the second store is dropped.
//
// Order: a store carries the generation its lookup returned; removeAll() raises the
// generation, so a result computed before an emptying never enters the emptied cache.
// At most kMaxCacheSize entries of both kinds together; entries leave in the order they
// were inserted, however often they are used (a lookup never refreshes an entry's age).
//
// The key holds only hashes of pattern and text; an entry answers a request only when its
// stored pattern, options and text equal the request's (verified by the caller), so a hash
// collision costs one direct search, never a wrong answer.

#include "basis/text/Regex.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace zentact {

class RegexMatchCache {
public:
  static constexpr std::int64_t kMaxCacheSize = 1000;

  enum class CacheKind { matches, firstMatch };

  struct CacheKey {
    CacheKind kind = CacheKind::matches;
    std::int64_t patternHash = 0;
    std::uint64_t regularExpressionOptions = 0;
    std::int64_t textHash = 0;
    std::int64_t location = 0;
    std::int64_t length = 0;

    bool operator==(const CacheKey&) const = default;
    // The key of a search of `regex` over `range` of `text`.
    static CacheKey make(CacheKind kind, const basis::Regex& regex, const QString& text,
                         basis::TextRange range);
  };

  struct CachedMatches {
    QString pattern;
    std::uint64_t regularExpressionOptions = 0;
    QString text;
    std::vector<basis::RegexMatch> value;
  };

  struct CachedFirstMatchValue {
    QString pattern;
    std::uint64_t regularExpressionOptions = 0;
    QString text;
    // None for a cached miss (the search found nothing).
    std::optional<basis::RegexMatch> value;
  };

  template <typename Entry>
  struct Lookup {
    std::int64_t generation = 0;
    std::optional<Entry> entry;
  };

  // The process-wide instance, created on first use.
  static RegexMatchCache& shared();

  RegexMatchCache() = default;
  RegexMatchCache(const RegexMatchCache&) = delete;
  RegexMatchCache& operator=(const RegexMatchCache&) = delete;

  Lookup<CachedMatches> lookupMatches(const CacheKey& key) const;
  Lookup<CachedFirstMatchValue> lookupFirstMatch(const CacheKey& key) const;
  // Kept only when the generation is still the lookup's and the key is not cached yet.
  void store(std::vector<basis::RegexMatch> matches, const CacheKey& key, const basis::Regex& regex,
             const QString& text, std::int64_t generation);
  void store(std::optional<basis::RegexMatch> firstMatch, const CacheKey& key,
             const basis::Regex& regex, const QString& text, std::int64_t generation);
  // Raises the generation and forgets every entry.
  void removeAll();

  // Entries of both kinds together.
  std::int64_t entryCount() const;
  // Lookups since the process started, and how many found an entry.
  struct Statistics {
    std::int64_t lookups = 0;
    std::int64_t hits = 0;
  };
  Statistics statistics() const;
  std::int64_t generation() const;

private:
  struct KeyHasher {
    size_t operator()(const CacheKey& key) const;
  };

  template <typename Entry, typename Map>
  Lookup<Entry> lookupIn(const Map& map, const CacheKey& key) const;
  // Called with the lock held exclusively, after an insertion.
  void evictIfNeeded();

  mutable std::shared_mutex lock_;
  std::unordered_map<CacheKey, CachedMatches, KeyHasher> cache_;
  std::unordered_map<CacheKey, CachedFirstMatchValue, KeyHasher> firstCache_;
  std::deque<CacheKey> accessOrder_;
  std::int64_t generation_ = 0;
  mutable std::atomic<std::int64_t> lookups_{0};
  mutable std::atomic<std::int64_t> hits_{0};
};

} // namespace zentact
