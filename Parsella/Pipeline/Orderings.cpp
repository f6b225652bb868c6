#include "Parsella/Pipeline/Orderings.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/Normalization.h"

#include <algorithm>

namespace zentact {

namespace {

// <0, 0, >0: the standard text order, canonically equivalent texts equal.
int compareText(const QString& a, const QString& b) {
  if (basis::canonicallyEqual(a, b)) return 0;
  return QString::compare(basis::normalized(a, basis::NormalizationForm::NFC),
                          basis::normalized(b, basis::NormalizationForm::NFC), Qt::CaseSensitive);
}

// Whether a comes before b: higher score, then longer, then earlier in text order.
bool before(qint64 scoreA, const QString& a, qint64 scoreB, const QString& b) {
  if (scoreA != scoreB) return scoreA > scoreB;
  const qsizetype lengthA = text::characterCount(a);
  const qsizetype lengthB = text::characterCount(b);
  if (lengthA != lengthB) return lengthA > lengthB;
  return compareText(a, b) < 0;
}

} // namespace

void sortLongestFirst(QStringList& strings) {
  std::stable_sort(strings.begin(), strings.end(),
                   [](const QString& a, const QString& b) { return before(0, a, 0, b); });
}

void sortScoredLines(std::vector<ScoredLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const ScoredLine& a, const ScoredLine& b) {
    return before(a.score, a.line, b.score, b.line);
  });
}

void sortScoredSpans(std::vector<ScoredSpan>& spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const ScoredSpan& a, const ScoredSpan& b) {
    return before(a.score, a.text, b.score, b.text);
  });
}

} // namespace zentact
