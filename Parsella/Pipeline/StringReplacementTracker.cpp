#include "Parsella/Pipeline/StringReplacementTracker.h"

#include "Parsella/Text/TextTools.h"

#include "Parsella/Text/DebugOutput.h"

#include "basis/time/Clock.h"

#include <algorithm>

namespace zentact {

void StringReplacementTracker::addReplacement(basis::TextRange range, const QString& replacement,
                                              bool debugLogging) {
  if (replacement.isEmpty()) {
    queueMergedDeletion(range);
  } else {
    replacements_.push_back({range, replacement});
  }
  if (debugLogging)
    writeParsellaDebugLine(
        QStringLiteral("StringReplacementTracker: Added replacement at range, total queued: %1")
            .arg(replacements_.size()));
}

void StringReplacementTracker::queueMergedDeletion(basis::TextRange range) {
  qsizetype lower = range.location;
  qsizetype upper = range.end();
  std::vector<bool> merged(replacements_.size(), false);
  for (size_t i = 0; i < replacements_.size(); ++i) {
    const Replacement& queued = replacements_[i];
    if (lower >= upper) break;
    if (!queued.replacement.isEmpty() || queued.range.length <= 0) continue;
    const qsizetype qLower = queued.range.location;
    const qsizetype qUpper = queued.range.end();
    if (qLower < upper && lower < qUpper) {
      lower = std::min(lower, qLower);
      upper = std::max(upper, qUpper);
      merged[i] = true;
    }
  }
  std::vector<Replacement> kept;
  kept.reserve(replacements_.size() + 1);
  for (size_t i = 0; i < replacements_.size(); ++i)
    if (!merged[i]) kept.push_back(replacements_[i]);
  kept.push_back({{lower, upper - lower}, QString()});
  replacements_ = std::move(kept);
}

QString StringReplacementTracker::apply(const QString& text, bool debugLogging) const {
  if (replacements_.empty()) return text;
  if (debugLogging)
    writeParsellaDebugLine(
        QStringLiteral("StringReplacementTracker: Applying %1 replacements to string of length %2")
            .arg(replacements_.size())
            .arg(text::characterCount(text)));
  const double started = basis::Clock::current().monotonicNow();
  std::vector<Replacement> ordered = replacements_;
  std::stable_sort(ordered.begin(), ordered.end(), [](const Replacement& a, const Replacement& b) {
    return a.range.location > b.range.location;
  });
  QString result = text;
  for (const Replacement& r : ordered) {
    if (!r.range.isWithin(result.size())) continue;
    result.replace(r.range.location, r.range.length, r.replacement);
  }
  if (debugLogging)
    writeParsellaDebugLine(
        QStringLiteral(
            "StringReplacementTracker: Applied %1 replacements in %2ms, result length: %3")
            .arg(ordered.size())
            .arg((basis::Clock::current().monotonicNow() - started) * 1000.0, 0, 'f', 3)
            .arg(text::characterCount(result)));
  return result;
}

} // namespace zentact
