#include "Parsella/Pipeline/RegexMatchCache.h"

#include <QHash>

#include <mutex>

namespace zentact {

RegexMatchCache::CacheKey RegexMatchCache::CacheKey::make(CacheKind kind, const basis::Regex& regex,
                                                          const QString& text,
                                                          basis::TextRange range) {
  CacheKey key;
  key.kind = kind;
  key.patternHash = static_cast<std::int64_t>(qHash(regex.pattern()));
  key.regularExpressionOptions = regex.options();
  key.textHash = static_cast<std::int64_t>(qHash(text));
  key.location = range.location;
  key.length = range.length;
  return key;
}

size_t RegexMatchCache::KeyHasher::operator()(const CacheKey& key) const {
  size_t seed = 0;
  seed = qHashMulti(seed, static_cast<int>(key.kind), key.patternHash, key.regularExpressionOptions,
                    key.textHash, key.location, key.length);
  return seed;
}

RegexMatchCache& RegexMatchCache::shared() {
  static RegexMatchCache instance;
  return instance;
}

template <typename Entry, typename Map>
RegexMatchCache::Lookup<Entry> RegexMatchCache::lookupIn(const Map& map,
                                                         const CacheKey& key) const {
  std::shared_lock guard(lock_);
  Lookup<Entry> result;
  result.generation = generation_;
  const auto it = map.find(key);
  lookups_.fetch_add(1, std::memory_order_relaxed);
  if (it != map.end()) {
    result.entry = it->second;
    hits_.fetch_add(1, std::memory_order_relaxed);
  }
  return result;
}

RegexMatchCache::Statistics RegexMatchCache::statistics() const {
  return {lookups_.load(std::memory_order_relaxed), hits_.load(std::memory_order_relaxed)};
}

RegexMatchCache::Lookup<RegexMatchCache::CachedMatches> RegexMatchCache::lookupMatches(
    const CacheKey& key) const {
  return lookupIn<CachedMatches>(cache_, key);
}

RegexMatchCache::Lookup<RegexMatchCache::CachedFirstMatchValue> RegexMatchCache::lookupFirstMatch(
    const CacheKey& key) const {
  return lookupIn<CachedFirstMatchValue>(firstCache_, key);
}

void RegexMatchCache::store(std::vector<basis::RegexMatch> matches, const CacheKey& key,
                            const basis::Regex& regex, const QString& text,
                            std::int64_t generation) {
  std::unique_lock guard(lock_);
  if (generation != generation_ || cache_.count(key) != 0) return;
  cache_.emplace(key, CachedMatches{regex.pattern(), regex.options(), text, std::move(matches)});
  accessOrder_.push_back(key);
  evictIfNeeded();
}

void RegexMatchCache::store(std::optional<basis::RegexMatch> firstMatch, const CacheKey& key,
                            const basis::Regex& regex, const QString& text,
                            std::int64_t generation) {
  std::unique_lock guard(lock_);
  if (generation != generation_ || firstCache_.count(key) != 0) return;
  firstCache_.emplace(
      key, CachedFirstMatchValue{regex.pattern(), regex.options(), text, std::move(firstMatch)});
  accessOrder_.push_back(key);
  evictIfNeeded();
}

void RegexMatchCache::evictIfNeeded() {
  while (static_cast<std::int64_t>(cache_.size() + firstCache_.size()) > kMaxCacheSize) {
    if (!accessOrder_.empty()) {
      const CacheKey oldest = accessOrder_.front();
      accessOrder_.pop_front();
      cache_.erase(oldest);
      firstCache_.erase(oldest);
    } else if (!cache_.empty()) {
      cache_.erase(cache_.begin());
    } else if (!firstCache_.empty()) {
      firstCache_.erase(firstCache_.begin());
    } else {
      break;
    }
  }
}

void RegexMatchCache::removeAll() {
  std::unique_lock guard(lock_);
  ++generation_;
  cache_.clear();
  firstCache_.clear();
  accessOrder_.clear();
}

std::int64_t RegexMatchCache::entryCount() const {
  std::shared_lock guard(lock_);
  return static_cast<std::int64_t>(cache_.size() + firstCache_.size());
}

std::int64_t RegexMatchCache::generation() const {
  std::shared_lock guard(lock_);
  return generation_;
}

} // namespace zentact
