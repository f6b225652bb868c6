#pragma once
// HashTable: a separately chained hash map whose number of buckets is fixed when it
// is made. There is no growth and no rehashing: with n pairs in b buckets a lookup
// scans about n/b pairs. Each bucket keeps its pairs in the order they were added.
//
// A value type (copies are independent); no lock, one thread at a time.

#include "Fundex/Global/Hashing.h"
#include "Fundex/Global/TextForm.h"

#include "basis/core/Error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace zentact {

template <class Key, class Value, class KeyHash = Hash<Key>>
class HashTable {
public:
  // `capacity` buckets, at least 1: a table without buckets could place no key, so a
  // capacity of 0 or less is refused with basis::Exception.
  explicit HashTable(qsizetype capacity) {
    if (capacity < 1)
      throw basis::Exception(
          QStringLiteral("HashTable needs a capacity of at least 1, not %1").arg(capacity));
    buckets_.resize(static_cast<size_t>(capacity));
  }

  qsizetype count() const { return count_; }
  bool isEmpty() const { return count_ == 0; }

  std::optional<Value> value(const Key& key) const {
    for (const auto& pair : buckets_[index(key)])
      if (pair.first == key) return pair.second;
    return std::nullopt;
  }

  // Stores the value; returns the value it replaced (the pair keeps its place), or
  // none when the key was new (appended at the end of its bucket).
  std::optional<Value> updateValue(Value value, const Key& key) {
    auto& bucket = buckets_[index(key)];
    for (auto& pair : bucket) {
      if (pair.first == key) {
        return std::exchange(pair.second, std::move(value));
      }
    }
    bucket.emplace_back(key, std::move(value));
    ++count_;
    return std::nullopt;
  }

  // Removes the key; returns its value, or none when it was absent.
  std::optional<Value> removeValue(const Key& key) {
    auto& bucket = buckets_[index(key)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
      if (it->first == key) {
        Value removed = std::move(it->second);
        bucket.erase(it);
        --count_;
        return removed;
      }
    }
    return std::nullopt;
  }

  // Writing through the subscript: a value updates, none removes.
  void set(const Key& key, std::optional<Value> value) {
    if (value)
      updateValue(std::move(*value), key);
    else
      removeValue(key);
  }

  // Empties every bucket; the number of buckets stays.
  void removeAll() {
    for (auto& bucket : buckets_) bucket.clear();
    count_ = 0;
  }

  // "key = value" for every pair, buckets in order, joined by ", ".
  QString description() const {
    QStringList parts;
    for (const auto& bucket : buckets_)
      for (const auto& pair : bucket) parts.append(pairText(pair));
    return parts.join(QStringLiteral(", "));
  }

  // One line per bucket, empty ones included: "bucket <i>: <pairs>\n".
  QString debugDescription() const {
    QString text;
    for (size_t i = 0; i < buckets_.size(); ++i) {
      QStringList parts;
      for (const auto& pair : buckets_[i]) parts.append(pairText(pair));
      text += QStringLiteral("bucket ") + QString::number(i) + QStringLiteral(": ") +
              parts.join(QStringLiteral(", ")) + u'\n';
    }
    return text;
  }

private:
  using Pair = std::pair<Key, Value>;

  // The remainder of the signed hash by the bucket count, made non-negative.
  size_t index(const Key& key) const {
    const auto hash = static_cast<std::int64_t>(KeyHash{}(key));
    return static_cast<size_t>(std::llabs(hash % static_cast<std::int64_t>(buckets_.size())));
  }

  static QString pairText(const Pair& pair) {
    return textForm(pair.first) + QStringLiteral(" = ") + textForm(pair.second);
  }

  std::vector<std::vector<Pair>> buckets_;
  qsizetype count_ = 0;
};

} // namespace zentact
