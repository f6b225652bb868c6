#pragma once
// The detector's result cache: text to result, misses included, up to a count limit;
// past it the oldest entries leave first. Any thread; one lock.

#include "Confluxa/ConferenceDetector.h"

#include <QHash>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

namespace zentact {

class ConferenceDetector::DetectionCache {
public:
  explicit DetectionCache(qsizetype countLimit) : countLimit_(countLimit) {}

  // None when the text has no entry; an entry holds a record or a cached miss.
  std::optional<std::optional<ConferenceData>> entry(const QString& text) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.constFind(text);
    if (found == entries_.constEnd()) return std::nullopt;
    return *found;
  }

  void store(const QString& text, const std::optional<ConferenceData>& result) {
    std::lock_guard lock(mutex_);
    if (!entries_.contains(text)) order_.push_back(text);
    entries_.insert(text, result);
    while (static_cast<qsizetype>(order_.size()) > countLimit_) {
      entries_.remove(order_.front());
      order_.pop_front();
    }
  }

private:
  const qsizetype countLimit_;
  mutable std::mutex mutex_;
  QHash<QString, std::optional<ConferenceData>> entries_;
  std::deque<QString> order_;
};

} // namespace zentact
