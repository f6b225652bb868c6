#pragma once
// The orderings of every best-of choice of the pipeline, so that all stages sort alike and
// ties always resolve alike: the highest score, then the longest text (in characters),
// then the first in text order (case-sensitive, canonically equivalent texts equal). All
// sorts are stable. Pure functions; any thread.

#include "basis/text/TextRange.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentact {

struct ScoredLine {
  qint64 score = 0;
  QString line;
};

struct ScoredSpan {
  qint64 score = 0;
  QString text;
  // Where the text was taken from; never part of the sort key.
  basis::TextRange range;
};

// Longest first; equally long ones in text order.
void sortLongestFirst(QStringList& strings);
void sortScoredLines(std::vector<ScoredLine>& lines);
void sortScoredSpans(std::vector<ScoredSpan>& spans);

} // namespace zentact
