#pragma once
// StringReplacementTracker: edits of one working text, queued as ranges of that text and
// applied together from the back of the text to the front, so that no queued range is
// moved by an earlier edit. A value; one per working text, used on one thread.
//
// Queued deletions (empty replacements) never overlap one another: a deletion that
// overlaps queued ones is merged with them into one. Replacements with text stay as
// queued; the caller must not queue one that overlaps any other range. Every range must
// be a range of the text later given to apply().

#include "basis/text/TextRange.h"

#include <QString>

#include <vector>

namespace zentact {

class StringReplacementTracker {
public:
  struct Replacement {
    basis::TextRange range;
    QString replacement; // empty: a deletion
  };

  const std::vector<Replacement>& replacements() const { return replacements_; }

  // Queues one edit; with logging, writes "StringReplacementTracker: Added replacement at
  // range, total queued: <n>" to standard output.
  void addReplacement(basis::TextRange range, const QString& replacement, bool debugLogging);
  // Removes the queued non-empty deletions that overlap the range (touching is no
  // overlap), widening it over each, and appends the widened deletion at the end.
  void queueMergedDeletion(basis::TextRange range);
  // The text with every queued edit applied, latest start first (stably, so edits with the
  // same start run in queue order); the queue is not changed.
  QString apply(const QString& text, bool debugLogging) const;

private:
  std::vector<Replacement> replacements_;
};

} // namespace zentact
